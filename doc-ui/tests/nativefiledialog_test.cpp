/*
 * Checks how dialog filters are parsed and applied to chosen files, and how the helper functions
 * wrap a dialog backend. The filter tests call plain functions and need no window. The dialog
 * tests queue the backend's answers, schedule the reply to a notice or question, and then call the
 * helper, which blocks while an overlay is up. What the backend recorded shows the window,
 * directory and options the helper passed on.
 */
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/tests/shell_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace NativeFileDialogHelper;
using namespace shell_test;

namespace {

// The second entry accepts any file, so tests that want a rejection must cut it off first.
const QString kImages = QStringLiteral("图片 (*.png *.JPG *.tif?);;所有文件 (*)");
// The order matters: the suffix given to a saved file comes from the first entry, while a suffix
// from either entry is left alone.
const QString kPdf = QStringLiteral("PDF 文档 (*.pdf);;图片 (*.png *.jpg)");

TEST(NameFilters, ParseLabelsAndPatterns)
{
    // Between the two real entries ";;;;" encloses an empty one, and a blank follows the last
    // ";;"; both vanish, which leaves 2. Spaces around labels and between patterns are dropped as
    // well.
    const QList<NameFilter> entries = parseNameFilters(QStringLiteral(" 图片 ( *.png  *.jpg ) ;;;; 纯文本 ;; "));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].label, QStringLiteral("图片"));
    EXPECT_EQ(entries[0].patterns, (QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg")}));
    EXPECT_EQ(entries[1].label, QStringLiteral("纯文本"));
    EXPECT_TRUE(entries[1].patterns.isEmpty());
    // "*.png" and "*.PNG" count as one pattern, kept where it first appeared and in lower case.
    EXPECT_EQ(filterSuffixes(QStringLiteral("A (*.png *.PNG);;B (*.png *.pdf)")),
              (QStringList{QStringLiteral("*.png"), QStringLiteral("*.pdf")}));
}

TEST(NameFilters, FilesMatchWholeNamesWithoutRegardToCase)
{
    struct Case {
        const char* path;
        const char* filter;
        bool accepted;
    };
    // The whole name must match, so "scan.png.txt" fails "*.png". The "?" stands for exactly one
    // character: "a.tiff" matches "*.tif?" and "a.tif" doesn't. A label without patterns restricts
    // nothing, so "纯文本" accepts "notes.txt".
    const Case cases[] = {
        {"/d/scan.PNG", "图片 (*.png)", true},
        {"/d/scan.png.txt", "图片 (*.png)", false},
        {"/d/a.tiff", "图片 (*.tif?)", true},
        {"/d/a.tif", "图片 (*.tif?)", false},
        {"/d/notes.txt", "图片 (*.png);;所有文件 (*)", true},
        {"/d/notes.txt", "纯文本", true},
    };
    for (const Case& c : cases) {
        QStringList rejected;
        const QStringList accepted =
            filterSupportedFiles({QString::fromUtf8(c.path)}, QString::fromUtf8(c.filter), &rejected);
        // One path goes in, so it must turn up in exactly one of the two lists.
        EXPECT_EQ(accepted.size() == 1, c.accepted) << c.path << " " << c.filter;
        EXPECT_EQ(rejected.size() == 1, !c.accepted) << c.path;
    }
}

TEST(NameFilters, SaveSuffixComesFromTheFilter)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // A suffix unknown to the filter is replaced, one it knows stays, in either case of letters. A
    // leading dot starts a name and not a suffix, so "/out/.docx" gets ".pdf" added instead of
    // losing its whole name, while "/out/.png" already matches "*.png". The empty path of a
    // cancelled dialog stays empty.
    const Case cases[] = {
        {"/out/report.docx", "/out/report.pdf"},
        {"/out/report", "/out/report.pdf"},
        {"/out/REPORT.PDF", "/out/REPORT.PDF"},
        {"/out/scan.png", "/out/scan.png"},
        {"/out/.png", "/out/.png"},
        {"/out/.docx", "/out/.docx.pdf"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ensureSuffix(QString::fromUtf8(c.path), kPdf), QString::fromUtf8(c.expected)) << c.path;
    }
    // A pattern with a wildcard in its suffix matches but never names a file.
    EXPECT_EQ(ensureSuffix(QStringLiteral("/out/a.bmp"), QStringLiteral("X (*.tif? *.png)")),
              QStringLiteral("/out/a.png"));
    // "*" holds no suffix to add, so the path comes back as typed.
    EXPECT_EQ(ensureSuffix(QStringLiteral("/out/a.bmp"), QStringLiteral("所有文件 (*)")), QStringLiteral("/out/a.bmp"));
}

