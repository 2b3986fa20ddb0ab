#pragma once

#include "doc-integration/scanner/scanner_entrance.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace scanner_test {

inline QString fakeProbe()
{
    return QStringLiteral(QUILLO_TEST_BINARY_DIR "/tests/quillo_fake_scanner_probe");
}

inline QString fakeTwainDsm()
{
    return QStringLiteral(QUILLO_TEST_BINARY_DIR "/tests/libquillo_fake_twain_dsm.so");
}

// Spins the event loop until `done` or the time is up.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000)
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

// A SANE configuration that loads only the "test" back end, read when the
// process first initialises SANE.
inline void useSaneTestBackend(const QTemporaryDir& dir)
{
    QFile config(dir.filePath(QStringLiteral("dll.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("test\n");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
}

} // namespace scanner_test
