/*
 * Answers camera permission questions from a replaceable source kept in one process-wide state
 * behind a mutex. A check or request first copies the source, then uses its callback if that one
 * is set; without it the answer is Granted.
 */
#include "doc-integration/camera/camera_permission.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>

#include <utility>

namespace doc::integration {

namespace {

struct PermissionState {
    QMutex mutex;
    CameraPermissionSource source;
};

PermissionState& state()
{
    static PermissionState instance;
    return instance;
}

// Returns a copy so the lock is free before a callback runs; a callback that itself calls
// setCameraPermissionSource would otherwise deadlock on the non-recursive mutex.
CameraPermissionSource currentSource()
{
    PermissionState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.source;
}

} // namespace

CameraPermissionStatus checkCameraPermission()
{
    const CameraPermissionSource source = currentSource();
    return source.check ? source.check() : CameraPermissionStatus::Granted;
}

void requestCameraPermission(QObject* context, std::function<void(CameraPermissionStatus)> answer)
{
    const CameraPermissionSource source = currentSource();
    if (source.request) {
        source.request(context, std::move(answer));
        return;
    }
    // Nothing to ask on this platform: the answer is "granted", delivered the
    // way a real request would deliver it, later and on the context's thread.
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, answer = std::move(answer)] {
            if (guard) {
                answer(CameraPermissionStatus::Granted);
            }
        },
        Qt::QueuedConnection);
}

// Requests already handed to the old source are not recalled; the next check or request sees the
// new one.
void setCameraPermissionSource(CameraPermissionSource source)
{
    PermissionState& s = state();
    QMutexLocker lock(&s.mutex);
    s.source = std::move(source);
}

} // namespace doc::integration
