#pragma once

#include <QtCore/QObject>

#include <functional>

// Camera permission, as later Qt versions ask the operating system for it
// (QCoreApplication::checkPermission with QCameraPermission). Qt 6.4 has no
// such interface and Linux asks nobody, so the camera is always granted here;
// a replacement source lets tests walk the undetermined and denied roads.

namespace doc::integration {

enum class CameraPermissionStatus {
    Undetermined,
    Granted,
    Denied,
};

struct CameraPermissionSource {
    std::function<CameraPermissionStatus()> check;
    // Asks the user; the answer arrives later on the context's thread.
    std::function<void(QObject* context, std::function<void(CameraPermissionStatus)> answer)> request;
};

CameraPermissionStatus checkCameraPermission();
// The answer is dropped when the context is gone by then.
void requestCameraPermission(QObject* context, std::function<void(CameraPermissionStatus)> answer);

// Replaces the platform's answer (tests); an empty source restores it.
void setCameraPermissionSource(CameraPermissionSource source);

} // namespace doc::integration
