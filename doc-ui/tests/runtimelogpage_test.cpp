/*
 * Checks the log page against a real file at the application's log path, from its size and text to
 * copying and exporting. The fixture removes that file around each test and swaps the native
 * dialogs for a scripted backend, so no window waits for a user. Tests write the log before they
 * create the page whose content they check.
 */
#include "doc-domain/logging/runtime_log.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/runtimelogpage.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Save dialogs answered from a list; the rest of the dialogs stay unused.
class SaveAnswers final : public NativeFileDialogHelper::DialogBackend
{
public:
    // Taken from the front, one for each save dialog. An empty queue acts as a cancelled dialog.
    std::deque<QString> answers;
    // Records the proposed path of every save dialog, including cancelled ones.
    QStringList suggested;

    QString existingDirectory(QWidget*, const QString&, const QString&, QFileDialog::Options) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                         QFileDialog::Options) override
    {
        return {};
    }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&, QString*,
                              QFileDialog::Options) override
    {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString& directory, const QString&, QString*,
                         QFileDialog::Options) override
    {
        suggested.append(directory);
        if (answers.empty()) {
            return {};
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class RuntimeLogPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        logPath = currentRuntimeLogPath();
        QDir().mkpath(QFileInfo(logPath).absolutePath());
        QFile::remove(logPath);
        auto owned = std::make_unique<SaveAnswers>();
        // Ownership moves to the helper below, so this plain pointer is kept to script answers and
        // read suggestions while the backend is installed.
        dialogs = owned.get();
        NativeFileDialogHelper::setDialogBackend(std::move(owned));
    }
    void TearDown() override
    {
        // The helper's backend outlives a single test, so it is reset here to keep later tests
        // away from this one's answers.
        NativeFileDialogHelper::setDialogBackend(nullptr);
        QFile::remove(logPath);
    }

    // Replaces the whole log. The file is closed on return, so a page created afterwards sees all
    // the bytes. A failed open ends only this helper, not the calling test, though the failure is
    // still recorded.
    void writeLog(const QByteArray& bytes)
    {
        QFile file(logPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString status(RuntimeLogPage& page) { return page.findChild<QLabel*>(QStringLiteral("RuntimeLogStatus"))->text(); }

    QString logPath;
    SaveAnswers* dialogs = nullptr;
};

TEST_F(RuntimeLogPageTest, SizeIsCountedInWholeKilobytesRoundedUp)
{
    struct Case {
        int bytes;
        const char* kilobytes;
    };
    // A size of -1 means that no file is written, which must read as 0 KB. One byte already counts
    // as 1 KB, 1024 bytes still fit in 1, and 1025 need 2.
    for (const Case& c : {Case{-1, "0"}, Case{1, "1"}, Case{1024, "1"}, Case{1025, "2"}}) {
        QFile::remove(logPath);
        if (c.bytes >= 0) {
            writeLog(QByteArray(c.bytes, 'x'));
        }
        RuntimeLogPage page;
        EXPECT_TRUE(status(page).endsWith(QStringLiteral("文件大小：%1 KB").arg(QLatin1String(c.kilobytes))))
            << c.bytes << " " << status(page).toStdString();
    }
    RuntimeLogPage page;
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("RuntimeLogLocation"))->text(),
              QStringLiteral("保存位置：") + logPath);
}

TEST_F(RuntimeLogPageTest, ShowsTheNewestLinesAndCopiesWhatItShows)
{
    RuntimeLogPage empty;
    // With no log file, the page's notice that there are no logs is itself what gets copied.
    empty.findChild<QPushButton*>(QStringLiteral("RuntimeLogCopy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("暂无日志。"));
    EXPECT_EQ(status(empty), QStringLiteral("日志已复制到剪贴板。"));

    QByteArray lines;
    for (int i = 0; i < 400; ++i) {
        lines += "2026-12-13 10:00:00.000 [INFO] 第 " + QByteArray::number(i) + " 行\n";
    }
    writeLog(lines);
    RuntimeLogPage page;
    page.resize(700, 500);
    page.show();
    // The scroll range depends on the laid out size of the view, so the page is shown before it is
    // refreshed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.refresh();
    auto* view = page.findChild<QPlainTextEdit*>(QStringLiteral("RuntimeLogView"));
    EXPECT_EQ(view->toPlainText(), QString::fromUtf8(lines));
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    // Without this the comparison above could pass as 0 == 0, with nothing to scroll.
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(RuntimeLogPageTest, ExportCopiesTheLogFileOrLeavesTheStatusOnCancel)
{
    writeLog("2026-12-13 10:00:00.000 [WARN] 扫描仪未响应\n");
    RuntimeLogPage page;
    const QString before = status(page);
    // No answer is queued yet, so this export is cancelled. The dialog was still opened once,
    // which is why a suggestion is recorded.
    page.findChild<QPushButton*>(QStringLiteral("RuntimeLogExport"))->click();
    EXPECT_EQ(status(page), before);
    ASSERT_EQ(dialogs->suggested.size(), 1);
    EXPECT_TRUE(dialogs->suggested.at(0).startsWith(QStringLiteral("Vellumo运行日志-")));
    EXPECT_TRUE(dialogs->suggested.at(0).endsWith(QStringLiteral(".txt")));

    QTemporaryDir folder;
    // Typed without a suffix: the filter's .txt is added.
    dialogs->answers.push_back(folder.filePath(QStringLiteral("给技术人员")));
    page.findChild<QPushButton*>(QStringLiteral("RuntimeLogExport"))->click();
    const QString target = folder.filePath(QStringLiteral("给技术人员.txt"));
    // The status names the path actually written, with the added suffix, not the one typed in the
    // dialog.
    EXPECT_EQ(status(page), QStringLiteral("日志已导出：") + target);
    QFile exported(target);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The export must match the log byte for byte, including the non-ASCII text and the final
    // newline.
    EXPECT_EQ(exported.readAll(), QByteArray("2026-12-13 10:00:00.000 [WARN] 扫描仪未响应\n"));
}

} // namespace
