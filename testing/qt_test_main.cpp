#include "doc-domain/memory/heap_reuse.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

// Each test process gets its own XDG folders, so settings, logs and caches
// written by one test never leak into another running beside it.
int main(int argc, char** argv)
{
    // Tests and benchmarks run with the heap the program has.
    doc::domain::keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillo-test-XXXXXX"));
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
    }

    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillo"));
    QCoreApplication::setApplicationName(QStringLiteral("QuilloTool"));
    return RUN_ALL_TESTS();
}
