/*
 * Runs the model folder search against a throwaway directory tree. The fixture takes
 * QUILLO_MODEL_DIR out of the environment before a test and restores it afterwards, so a test may
 * set it freely. The search is given a program folder inside that tree, except in the cached test,
 * which uses the real application directory.
 */
#include "doc-recognition/models/model_directory.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects the warnings written while it is alive.
class WarningCapture {
public:
    WarningCapture() { s_messages.clear(), m_previous = qInstallMessageHandler(&WarningCapture::handler); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& messages() const { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Other message types are dropped while the capture is alive; they are not passed on to
        // the previous handler.
        if (type == QtWarningMsg) {
            s_messages << message;
        }
    }
    // Static because Qt's message handler is a plain function with no object to write to; captures
    // therefore share one list, which each new one clears.
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

class ModelDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_saved = qgetenv("QUILLO_MODEL_DIR");
        // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
        // decides whether TearDown sets it or removes it.
        m_hadValue = qEnvironmentVariableIsSet("QUILLO_MODEL_DIR");
        qunsetenv("QUILLO_MODEL_DIR");
        QDir(m_root.path()).mkpath(QStringLiteral("install/bin"));
    }
    void TearDown() override
    {
        if (m_hadValue) {
            qputenv("QUILLO_MODEL_DIR", m_saved);
        } else {
            qunsetenv("QUILLO_MODEL_DIR");
        }
    }

    QString appDir() const { return m_root.filePath(QStringLiteral("install/bin")); }
    void makeDir(const QString& relative) const { QDir(m_root.path()).mkpath(relative); }

    QTemporaryDir m_root;
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(ModelDirectoryTest, EnvironmentOverrideIsTrimmedAndMayNameAFile)
{
    makeDir(QStringLiteral("custom models"));
    const QString custom = m_root.filePath(QStringLiteral("custom models"));
    // Only the outer blanks may go: the space inside "custom models" has to survive.
    qputenv("QUILLO_MODEL_DIR", ("  " + custom + " \t").toUtf8());
    EXPECT_EQ(resolveModelDirectory(appDir()), custom);

    QFile file(m_root.filePath(QStringLiteral("models.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("QUILLO_MODEL_DIR", file.fileName().toUtf8());
    EXPECT_EQ(resolveModelDirectory(appDir()), file.fileName());
}

TEST_F(ModelDirectoryTest, CandidatesBesideTheProgramInOrder)
{
    qputenv("QUILLO_MODEL_DIR", m_root.filePath(QStringLiteral("missing")).toUtf8());
    // The folders appear from the lowest priority to the highest, so each new one must win over
    // those already there. The expected paths keep their ".." unresolved.
    makeDir(QStringLiteral("install/bin/resources/models"));
    EXPECT_EQ(resolveModelDirectory(appDir()), appDir() + QStringLiteral("/resources/models"));

    makeDir(QStringLiteral("install/Resources/models"));
    EXPECT_EQ(resolveModelDirectory(appDir()), appDir() + QStringLiteral("/../Resources/models"));

    makeDir(QStringLiteral("install/resources/models"));
    EXPECT_EQ(resolveModelDirectory(appDir()), appDir() + QStringLiteral("/../resources/models"));
}

TEST_F(ModelDirectoryTest, NothingFoundWarnsAndAnswersEmpty)
{
    // A file where the folder should be does not count.
    makeDir(QStringLiteral("install/bin/resources"));
    QFile file(appDir() + QStringLiteral("/resources/models"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    WarningCapture capture;
    EXPECT_TRUE(resolveModelDirectory(appDir()).isEmpty());
    ASSERT_EQ(capture.messages().size(), 1);
    EXPECT_EQ(capture.messages().first(),
              QStringLiteral("[models] 未找到模型目录，请设置 QUILLO_MODEL_DIR 或确保 app resources/models 存在"));
}

TEST_F(ModelDirectoryTest, CachedDirectoryIsResolvedOnce)
{
    // The test program lives in the build tree, whose "../resources/models" holds the installed models.
    const QString first = cachedModelDirectory();
    EXPECT_FALSE(first.isEmpty());
    // This folder exists, so a fresh search would return it; getting the first answer again shows
    // that the cache was used.
    qputenv("QUILLO_MODEL_DIR", m_root.path().toUtf8());
    EXPECT_EQ(cachedModelDirectory(), first);
}

} // namespace
