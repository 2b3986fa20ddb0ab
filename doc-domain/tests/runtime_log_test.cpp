/*
 * Exercises the runtime log from formatting a line to exporting the day's file, and the hardware
 * and memory probes that read system files. The log is a process-wide Qt message handler writing
 * to a real file shared by the tests, so they mark their messages with unique tags and count
 * differences, not totals. A counting handler is put in place first, which lets a test see that
 * messages are passed on as well as written. Export tests work in a temporary directory next to
 * the live log, while probe tests point the code at a made-up root directory.
 */
#include "doc-domain/logging/environment_probe.h"
#include "doc-domain/logging/runtime_log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The threshold lets info and above through, so the warning sent below is not filtered out.
Q_LOGGING_CATEGORY(lcI18nTest, "quillotool.i18n", QtInfoMsg)

// Installed before any test runs, so the runtime log finds it as the
// handler to chain to.
std::atomic<int> chainedMessages{0};
QtMessageHandler qtDefaultHandler = nullptr;

// Messages with the probe text are counted and go no further; the rest continue to the handler
// that was installed before, if there was one.
void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("chain-probe"))) {
        ++chainedMessages;
        return;
    }
    if (qtDefaultHandler) {
        qtDefaultHandler(type, context, message);
    }
}

class ChainEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { qtDefaultHandler = qInstallMessageHandler(countingHandler); }
};
// The variable exists for its initialiser, which registers the environment during static
// initialisation, before the tests are run. GoogleTest takes ownership of the object and deletes
// it.
[[maybe_unused]] const auto* const chainEnvironment = ::testing::AddGlobalTestEnvironment(new ChainEnvironment);

// A pattern fragment without anchors, to be joined into larger expressions; it matches a stamp
// such as 2025-01-31 08:09:10.123.
const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");

