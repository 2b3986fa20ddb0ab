#include "doc-domain/memory/heap_reuse.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>

// Each test process gets its own home and XDG folders, so settings, logs,
// caches and the files kept straight in the home folder (a device binding)
// written by one test never leak into another running beside it, nor into
// the home of the user running the tests.
int main(int argc, char** argv)
{
    // Tests and benchmarks run with the heap the program has.
    doc::domain::keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A test process started by another test (a child that is killed, or that
    // crashes on purpose) never removes its folders: they go inside the
    // starting test's own, which that test removes when it ends. Static, so
    // it goes after the statics the tests make: a settings object that
    // outlives main writes its file on destruction, and would bring the
    // folder back after a removal at return.
    const QString outer = qEnvironmentVariable("QUILLO_TEST_HOME");
    static const QTemporaryDir home(outer.isEmpty() || !QFileInfo(outer).isDir()
                                        ? QDir::tempPath() + QStringLiteral("/quillo-test-XXXXXX")
                                        : outer + QStringLiteral("/child-XXXXXX"));
    if (home.isValid()) {
        qputenv("QUILLO_TEST_HOME", QFile::encodeName(home.path()));
    }
    if (home.isValid() && qEnvironmentVariableIsEmpty("QUILLO_TEST_KEEP_XDG")) {
        const auto sub = [&home](const char* name) {
            const QString path = home.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return path.toLocal8Bit();
        };
        qputenv("XDG_CONFIG_HOME", sub("config"));
        qputenv("XDG_DATA_HOME", sub("data"));
        qputenv("XDG_CACHE_HOME", sub("cache"));
        qputenv("XDG_RUNTIME_DIR", sub("runtime"));
        qputenv("HOME", sub("home"));
    }

    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillo"));
    QCoreApplication::setApplicationName(QStringLiteral("QuilloTool"));
    return RUN_ALL_TESTS();
}
