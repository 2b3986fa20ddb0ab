/*
 * Returns the state of an exposure run to its idle values and answers for any device with the
 * default exposure, status 1 and both flags false.
 */
#include "doc-integration/camera/backends/camera_auto_exposure.h"

#include <utility>

namespace doc::integration {

NativeCameraExposure defaultNativeCameraExposure(const QByteArray&, bool)
{
    return {};
}

CameraAutoExposure::CameraAutoExposure(QObject* parent, NativeCameraExposureProvider provider)
    : QObject(parent)
    , exposureProvider_(std::move(provider))
{
}

void CameraAutoExposure::reset()
{
    // Counts up instead of going back to zero, so a number remembered before the reset no longer
    // matches.
    ++generation_;
    stepCounters_ = {0, 0, 0};
    deviceId_.clear();
    if (!diagnostic_.isNull()) {
        diagnostic_ = QString();
    }
    runClock_.invalidate();
    stepClock_.invalidate();
    exposureValues_ = {-1.0, -1.0};
    state_ = 0;
}

} // namespace doc::integration
