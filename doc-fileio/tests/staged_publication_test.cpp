// Publication across crashes: a child process is killed at each step of a
// publication, and the targets must hold their complete old or new files;
// leftovers of cut-off publications are recovered afterwards.

#include "doc-fileio/document/file_rename.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/document/publication_recovery.h"
#include "doc-fileio/document/staged_publication.h"
#include "doc-fileio/export/export_service_backend.h"
#include "doc-fileio/tests/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using doc::fileio::OutputFileTransaction;
using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

// Contents large enough that a partly written or partly renamed file would
// show: 1 MiB old, 1.5 MiB new, each with its own first line.
QByteArray oldContent(const QString& name)
{
    return "old " + name.toUtf8() + '\n' + QByteArray(1 << 20, 'o');
}

QByteArray newContent(const QString& name)
{
    return "new " + name.toUtf8() + '\n' + QByteArray(3 << 19, 'n');
}

const char* stepName(PublicationStep step)
{
    switch (step) {
    case PublicationStep::BackupKept:
        return "BackupKept";
    case PublicationStep::TargetReplaced:
        return "TargetReplaced";
    case PublicationStep::BeforeCleanup:
        return "BeforeCleanup";
    }
    return "";
}

struct FileStatus {
    ino_t inode = 0;
    mode_t mode = 0;
    bool exists = false;
};

FileStatus statusOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    return {status.st_ino, status.st_mode, true};
}

class PublicationTest : public TempDirTest
{
protected:
    void TearDown() override
    {
        setRenameFaultHook({});
        setPublicationStepHook({});
        setHardLinksUnavailable(false);
        startPublicationRecovery(QString(), QDateTime());
    }

    // The moment after everything made so far, with room for the file
    // system's coarse clock.
    static QDateTime afterNow()
    {
        QThread::msleep(30);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QThread::msleep(30);
        return now;
    }

    QString stageOf(OutputFileTransaction& transaction, const QString& target, const QByteArray& bytes)
    {
        const QString stage = OutputFileTransaction::stagePathFor(target);
        EXPECT_TRUE(writeBytes(stage, bytes));
        transaction.append(stage, target);
        return stage;
    }
};

// The child half of the crash test: publishes new files over old ones and
// kills itself at the step it is given. Runs only when the parent starts it.
TEST(PublicationCrashChild, PublishesAndDiesAtAStep)
{
    const QString folder = qEnvironmentVariable("QUILLO_PUBLICATION_CRASH_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "started by PublicationTest.AKillAtAnyStepLeavesCompleteFiles";
    }
    startPublicationRecovery(qEnvironmentVariable("QUILLO_PUBLICATION_CRASH_JOURNAL"), processStartTime());
    const int wanted = qEnvironmentVariableIntValue("QUILLO_PUBLICATION_CRASH_STEP");
    setPublicationStepHook([wanted](PublicationStep step, const QString&) {
        if (int(step) == wanted) {
            ::kill(::getpid(), SIGKILL);
        }
    });
    const QDir dir(folder);
    if (qEnvironmentVariable("QUILLO_PUBLICATION_CRASH_KIND") == QLatin1String("export")) {
        const QString target = dir.filePath(QStringLiteral("a.pdf"));
        const QString stage = makeExportStagePath(target);
        writeBytes(stage, newContent(QStringLiteral("a.pdf")));
        QString error;
        publishExportFile(stage, target, &error);
    } else {
        OutputFileTransaction transaction;
        for (const QString& name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}) {
            const QString stage = OutputFileTransaction::stagePathFor(dir.filePath(name));
            writeBytes(stage, newContent(name));
            transaction.append(stage, dir.filePath(name));
        }
        transaction.publish(nullptr);
    }
}

