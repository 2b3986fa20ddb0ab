#pragma once

#include "doc-integration/camera/backends/camera_device_platform.h"

#include <QtCore/QString>

#include <memory>

namespace doc::integration {

// The brightness control of a video4linux device, reached through its device
// file; null when the file cannot be opened.
std::unique_ptr<NativeBrightnessControl> openV4l2BrightnessControl(const QString& devicePath);

} // namespace doc::integration
