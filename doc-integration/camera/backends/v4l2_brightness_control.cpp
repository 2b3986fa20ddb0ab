/*
 * Reads and sets the brightness of a video4linux device by ioctl calls on a file descriptor of its
 * own. The open function hands the descriptor to the control object, which closes it when
 * destroyed. Callers read the range first and keep to it, since write does not check its value.
 */
#include "doc-integration/camera/backends/v4l2_brightness_control.h"

#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace doc::integration {

namespace {

// A signal can interrupt an ioctl before it is done; that case is repeated, while other errors
// return -1 with errno kept.
int retryIoctl(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

class V4l2BrightnessControl final : public NativeBrightnessControl {
public:
    // Takes over an open descriptor, which must not be closed elsewhere.
    explicit V4l2BrightnessControl(int fd)
        : fd_(fd)
    {
    }
    ~V4l2BrightnessControl() override { ::close(fd_); }

    // The result is filled only after both queries and all checks have passed, so a failure
    // returns an untouched default range and never a partly filled one.
    CameraControlRange read() override
    {
        CameraControlRange range;
        v4l2_queryctrl query {};
        query.id = V4L2_CID_BRIGHTNESS;
        if (retryIoctl(fd_, VIDIOC_QUERYCTRL, &query) != 0) {
            return range;
        }
        // A control the driver has switched off, or one that an automatic mode
        // drives at the moment, cannot be set by hand.
        const quint32 unusable = V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE;
        // A range such as 0 to 0 leaves nothing to adjust, so minimum must lie below maximum.
        if ((query.flags & unusable) != 0 || query.type != V4L2_CTRL_TYPE_INTEGER || query.minimum >= query.maximum
            || query.step <= 0) {
            return range;
        }
        v4l2_control control {};
        control.id = V4L2_CID_BRIGHTNESS;
        if (retryIoctl(fd_, VIDIOC_G_CTRL, &control) != 0) {
            return range;
        }
        range.supported = true;
        range.minimum = query.minimum;
        range.maximum = query.maximum;
        range.step = query.step;
        range.value = control.value;
        // With a range of 0 to 255 and a default of 300, hasDefault is false while defaultValue
        // still holds 300, so hasDefault has to be looked at first.
        range.hasDefault = query.default_value >= query.minimum && query.default_value <= query.maximum;
        range.defaultValue = query.default_value;
        return range;
    }

    // True means that the driver accepted the call; a driver may adjust the value, so read tells
    // what is in force.
    bool write(qint32 value) override
    {
        v4l2_control control {};
        control.id = V4L2_CID_BRIGHTNESS;
        control.value = value;
        return retryIoctl(fd_, VIDIOC_S_CTRL, &control) == 0;
    }

private:
    int fd_;
};

} // namespace

std::unique_ptr<NativeBrightnessControl> openV4l2BrightnessControl(const QString& devicePath)
{
    if (devicePath.isEmpty()) {
        return nullptr;
    }
    // Controls may be read and set while another handle streams the device.
    const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<V4l2BrightnessControl>(fd);
}

} // namespace doc::integration
