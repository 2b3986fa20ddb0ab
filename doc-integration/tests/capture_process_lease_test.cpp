#include "camera_test_support.h"

#include "doc-integration/camera/capture_process_lease.h"
#include "doc-integration/camera/uvccamerawrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace doc::integration;

const QString kLeaseRefused = QStringLiteral("采集设备正由另一个Harrowmere进程使用");

// Started by the tests below as a second process of the program: holds the
// capture lease at QUILLO_LEASE_CHILD_PATH (or the program's own) until its
// standard input closes.
TEST(CaptureProcessLeaseChild, HoldsTheLease)
{
    if (qEnvironmentVariableIsEmpty("QUILLO_LEASE_CHILD")) {
        GTEST_SKIP() << "started by the capture lease tests";
    }
    const QString path = qEnvironmentVariable("QUILLO_LEASE_CHILD_PATH");
    QString error;
    const auto lease = path.isEmpty() ? CaptureProcessLease::acquire(&error)
                                      : CaptureProcessLease::acquireAt(path, &error);
    std::printf("%s\n", (lease ? QStringLiteral("held") : QStringLiteral("refused:") + error).toUtf8().constData());
    std::fflush(stdout);
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

class LeaseHolder {
public:
    explicit LeaseHolder(const QString& path)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLO_LEASE_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QUILLO_LEASE_CHILD_PATH"), path);
        // The same data folder as this process, so that the default lock
        // file is the same file.
        environment.insert(QStringLiteral("QUILLO_TEST_KEEP_XDG"), QStringLiteral("1"));
        process_.setProcessEnvironment(environment);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=CaptureProcessLeaseChild.HoldsTheLease")});
    }
    ~LeaseHolder()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    // Ends the holder with SIGKILL and reaps it: nothing of its own
    // clean-up runs, so its lock file stays behind.
    bool kill()
    {
        process_.kill();
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::CrashExit;
    }
    // "held" or "refused:<message>"; empty when the child never said.
    QString answer()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line == QLatin1String("held") || line.startsWith(QLatin1String("refused:"))) {
                    return line;
                }
            }
            if (!process_.waitForReadyRead(1000) && process_.state() == QProcess::NotRunning) {
                break;
            }
        }
        return {};
    }

private:
    QProcess process_;
};

TEST(CaptureProcessLease, IsSharedInsideAProcessAndRefusedToAnother)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Quillo/QuilloTool/capture.lock"));

    QString error = QStringLiteral("untouched");
    auto first = CaptureProcessLease::acquireAt(path, &error);
    ASSERT_TRUE(first);
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_TRUE(QFile::exists(path));
    // A relative spelling of the same file shares the lease.
    const QString relative = QDir::current().relativeFilePath(path);
    EXPECT_EQ(CaptureProcessLease::acquireAt(relative, nullptr), first);

    {
        LeaseHolder other(path);
        EXPECT_EQ(other.answer().toStdString(), (QStringLiteral("refused:") + kLeaseRefused).toStdString());
    }

    // Released with its last holder; the other process may then take it.
    first.reset();
    EXPECT_FALSE(QFile::exists(path));
    {
        LeaseHolder other(path);
        EXPECT_EQ(other.answer().toStdString(), "held");
        EXPECT_FALSE(CaptureProcessLease::acquireAt(path, nullptr));
        error.clear();
        EXPECT_FALSE(CaptureProcessLease::acquireAt(path, &error));
        EXPECT_EQ(error, kLeaseRefused);
    }
    auto again = CaptureProcessLease::acquireAt(path, &error);
    EXPECT_TRUE(again);
}

TEST(CaptureProcessLease, ReportsAFolderItCannotCreate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString blocker = folder.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    EXPECT_FALSE(CaptureProcessLease::acquireAt(blocker + QStringLiteral("/sub/capture.lock"), &error));
    EXPECT_EQ(error, QStringLiteral("无法创建采集占用记录目录"));
}

// While another process of the program uses the capture devices, the camera
// wrapper neither lists nor opens a camera, and says why.
TEST(CaptureProcessLease, CameraWrapperStopsAtTheOtherProcess)
{
    qputenv("QUILLO_CAMERA_BACKEND", "fake");
    LeaseHolder other {QString()};
    ASSERT_EQ(other.answer().toStdString(), "held");

    UvcCameraWrapper wrapper;
    QString error;
    EXPECT_TRUE(wrapper.enumerateDevices(&error).isEmpty());
    EXPECT_EQ(error, kLeaseRefused);

    QSignalSpy errors(&wrapper, &UvcCameraWrapper::errorOccurred);
    EXPECT_FALSE(wrapper.open(QStringLiteral("66616b65")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), kLeaseRefused);
    qunsetenv("QUILLO_CAMERA_BACKEND");
}

// A holder killed with kill -9 leaves its lock file; the lock names a
// process that no longer exists, so the next one takes the lease at once
// and its camera opens, while a living holder is still refused.
TEST(CaptureProcessLease, AKilledHoldersLockIsTakenOverAtOnce)
{
    qputenv("QUILLO_CAMERA_BACKEND", "fake");
    {
        LeaseHolder crashed {QString()};
        ASSERT_EQ(crashed.answer().toStdString(), "held");
        ASSERT_TRUE(crashed.kill());
    }
    ASSERT_TRUE(QFile::exists(captureLockFilePath()));

    UvcCameraWrapper wrapper;
    QString error;
    const QList<CameraBackendDevice> cameras = wrapper.enumerateDevices(&error);
    ASSERT_FALSE(cameras.isEmpty()) << error.toStdString();
    QSignalSpy errors(&wrapper, &UvcCameraWrapper::errorOccurred);
    ASSERT_TRUE(wrapper.open(cameras.first().id));
    EXPECT_TRUE(errors.isEmpty());
    {
        LeaseHolder other {QString()};
        EXPECT_EQ(other.answer().toStdString(), (QStringLiteral("refused:") + kLeaseRefused).toStdString());
    }
    wrapper.close();
    qunsetenv("QUILLO_CAMERA_BACKEND");
}

} // namespace