// Opens the file directly instead of using the log's own reader, and gives an empty string if it
// cannot be opened.
QString readLog()
{
    QFile file(currentRuntimeLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The log file is named by day and may already hold lines from earlier runs, so a test needs a tag
// to find its own.
QString uniqueTag()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(RuntimeLogFormat, LinesCarryLevelCategoryAndSource)
{
    const QDateTime time(QDate(2025, 1, 31), QTime(8, 9, 10, 123));
    struct Case {
        QtMsgType type;
        const char* category;
        const char* file;
        int line;
        QString message;
        QString expected;
    };
    const QString t = QStringLiteral("2025-01-31 08:09:10.123");
    // Optional parts vanish together with their separator: a null or empty category, or a null or
    // empty file name, adds nothing, while "default" is printed. The message must pass through
    // untouched, so "%1" may not be taken as a placeholder and a line break stays in place.
    const Case cases[] = {
        {QtWarningMsg, "quillotool.i18n", nullptr, 0, QStringLiteral("warn"),
         t + QStringLiteral(" [WARN] warn | category=quillotool.i18n")},
        {QtDebugMsg, "", "", 0, QStringLiteral("bare"), t + QStringLiteral(" [DEBUG] bare")},
        {QtInfoMsg, nullptr, nullptr, 0, QStringLiteral("value %1 and %2"),
         t + QStringLiteral(" [INFO] value %1 and %2")},
        {QtCriticalMsg, "default", "src/a.cpp", 42, QStringLiteral("bad"),
         t + QStringLiteral(" [ERROR] bad | category=default | src/a.cpp:42")},
        {QtFatalMsg, nullptr, "b.cpp", 7, QStringLiteral("two\nlines"),
         t + QStringLiteral(" [FATAL] two\nlines | b.cpp:7")},
    };
    for (const Case& c : cases) {
        // The context takes file, line, function and category in that order; the function name
        // plays no part in the expected text.
        const QMessageLogContext context(c.file, c.line, nullptr, c.category);
        EXPECT_EQ(formatRuntimeLogLine(c.type, context, c.message, time), c.expected);
    }
}

TEST(RuntimeLog, InstalledOnceWritesTheDaysFileAndChains)
{
    installRuntimeLog();
    // The second call must change nothing. If it installed the handler again, the message below
    // could be written or passed on twice, which the counts would show.
    installRuntimeLog();

    // The date is part of the name: 31 January 2025 gives logs/runtime-20250131.txt.
    const QString expectedPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(
                QStringLiteral("logs/runtime-%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(currentRuntimeLogPath(), expectedPath);

    const QString tag = uniqueTag();
    // The counter belongs to the whole process, so only its increase by one is meaningful.
    const int before = chainedMessages.load();
    qCWarning(lcI18nTest).noquote() << "chain-probe" << tag << "%1";
    EXPECT_EQ(chainedMessages.load(), before + 1);

    // The day's file itself, read without the log's help, holds the line once.
    QFile dayFile(expectedPath);
    ASSERT_TRUE(dayFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(dayFile.readAll()).count(tag), 1);

    // The multiline option lets ^ and $ match at each line, so the pattern has to cover one
    // complete line of the file.
    const QRegularExpression line(QStringLiteral("^") + kStamp + QStringLiteral(R"( \[WARN\] chain-probe )")
                                      + QRegularExpression::escape(tag)
                                      + QStringLiteral(R"( %1 \| category=quillotool\.i18n$)"),
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(readLog()).hasMatch()) << readLog().toStdString();
    EXPECT_TRUE(readRuntimeLog().contains(tag));
}

TEST(RuntimeLog, EnvironmentReportHasThreeLinesInFormat)
{
    installRuntimeLog();
    logEnvironment();
    const QString log = readLog();
    const QString suffix = QStringLiteral(R"( \| category=default$)");
    // Values in the first line may be empty, but the hardware values need at least one character,
    // which the "unknown" fallback supplies. The memory line has two accepted forms, since reading
    // the amounts can fail.
    const QStringList patterns = {
        QStringLiteral(R"( \[INFO\] \[Environment\] appVersion="[^"]*" pid=\d+ qt=\d+\.\d+\.\d+ os="[^"]*" )"
                       R"(kernel="[^"]*" systemArch="[^"]*" buildArch="[^"]*" logicalThreads=\d+)"),
        QStringLiteral(R"( \[INFO\] \[Environment\] cpu="[^"]+" manufacturer="[^"]+" model="[^"]+")"),
        QStringLiteral(
            R"( \[INFO\] \[Environment\] (totalMemoryMiB=\d+ availableMemoryMiB=\d+|memory=unknown error=\d+))"),
    };
    for (const QString& pattern : patterns) {
        const QRegularExpression re(QStringLiteral("^") + kStamp + pattern + suffix,
                                    QRegularExpression::MultilineOption);
        EXPECT_TRUE(re.match(log).hasMatch()) << pattern.toStdString() << "\n" << log.toStdString();
    }
}

TEST(RuntimeLog, ThreadsWriteWholeLines)
{
    installRuntimeLog();
    const QString tag = uniqueTag();
    constexpr int kThreads = 6;
    constexpr int kMessages = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The tag can
        // be captured by reference, as all threads are joined before it goes out of scope.
        threads.emplace_back([t, &tag] {
            for (int i = 0; i < kMessages; ++i) {
                qInfo().noquote() << tag << QStringLiteral("t%1-m%2").arg(t).arg(i) << QString(200, QLatin1Char('x'));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Each message ends in 200 x characters, so text from another thread mixed into a line breaks
    // the match. The single digit after "t" limits the test to ten threads.
    const QRegularExpression whole(QStringLiteral("^") + kStamp + QStringLiteral(R"( \[INFO\] )")
                                   + QRegularExpression::escape(tag)
                                   + QStringLiteral(R"( t\d-m\d+ x{200} \| category=default$)"));
    int count = 0;
    for (const QString& line : readLog().split(QLatin1Char('\n'))) {
        if (line.contains(tag)) {
            EXPECT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
            ++count;
        }
    }
    // 6 threads with 50 messages each must leave 300 tagged lines; a lost one shows up here even
    // if the others are whole.
    EXPECT_EQ(count, kThreads * kMessages);
}

class RuntimeLogExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installRuntimeLog();
        // Makes sure the live log exists and has content before an export is tried.
        qInfo() << "export-probe" << uniqueTag();
        ASSERT_TRUE(dir_.isValid());
    }
    // A failed assertion in here ends only this helper; the calling test carries on with a
    // recorded failure.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

TEST_F(RuntimeLogExport, ReplacesAnExistingTargetWithTheLog)
{
    const QString target = dir_.filePath(QStringLiteral("exported.txt"));
    write(target, "old content");
    // Starts with leftover text to show that a successful export clears it.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(exportRuntimeLog(target, &error));
    EXPECT_TRUE(error.isEmpty());
    // Compares with the live file as it is now, so nothing may be logged between the export and
    // this line.
    EXPECT_EQ(read(target), read(currentRuntimeLogPath()));
}

TEST_F(RuntimeLogExport, BlankTargetIsRefusedWithoutTouchingFiles)
{
    QString error;
    EXPECT_FALSE(exportRuntimeLog(QStringLiteral("   "), &error));
    EXPECT_EQ(error, QStringLiteral("请选择保存位置。"));
    // The error pointer is optional; a refusal without one must still return false.
    EXPECT_FALSE(exportRuntimeLog(QString(), nullptr));
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(RuntimeLogExport, TheLiveLogIsNeverItsOwnTarget)
{
    const QByteArray before = read(currentRuntimeLogPath());
    const QString link = dir_.filePath(QStringLiteral("link-to-log.txt"));
    // The link has a different path but leads to the same file, so comparing the path text would
    // not be enough to refuse it.
    ASSERT_TRUE(QFile::link(currentRuntimeLogPath(), link));
    for (const QString& target : {currentRuntimeLogPath(), link}) {
        QString error;
        EXPECT_FALSE(exportRuntimeLog(target, &error)) << target.toStdString();
        EXPECT_EQ(error, QStringLiteral("不能把运行日志导出到它自己的位置。"));
    }
    // Checks for a prefix, not equality, because the log is live and may have grown in the
    // meantime.
    EXPECT_TRUE(read(currentRuntimeLogPath()).startsWith(before));
    // The link must survive as a link; replacing it with a regular file would also count as
    // touching the target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A copy that cannot be completed leaves what was at the target alone.
TEST_F(RuntimeLogExport, FailedCopyKeepsTheOldTarget)
{
    const QString target = dir_.filePath(QStringLiteral("keep.txt"));
    write(target, "user's file");

    const QString live = currentRuntimeLogPath();
    const QString aside = live + QStringLiteral(".aside");
    // Moving the live log away leaves the export without a source. The result is stored and the
    // log moved back before the outcome is checked, because a failed assertion would otherwise
    // leave the log displaced for later tests.
    ASSERT_TRUE(QFile::rename(live, aside));
    QString error;
    const bool ok = exportRuntimeLog(target, &error);
    ASSERT_TRUE(QFile::rename(aside, live));

    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral("导出失败，请检查保存位置是否可写。"));
    EXPECT_EQ(read(target), QByteArray("user's file"));

    const QString intoDirectory = dir_.filePath(QStringLiteral("sub"));
    QDir().mkpath(intoDirectory);
    EXPECT_FALSE(exportRuntimeLog(intoDirectory, &error));
    EXPECT_TRUE(QFileInfo(intoDirectory).isDir());
    EXPECT_FALSE(exportRuntimeLog(dir_.filePath(QStringLiteral("missing/x.txt")), &error));
    // Lists files only, so the "sub" directory does not appear. Any partial or temporary copy left
    // behind by the three failed exports would.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

class EnvironmentProbe : public ::testing::Test
{
protected:
    // Creates the parent directories as well, so a test can name a path such as proc/meminfo under
    // the empty root.
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir root_;
};

TEST_F(EnvironmentProbe, ReadsSimplifiedValuesAndFallsBackToUnknown)
{
    // The first "model name" wins over the one for processor 1, and its tabs and runs of spaces
    // shrink to single spaces.
    put(QStringLiteral("proc/cpuinfo"),
        "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:   Intel(R)  Core(TM)\ti7 CPU  \n\n"
        "processor\t: 1\nmodel name\t: other\n");
    put(QStringLiteral("sys/class/dmi/id/sys_vendor"), "  Example   Corp \n");
    // The file exists but holds only a line break, which must give "unknown" just as a missing
    // file does.
    put(QStringLiteral("sys/class/dmi/id/product_name"), "\n");
    put(QStringLiteral("proc/meminfo"), "MemTotal:       16318480 kB\nMemFree:  100 kB\nMemAvailable:    8159240 kB\n");

    const EnvironmentHardware hardware = probeEnvironmentHardware(root_.path());
    EXPECT_EQ(hardware.processorName, QStringLiteral("Intel(R) Core(TM) i7 CPU"));
    EXPECT_EQ(hardware.systemManufacturer, QStringLiteral("Example Corp"));
    EXPECT_EQ(hardware.systemProductName, QStringLiteral("unknown"));

    const EnvironmentMemory memory = probeEnvironmentMemory(root_.path());
    ASSERT_TRUE(memory.ok);
    // The file counts in units of 1024 bytes: 16318480 / 1024 is 15936 whole MiB and 8159240 /
    // 1024 is 7968. The MemFree entry of 100 kB would give 0, so the available amount has to come
    // from MemAvailable.
    EXPECT_EQ(memory.totalBytes / 1048576, 15936u);
    EXPECT_EQ(memory.availableBytes / 1048576, 7968u);
}

TEST_F(EnvironmentProbe, MissingSourcesGiveUnknownAndAnErrorCode)
{
    const EnvironmentHardware hardware = probeEnvironmentHardware(root_.path());
    EXPECT_EQ(hardware.processorName, QStringLiteral("unknown"));
    EXPECT_EQ(hardware.systemManufacturer, QStringLiteral("unknown"));
    EXPECT_EQ(hardware.systemProductName, QStringLiteral("unknown"));
    const EnvironmentMemory missing = probeEnvironmentMemory(root_.path());
    EXPECT_FALSE(missing.ok);
    // Only a non-zero code is required; which one it is stays open.
    EXPECT_NE(missing.errorCode, 0);

    // Here the source exists but its total is not a number, which must also count as a failure and
    // not as zero memory.
    put(QStringLiteral("proc/meminfo"), "MemTotal: lots kB\n");
    EXPECT_FALSE(probeEnvironmentMemory(root_.path()).ok);
}

} // namespace
