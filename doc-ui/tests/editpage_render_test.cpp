/*
 * Checks what the edit page shows for a given view state or event, mostly by handing it hand-made
 * ones in place of real work. States go in through applyViewState and change the canvas, overlays,
 * notices and progress card; events go in through handleUiEvent and lead to status texts, notices
 * or clipboard content. Page order, stickers and tool styles are driven by emitting the widgets'
 * own signals. The render state and the conversion from shapes to styles are tested without a
 * page. A real document is opened first where a test needs page ids or a state to copy and vary.
 */
#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/pages/edit/edit_render_state.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/tests/editpage_test_support.h"
#include "doc-ui/widgets/canvascontextbar.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/loadingoverlay.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::EditPageFixture;
using edit_test::waitFor;

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One ready page of a document, as the presenter would describe it.
EditViewState onePage(const QImage& image, qint64 revision, QSize pixelSize = {}, int materialization = 2)
{
    // Both ids are static so that each call describes the same page of the same workspace. With
    // fresh ids every state would look like another page, and a repeated or replaced revision
    // could not be tested.
    static const doc::domain::WorkspaceId workspace = doc::domain::WorkspaceId::create();
    static const doc::domain::PageId pageId = doc::domain::PageId::create();
    EditViewState state;
    state.mode = EditViewMode::Editable;
    state.documentOpen = true;
    state.workspaceId = workspace;
    state.generation = 1;
    EditViewPageEntry entry;
    entry.pageId = pageId;
    entry.revision = revision;
    entry.number = 1;
    // A default QSize is invalid, so leaving the argument out means the size of the image. A null
    // image needs an explicit size to describe a page that has one.
    entry.pixelSize = pixelSize.isValid() ? pixelSize : image.size();
    entry.materialization = materialization;
    state.pages = {entry};
    state.currentPageId = pageId;
    state.currentPageIndex = 0;
    state.currentPageImage = image;
    return state;
}

TEST(EditRenderStateTest, ShowsEachRevisionOnceAndRefusesInconsistentStates)
{
    ImageViewer viewer;
    viewer.resize(400, 300);
    EditRenderState render(&viewer);
    const QImage wide = filled(200, 100, Qt::white);

    // The first state puts the image on the canvas; the same revision and size again must leave
    // the viewer alone.
    EXPECT_EQ(render.validateRenderState(onePage(wide, 1)).kind, EditRenderCheck::Shown);
    EXPECT_EQ(render.validateRenderState(onePage(wide, 1)).kind, EditRenderCheck::Unchanged);

    // A new revision of the same size replaces the image in place and keeps
    // the user's zoom.
    viewer.zoomIn();
    viewer.zoomIn();
    // The zoom is changed before it is recorded, so a refit to the window on the next state would
    // give another value.
    const int zoom = viewer.zoomPercent();
    EXPECT_EQ(render.validateRenderState(onePage(filled(200, 100, Qt::gray), 2)).kind, EditRenderCheck::Replaced);
    EXPECT_EQ(viewer.zoomPercent(), zoom);
    EXPECT_EQ(render.shownIdentity().revision, 2);

    // Revision 3 has the sides swapped, 100 x 200 after 200 x 100, so it counts as newly shown and
    // not as a replacement in place.
    EXPECT_EQ(render.validateRenderState(onePage(filled(100, 200, Qt::white), 3)).kind, EditRenderCheck::Shown);

    struct Case {
        const char* name;
        EditViewState state;
        const char* message;
    };
    // The first case keeps revision 3 but goes from 100 x 200 to 150 x 150. The second claims a
    // width of 201 for an image 200 wide. The third is marked ready but its image is null. The
    // last has revision 0, which counts as having none.
    const Case refused[] = {
        {"same revision, new size", onePage(filled(150, 150, Qt::white), 3), "页面 revision 未变化但像素尺寸发生改变"},
        {"page size differs from image", onePage(wide, 4, QSize(201, 100)), "页面像素尺寸与可显示图像尺寸不一致"},
        {"ready page without image", onePage(QImage(), 4, QSize(200, 100)), "当前页面已就绪，但没有可显示的图像"},
        {"no revision", onePage(wide, 0), "当前页面缺少完整的工作区、页面或 revision 身份"},
    };
    for (const Case& c : refused) {
        // Puts a good page back before each case, so that there is something to clear. The check
        // is for not being rejected because the result varies: on the first round revision 3 is
        // already shown and comes back unchanged, while after a refusal it is shown anew.
        ASSERT_NE(render.validateRenderState(onePage(filled(100, 200, Qt::white), 3)).kind, EditRenderCheck::Rejected)
            << c.name;
        const EditRenderCheck check = render.validateRenderState(c.state);
        EXPECT_EQ(check.kind, EditRenderCheck::Rejected) << c.name;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.name;
        // A refused state never leaves an older page on the canvas.
        EXPECT_FALSE(viewer.hasImage()) << c.name;
        EXPECT_FALSE(render.hasShownIdentity()) << c.name;
    }

    EXPECT_EQ(render.validateRenderState(onePage(wide, 5)).kind, EditRenderCheck::Shown);
    // With materialization 1 the page is not ready, so its image is not shown even though the
    // state carries one. The cleared canvas is remembered as well: the same state again reports no
    // change.
    EXPECT_EQ(render.validateRenderState(onePage(wide, 6, {}, 1)).kind, EditRenderCheck::Cleared);
    EXPECT_FALSE(viewer.hasImage());
    EXPECT_EQ(render.validateRenderState(onePage(wide, 6, {}, 1)).kind, EditRenderCheck::Unchanged);
}

