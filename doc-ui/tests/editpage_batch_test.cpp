/*
 * Drives the edit page's batch tools from the outside: a test opens a document or a folder, picks
 * the batch tab, checks entries in the file panel and emits the sidebar's tool signal. The outcome
 * is judged by workspace state, status texts, notices and the files on disk. The tool dialog and
 * the notices are answered while the call that raised them is still running, so their answers are
 * queued beforehand with a timer or answerOverlayLater. Background work is awaited by polling, and
 * a short settle is used where nothing is expected to happen.
 */
#include "doc-ui/tests/editpage_test_support.h"

#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-app/edit/qt_folder_browse_services.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/widgets/batchtooldialog.h"
#include "doc-ui/widgets/exportformatpopover.h"
#include "doc-ui/widgets/exportpreviewdialog.h"
#include "doc-ui/widgets/filepanel.h"
#include "doc-ui/widgets/toolsidebar.h"
#include "testing/generated_pdf.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::EditPageFixture;
using edit_test::waitFor;

// A file that cannot be opened gives an empty array, which differs from the digest of any file
// that was read, even an empty one.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Adds the steps the batch tests share: finding a button by its caption, setting up a page that
// can browse folders, reaching the export preview and measuring the pages of a written TIFF.
class EditPageBatchTest : public EditPageFixture {
protected:
    // The caption must match exactly. The first match among all descendants is returned, hidden
    // buttons included, or null if there is none, so a caller that is not sure of the button has
    // to check.
    QPushButton* button(QWidget* root, const QString& text)
    {
        for (QPushButton* b : root->findChildren<QPushButton*>()) {
            if (b->text() == text) {
                return b;
            }
        }
        return nullptr;
    }

    // A page browsing folder "f" (made here), with the batch runner.
    void makeBrowsingPage()
    {
        // The assertions below only leave this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        makePage();
        ASSERT_TRUE(workspace()->installFolderBrowse(
            std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
            std::make_shared<doc::app::SourceFolderPreviewLoader>(),
            std::make_unique<doc::app::QtFolderPreviewTaskExecutor>()));
        ASSERT_TRUE(workspace()->installBrowseBatch(std::make_unique<FileBatchCoordinator>()));
        QDir().mkpath(dir.filePath(QStringLiteral("f")));
    }

    // Presses the batch tab's export entry and picks a format in the popover.
    ExportPreviewDialog* exportPreviewFor(const QString& format)
    {
        // The sidebar's signal is emitted directly in place of a mouse click. The batch tab must
        // be current and something checked before this. The popover is expected as soon as the
        // emit returns, while the preview dialog may take longer and is waited for.
        emit page->toolSidebar()->toolClicked(QStringLiteral("__export__"));
        ExportFormatPopover* popover = page->exportFormatPopover();
        if (!popover) {
            ADD_FAILURE() << "no format popover";
            return nullptr;
        }
        emit popover->formatConfirmed(format);
        // The result of the wait is dropped: after a timeout the accessor below gives null, and
        // the caller's assertion reports it.
        waitFor([&] { return page->exportPreviewDialog() != nullptr; });
        return page->exportPreviewDialog();
    }

    static QList<QSize> tiffPageSizes(const QString& path)
    {
        QList<QSize> sizes;
        QImageReader reader(path);
        // Each page is decoded in full to get its size. A page that fails to decode adds an empty
        // size, so a comparison with the expected list fails on the sizes and not on the count.
        for (int i = 0; i < doc::fileio::tiffPageCount(path); ++i) {
            reader.jumpToImage(i);
            sizes.append(reader.read().size());
        }
        return sizes;
    }
};

