#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

// The seeds of a fuzz harness (<module>/fuzz/<harness>_seeds/) are what the
// program's own writers make. With QUILLO_WRITE_FUZZ_SEEDS set, a seed test
// writes them into the source tree; otherwise it checks that the committed
// seed is still what the writer makes (`exact`), or at least is there.
inline void checkFuzzSeed(const char* module, const char* harness, const QString& name, const QByteArray& bytes,
                          bool exact = true)
{
    const QString folder = QDir(QStringLiteral(QUILLO_TEST_SOURCE_DIR))
                               .filePath(QStringLiteral("%1/fuzz/%2_seeds").arg(QLatin1String(module),
                                                                                QLatin1String(harness)));
    const QString path = QDir(folder).filePath(name);
    if (!qEnvironmentVariableIsEmpty("QUILLO_WRITE_FUZZ_SEEDS")) {
        QDir().mkpath(folder);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString() << ": run with QUILLO_WRITE_FUZZ_SEEDS=1";
    if (exact) {
        EXPECT_EQ(file.readAll(), bytes) << path.toStdString() << ": run with QUILLO_WRITE_FUZZ_SEEDS=1";
    }
}