// Adds helpers that read the text of an overlay and switch the sidebar's tab.
class EditPageRenderTest : public EditPageFixture {
protected:
    // A hidden overlay counts the same as none: the result is null although the label still exists
    // and may hold old text.
    QLabel* overlayLabel(LoadingOverlay* overlay) const
    {
        return overlay && overlay->isVisible() ? overlay->findChild<QLabel*>() : nullptr;
    }
    // An empty string stands for no visible overlay, so comparing with the expected text checks
    // the visibility too.
    QString overlayText(LoadingOverlay* overlay) const
    {
        QLabel* label = overlayLabel(overlay);
        return label ? label->text() : QString();
    }
    void chooseSidebarTab(int index)
    {
        page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(index);
        // Lets queued events run, so that whatever follows from the tab change is done before the
        // caller goes on.
        facade_test::settle(5);
    }
};

TEST_F(EditPageRenderTest, StatusLineNoticesAndOverlaysFollowTheViewState)
{
    makePage();
    const EditViewState state = openPage(3, pdfOfPages(2));
    const EditViewPageEntry& first = state.pages.at(0);
    // The resolution and colour mode are taken from the page entry and not written out, so the
    // test does not depend on how the generated PDF is rendered. The last part is the position of
    // the current page among two.
    EXPECT_TRUE(statuses.contains(QStringLiteral("分辨率: %1 DPI | 色彩模式: %2 | 1 / 2")
                                      .arg(first.dpi)
                                      .arg(first.colorMode)));

    // The same state again costs nothing and says nothing.
    const qsizetype said = statuses.size();
    page->applyViewState(state);
    EXPECT_EQ(statuses.size(), said);

    // A dual-layer OFD opened to look at.
    page->applyViewState(EditViewState{});
    EditViewState readOnly = state;
    readOnly.mode = EditViewMode::ReadOnlyView;
    readOnly.sourceType = 3;
    page->applyViewState(readOnly);
    EXPECT_EQ(lastStatus(), QStringLiteral("原始查看 · 1 / 2"));
    EXPECT_TRUE(page->canvasNoticeLabel()->isVisible());
    EXPECT_EQ(page->canvasNoticeLabel()->text(), QStringLiteral("双层OFD不能编辑"));

    // A page whose preparation failed: notice, cleared canvas, no status.
    EditViewState failed = state;
    failed.mode = EditViewMode::PageNotReady;
    // Materialization 3 marks a page whose preparation failed. It is set together with the mode,
    // because the notice describes both.
    failed.pages[0].materialization = 3;
    // Counted just before, because a failed page must add nothing to the status line.
    const qsizetype before = statuses.size();
    page->applyViewState(failed);
    EXPECT_EQ(page->canvasNoticeLabel()->text(), QStringLiteral("当前页准备失败"));
    EXPECT_FALSE(page->imageViewer()->hasImage());
    EXPECT_EQ(statuses.size(), before);

    EditViewState busy = state;
    // Both flags are set: the overlay must name the recognition and not speak of a batch in
    // general.
    busy.batchRunning = true;
    busy.recognitionRunning = true;
    page->applyViewState(busy);
    EXPECT_EQ(overlayText(page->processingOverlay()), QStringLiteral("正在识别…"));
    // The notice about the failed page must go once a state with a usable page follows.
    EXPECT_FALSE(page->canvasNoticeLabel()->isVisible());
    EXPECT_TRUE(page->toolSidebar()->isProcessing());

    EditViewState invalid = state;
    // A mode the page does not know must produce an error text and an empty canvas instead of
    // leaving the previous page on screen.
    invalid.mode = static_cast<EditViewMode>(9);
    page->applyViewState(invalid);
    EXPECT_EQ(lastStatus(), QStringLiteral("工作区返回了无效的界面状态"));
    EXPECT_FALSE(page->imageViewer()->hasImage());

    // The presenter's own state was never touched by the hand-made ones, so applying it must bring
    // the page back and take the overlay away.
    page->applyViewState(workspace()->state());
    EXPECT_TRUE(page->imageViewer()->hasImage());
    EXPECT_EQ(overlayLabel(page->processingOverlay()), nullptr);
}