// The checked pages, and only those, go through the tool set in the batch
// dialog; its preview already shows the edit before the user saves.
TEST_F(EditPageBatchTest, CheckedPagesRunTheToolSetInTheDialog)
{
    makePage();
    const EditViewState before = openPage(3, pdfOfPages(3));
    ASSERT_EQ(before.pages.size(), 3);
    // Index 1 is the batch tab; with it current, the tool signal below works on the checked pages.
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    // Pages 1 and 3 are checked, which leaves page 2 as the control that must stay as it was.
    page->filePanel()->setCheckedPageIds({before.pages.at(0).pageId, before.pages.at(2).pageId});

    QSize previewed;
    // Queued before the emit further down, because that call returns only after the dialog is
    // closed. The timer fires in the dialog's event loop, so the dialog already exists when the
    // lambda looks for it.
    QTimer::singleShot(0, page, [&] {
        auto* dialog = page->findChild<BatchToolDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->pageCount(), 2);
        button(dialog, QStringLiteral("右转 90°"))->click();
        // The preview is computed in the background. A serial above 0 shows that one has arrived,
        // and not being busy shows that no newer one is on its way, so the size read next belongs
        // to the finished rotation.
        EXPECT_TRUE(waitFor([&] { return dialog->previewSerial() > 0 && !dialog->previewBusy(); }));
        previewed = dialog->previewImage().size();
        button(dialog, QStringLiteral("保存"))->click();
    });
    emit page->toolSidebar()->toolClicked(QStringLiteral("rotate-panel"));

    const QSize first = before.pages.at(0).pixelSize;
    // A quarter turn swaps the sides, so an upright page must give a preview wider than it is
    // high. Only the orientation is compared, which still holds if the preview is smaller than the
    // page.
    EXPECT_EQ(previewed.width() > previewed.height(), first.width() < first.height());
    // The dialog is gone by now, but the edits reach the state later. Both checked pages must have
    // swapped sides and the save must be over before the rest is compared.
    ASSERT_TRUE(waitFor([&] {
        const EditViewState now = workspace()->state();
        return now.pages.size() == 3 && now.pages.at(0).pixelSize == first.transposed()
               && now.pages.at(2).pixelSize == before.pages.at(2).pixelSize.transposed() && !now.saving;
    }));
    const EditViewState after = workspace()->state();
    // The same revision, and not just the same size, shows that the batch did not touch the
    // unchecked page.
    EXPECT_EQ(after.pages.at(1).revision, before.pages.at(1).revision);
    EXPECT_EQ(after.pages.at(1).pixelSize, before.pages.at(1).pixelSize);
    EXPECT_EQ(page->findChild<BatchToolDialog*>(), nullptr);
}

TEST_F(EditPageBatchTest, CancellingTheDialogChangesNothing)
{
    makePage();
    const EditViewState before = openPage(3, pdfOfPages(2));
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    page->filePanel()->setCheckedPageIds({before.pages.at(1).pageId});
    // The press on cancel has to be queued ahead of the emit, which would otherwise wait in the
    // dialog with nobody to close it.
    QTimer::singleShot(0, page, [&] { button(page->findChild<BatchToolDialog*>(), QStringLiteral("取消"))->click(); });
    emit page->toolSidebar()->toolClicked(QStringLiteral("deskew"));
    // There is no event to wait for when nothing happens, so a short settle gives a batch started
    // by mistake time to show up.
    facade_test::settle(50);
    const EditViewState after = workspace()->state();
    EXPECT_EQ(after.pages.at(1).revision, before.pages.at(1).revision);
    EXPECT_FALSE(after.dirty);
    EXPECT_EQ(page->batchProgressDialog(), nullptr);
}