// Answers each dialog from a script and remembers what it was asked.
class ScriptedDialogs final : public DialogBackend
{
public:
    // Taken from the front, one per dialog call; a test that expects the dialog to reopen queues
    // two.
    std::deque<QStringList> answers;
    QStringList startDirectories;
    QList<QFileDialog::Options> options;
    QList<QWidget*> windows;

    QString existingDirectory(QWidget* window, const QString&, const QString& directory,
                              QFileDialog::Options given) override
    {
        record(window, directory, given);
        // value(0) gives a null string for an empty list, the same as a dialog closed without a
        // choice.
        return next().value(0);
    }
    QString openFileName(QWidget* window, const QString&, const QString& directory, const QString&, QString*,
                         QFileDialog::Options given) override
    {
        record(window, directory, given);
        return next().value(0);
    }
    QStringList openFileNames(QWidget* window, const QString&, const QString& directory, const QString&, QString*,
                              QFileDialog::Options given) override
    {
        record(window, directory, given);
        return next();
    }
    QString saveFileName(QWidget* window, const QString&, const QString& directory, const QString&, QString*,
                         QFileDialog::Options given) override
    {
        record(window, directory, given);
        return next().value(0);
    }

private:
    void record(QWidget* window, const QString& directory, QFileDialog::Options given)
    {
        // The three lists grow together, so one index describes one call in all of them.
        windows.append(window);
        startDirectories.append(directory);
        options.append(given);
    }
    QStringList next()
    {
        // A used-up script acts as a cancelled dialog, so a helper that asks again ends instead of
        // looping on the last answer.
        if (answers.empty()) {
            return {};
        }
        QStringList answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class NativeFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        window.resize(900, 600);
        // The helpers are called with this inner widget, so a test can see whether the dialog is
        // given the top-level window.
        child = new QWidget(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The raw pointer is taken before ownership moves to the helper; it is good until TearDown
        // resets the backend.
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        setDialogBackend(std::move(owned));
    }
    void TearDown() override { setDialogBackend(nullptr); }

    QWidget window;
    QWidget* child = nullptr;
    ScriptedDialogs* dialogs = nullptr;
};

TEST_F(NativeFileDialogTest, RejectedFilesAreListedAndDropped)
{
    // One file passes and seven don't. The notice names five of the seven, bad1 to bad5, and sums
    // up the rest as 7 - 5 = 2 more.
    QStringList chosen{QStringLiteral("/d/keep.png")};
    for (int i = 1; i <= 7; ++i) {
        chosen.append(QStringLiteral("/d/bad%1.doc").arg(i));
    }
    dialogs->answers.push_back(chosen);
    QStringList seen;
    answerOverlayLater(&window, QStringLiteral("ok"), &seen);
    // section() keeps just the first entry of the filter; with "(*)" still in it, the .doc files
    // would be accepted and no notice would come.
    const QStringList accepted =
        getOpenFileNames(child, QStringLiteral("打开"), QString(), kImages.section(";;", 0, 0));
    EXPECT_EQ(accepted, QStringList{QStringLiteral("/d/keep.png")});
    const QString message = seen.join(QLatin1Char('\n'));
    EXPECT_TRUE(message.contains(QStringLiteral("以下文件格式不受支持，已忽略：")));
    EXPECT_TRUE(message.contains(QStringLiteral("bad5.doc")));
    EXPECT_FALSE(message.contains(QStringLiteral("bad6.doc")));
    EXPECT_TRUE(message.contains(QStringLiteral("另外 2 个文件")));
    // The dialog belongs to the caller's window, always native.
    EXPECT_EQ(dialogs->windows.value(0), &window);
}

TEST_F(NativeFileDialogTest, ASingleRejectedFileAsksToChooseAgain)
{
    // A single answer is queued: the first call uses it up, so the second call below gets an empty
    // one and stands for a user who cancels.
    dialogs->answers.push_back({QStringLiteral("/d/letter.doc")});
    QStringList seen;
    answerOverlayLater(&window, QStringLiteral("ok"), &seen);
    // The choice is refused after the notice and the result is empty; the caller has to call again
    // for another try.
    EXPECT_TRUE(getOpenFileName(child, QStringLiteral("打开"), QString(), QStringLiteral("PDF (*.pdf)")).isEmpty());
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("所选文件格式不受支持，请重新选择：")));

    // Cancelled: nothing and no notice.
    EXPECT_TRUE(getOpenFileName(child, QStringLiteral("打开"), QString(), QStringLiteral("PDF (*.pdf)")).isEmpty());
}