TEST_F(EditPageRenderTest, FolderBrowsingEnablesOnlyBatchToolsAndSetsEachPreviewOnce)
{
    makePage();
    EditViewState browse;
    browse.mode = EditViewMode::FolderBrowse;
    browse.folderBrowseActive = true;
    // The file is opening while the folder is still being scanned, so two overlay texts compete.
    browse.opening = true;
    browse.folderBrowse.listingId = QUuid::createUuid();
    browse.folderBrowse.listingSequence = 1;
    browse.folderBrowse.folderPath = dir.path();
    browse.folderBrowse.loading = true;
    page->applyViewState(browse);
    // Scanning outranks the file that is also opening.
    EXPECT_EQ(overlayText(page->canvasOverlay()), QStringLiteral("正在扫描文件夹…"));

    // Only batch tools work on browsed files.
    QListWidget* tools = page->toolSidebar()->findChild<QListWidget*>();
    // The first tab is current here, and none of its tools apply to a browsed file, so the list as
    // a whole is disabled.
    EXPECT_FALSE(tools->isEnabled());
    chooseSidebarTab(1);
    // The same state is applied again after the tab change, since whether the tools are enabled
    // depends on the tab as well as on the state.
    page->applyViewState(browse);
    EXPECT_TRUE(tools->isEnabled());
    chooseSidebarTab(0);

    doc::app::FolderBrowseFile file;
    file.id.value = QUuid::createUuid();
    file.path = writeImage(QStringLiteral("a.png"));
    browse.folderBrowse.files = {file};
    browse.folderBrowse.loading = false;
    browse.opening = false;
    // The selection refers to the id of the file listed above; the preview status and image that
    // follow belong to this file.
    browse.folderBrowse.selectedFileId = file.id;
    browse.folderBrowse.previewStatus = doc::app::FolderPreviewStatus::Loading;
    page->applyViewState(browse);
    EXPECT_EQ(overlayText(page->canvasOverlay()), QStringLiteral("正在生成高清预览…"));

    browse.folderBrowse.previewStatus = doc::app::FolderPreviewStatus::Ready;
    browse.folderBrowse.previewImage = filled(300, 200, Qt::blue);
    page->applyViewState(browse);
    EXPECT_EQ(overlayLabel(page->canvasOverlay()), nullptr);
    ASSERT_TRUE(page->imageViewer()->hasImage());
    // The user zooms in; a repeated state must not refit the same preview.
    page->imageViewer()->zoomIn();
    const int zoom = page->imageViewer()->zoomPercent();
    page->applyViewState(browse);
    EXPECT_EQ(page->imageViewer()->zoomPercent(), zoom);
}