// Suspected blank pages are checked, and deleted only when the user says
// so and at least one page stays.
TEST_F(EditPageBatchTest, BlankPageDetectionChecksSuspectsAndDeletesOnRequest)
{
    makePage();
    const EditViewState state = openPage(3, pdfOfPages(3));
    ASSERT_EQ(state.pages.size(), 3);
    // The outcome is built by hand, so the cases below do not depend on what a detector makes of
    // the pages. It carries the workspace id and generation of the open document to be taken as an
    // answer about that document.
    doc::app::WorkspaceBlankPageDetectionOutcome outcome;
    outcome.operation.workspaceId = state.workspaceId;
    outcome.operation.generation = static_cast<quint64>(state.generation);
    outcome.result.checkedPages = {state.pages.at(0).pageId, state.pages.at(1).pageId, state.pages.at(2).pageId};

    // Nothing found: a notice, nothing changes.
    QStringList seen;
    // The notice appears and is answered within handleUiEvent, so its answer is scheduled first.
    // The texts it showed are left in seen.
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    page->handleUiEvent(outcome);
    EXPECT_TRUE(seen.contains(QStringLiteral("空白页检测完成：未发现空白页（检测 3 页）"))) << seen.join(u'|').toStdString();

    // Every page blank: kept, so no empty document is left.
    outcome.result.blankPages = outcome.result.checkedPages;
    // Two answers are lined up for two overlays in a row: the first asks for the deletion, the
    // second confirms the notice that follows in its place.
    shell_test::answerOverlayLater(page->window(), QStringLiteral("delete"));
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    page->handleUiEvent(outcome);
    facade_test::settle(30);
    EXPECT_EQ(workspace()->state().pages.size(), 3);

    // "先查看" leaves the suspects checked; "删除空白页" deletes them.
    outcome.result.blankPages = {state.pages.at(1).pageId};
    shell_test::answerOverlayLater(page->window(), QStringLiteral("review"));
    page->handleUiEvent(outcome);
    // The same suspect goes through both answers: here it is only checked and all three pages
    // stay, while the next block deletes it.
    EXPECT_EQ(page->filePanel()->checkedPageIds(), outcome.result.blankPages);
    EXPECT_EQ(lastStatus(), QStringLiteral("空白页检测完成：已选中 1/3 个疑似空白页，请在左侧确认"));
    EXPECT_EQ(workspace()->state().pages.size(), 3);

    shell_test::answerOverlayLater(page->window(), QStringLiteral("delete"));
    // Taken before the event, so the search below covers only the statuses added by it.
    const qsizetype statusesBefore = statuses.size();
    page->handleUiEvent(outcome);
    ASSERT_TRUE(waitFor([&] { return workspace()->state().pages.size() == 2; }));
    // The page's own status line ("分辨率: …") follows each finished render
    // and may come after the deletion's message on a busy machine.
    EXPECT_TRUE(statuses.mid(statusesBefore).contains(QStringLiteral("已删除 1 个空白页")))
        << statuses.join(u'|').toStdString();
    // With page 2 gone, the former page 3 moves up to index 1.
    EXPECT_EQ(workspace()->state().pages.at(1).pageId, state.pages.at(2).pageId);
}

