#pragma once

#include <QVariant>

class AppConfig;

// Brings the camera page's stored settings up to the keys and defaults this
// version reads. Each step marks itself done, so running it again on every
// start changes nothing and never undoes what the user chose since.
void migrateCameraSettings(AppConfig& config);

// The capture mode a stored "camera/pageMode" value names. Older versions
// stored the mode as a name; an unknown name or number falls back as they did.
int storedCaptureMode(const QVariant& value);
