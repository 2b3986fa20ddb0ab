/*
 * Checks how OutputFileTransaction puts finished files in place of older ones. Each output is
 * first written to a stage file and recorded with append; publish then moves existing targets to
 * backups, renames the stages to their targets and removes the backups. When a step fails, the
 * older files must be back and the stages gone, which the tests verify by listing the folder,
 * hidden files included. Rename failures are forced through a hook, and a crash is played out in a
 * second process.
 */
#include "doc-fileio/document/file_rename.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/tests/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using doc::fileio::OutputFileTransaction;
using namespace doc::fileio::test;

namespace {

// The anchors make the pattern cover the whole id, so a longer id or an upper-case digit does not
// match.
const QRegularExpression kHex32(QStringLiteral("^[0-9a-f]{32}$"));

// Gives the tests a temporary folder and helpers to stage outputs and list what is left.
class OutputFileTransactionTest : public TempDirTest
{
protected:
    // The hook is set through a free function and outlives the transaction, so it is cleared here
    // even when an ASSERT leaves a test early.
    void TearDown() override { doc::fileio::setRenameFaultHook({}); }

    // Writes `content` to a fresh stage of target and records it.
    QString stage(OutputFileTransaction& transaction, const QString& target, const QByteArray& content)
    {
        // Every call picks a new name, so staging one target twice gives two files. The path is
        // returned for tests that aim a fault at it or check that it is gone.
        const QString stagePath = OutputFileTransaction::stagePathFor(target);
        EXPECT_TRUE(writeBytes(stagePath, content));
        transaction.append(stagePath, target);
        return stagePath;
    }

    // Files and folders, hidden ones included.
    QStringList dirEntries(const QString& folder = QString()) const
    {
        // Stage names begin with a dot, so without the Hidden flag a leftover would go unnoticed
        // on Unix. Sorting by name lets tests compare whole lists.
        return QDir(folder.isEmpty() ? dir.path() : folder)
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

};

TEST_F(OutputFileTransactionTest, NamesStageFilesBesideTheTarget)
{
    struct Case {
        QString target;
        QString prefix;
        QString suffix;
    };
    // Only the last suffix counts as the extension and moves to the end: report.final.pdf becomes
    // .report.final.quillo-stage-, the id, then .pdf. A name without a dot gets no suffix.
    const Case cases[] = {
        {QStringLiteral("report.final.pdf"), QStringLiteral(".report.final.quillo-stage-"), QStringLiteral(".pdf")},
        {QStringLiteral("a"), QStringLiteral(".a.quillo-stage-"), QString()},
        {QStringLiteral("a.b.c"), QStringLiteral(".a.b.quillo-stage-"), QStringLiteral(".c")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QString target = path(c.target);
        const QString first = OutputFileTransaction::stagePathFor(target);
        const QString second = OutputFileTransaction::stagePathFor(target);
        EXPECT_NE(first, second);
        const QFileInfo info(first);
        // With the stage in the target's folder, publishing is a rename within one directory and
        // needs no copy across file systems.
        EXPECT_EQ(info.absolutePath(), QFileInfo(target).absolutePath());
        const QString name = info.fileName();
        ASSERT_TRUE(name.startsWith(c.prefix)) << name.toStdString();
        ASSERT_TRUE(name.endsWith(c.suffix));
        // Cuts the id out from between prefix and suffix. For "a" the prefix has 16 characters and
        // the suffix none, so a name of 48 characters leaves 32.
        const QString id = name.mid(c.prefix.size(), name.size() - c.prefix.size() - c.suffix.size());
        EXPECT_TRUE(kHex32.match(id).hasMatch()) << id.toStdString();
        // stagePathFor only picks a name; creating the file is up to the caller.
        EXPECT_FALSE(QFileInfo::exists(first));
    }
}

TEST_F(OutputFileTransactionTest, PublishesNewAndReplacedTargetsAndRemovesBackups)
{
    OutputFileTransaction empty;
    QString error = QStringLiteral("untouched");
    // Publishing nothing succeeds, and a success leaves the error text alone.
    EXPECT_TRUE(empty.publish(&error));
    EXPECT_EQ(error, QStringLiteral("untouched"));

    ASSERT_TRUE(writeBytes(path(QStringLiteral("a.pdf")), "old a"));
    OutputFileTransaction transaction;
    stage(transaction, path(QStringLiteral("a.pdf")), "new a");
    // A stage written elsewhere still publishes into a folder made for it.
    ASSERT_TRUE(writeBytes(path(QStringLiteral(".b.quillo-stage-1.tif")), "new b"));
    transaction.append(path(QStringLiteral(".b.quillo-stage-1.tif")), path(QStringLiteral("deep/er/b.tif")));
    ASSERT_TRUE(transaction.publish(&error));
    EXPECT_EQ(readBytes(path(QStringLiteral("a.pdf"))), QByteArray("new a"));
    EXPECT_EQ(readBytes(path(QStringLiteral("deep/er/b.tif"))), QByteArray("new b"));
    // Besides the targets nothing remains: both stages and the backup of the old a.pdf are gone.
    EXPECT_EQ(dirEntries(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("deep")}));
    EXPECT_EQ(dirEntries(path(QStringLiteral("deep/er"))), QStringList{QStringLiteral("b.tif")});
}

TEST_F(OutputFileTransactionTest, RefusesAMissingStageBeforeTouchingAnything)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("2.png")), "old"));
    OutputFileTransaction transaction;
    stage(transaction, path(QStringLiteral("1.png")), "one");
    const QString missing = OutputFileTransaction::stagePathFor(path(QStringLiteral("2.png")));
    // The entry without a stage file is the second of three, so a check made entry by entry would
    // already have published 1.png.
    transaction.append(missing, path(QStringLiteral("2.png")));
    stage(transaction, path(QStringLiteral("3.png")), "three");

    QString error;
    EXPECT_FALSE(transaction.publish(&error));
    EXPECT_EQ(error, QStringLiteral("暂存输出不存在，无法发布：%1").arg(missing));
    // 1.png was not published, and the two stages that did exist were removed as well.
    EXPECT_EQ(dirEntries(), QStringList{QStringLiteral("2.png")});
    EXPECT_EQ(readBytes(path(QStringLiteral("2.png"))), QByteArray("old"));

    OutputFileTransaction blank;
    // An empty stage path is treated as a missing file, and the message then ends without a name.
    blank.append(QString(), path(QStringLiteral("x.png")));
    EXPECT_FALSE(blank.publish(&error));
    EXPECT_EQ(error, QStringLiteral("暂存输出不存在，无法发布："));
}