TEST_F(EditPageRenderTest, EventsAreToldWithTheirDetails)
{
    makePage();
    // These three helpers fill in only the fields that the texts depend on and wrap the result in
    // the event type, which keeps the table below to one row for each case.
    const auto session = [](doc::app::WorkspaceSessionMessageKind kind, const QString& detail) {
        doc::app::WorkspaceSessionMessage event;
        event.kind = kind;
        event.message = detail;
        return EditUiEvent(event);
    };
    const auto recognition = [](doc::app::RecognitionMessageKind kind, int count, const QString& text) {
        doc::app::WorkspaceRecognitionMessage event;
        event.message.kind = kind;
        event.message.count = count;
        event.message.text = text;
        return EditUiEvent(event);
    };
    const auto applied = [](int operation, int status, const QString& title, const QString& message) {
        doc::app::WorkspaceImageEditOutcome event;
        event.operationKind = operation;
        event.status = status;
        event.title = title;
        event.message = message;
        return EditUiEvent(event);
    };
    doc::app::WorkspaceInsertPagesOutcome inserted;
    inserted.status = 0;
    inserted.sourceKind = 1;
    inserted.insertedPages = {doc::domain::PageId::create()};
    // Warnings follow the page count in the text, in this order and parted by semicolons.
    inserted.warnings = {QStringLiteral("跳过 b.txt"), QStringLiteral("跳过 c.doc")};
    doc::app::WorkspacePageRectificationOutcome flattened;
    flattened.status = 0;
    flattened.disposition = doc::app::WorkspacePageRectificationDisposition::ReplaceOriginal;
    flattened.resultPages = {doc::domain::PageId::create(), doc::domain::PageId::create()};
    doc::app::WorkspacePageStructureOutcome merged;
    merged.status = 0;
    merged.editKind = doc::app::PageStructureEditKind::Merge;
    merged.direction = doc::app::PageStructureDirection::TopBottom;
    // The same merge with status 2 instead of 0 must give no text at all.
    doc::app::WorkspacePageStructureOutcome silent = merged;
    silent.status = 2;
    doc::app::WorkspaceDocumentBatchOutcome cancelled;
    cancelled.status = 1;
    doc::app::WorkspaceOutputOutcome saved;
    saved.status = 0;
    doc::app::SafeLeaveOutcome stayed;
    stayed.status = 1;

    const int apply = static_cast<int>(doc::app::OperationKind::ImageApply);
    const int preview = static_cast<int>(doc::app::OperationKind::ImagePreview);
    // A detail or title made only of spaces counts as missing, so the general wording is used with
    // nothing after it. A failed apply has a text, while a failed preview yields an empty one even
    // though it carries a message. The recognition row puts the count of 3 and the recognised text
    // into one line.
    const std::pair<EditUiEvent, QString> cases[] = {
        {session(doc::app::WorkspaceSessionMessageKind::Failed, {}), QStringLiteral("打开文档失败")},
        {session(doc::app::WorkspaceSessionMessageKind::Failed, QStringLiteral("  ")), QStringLiteral("打开文档失败")},
        {session(doc::app::WorkspaceSessionMessageKind::Failed, QStringLiteral("文件已损坏")),
         QStringLiteral("打开文档失败：文件已损坏")},
        {recognition(doc::app::RecognitionMessageKind::PageTextRecognized, 3, QStringLiteral("第一行")),
         QStringLiteral("OCR 完成（3 行）：第一行")},
        {recognition(doc::app::RecognitionMessageKind::TextRecognitionFailed, 0, {}), QStringLiteral("OCR 识别失败")},
        {applied(apply, 1, QStringLiteral("  "), {}), QStringLiteral("已预览「图像处理」（未保存）")},
        {applied(apply, 4, {}, QStringLiteral(" ")), QStringLiteral("图像处理失败")},
        {applied(preview, 4, {}, QStringLiteral("预览失败")), QString()},
        {inserted, QStringLiteral("已插入 1 页；跳过 b.txt；跳过 c.doc")},
        {flattened, QStringLiteral("已用 2 个展平页面替换原图")},
        {merged, QStringLiteral("已将所选两页合并为一张上下拼接页")},
        {silent, QString()},
        {cancelled, QStringLiteral("批量处理已取消")},
        {saved, QStringLiteral("文档已保存")},
        {stayed, QStringLiteral("已取消操作，当前文档保持不变")},
    };
    // Only the returned text is compared here; what else an event sets off is covered by the tests
    // that pass it to handleUiEvent.
    for (const auto& [event, text] : cases) {
        EXPECT_EQ(page->uiEventStatusText(event), text) << text.toStdString();
    }
    // The detail is appended as it stands: the leading space survives, so blanks are only ignored
    // when there is nothing else.
    EXPECT_EQ(withFailureDetail(QStringLiteral("保存失败"), QStringLiteral(" 磁盘已满")),
              QStringLiteral("保存失败： 磁盘已满"));
}