TEST_F(NativeFileDialogTest, TheNativeDialogIsUsedWhateverTheCallerAsks)
{
    dialogs->answers.push_back({QStringLiteral("/d")});
    EXPECT_EQ(getExistingDirectory(child, QStringLiteral("文件夹"), QStringLiteral("/"),
                                   QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog),
              QStringLiteral("/d"));
    // Just this one flag is taken out; ShowDirsOnly, given alongside it, must still reach the
    // dialog.
    EXPECT_FALSE(dialogs->options.value(0).testFlag(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialogs->options.value(0).testFlag(QFileDialog::ShowDirsOnly));
}

// The save dialog confirmed "report.docx"; the suffix rule turns it into
// "report.pdf", which already exists. Writing there unasked would replace a
// different file than the one the user agreed to.
TEST_F(NativeFileDialogTest, AChangedSuffixThatHitsAnExistingFileIsConfirmedFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString typed = folder.filePath(QStringLiteral("report.docx"));
    const QString adjusted = folder.filePath(QStringLiteral("report.pdf"));
    // The file has to be on disk, because the question depends on whether the adjusted name is
    // taken.
    QFile existing(adjusted);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("older document");
    existing.close();

    // "替换": the adjusted path comes back.
    dialogs->answers.push_back({typed});
    QStringList seen;
    answerOverlayLater(&window, QStringLiteral("replace"), &seen);
    EXPECT_EQ(getSaveFileName(child, QStringLiteral("另存为"), QString(), kPdf), adjusted);
    // The question names the file that would be overwritten, not the "report.docx" that was typed.
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("report.pdf")));

    // "取消": back to the dialog, which now starts at the adjusted name.
    dialogs->answers.push_back({typed});
    // Used after "cancel": the helper loops back to the dialog and takes this second answer, which
    // already has a fitting suffix and no file in its way.
    dialogs->answers.push_back({folder.filePath(QStringLiteral("other.pdf"))});
    answerOverlayLater(&window, QStringLiteral("cancel"));
    EXPECT_EQ(getSaveFileName(child, QStringLiteral("另存为"), QString(), kPdf),
              folder.filePath(QStringLiteral("other.pdf")));
    // back() is the reopened dialog, the last one recorded so far; the next call below would
    // change that.
    EXPECT_EQ(dialogs->startDirectories.back(), adjusted);

    // No clash, no question.
    dialogs->answers.push_back({folder.filePath(QStringLiteral("fresh.docx"))});
    EXPECT_EQ(getSaveFileName(child, QStringLiteral("另存为"), QString(), kPdf),
              folder.filePath(QStringLiteral("fresh.pdf")));
    // No reply was scheduled for this last call, and no question is left on the window.
    EXPECT_EQ(overlayButton(&window, QStringLiteral("replace")), nullptr);
}

} // namespace
