#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <optional>

// Larger, interpolated capture sizes offered for some camera models: the
// camera is opened at its native size and keep-original shots are stored
// enlarged to the chosen size.
struct CameraInterpolationMode {
    double minMegapixels = 0.0;
    double maxMegapixels = 0.0;
    // Ascending.
    QList<double> outputMegapixels;
};

// Device key (vendor id << 16 | product id) to its modes, by minimum ascending.
using CameraInterpolationTable = QHash<quint32, QList<CameraInterpolationMode>>;

struct CameraInterpolationPlan {
    QSize nativeSize;
    // Ascending; each larger than the native size in both directions.
    QList<QSize> outputSizes;
};

// The table of a preset file; none when the file as a whole is invalid.
// Invalid rules, device ids and repeated ids only drop the ids concerned.
std::optional<CameraInterpolationTable> parseCameraInterpolationConfig(const QByteArray& json,
                                                                       const QString& fileName);
CameraInterpolationPlan cameraInterpolationPlan(const doc::integration::CameraDevice& device,
                                                const CameraInterpolationTable* table);
// The plan under the shipped preset, read once per process.
CameraInterpolationPlan cameraInterpolationPlan(const doc::integration::CameraDevice* device);
// "camera/previewResolution/<sha-256 of the id>"; empty for an empty id.
QString previewResolutionSettingsKey(const QString& deviceId);
// "camera/region/selections/<sha-256 of the id>"; empty for an empty id.
QString rememberedRegionsSettingsKey(const QString& deviceId);