TEST_F(EditPageRenderTest, EventFollowUpsDialogsClipboardAndPendingBatches)
{
    makePage();
    doc::app::WorkspaceClipboardTextReady copied;
    copied.text = QStringLiteral("识别出的文字");
    page->handleUiEvent(copied);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied.text);

    QStringList seen;
    // The failure notice is shown while the event is being handled, so the answer is queued first
    // and seen can be checked right after the call.
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    doc::app::WorkspaceImageEditOutcome failed;
    failed.operationKind = static_cast<int>(doc::app::OperationKind::ImageApply);
    failed.status = 4;
    failed.message = QStringLiteral("页面已经变化");
    page->handleUiEvent(failed);
    EXPECT_TRUE(seen.contains(QStringLiteral("处理失败")));
    EXPECT_TRUE(seen.contains(failed.message));
    // The status line carries the message itself, while the notice adds a heading to it.
    EXPECT_EQ(lastStatus(), failed.message);

    seen.clear();
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    doc::app::WorkspaceExportOutcome exported;
    exported.status = 0;
    exported.filePath = dir.filePath(QStringLiteral("out.pdf"));
    // This outcome names a file and a snapshot job, and it is announced with the path. The bare
    // outcome at the end of the progress card test is not announced.
    exported.snapshotJob = 1;
    page->handleUiEvent(exported);
    EXPECT_TRUE(seen.contains(QStringLiteral("导出完成")));
    EXPECT_TRUE(seen.contains(QStringLiteral("已保存到:\n%1").arg(exported.filePath)));

    // An outcome of another batch leaves the page's pending batch alone; its
    // own failed outcome ends it without saving.
    EditPage::PendingPageBatch pending;
    // The outcome is matched by this number: 8 belongs to some other batch and must change
    // nothing, even though it reports success, while 7 belongs to this one.
    pending.jobId = 7;
    pending.followUp = EditPage::PendingPageBatch::SaveInPlace;
    page->setPendingPageBatch(pending);
    doc::app::WorkspaceDocumentBatchOutcome other;
    other.batchId = 8;
    other.status = 0;
    page->handleUiEvent(other);
    ASSERT_TRUE(page->pendingPageBatch().has_value());
    other.batchId = 7;
    // Status 2 is a failure, so the pending entry must be dropped and the in-place save it asked
    // for must not follow.
    other.status = 2;
    other.message = QStringLiteral("第 2 页失败");
    page->handleUiEvent(other);
    EXPECT_FALSE(page->pendingPageBatch().has_value());
    EXPECT_EQ(lastStatus(), QStringLiteral("批量处理失败，文档未发生变化：第 2 页失败"));
}

