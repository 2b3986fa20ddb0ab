/*
 * Holds the validity check and rounding for camera control values, the size comparison, and the
 * meta-type registration that queued signals rely on.
 */
#include "doc-integration/camera/camera_types.h"

#include <QtCore/QMetaType>

#include <algorithm>
#include <cmath>

namespace doc::integration {

bool CameraControlRange::isUsable() const
{
    return supported && std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(step)
           && std::isfinite(value) && maximum >= minimum;
}

bool sameSizeIgnoringOrientation(const QSize& expected, const QSize& actual)
{
    return !expected.isValid() || expected == actual || expected == actual.transposed();
}

double clampCameraControlValue(const CameraControlRange& range, double value)
{
    if (!range.isUsable() || !std::isfinite(value)) {
        return range.value;
    }
    double clamped = std::clamp(value, range.minimum, range.maximum);
    // A zero or negative step means there is no grid, so the bounded value is returned before the
    // division.
    if (!(range.step > 0.0)) {
        return clamped;
    }
    const double steps = (clamped - range.minimum) / range.step;
    // Rounds to the nearest step counted from minimum, not from zero. With 0 to 10 in steps of 4,
    // 9 gives 2.25, so n is 2 and the result 8; 10 gives 2.5, n is 3, and the last clamp turns 12
    // into 10.
    const qint64 n = static_cast<qint64>(steps >= 0.0 ? steps + 0.5 : steps - 0.5);
    return std::clamp(range.minimum + static_cast<double>(n) * range.step, range.minimum, range.maximum);
}

void registerCameraMetaTypes()
{
    // The page and the popovers know the two control records by their short
    // names in queued connections.
    static const bool registered = [] {
        qRegisterMetaType<CameraControlSnapshot>("CameraControlSnapshot");
        qRegisterMetaType<CameraControlSettings>("CameraControlSettings");
        qRegisterMetaType<CameraDevice>();
        qRegisterMetaType<QList<CameraDevice>>();
        qRegisterMetaType<CameraPreviewSettings>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace doc::integration