// The checked pages are previewed and written in document order; the
// range counts positions among them, and a change after the preview opened
// stops the export.
TEST_F(EditPageBatchTest, CheckedPagesExportThroughThePreviewInTheirRange)
{
    makePage();
    openPage(3, pdfOfPages(3));
    // The rotation makes page 1 the only one with swapped sides, so the sizes in a written file
    // tell which page it holds and in what order.
    const EditViewState state = rotateCurrentPage(); // page 1 now lies on its side
    const QSize upright = state.pages.at(2).pixelSize;
    ASSERT_EQ(state.pages.at(0).pixelSize, upright.transposed());
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    // Page 3 is named before page 1, yet the files below must start with page 1: the order in
    // which ids are checked does not count.
    page->filePanel()->setCheckedPageIds({state.pages.at(2).pageId, state.pages.at(0).pageId});

    // The bounds count from 1 among the two checked pages, not among the document's three; pages
    // lists the sizes expected in the file, in order.
    struct Case {
        int from;
        int to;
        QList<QSize> pages;
    };
    // Position 1 is the rotated page 1 and position 2 the upright page 3. Bounds outside 1 to 2
    // are pulled in: 0 to 1 acts as 1 to 1 and gives page 1, and 7 to 7 acts as 2 to 2 and gives
    // page 3.
    const QList<Case> cases{
        {1, 2, {upright.transposed(), upright}},
        {2, 2, {upright}},
        {0, 1, {upright.transposed()}},
        {7, 7, {upright}},
    };
    for (const Case& c : cases) {
        ExportPreviewDialog* dialog = exportPreviewFor(QStringLiteral("image"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->pageCount(), 2);
        // Each range gets a file name of its own, so a file left by an earlier round cannot
        // satisfy the size check.
        const QString target = dir.filePath(QStringLiteral("range-%1-%2.tif").arg(c.from).arg(c.to));
        dialogs->saveTarget = target;
        QStringList done;
        // Queued before the export starts. The list stays empty until the closing notice is
        // answered, so the wait below uses it as the sign that the file is finished.
        shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &done);
        emit dialog->exportRequested(QStringLiteral("image"), {{QStringLiteral("imageFormat"), QStringLiteral("tiff")},
                                                               {QStringLiteral("pageFrom"), c.from},
                                                               {QStringLiteral("pageTo"), c.to}});
        // The preview closes as soon as the export is accepted, before the file is written.
        EXPECT_EQ(page->exportPreviewDialog(), nullptr);
        ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); })) << c.from << "-" << c.to << " " << lastStatus().toStdString();
        EXPECT_TRUE(done.contains(QStringLiteral("导出完成"))) << done.join(u'|').toStdString();
        EXPECT_EQ(tiffPageSizes(target), c.pages) << c.from << "-" << c.to;
    }

    ExportPreviewDialog* dialog = exportPreviewFor(QStringLiteral("pdf"));
    ASSERT_NE(dialog, nullptr);
    // A start beyond the end is not adjusted like a bound out of range: 2 to 1 is refused with a
    // status text.
    emit dialog->exportRequested(QStringLiteral("pdf"), {{QStringLiteral("pageFrom"), 2}, {QStringLiteral("pageTo"), 1}});
    EXPECT_EQ(lastStatus(), QStringLiteral("导出失败：无效的页面范围"));

    // An edit of an unchecked page while the preview is open.
    dialog = exportPreviewFor(QStringLiteral("pdf"));
    ASSERT_NE(dialog, nullptr);
    dialogs->saveTarget = dir.filePath(QStringLiteral("never.pdf"));
    // This returns only after the new revision is in the state, so the preview is out of date by
    // the time the export is requested.
    rotateCurrentPage();
    emit dialog->exportRequested(QStringLiteral("pdf"), {{QStringLiteral("pageFrom"), 1}, {QStringLiteral("pageTo"), 2}});
    EXPECT_EQ(lastStatus(), QStringLiteral("导出预览后页面已更新，请重新确认"));
    // The refusal is already in the status line; the pause leaves time for a file that would be
    // written late.
    facade_test::settle(50);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("never.pdf"))));
}

TEST_F(EditPageBatchTest, BatchPrintHandsTheCheckedPagesToThePrinter)
{
    makePage();
    const EditViewState state = openPage(3, pdfOfPages(3));
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);

    // Nothing checked: the notice, then the same text as status.
    QStringList seen;
    // Without a check the tool answers with a notice while the emit is running, so seen is already
    // filled when the emit returns.
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    emit page->toolSidebar()->toolClicked(QStringLiteral("__print__"));
    const QString notice = QStringLiteral("请先在左侧列表中勾选要打印的文件或页面。");
    EXPECT_TRUE(seen.contains(notice)) << seen.join(u'|').toStdString();
    EXPECT_EQ(lastStatus(), notice);
    EXPECT_TRUE(printed.isEmpty());

    page->filePanel()->setCheckMode(true);
    page->filePanel()->setCheckedPageIds({state.pages.at(0).pageId, state.pages.at(2).pageId});
    emit page->toolSidebar()->toolClicked(QStringLiteral("__print__"));
    // printed holds one entry for each job handed over, so two checked pages must make one job of
    // two pages and not two jobs.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().size(), 2);
}