TEST_F(EditPageRenderTest, SavesAndExportsShowOneProgressCardUntilTheyEnd)
{
    makePage();
    const EditViewState state = openPage(0, writeImage(QStringLiteral("page.png"), 300, 200));
    EditViewState saving = state;
    saving.saving = true;
    page->applyViewState(saving);
    // QPointer turns null when the card is deleted, so a card that has gone cannot be mistaken for
    // the current one.
    QPointer<BatchProgressDialog> card = page->batchProgressDialog();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->stage(), QStringLiteral("正在准备页面并写入源文件…"));
    page->applyViewState(saving);
    // The same pointer shows that a repeated state keeps the card and does not open a second one.
    EXPECT_EQ(page->batchProgressDialog(), card.data());
    // A state that is no longer saving is what ends the card; no separate event is needed.
    page->applyViewState(state);
    EXPECT_EQ(page->batchProgressDialog(), nullptr);

    doc::app::WorkspaceExportProgress progress;
    progress.heading = QStringLiteral("正在导出");
    progress.stage = QStringLiteral("写入第 1 页");
    progress.detail = QStringLiteral("out.pdf");
    // Step 1 of 4 gives the 25% expected below.
    progress.current = 1;
    progress.total = 4;
    page->handleUiEvent(progress);
    card = page->batchProgressDialog();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->stage(), progress.stage);
    EXPECT_EQ(card->detail(), progress.detail);
    EXPECT_EQ(card->percentText(), QStringLiteral("25%"));
    // Later reports without a heading update the same card.
    progress.heading.clear();
    // Step 9 of 4 would be 225%, so the percentage is held at 100%.
    progress.current = 9;
    page->handleUiEvent(progress);
    EXPECT_EQ(page->batchProgressDialog(), card.data());
    EXPECT_EQ(card->percentText(), QStringLiteral("100%"));

    // An export that need not be announced just closes its card.
    doc::app::WorkspaceExportOutcome done;
    done.status = 0;
    // Counted before the outcome, which must close the card without adding a status text.
    const qsizetype said = statuses.size();
    page->handleUiEvent(done);
    EXPECT_EQ(page->batchProgressDialog(), nullptr);
    EXPECT_EQ(statuses.size(), said);
}

