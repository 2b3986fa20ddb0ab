#pragma once

#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/scanner/twain_scan_process.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace scanner_test {

inline QString fakeProbe()
{
    return QStringLiteral(QUILLO_TEST_BINARY_DIR "/tests/quillo_fake_scanner_probe");
}

// The probe program itself.
inline QString scannerProbe()
{
    return QStringLiteral(QUILLO_TEST_PROGRAM_DIR "/QuilloScannerProbe");
}

inline QString fakeTwainDsm()
{
    return QStringLiteral(QUILLO_TEST_BINARY_DIR "/tests/libquillo_fake_twain_dsm.so");
}

// Spins the event loop until `done` or the time is up.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A SANE configuration that loads only the "test" back end, with
// `testConf` as the test device's own settings when given; read when the
// process first initialises SANE.
inline void useSaneTestBackend(const QTemporaryDir& dir, const QByteArray& testConf = {})
{
    QFile config(dir.filePath(QStringLiteral("dll.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("test\n");
    if (!testConf.isEmpty()) {
        QFile test(dir.filePath(QStringLiteral("test.conf")));
        test.open(QIODevice::WriteOnly);
        test.write(testConf);
    }
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
}

// True in the child that runChildTest starts.
inline bool inChildTest()
{
    return qEnvironmentVariableIsSet("QUILLO_CHILD_TEST");
}

// Runs the current test again in a child process (SANE reads its
// configuration once per process), with `environment` added; its output
// goes to this test's output and its exit code is returned.
inline int runChildTest(const QProcessEnvironment& environment, QProcess* started = nullptr, int timeoutMs = 60000)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess local;
    QProcess& child = started != nullptr ? *started : local;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(environment);
    env.insert(QStringLiteral("QUILLO_CHILD_TEST"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                             QString::fromLatin1(info->name()))});
    if (started != nullptr) {
        return 0;
    }
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// One scan of `deviceId` through the service, waited for: the pages it
// delivered and how it ended.
struct ServiceScan {
    QList<doc::integration::ScannerPageDescriptor> pages;
    bool ended = false;
    QString completed;
    QString error;
};

inline ServiceScan scanThrough(ScannerService& service, const QString& backend, const QString& deviceId,
                               const doc::integration::ScannerScanSettings& settings)
{
    ServiceScan scan;
    QObject context;
    QObject::connect(&service, &ScannerService::scanPageReady, &context,
                     [&scan](const doc::integration::ScannerPageDescriptor& page) { scan.pages.append(page); });
    QObject::connect(&service, &ScannerService::scanCompleted, &context, [&scan](const QString& reason) {
        scan.ended = true;
        scan.completed = reason;
    });
    QObject::connect(&service, &ScannerService::scanError, &context, [&scan](const QString& error) {
        scan.ended = true;
        scan.error = error;
    });
    service.openDevice(backend, deviceId);
    service.startScan(settings);
    spinUntil([&scan] { return scan.ended; }, 30000);
    return scan;
}

// One scan run: pages, phases and the single end.
struct ScanRun {
    QList<doc::integration::ScannerPageDescriptor> pages;
    QStringList phases;
    int finished = 0;
    int pageCount = -1;
    QString error;
    bool canceled = false;

    void watch(doc::integration::TwainScanProcess& process)
    {
        using doc::integration::TwainScanProcess;
        QObject::connect(&process, &TwainScanProcess::pageScanned, &process,
                         [this](const doc::integration::ScannerPageDescriptor& page) { pages.append(page); });
        QObject::connect(&process, &TwainScanProcess::scanPhaseChanged, &process,
                         [this](const QString& phase) { phases.append(phase); });
        QObject::connect(&process, &TwainScanProcess::scanFinished, &process,
                         [this](int count, const QString& text, bool wasCanceled) {
                             ++finished;
                             pageCount = count;
                             error = text;
                             canceled = wasCanceled;
                         });
    }
};

} // namespace scanner_test