// Ticked folder files are previewed page by page across the files, then
// merged into one file named as typed, with the suffix added.
TEST_F(EditPageBatchTest, TickedFolderFilesExportThroughThePreview)
{
    ASSERT_NO_FATAL_FAILURE(makeBrowsingPage());
    writeImage(QStringLiteral("f/a.png"));
    pdfOfPages(2, QStringLiteral("f/b.pdf"));
    ASSERT_TRUE(page->openFolder(dir.filePath(QStringLiteral("f")), QString()));
    // The folder is listed in the background. Ticking everything before both files are in the list
    // could leave one out.
    ASSERT_TRUE(waitFor([&] { return workspace()->state().folderBrowse.files.size() == 2; }));
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    page->filePanel()->setAllChecked(true);

    ExportPreviewDialog* dialog = exportPreviewFor(QStringLiteral("pdf"));
    ASSERT_NE(dialog, nullptr) << lastStatus().toStdString();
    // One page from the image and two from the PDF make three.
    EXPECT_EQ(dialog->pageCount(), 3);
    EXPECT_EQ(page->batchProgressDialog(), nullptr);

    // The target has no suffix, so the export must write merged.pdf and leave no file called
    // merged.
    const QString merged = dir.filePath(QStringLiteral("out/merged"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    dialogs->saveTarget = merged;
    // The end is told in a notice that offers to show the written file.
    QStringList told;
    bool offersFolder = false;
    // The button is looked up in the callback, while the notice is being answered; once it is
    // closed there would be nothing left to find.
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &told, [&] {
        offersFolder = shell_test::overlayButton(page->window(), QStringLiteral("open")) != nullptr;
    });
    emit dialog->exportRequested(QStringLiteral("pdf"), {{QStringLiteral("pageFrom"), 1}, {QStringLiteral("pageTo"), 3}});
    // The path offered to the save dialog takes its name from the first ticked file and its suffix
    // from the chosen format, so a.png leads to an ending of _a.pdf.
    EXPECT_TRUE(dialogs->directories.last().endsWith(QStringLiteral("_a.pdf"))) << dialogs->directories.last().toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(merged + QStringLiteral(".pdf")); }, 20000))
        << statuses.join(u'|').toStdString();
    // Finding all three pages in the result shows that both files were merged, not only the first.
    EXPECT_EQ(doc::fileio::classifyDocumentSource(doc::fileio::PageSourceKind::Pdf, merged + QStringLiteral(".pdf")).pageCount, 3);
    EXPECT_FALSE(QFileInfo::exists(merged));
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.contains(QStringLiteral("批量处理"))) << told.join(u'|').toStdString();
    // The notice and the status line must carry the same closing text.
    EXPECT_TRUE(told.contains(lastStatus())) << told.join(u'|').toStdString();
    EXPECT_TRUE(lastStatus().startsWith(QStringLiteral("批量导出完成"))) << lastStatus().toStdString();
    EXPECT_TRUE(offersFolder);
}

