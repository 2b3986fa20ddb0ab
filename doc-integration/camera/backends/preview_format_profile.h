#pragma once

#include "doc-integration/camera/backends/camera_device_platform.h"
#include "doc-integration/camera/camera_types.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

// Choosing a camera's preview format: the pixel-format classes, the ranking
// of the advertised formats, the frame-rate judgement of the probe and the
// per-device profile of the format that worked, kept in the user settings.

namespace doc::integration {

// Jpeg or NV12 first (6 for the preferred one, 5 for the other), then YUYV,
// UYVY and the RGB formats.
int previewPixelScore(QVideoFrameFormat::PixelFormat format, CameraPreviewFormatPreference preference);

PreviewFormatCandidate previewFormatCandidate(const CameraVideoFormat& format,
                                              CameraPreviewFormatPreference preference);

// "1920x1080 pf=29 fps=5.0-30.0".
QString describeCameraFormat(const CameraVideoFormat& format);

// Width over height of the largest valid size; 0 without one.
double nativeFramingAspect(const QList<QSize>& sizes);

QList<int> rankPreviewFormatCandidates(const QList<PreviewFormatCandidate>& candidates,
                                       const CameraPreviewProfile& learnedProfile, const QSize& previewResolution,
                                       double nativeAspect);

// Whether a measured preview rate is close enough to the rate the preview
// is meant to run at.
bool meetsPreviewTargetRate(double fps);

bool previewProfileMatches(const CameraPreviewProfile& profile, const PreviewFormatCandidate& candidate);
bool isBetterPreviewMeasurement(const PreviewFormatCandidate& a, double fpsA, const PreviewFormatCandidate& b,
                                double fpsB);

QString previewCapabilityFingerprint(const QList<PreviewFormatCandidate>& candidates);
QString previewProfileGroup(const QString& backendName, const QString& deviceId);
CameraPreviewProfile loadPreviewProfile(const QString& backendName, const QString& deviceId,
                                        const QList<PreviewFormatCandidate>& candidates);
void storePreviewProfile(const QString& backendName, const QString& deviceId,
                         const QList<PreviewFormatCandidate>& candidates, const PreviewFormatCandidate& candidate,
                         double measuredFps);
void invalidatePreviewProfile(const QString& backendName, const QString& deviceId);

// The index of the video format a still of `requested` should be taken in:
// that exact size (or, when invalid, the largest), the best pixel class, then
// the higher rate; -1 when no format has the size.
int selectStillFormat(const QList<CameraVideoFormat>& formats, const QSize& requested,
                      CameraPreviewFormatPreference preference);

// The frame limiter: due once `nowMs` reaches `nextDueMs`, which then moves to
// the next point of its grid after `nowMs`, skipping missed slots.
bool isFrameDue(qint64 nowMs, qint64 intervalMs, qint64& nextDueMs);

} // namespace doc::integration