// A publication that fails at its second entry puts every older file back
// byte for byte and leaves no stage or backup behind.
TEST_F(OutputFileTransactionTest, RollsBackWhenThePublicationFailsMidway)
{
    struct Case {
        const char* name;
        bool failBackup; // fail protecting entry 2 instead of publishing it
    };
    // Both rounds fail at b.jpg: one when its stage is renamed to the target, the other when the
    // old file is moved to its backup.
    for (const Case c : {Case{"publish", false}, Case{"protect", true}}) {
        SCOPED_TRACE(c.name);
        const QString a = path(QStringLiteral("a.jpg"));
        const QString b = path(QStringLiteral("b.jpg"));
        const QString fresh = path(QStringLiteral("c.jpg"));
        ASSERT_TRUE(writeBytes(a, "old a"));
        ASSERT_TRUE(writeBytes(b, "old b"));
        // Each round starts without c.jpg, so its absence afterwards shows that the third output
        // was not left behind.
        QFile::remove(fresh);
        OutputFileTransaction transaction;
        stage(transaction, a, "new a");
        const QString stageOfB = stage(transaction, b, "new b");
        stage(transaction, fresh, "new c");
        // Returning true makes that rename fail. The conditions match a single move, so the
        // renames that bring the old files back have another source and pass.
        doc::fileio::setRenameFaultHook([&](const QString& from, const QString& to) {
            return c.failBackup ? (from == b && to.contains(QLatin1String(".quillo-backup-")))
                                : (from == stageOfB && to == b);
        });
        QString error;
        EXPECT_FALSE(transaction.publish(&error));
        const QString expectedStart = c.failBackup ? QStringLiteral("无法保护已有目标文件：%1。").arg(b)
                                                   : QStringLiteral("无法发布输出文件：%1。").arg(b);
        // Only the start of the message is compared; what follows the target's name is left open.
        EXPECT_TRUE(error.startsWith(expectedStart)) << error.toStdString();
        EXPECT_EQ(readBytes(a), QByteArray("old a"));
        EXPECT_EQ(readBytes(b), QByteArray("old b"));
        EXPECT_EQ(dirEntries(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        // The hook refers to variables of this round, so it has to go before they do.
        doc::fileio::setRenameFaultHook({});
    }
}

// The second entry finds its target already taken by the first. The rollback has to return to
// "old", the content from before the whole publication, and not to "first".
TEST_F(OutputFileTransactionTest, RollsBackTwoEntriesForOneTarget)
{
    const QString target = path(QStringLiteral("same.pdf"));
    ASSERT_TRUE(writeBytes(target, "old"));
    OutputFileTransaction transaction;
    stage(transaction, target, "first");
    stage(transaction, target, "second");
    QString error;
    EXPECT_FALSE(transaction.publish(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法发布输出文件：%1。").arg(target))) << error.toStdString();
    EXPECT_EQ(readBytes(target), QByteArray("old"));
    EXPECT_EQ(dirEntries(), QStringList{QStringLiteral("same.pdf")});

    // Same file effects without anyone asking for the message.
    OutputFileTransaction again;
    stage(again, target, "first");
    stage(again, target, "second");
    // The error pointer may be null, and the rollback is the same.
    EXPECT_FALSE(again.publish(nullptr));
    EXPECT_EQ(readBytes(target), QByteArray("old"));
    EXPECT_EQ(dirEntries(), QStringList{QStringLiteral("same.pdf")});
}

// Two targets that cannot be written: one is an existing folder, the other would lie below a plain
// file. The folder is refused at the protecting step, before its contents are touched.
TEST_F(OutputFileTransactionTest, NeverMovesAFolderOrWritesBelowAFile)
{
    const QString folder = path(QStringLiteral("album.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/inside.txt"), "keep"));
    OutputFileTransaction transaction;
    stage(transaction, folder, "image");
    QString error;
    EXPECT_FALSE(transaction.publish(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法保护已有目标文件：%1。").arg(folder))) << error.toStdString();
    EXPECT_EQ(readBytes(folder + QStringLiteral("/inside.txt")), QByteArray("keep"));
    EXPECT_EQ(dirEntries(), QStringList{QStringLiteral("album.png")});

    ASSERT_TRUE(writeBytes(path(QStringLiteral("plain")), "file"));
    OutputFileTransaction below;
    // stagePathFor would place the stage in plain/sub, which cannot exist, so this one is named by
    // hand and put where it can be written.
    const QString stagePath = path(QStringLiteral(".orphan.quillo-stage-x.png"));
    ASSERT_TRUE(writeBytes(stagePath, "image"));
    below.append(stagePath, path(QStringLiteral("plain/sub/out.png")));
    EXPECT_FALSE(below.publish(&error));
    // The message names the folder that could not be made, not the output file.
    EXPECT_EQ(error, QStringLiteral("无法创建输出目录：%1").arg(path(QStringLiteral("plain/sub"))));
    // The stage is removed even though publishing got no further than the folder.
    EXPECT_FALSE(QFileInfo::exists(stagePath));
}

TEST_F(OutputFileTransactionTest, DiscardRemovesStagesAndKeepsEntries)
{
    OutputFileTransaction transaction;
    const QString first = stage(transaction, path(QStringLiteral("1.png")), "one");
    // An entry may be added without a stage path; discardStaged passes over it.
    transaction.append(QString(), path(QStringLiteral("2.png")));
    transaction.discardStaged();
    EXPECT_FALSE(QFileInfo::exists(first));
    // Only the files go. The entries stay, so a caller can still read which outputs were planned.
    EXPECT_EQ(transaction.entries().size(), 2);
    EXPECT_TRUE(dirEntries().isEmpty());
}

// The child half of the crash test: stages outputs and dies before it
// publishes them. Runs only when the parent starts it.
TEST(OutputFileTransactionCrash, ChildStagesAndDies)
{
    // In an ordinary run the variable is not set, so this test skips itself and does not abort the
    // whole test program.
    const QByteArray folder = qgetenv("QUILLO_TRANSACTION_CRASH_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "started by CrashBetweenStagingAndPublishingKeepsOldTargets";
    }
    const QDir target(QString::fromLocal8Bit(folder));
    OutputFileTransaction transaction;
    for (const QString& name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}) {
        const QString stagePath = OutputFileTransaction::stagePathFor(target.filePath(name));
        writeBytes(stagePath, "half-done " + name.toUtf8());
        transaction.append(stagePath, target.filePath(name));
    }
    // abort ends the process without running destructors, so no cleanup of the transaction can
    // remove the stages.
    std::abort();
}

TEST_F(OutputFileTransactionTest, CrashBetweenStagingAndPublishingKeepsOldTargets)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("a.pdf")), "old a"));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("b.pdf")), "old b"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child works in this test's own folder, which lets the parent look at what it left
    // behind.
    environment.insert(QStringLiteral("QUILLO_TRANSACTION_CRASH_DIR"), dir.path());
    child.setProcessEnvironment(environment);
    // The test program starts itself again, with a filter that runs only the child half.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OutputFileTransactionCrash.ChildStagesAndDies")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A crash exit shows that the child got as far as abort; a skipped test would have ended
    // normally.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(readBytes(path(QStringLiteral("a.pdf"))), QByteArray("old a"));
    EXPECT_EQ(readBytes(path(QStringLiteral("b.pdf"))), QByteArray("old b"));
    const QStringList leftovers = QDir(dir.path()).entryList({QStringLiteral(".*.quillo-stage-*")}, QDir::Files | QDir::Hidden);
    // One stage each for a.pdf and b.pdf. With the two old targets that makes the four entries
    // expected below.
    EXPECT_EQ(leftovers.size(), 2);
    EXPECT_EQ(dirEntries().size(), 4);

    // The next run publishes beside the dead stages without touching them.
    OutputFileTransaction next;
    stage(next, path(QStringLiteral("a.pdf")), "new a");
    ASSERT_TRUE(next.publish(nullptr));
    EXPECT_EQ(readBytes(path(QStringLiteral("a.pdf"))), QByteArray("new a"));
    // The list must equal the earlier one: the dead stages are still there, and the stage of the
    // new run is gone.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*.quillo-stage-*")}, QDir::Files | QDir::Hidden), leftovers);
}

} // namespace