// Blank pages are found among an open document's pages; asked for ticked
// files, the page explains that and starts nothing: no file is rewritten.
TEST_F(EditPageBatchTest, BlankDetectionOverFolderFilesOnlyExplains)
{
    ASSERT_NO_FATAL_FAILURE(makeBrowsingPage());
    const QStringList files{writeImage(QStringLiteral("f/a.jpg")), pdfOfPages(2, QStringLiteral("f/b.pdf"))};
    QList<QByteArray> before;
    // The digests are taken before the folder is opened, in the order of files, so the loop at the
    // end can compare them by index.
    for (const QString& file : files) {
        before.append(digestOf(file));
    }
    ASSERT_TRUE(page->openFolder(dir.filePath(QStringLiteral("f")), QString()));
    ASSERT_TRUE(waitFor([&] { return workspace()->state().folderBrowse.files.size() == 2; }));
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    page->filePanel()->setAllChecked(true);

    // Were a batch dialog to open, go along with it, as a user would.
    QTimer pressOn;
    // The timer repeats because a dialog and a question after it would turn up at different
    // moments. Pressing on lets an unwanted batch run far enough to change a file, which the
    // digests would then show.
    QObject::connect(&pressOn, &QTimer::timeout, page, [&] {
        if (auto* dialog = page->findChild<BatchToolDialog*>()) {
            if (QPushButton* start = button(dialog, QStringLiteral("开始检测"))) {
                start->click();
            }
        }
        if (QPushButton* go = button(page->window(), QStringLiteral("继续"))) {
            go->click();
        }
    });
    pressOn.start(20);
    QStringList seen;
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    emit page->toolSidebar()->toolClicked(QStringLiteral("batch-blank-detect"));
    // The timer keeps firing during this pause, so a dialog that opens late is handled too.
    facade_test::settle(300);
    pressOn.stop();

    const QString notice = QStringLiteral("空白页检测需要在已打开的文档页面中执行。请先双击打开文件，再勾选页面检测。");
    EXPECT_TRUE(seen.contains(QStringLiteral("检测空白页"))) << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(notice)) << seen.join(u'|').toStdString();
    EXPECT_EQ(lastStatus(), notice);
    EXPECT_EQ(page->batchProgressDialog(), nullptr);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(digestOf(files.at(i)), before.at(i)) << files.at(i).toStdString();
    }
}

// The file batch card's cancel says the batch is stopping (no second
// cancel, busy bar) until the batch reports its end.
TEST_F(EditPageBatchTest, CancellingAFolderExportShowsItIsStopping)
{
    ASSERT_NO_FATAL_FAILURE(makeBrowsingPage());
    // Scanned pages, so each one is recognised and the cancel lands long
    // before the last (text pages are copied, too fast to cancel).
    QList<QImage> scans;
    for (int i = 0; i < 12; ++i) {
        scans.append(generated_pdf::scannedPage(QSize(1240, 1754), i));
    }
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("f"))));
    ASSERT_TRUE(generated_pdf::writeScans(dir.filePath(QStringLiteral("f/b.pdf")), scans));
    ASSERT_TRUE(page->openFolder(dir.filePath(QStringLiteral("f")), QString()));
    ASSERT_TRUE(waitFor([&] { return workspace()->state().folderBrowse.files.size() == 1; }));
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    page->filePanel()->setAllChecked(true);
    ExportPreviewDialog* dialog = exportPreviewFor(QStringLiteral("dual_pdf"));
    ASSERT_NE(dialog, nullptr) << lastStatus().toStdString();
    dialogs->saveTarget = dir.filePath(QStringLiteral("merged.pdf"));

    QString stage;
    // Starts as true, and stage as empty, so the test also fails if no card with a cancel button
    // ever appears.
    bool cancelShown = true;
    QTimer pressCancel;
    // Polls for the card, which exists only after the export has begun. The visibility check skips
    // a card not yet on screen, and stopping the timer limits the test to one press.
    QObject::connect(&pressCancel, &QTimer::timeout, page, [&] {
        auto* card = page->findChild<BatchProgressDialog*>();
        QPushButton* cancel = card ? button(card, QStringLiteral("取消")) : nullptr;
        if (cancel && cancel->isVisible()) {
            cancel->click();
            // Read straight after the click, before the batch can report its end and close the
            // card.
            stage = card->stage();
            cancelShown = cancel->isVisible();
            pressCancel.stop();
        }
    });
    pressCancel.start(5);
    QStringList told;
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &told);
    emit dialog->exportRequested(QStringLiteral("dual_pdf"), {});
    // The click only asks the batch to stop; the notice marks its real end. The limit is long
    // because work already under way may have to finish first.
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }, 60000));
    EXPECT_EQ(stage, QStringLiteral("正在取消..."));
    EXPECT_FALSE(cancelShown);
    // A cancelled merge must not leave a partial file under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("merged.pdf"))));
}

} // namespace
