#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <functional>

namespace doc::integration {

// What the platform answers about a device's exposure.
struct NativeCameraExposure {
    int status = 1;
    std::array<bool, 2> flags {false, false};
    QString message;
};

using NativeCameraExposureProvider = std::function<NativeCameraExposure(const QByteArray& nativeDeviceId, bool)>;

NativeCameraExposure defaultNativeCameraExposure(const QByteArray& nativeDeviceId, bool);

// The state of an exposure run on one device. Nothing starts a run yet; the
// back end resets it with every closed session, and a failure of a run would
// end a still capture in progress.
class CameraAutoExposure : public QObject {
    Q_OBJECT
public:
    CameraAutoExposure(QObject* parent, NativeCameraExposureProvider provider);

    void reset();
    quint64 generation() const { return generation_; }

signals:
    void failed(QString diagnostic);

private:
    NativeCameraExposureProvider exposureProvider_;
    QByteArray deviceId_;
    quint64 generation_ = 0;
    std::array<int, 3> stepCounters_ {0, 0, 0};
    QElapsedTimer runClock_;
    QElapsedTimer stepClock_;
    std::array<double, 2> exposureValues_ {-1.0, -1.0};
    int state_ = 0;
    QString diagnostic_;
};

} // namespace doc::integration