TEST_F(EditPageRenderTest, PagesMoveAndDeleteInDocumentOrderButNeverTheLastOne)
{
    makePage();
    EditViewState state = openPage(3, pdfOfPages(4));
    // Kept by id, since the index of a page changes with each move and deletion below.
    const doc::domain::PageId p1 = state.pages.at(0).pageId;
    const doc::domain::PageId p2 = state.pages.at(1).pageId;
    const doc::domain::PageId p3 = state.pages.at(2).pageId;
    const doc::domain::PageId p4 = state.pages.at(3).pageId;

    const qsizetype said = statuses.size();
    // Neither a page dropped on itself nor an unknown page may move anything or say anything.
    emit page->filePanel()->pageMoveRequested(p2, p2);
    emit page->filePanel()->pageMoveRequested(doc::domain::PageId::create(), p1);
    EXPECT_EQ(statuses.size(), said);

    // Page 4 lands in front of page 1, so the order becomes p4, p1, p2, p3.
    emit page->filePanel()->pageMoveRequested(p4, p1);
    EXPECT_EQ(lastStatus(), QStringLiteral("已移动页面顺序"));
    // The status text is there at once, but the new order reaches the state later. Waiting for it
    // and then for a ready page keeps the next request from meeting a document still at work.
    ASSERT_TRUE(waitFor([&] { return workspace()->state().pages.at(0).pageId == p4; }));
    readyPage();

    // After the move p1 is in second place, so the text speaks of page 2: the number is the
    // current position. What remains is p4, p2, p3.
    emit page->filePanel()->pageDeleteRequested(p1);
    EXPECT_EQ(lastStatus(), QStringLiteral("已删除第 2 页"));
    ASSERT_TRUE(waitFor([&] { return workspace()->state().pages.size() == 3; }));
    readyPage();

    // The unknown id is skipped and p3, given twice, counts once, so two pages are deleted and
    // only p2 is left.
    emit page->filePanel()->pagesDeleteRequested({p3, doc::domain::PageId::create(), p4, p3});
    EXPECT_EQ(lastStatus(), QStringLiteral("已删除 2 页"));
    ASSERT_TRUE(waitFor([&] { return workspace()->state().pages.size() == 1; }));
    readyPage();

    QStringList seen;
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    // The last page is refused both here and through the request for several pages below, each
    // time with a notice, so an answer is queued before each.
    emit page->filePanel()->pageDeleteRequested(p2);
    EXPECT_TRUE(seen.contains(QStringLiteral("当前文档只有 1 页，不能删除最后一页。")));
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    emit page->filePanel()->pagesDeleteRequested({p2});
    EXPECT_TRUE(seen.contains(QStringLiteral("批量删除页面")));
    // Both refusals must leave the state alone; the pause gives a deletion started in spite of
    // them time to appear.
    facade_test::settle(20);
    EXPECT_EQ(workspace()->state().pages.size(), 1);
}

