#include "doc-integration/camera/backends/qt_camera_backend.h"

#include "doc-integration/camera/backends/preview_format_profile.h"
#include "doc-integration/camera/camera_log_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTimer>

namespace doc::integration {

namespace {

constexpr qint64 kProbeWindowMs = 1500;
constexpr int kMaxRejections = 2;
constexpr int kFirstFrameConfirmMs = 200;

} // namespace

void QtCameraBackend::applyPreviewFormatRank(int rank, bool restart)
{
    if (rank < 0 || camera == nullptr || rank >= previewRankOrder.size()) {
        return;
    }
    const int index = previewRankOrder.at(rank);
    if (index < 0 || index >= previewCandidateFormats.size() || index >= previewCandidates.size()) {
        return;
    }
    if (restart) {
        firstFrameTimer.stop();
        camera->setActive(false);
    }
    currentRank = rank;
    activeCandidate = previewCandidates.at(index);
    camera->setCameraFormat(previewCandidateFormats.at(index));
    qInfo().noquote() << QStringLiteral("[CameraBackend][qt] adaptive preview format rank=%1: %2")
                             .arg(rank)
                             .arg(describeCameraFormat(previewCandidateFormats.at(index)));
    if (restart) {
        resumePreview();
    }
}

void QtCameraBackend::evaluatePreviewProbe()
{
    if (probeFinished || !probeClock.isValid()) {
        return;
    }
    const qint64 elapsed = probeClock.elapsed();
    if (elapsed < kProbeWindowMs) {
        return;
    }
    const double fps = probeFrameCount < 2 || elapsed < 1 ? 0.1 : (probeFrameCount - 1) * 1000.0 / double(elapsed);
    qInfo().noquote() << "[CameraBackend][qt] initial preview performance probe:"
                      << "size=" + cameraSizeText(activeCandidate.resolution) << "format=" + activeCandidate.formatId
                      << "measuredFps=" + QString::number(fps) << "rank=" + QString::number(currentRank);
    if (isBetterPreviewMeasurement(activeCandidate, fps, lastWorkingCandidate, measuredFps)) {
        lastWorkingCandidate = activeCandidate;
        measuredFps = fps;
    }
    if (learnedProfile.isStableFor(activeCandidate, fps)) {
        qInfo().noquote() << "[CameraBackend][qt] learned preview profile remains stable:"
                          << "measuredFps=" + QString::number(fps);
        finishPreviewProbe(fps);
    } else if (!meetsPreviewTargetRate(fps) && currentRank >= 0 && currentRank + 1 < previewRankOrder.size()
               && !previewCandidates.isEmpty() && rejectionCount <= 1) {
        rejectPreviewFormat(QStringLiteral("measured frame rate below target"), fps);
    } else {
        finishPreviewProbe(fps);
    }
}

void QtCameraBackend::finishPreviewProbe(double fps)
{
    if (probeFinished) {
        return;
    }
    if (isBetterPreviewMeasurement(activeCandidate, fps, lastWorkingCandidate, measuredFps)) {
        lastWorkingCandidate = activeCandidate;
        measuredFps = fps;
    }
    probeFinished = true;
    firstFrameTimer.stop();
    if (lastWorkingCandidate.resolution.isValid() && measuredFps > 0.01 && !previewResolution.isValid()) {
        storePreviewProfile(name(), deviceId, previewCandidates, lastWorkingCandidate, measuredFps);
    }
}

void QtCameraBackend::rejectPreviewFormat(const QString& reason, double fps)
{
    if (!formatSwitchPending && camera != nullptr && currentRank >= 0 && currentRank + 1 < previewRankOrder.size()
        && rejectionCount < kMaxRejections) {
        formatSwitchPending = true;
        const quint64 generation = sessionGeneration;
        const int nextRank = currentRank + 1;
        qWarning().noquote() << "[CameraBackend][qt] preview format rejected:"
                             << "size=" + cameraSizeText(activeCandidate.resolution) << "reason=" + reason
                             << "measuredFps=" + QString::number(fps) << "nextRank=" + QString::number(nextRank);
        if (!previewResolution.isValid()) {
            invalidatePreviewProfile(name(), deviceId);
        }
        learnedProfile = CameraPreviewProfile();
        QMetaObject::invokeMethod(
            this, [this, generation, nextRank] { switchPreviewFormatRank(generation, nextRank); },
            Qt::QueuedConnection);
        return;
    }
    if (fps > 0.01) {
        finishPreviewProbe(fps);
        return;
    }
    if (restoreLastWorkingPreviewFormat()) {
        return;
    }
    finishPreviewProbe(fps);
    if (reason == QLatin1String("first-frame timeout")) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                       "高拍仪已打开但未返回画面，请重新插拔设备或点击刷新后重试。"));
    }
}

bool QtCameraBackend::restoreLastWorkingPreviewFormat()
{
    if (!lastWorkingCandidate.resolution.isValid() || measuredFps <= 0.01) {
        return false;
    }
    for (int rank = 0; rank < previewRankOrder.size(); ++rank) {
        const int index = previewRankOrder.at(rank);
        if (index < 0 || index >= previewCandidates.size()) {
            continue;
        }
        const PreviewFormatCandidate& candidate = previewCandidates.at(index);
        if (candidate.resolution != lastWorkingCandidate.resolution
            || candidate.formatId != lastWorkingCandidate.formatId) {
            continue;
        }
        if (rank == currentRank) {
            return false;
        }
        qInfo().noquote() << "[CameraBackend][qt] restoring last measured working format:"
                          << "rank=" + QString::number(rank) << "size=" + cameraSizeText(candidate.resolution)
                          << "format=" + candidate.formatId << "measuredFps=" + QString::number(measuredFps);
        if (!previewResolution.isValid()) {
            storePreviewProfile(name(), deviceId, previewCandidates, lastWorkingCandidate, measuredFps);
        }
        applyPreviewFormatRank(rank, true);
        probeFinished = true;
        return true;
    }
    return false;
}

void QtCameraBackend::onFirstFrameTimeout()
{
    const quint64 generation = firstFrameTimerGeneration;
    QTimer::singleShot(kFirstFrameConfirmMs, this, [this, generation] { confirmFirstFrameTimeout(generation); });
}

void QtCameraBackend::confirmFirstFrameTimeout(quint64 generation)
{
    if (generation != sessionGeneration || camera == nullptr || !camera->isActive() || probeFinished
        || probeFrameCount > 0) {
        return;
    }
    rejectPreviewFormat(QStringLiteral("first-frame timeout"), 0.0);
}

void QtCameraBackend::switchPreviewFormatRank(quint64 generation, int rank)
{
    if (generation != sessionGeneration || camera == nullptr) {
        return;
    }
    ++rejectionCount;
    formatSwitchPending = false;
    applyPreviewFormatRank(rank, true);
}

} // namespace doc::integration