TEST_F(PublicationTest, AKillAtAnyStepLeavesCompleteFiles)
{
    struct Case {
        const char* kind;
        PublicationStep step;
        QByteArray expected; // per target in order: 'o' old, 'n' new
    };
    const Case cases[] = {
        {"export", PublicationStep::BackupKept, "o"},
        {"export", PublicationStep::TargetReplaced, "n"},
        {"export", PublicationStep::BeforeCleanup, "n"},
        {"transaction", PublicationStep::BackupKept, "oo"},
        // Files of a transaction reach the disk one rename after the other.
        {"transaction", PublicationStep::TargetReplaced, "no"},
        {"transaction", PublicationStep::BeforeCleanup, "nn"},
    };
    const QString journal = path(QStringLiteral("journal"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " killed at " + stepName(c.step));
        const QString folder = path(QStringLiteral("%1-%2").arg(QLatin1String(c.kind)).arg(int(c.step)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QStringList names = c.expected.size() == 1 ? QStringList{QStringLiteral("a.pdf")}
                                                          : QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")};
        for (const QString& name : names) {
            ASSERT_TRUE(writeBytes(QDir(folder).filePath(name), oldContent(name)));
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLO_PUBLICATION_CRASH_DIR"), folder);
        environment.insert(QStringLiteral("QUILLO_PUBLICATION_CRASH_JOURNAL"), journal);
        environment.insert(QStringLiteral("QUILLO_PUBLICATION_CRASH_KIND"), QLatin1String(c.kind));
        environment.insert(QStringLiteral("QUILLO_PUBLICATION_CRASH_STEP"), QString::number(int(c.step)));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PublicationCrashChild.PublishesAndDiesAtAStep")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        for (int i = 0; i < names.size(); ++i) {
            const QString target = QDir(folder).filePath(names.at(i));
            const QByteArray expected = c.expected.at(i) == 'o' ? oldContent(names.at(i)) : newContent(names.at(i));
            EXPECT_EQ(readBytes(target), expected) << names.at(i).toStdString();
        }
        // The cut-off publication left its backups (and stages) and a note.
        const qsizetype leftovers = entries(folder).size() - names.size();
        EXPECT_GT(leftovers, 0);
        ASSERT_EQ(entries(journal).size(), 1);

        // The next start clears everything the dead child left, keeps the
        // targets as they are, and drops the note.
        const PublicationRecoveryReport report = startPublicationRecovery(journal, afterNow());
        EXPECT_TRUE(report.restored.isEmpty());
        EXPECT_EQ(report.removed.size(), leftovers);
        EXPECT_EQ(entries(folder), names);
        EXPECT_TRUE(entries(journal).isEmpty());
        for (int i = 0; i < names.size(); ++i) {
            const QString target = QDir(folder).filePath(names.at(i));
            const QByteArray expected = c.expected.at(i) == 'o' ? oldContent(names.at(i)) : newContent(names.at(i));
            EXPECT_EQ(readBytes(target), expected) << names.at(i).toStdString();
        }
        startPublicationRecovery(QString(), QDateTime());
    }
}

// What the publication of an earlier version left when it died between
// moving the target aside and renaming the stage into place: the target is
// missing and only its backup holds the user's file.
TEST_F(PublicationTest, RecoveryRestoresOrphanedBackupsAndRemovesOnlyStaleLeftovers)
{
    const QString hex = randomHexId();
    const auto leftover = [&](const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(writeBytes(path(name), bytes));
        return path(name);
    };
    leftover(QStringLiteral(".a.pdf.quillo-backup-") + hex, "a");                 // transaction form
    leftover(QStringLiteral("b.pdf.quillo-backup-") + hex, "b");                  // export form
    leftover(QStringLiteral("c.pdf"), "c now");
    leftover(QStringLiteral(".c.pdf.quillo-backup-") + hex, "c before");          // target present
    leftover(QStringLiteral(".d.quillo-stage-") + hex + QStringLiteral(".pdf"), "half");
    leftover(QStringLiteral(".d.quillo-stage-") + hex + QStringLiteral(".pdf.Xa1b2C"), "zip temp");
    leftover(QStringLiteral(".e.pdf.quillo-backup-") + randomHexId(), "e older");
    QThread::msleep(30);
    leftover(QStringLiteral(".e.pdf.quillo-backup-") + randomHexId(), "e newer");
    // Not ours to touch: a look-alike folder, names that do not match, a
    // link's target.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".f.pdf.quillo-backup-") + hex)));
    leftover(QStringLiteral("notes.quillo-stage-") + hex + QStringLiteral(".txt"), "not hidden");
    leftover(QStringLiteral(".h.quillo-stage-1234.pdf"), "short id");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    const QString linked = leftover(QStringLiteral("elsewhere/precious.pdf"), "precious");
    const QString link = path(QStringLiteral(".g.quillo-stage-") + hex + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFile::link(linked, link));
    const QString foreign = leftover(QStringLiteral(".i.quillo-stage-") + hex + QStringLiteral(".pdf"), "other account");
    const bool canChown = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    if (!canChown) {
        QFile::remove(foreign);
    }

    const QDateTime staleBefore = afterNow();
    // Newer than the oldest running instance: a publication still running.
    const QString running = leftover(QStringLiteral(".j.quillo-stage-") + hex + QStringLiteral(".pdf"), "running");
    const QString runningBackup = leftover(QStringLiteral(".k.pdf.quillo-backup-") + hex, "running backup");

    LogCapture log;
    const PublicationRecoveryReport report = recoverPublicationLeftovers(dir.path(), staleBefore);

    EXPECT_EQ(readBytes(path(QStringLiteral("a.pdf"))), QByteArray("a"));
    EXPECT_EQ(readBytes(path(QStringLiteral("b.pdf"))), QByteArray("b"));
    EXPECT_EQ(readBytes(path(QStringLiteral("c.pdf"))), QByteArray("c now"));
    EXPECT_EQ(readBytes(path(QStringLiteral("e.pdf"))), QByteArray("e newer"));
    EXPECT_EQ(readBytes(linked), QByteArray("precious"));
    EXPECT_EQ(report.restored.size(), 3);
    EXPECT_EQ(report.removed.size(), 5); // c's backup, d's two, e's older backup, the link

    QStringList expected{QStringLiteral(".f.pdf.quillo-backup-") + hex,
                         QStringLiteral(".h.quillo-stage-1234.pdf"),
                         QFileInfo(running).fileName(),
                         QFileInfo(runningBackup).fileName(),
                         QStringLiteral("a.pdf"),
                         QStringLiteral("b.pdf"),
                         QStringLiteral("c.pdf"),
                         QStringLiteral("e.pdf"),
                         QStringLiteral("elsewhere"),
                         QStringLiteral("notes.quillo-stage-") + hex + QStringLiteral(".txt")};
    if (canChown) {
        expected.append(QFileInfo(foreign).fileName());
    }
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);

    EXPECT_FALSE(log.find(QStringLiteral("[PublicationRecovery] restored path=\"%1\" backup=\"%2\"")
                              .arg(path(QStringLiteral("a.pdf")), path(QStringLiteral(".a.pdf.quillo-backup-") + hex)))
                     .isEmpty());
    EXPECT_FALSE(log.find(QStringLiteral("[PublicationRecovery] removed stale leftovers folder=\"%1\" count=5")
                              .arg(dir.path()))
                     .isEmpty());
}

// Without a start-up, the threshold is this process's start; after it, the
// first publication into a folder clears that folder's stale leftovers and
// the publication is noted in the journal while it runs.
TEST_F(PublicationTest, TheFirstPublicationIntoAFolderRecoversItAndIsJournaled)
{
    const QString target = path(QStringLiteral("out/a.pdf"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    const QString orphan = path(QStringLiteral("out/.b.pdf.quillo-backup-") + randomHexId());
    const QString deadStage = path(QStringLiteral("out/.c.quillo-stage-") + randomHexId() + QStringLiteral(".pdf"));
    ASSERT_TRUE(writeBytes(orphan, "b"));
    ASSERT_TRUE(writeBytes(deadStage, "c"));
    EXPECT_LT(processStartTime(), QDateTime::currentDateTimeUtc());

    const QString journal = path(QStringLiteral("journal"));
    startPublicationRecovery(journal, afterNow());
    QStringList notesWhilePublishing;
    setPublicationStepHook([&](PublicationStep step, const QString&) {
        if (step == PublicationStep::TargetReplaced) {
            for (const QString& name : entries(journal)) {
                notesWhilePublishing.append(QString::fromUtf8(readBytes(QDir(journal).filePath(name))));
            }
        }
    });
    OutputFileTransaction transaction;
    stageOf(transaction, target, "a");
    ASSERT_TRUE(transaction.publish(nullptr));

    EXPECT_EQ(notesWhilePublishing, QStringList{path(QStringLiteral("out")) + QLatin1Char('\n')});
    EXPECT_TRUE(entries(journal).isEmpty());
    EXPECT_EQ(entries(path(QStringLiteral("out"))), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    EXPECT_EQ(readBytes(path(QStringLiteral("out/b.pdf"))), QByteArray("b"));
}

// A replaced file keeps its permission bits, and where the file system has
// no hard links the backup is a copy that a rollback can put back.
TEST_F(PublicationTest, BackupsAreLinksOrCopiesAndRollbackPutsThemBack)
{
    for (const bool linksAvailable : {true, false}) {
        SCOPED_TRACE(linksAvailable ? "hard links" : "copies");
        setHardLinksUnavailable(!linksAvailable);
        const QString a = path(QStringLiteral("a.png"));
        const QString b = path(QStringLiteral("b.png"));
        for (const QString& target : {a, b}) {
            ASSERT_TRUE(writeBytes(target, oldContent(target)));
            ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup));
        }
        const FileStatus before = statusOf(a);

        // Fail at b's rename: a is replaced, then put back from its backup.
        FileStatus backupSeen;
        QByteArray backupBytes;
        setPublicationStepHook([&](PublicationStep step, const QString& target) {
            if (step != PublicationStep::BackupKept || target != a) {
                return;
            }
            for (const QString& name : entries(dir.path())) {
                if (name.contains(QLatin1String(".quillo-backup-"))) {
                    backupSeen = statusOf(path(name));
                    backupBytes = readBytes(path(name));
                }
            }
        });
        OutputFileTransaction failing;
        stageOf(failing, a, newContent(a));
        const QString stageOfB = stageOf(failing, b, newContent(b));
        setRenameFaultHook([&](const QString& from, const QString& to) { return from == stageOfB && to == b; });
        QString error;
        EXPECT_FALSE(failing.publish(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法发布输出文件：%1。").arg(b))) << error.toStdString();
        setRenameFaultHook({});
        setPublicationStepHook({});

        EXPECT_EQ(backupBytes, oldContent(a));
        EXPECT_EQ(backupSeen.mode & 07777, 0640u);
        EXPECT_EQ(backupSeen.inode == before.inode, linksAvailable);
        EXPECT_EQ(readBytes(a), oldContent(a));
        EXPECT_EQ(statusOf(a).mode & 07777, 0640u);
        EXPECT_EQ(readBytes(b), oldContent(b));
        EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));

        OutputFileTransaction passing;
        stageOf(passing, a, newContent(a));
        ASSERT_TRUE(passing.publish(&error));
        EXPECT_EQ(readBytes(a), newContent(a));
        EXPECT_EQ(statusOf(a).mode & 07777, 0640u);
        EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    }
}

} // namespace