TEST_F(EditPageRenderTest, StickerFilesThatAreNoImagesAreNamed)
{
    makePage();
    openPage(0, writeImage(QStringLiteral("page.png"), 300, 200));
    // The name ends in .png, so the file passes the dialog's filter and is only found out when it
    // is loaded.
    QFile notes(dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an image");
    notes.close();
    dialogs->files = {notes.fileName()};
    // The request carries the annotation target of the page on screen, so a real page had to be
    // opened first.
    emit page->annotationBinder()->stickerImageRequested(
        AnnotationEditViewBinding::fromIdentity(workspace()->state().annotationTarget));
    EXPECT_EQ(lastStatus(), QStringLiteral("无法加载图片：notes.png"));
    // value(0) gives an empty string if no dialog was opened, so the comparison fails without an
    // index out of range.
    EXPECT_EQ(dialogs->captions.value(0), QStringLiteral("选择贴纸图片"));
    EXPECT_EQ(dialogs->filters.value(0), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.webp)"));
}

TEST_F(EditPageRenderTest, ContextBarChangesTheStyleOfTheToolThatUsesIt)
{
    makePage();
    openPage(0, writeImage(QStringLiteral("page.png"), 300, 200));
    CanvasToolBar* bar = page->canvasToolBar();
    CanvasContextBar* context = page->canvasContextBar();

    bar->setActiveTool(CanvasToolBar::Blur);
    facade_test::settle(5);
    // Makes sure the tool is still active after the events have run; otherwise the metric below
    // would go to another tool's style.
    ASSERT_EQ(bar->activeTool(), CanvasToolBar::Blur);
    EXPECT_TRUE(context->isVisible());
    // For the blur tool the number in the bar is its strength, so the change must be found in
    // blurStrength.
    emit context->metricChanged(5);
    EXPECT_EQ(bar->toolStyle(CanvasToolBar::Blur).blurStrength, 5);
    EXPECT_DOUBLE_EQ(bar->toolStyle(CanvasToolBar::Blur).strokeWidth, 2.5);

    bar->setActiveTool(CanvasToolBar::ShapeArrow);
    // The whole style is copied because an arrow has no fill: a fill colour sent by the bar must
    // leave every part of its style unchanged.
    const CanvasToolBar::ToolStyle arrow = bar->toolStyle(CanvasToolBar::ShapeArrow);
    emit context->fillColorChanged(Qt::green);
    EXPECT_EQ(bar->toolStyle(CanvasToolBar::ShapeArrow), arrow);
    bar->setActiveTool(CanvasToolBar::ShapeStar);
    emit context->fillColorChanged(Qt::green);
    // Choosing a colour also switches the fill on for a shape that can have one; no separate step
    // is needed.
    EXPECT_TRUE(bar->toolStyle(CanvasToolBar::ShapeStar).fillEnabled);
    EXPECT_EQ(bar->toolStyle(CanvasToolBar::ShapeStar).fillColor, QColor(Qt::green));

    // Tools without a style have no bar.
    bar->setActiveTool(CanvasToolBar::Select);
    EXPECT_FALSE(context->isVisible());
}

// Covers the way back from a drawn shape to toolbar settings, where values outside a tool's range
// have to be brought into it.
TEST(ToolStyleFromShape, EffectsTextAndShapesBecomeToolStyles)
{
    AnnotationShape blur;
    blur.kind = AnnotationShape::KindBlurArea;
    // The strength of a shape may go beyond what the tool offers: 12 comes down to 8 for blur, and
    // 2 goes up to 4 for the mosaic block size below.
    blur.rasterStrength = 12;
    EXPECT_EQ(toolStyleFromShape(blur).blurStrength, 8);
    EXPECT_EQ(toolOfShapeKind(blur.kind), CanvasToolBar::Blur);
    AnnotationShape mosaic;
    mosaic.kind = AnnotationShape::KindMosaicArea;
    mosaic.rasterStrength = 2;
    EXPECT_EQ(toolStyleFromShape(mosaic).mosaicBlockSize, 4);

    AnnotationShape text;
    text.kind = AnnotationShape::KindText;
    text.textColor = Qt::blue;
    text.font = QFont(QStringLiteral("Noto Serif"));
    // The shape's font is in points and the style's in pixels, and 5.4 points has to come out as 8
    // pixels. A demi-bold weight counts as bold, because the style knows only bold or not.
    text.font.setPointSizeF(5.4);
    text.font.setWeight(QFont::DemiBold);
    const CanvasToolBar::ToolStyle fromText = toolStyleFromShape(text);
    EXPECT_EQ(fromText.fontPixelSize, 8);
    EXPECT_EQ(fromText.fontFamily, QStringLiteral("Noto Serif"));
    EXPECT_TRUE(fromText.fontBold);
    // The style has no separate text colour; the colour of the text goes into strokeColor.
    EXPECT_EQ(fromText.strokeColor, QColor(Qt::blue));

    AnnotationShape rect;
    rect.kind = AnnotationShape::KindRect;
    // A pen of 0.5 is thinner than the style allows and is raised to 1.0, while colour and fill
    // are taken over as they are.
    rect.pen = QPen(Qt::red, 0.5);
    rect.fillEnabled = true;
    rect.fillColor = Qt::yellow;
    const CanvasToolBar::ToolStyle fromRect = toolStyleFromShape(rect);
    EXPECT_DOUBLE_EQ(fromRect.strokeWidth, 1.0);
    EXPECT_TRUE(fromRect.fillEnabled);
    EXPECT_EQ(fromRect.fillColor, QColor(Qt::yellow));

    AnnotationShape sticker;
    sticker.kind = AnnotationShape::KindSticker;
    // No toolbar tool belongs to a sticker, so the result is empty and callers have to check it
    // before use.
    EXPECT_FALSE(toolOfShapeKind(sticker.kind).has_value());
}

} // namespace
