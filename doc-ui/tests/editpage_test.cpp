/*
 * Drives a real editor page through the signals, clicks and calls the rest of the window would
 * use, then checks the results in the workspace state, the status texts, the dialogs and the files
 * on disk. A test builds the page first, usually opens a document with openPage(), and then acts.
 * Much of the work ends in a later pass of the event loop, so results are awaited with waitFor()
 * before they are asserted. The fixture collects status texts in one shared list, and tests clear
 * it before a step whose messages, or silence, they want to judge. openPage() takes 0 with the
 * image files here and 3 with the PDFs.
 */
#include "doc-ui/tests/editpage_test_support.h"

#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/canvascontextbar.h"
#include "doc-ui/widgets/exportformatpopover.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/ocrresultpanel.h"
#include "doc-ui/widgets/toolsidebar.h"
#include "doc-ui/widgets/zoomcontrol.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::EditPageFixture;
using edit_test::waitFor;

// The empty subclass only gives these tests a suite name of their own; the set-up stays in the
// base that the scripted recognition suite shares.
class EditPageTest : public EditPageFixture {
};

TEST_F(EditPageTest, ComposesTheEditorAndAnswersTheWindowsQueries)
{
    makePage();
    EXPECT_EQ(page->objectName(), QStringLiteral("EditPage"));
    EXPECT_EQ(page->printService()->parent(), page);
    EXPECT_TRUE(page->emptyStateWidget()->isVisible());
    EXPECT_FALSE(page->ocrResultPanel()->isVisible());
    EXPECT_FALSE(page->barcodeResultPanel()->isVisible());
    EXPECT_FALSE(page->hasOpenDocument());
    EXPECT_FALSE(page->hasUnsavedChanges());
    EXPECT_TRUE(page->canvasToolBar()->isVisible());

    // Check mode is switched on first so that activation has something to undo: setActive(true)
    // must leave the file panel out of check mode and the sidebar in single mode.
    page->filePanel()->setCheckMode(true);
    page->setActive(true);
    EXPECT_FALSE(page->filePanel()->isCheckMode());
    EXPECT_EQ(page->toolSidebar()->mode(), QStringLiteral("single"));
    page->setActive(false);
    EXPECT_FALSE(page->canvasToolBar()->isVisible());
    page->setActive(true);

    openPage(0, writeImage(QStringLiteral("scan.jpg")));
    EXPECT_TRUE(page->hasOpenDocument());
    EXPECT_FALSE(page->emptyStateWidget()->isVisible());
    EXPECT_TRUE(page->imageViewer()->hasImage());
    // A null id must not match a plain image file, although that document has no session id
    // either.
    EXPECT_FALSE(page->isEditingCaptureSession(QUuid()));
}

TEST_F(EditPageTest, ACaptureSessionIsRecognisedByItsIdWithoutBraces)
{
    makePage();
    const QUuid session = QUuid::createUuid();
    QString error;
    // A true result only means the session was accepted. The document appears later, so the id may
    // be compared only after the wait.
    ASSERT_TRUE(page->openCaptureSession(handoff(session, 1, {capturePage(2)}), {}, &error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return page->hasOpenDocument(); }));
    EXPECT_TRUE(page->isEditingCaptureSession(session));
    EXPECT_FALSE(page->isEditingCaptureSession(QUuid::createUuid()));
    // QUuid::toString() adds braces by default. The source path holds the bare form after its
    // prefix, so a comparison with the default form would never match.
    EXPECT_EQ(workspace()->state().sourcePath,
              QStringLiteral("capture-session:") + session.toString(QUuid::WithoutBraces));
}

TEST_F(EditPageTest, PreviewsAndRunningWorkCountAsBusy)
{
    EditViewState state;
    EXPECT_FALSE(EditPage::isProcessingOrPreviewing(state));
    // Preview states 1 and 2 count as busy, while the default state and 3 do not.
    for (int status : {1, 2}) {
        state.previewStatus = status;
        EXPECT_TRUE(EditPage::isProcessingOrPreviewing(state)) << status;
    }
    state.previewStatus = 3;
    EXPECT_FALSE(EditPage::isProcessingOrPreviewing(state));
    // The preview status is still 3 here, so the true result can come only from the export flag.
    state.exporting = true;
    EXPECT_TRUE(EditPage::isProcessingOrPreviewing(state));
}

// Ctrl+S on a document nobody changed must not write it again: re-encoding
// a JPEG loses quality each time.
TEST_F(EditPageTest, SavingAnUnchangedDocumentWritesNothingWhateverItsFormat)
{
    makePage();
    page->saveDocument();
    EXPECT_EQ(lastStatus(), QStringLiteral("保存：当前没有可保存的文档"));

    const QString jpeg = writeImage(QStringLiteral("photo.jpg"));
    // The bytes are taken before the editor opens the file, and the QFile closes when the lambda
    // returns. Comparing whole contents also catches a rewrite that happens to keep the size.
    const QByteArray before = [&] {
        QFile file(jpeg);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    openPage(0, jpeg);
    page->saveDocument();
    EXPECT_EQ(lastStatus(), QStringLiteral("保存：没有需要保存的修改"));
    QFile file(jpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // A changed document is written: the rotated page replaces the file.
    rotateCurrentPage();
    page->saveDocument();
    // Saving runs in the background. The rotation has made the document dirty, and the file is
    // read only once the dirty and saving flags are both clear.
    ASSERT_TRUE(waitFor([&] { return !workspace()->state().dirty && !workspace()->state().saving; }));
    // The size is read back from the disk, so it shows that the rotated page reached the file and
    // not just the workspace.
    EXPECT_EQ(QImage(jpeg).size(), QSize(90, 120));

    openPage(3, pdfOfPages(2));
    page->saveDocument();
    EXPECT_EQ(lastStatus(), QStringLiteral("保存：没有需要保存的修改"));
}

TEST_F(EditPageTest, DefaultOutputNamesFollowTheDocumentOrThePage)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EditViewState capture;
    capture.sourcePath = QStringLiteral("capture-session:1234");
    capture.locationPath = QStringLiteral("/captures/out");
    EditViewPageEntry first;
    // Page numbers count from zero: number 0 becomes page-001 in the expected name.
    first.number = 0;
    EditViewPageEntry labelled;
    labelled.label = QStringLiteral("/scans/page7.png");
    EditViewState scan;
    scan.sourcePath = QStringLiteral("/scans/scan.jpg");
    // Same capture as above but with a relative location, which cannot serve as an output folder;
    // the name then lands in the documents folder.
    EditViewState relative = capture;
    relative.locationPath = QStringLiteral("captures");

    struct Case {
        EditViewState state;
        const EditViewPageEntry* page;
        QString extension;
        QString expected;
    };
    // A capture with a page gives location plus page number, and without a page the folder's own
    // name is reused: /captures/out becomes /captures/out/out.pdf. A page label that is a path
    // wins over the capture's location. An ordinary file keeps its folder and gets today's date in
    // front, so scan.jpg becomes yyyyMMdd_scan.pdf, and an empty state falls back to "document" in
    // the documents folder.
    const QList<Case> cases{
        {capture, &first, ".pdf", "/captures/out/page-001.pdf"},
        {capture, nullptr, ".pdf", "/captures/out/out.pdf"},
        {capture, &labelled, ".png", "/scans/page7.png"},
        {scan, nullptr, ".pdf", "/scans/" + today + "_scan.pdf"},
        {EditViewState(), nullptr, ".ofd", QDir(documents).filePath(today + "_document.ofd")},
        {relative, &first, ".pdf", QDir(documents).filePath("page-001.pdf")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditPage::defaultOutputBaseName(c.state, c.page, c.extension), c.expected)
            << c.expected.toStdString();
    }
}

TEST_F(EditPageTest, SaveTargetsSendOnlyWellFormedPageLists)
{
    makePage();
    const EditViewState state = openPage(3, pdfOfPages(2));
    const doc::domain::PageId first = state.pages.at(0).pageId;
    using Target = EditPage::SaveAsTarget;
    struct Case {
        Target target;
        QList<doc::domain::PageId> pages;
        bool sent;
    };
    // The refused rows name the same page twice, name a page the document does not have, ask for
    // source images without listing pages, and ask for an unknown format. An empty page list is
    // not wrong in itself: the last two rows send one and are accepted.
    const QList<Case> cases{
        {{Target::ImageFolder, dir.path(), {}}, {first, first}, false},
        {{Target::ImageFolder, dir.path(), {}}, {doc::domain::PageId::create()}, false},
        {{Target::SourceImages, dir.path(), {}}, {}, false},
        {{Target::FormatFile, dir.filePath("x.abc"), QStringLiteral("abc")}, {}, false},
        {{Target::ImageFile, dir.filePath("x.png"), {}}, {}, true},
        {{Target::FormatFile, dir.filePath("x.pdf"), QStringLiteral("pdf")}, {}, true},
    };
    for (const Case& c : cases) {
        // Clearing per row keeps the failure text below limited to the statuses of the row that
        // failed.
        statuses.clear();
        if (c.sent) {
            // A finished export announces itself in a card; the user closes it.
            shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"));
        }
        EXPECT_EQ(page->submitSaveTarget(c.target, c.pages), c.sent) << c.target.kind << statuses.join(u'|').toStdString();
        if (c.sent) {
            // Waiting for the export flag as well as the file keeps one row's export from still
            // running when the next row is submitted.
            EXPECT_TRUE(waitFor([&] { return !workspace()->state().exporting && QFileInfo::exists(c.target.path); }))
                << c.target.path.toStdString();
        }
    }
}

TEST_F(EditPageTest, CaptureInsertPositionsAreCheckedAgainstTheShownDocument)
{
    makePage();
    WorkspaceInsertAnchor anchor;
    QString error;
    // With no document open, even a default anchor is refused, and the reason comes back through
    // the error string.
    EXPECT_FALSE(page->validateCaptureInsertAnchor(anchor, &error));
    EXPECT_EQ(error, QStringLiteral("采集插页位置无效"));

    openPage(0, writeImage(QStringLiteral("single.png")));
    EditViewState state = workspace()->state();
    // The anchor is filled in as workspace, generation, the page to insert before, and index. It
    // matches the open image exactly, so the refusal is due to the document type alone.
    anchor = {state.workspaceId, static_cast<quint64>(state.generation), {}, 1};
    EXPECT_FALSE(page->validateCaptureInsertAnchor(anchor, &error));
    EXPECT_EQ(error, QStringLiteral("仅 PDF / OFD 文档支持采集插页"));
    statuses.clear();
    // The panel's signal goes through the same check, but here the reason ends up in the status
    // text instead of an error string.
    emit page->filePanel()->insertFilesRequested(anchor);
    EXPECT_EQ(lastStatus(), QStringLiteral("仅 PDF / OFD 文档支持采集插页"));
    EXPECT_TRUE(dialogs->captions.isEmpty()); // no file dialog for a refused position

    state = openPage(3, pdfOfPages(3));
    // The lambda captures state by reference, so its anchors carry the generation of the PDF just
    // opened, not that of the earlier image.
    const auto anchorAt = [&](int index, doc::domain::PageId before) {
        return WorkspaceInsertAnchor{state.workspaceId, static_cast<quint64>(state.generation), before, index};
    };
    // Index and page must agree. In a three-page document, index 3 with no page means the end and
    // index 1 goes with the page at 1, but index 3 together with the first page contradicts itself
    // and is reported as a changed position.
    EXPECT_TRUE(page->validateCaptureInsertAnchor(anchorAt(3, {}), &error)) << error.toStdString();
    EXPECT_TRUE(page->validateCaptureInsertAnchor(anchorAt(1, state.pages.at(1).pageId), &error));
    EXPECT_FALSE(page->validateCaptureInsertAnchor(anchorAt(3, state.pages.at(0).pageId), &error));
    EXPECT_EQ(error, QStringLiteral("采集插页位置已变化，请重新选择"));
    WorkspaceInsertAnchor older = anchorAt(1, state.pages.at(1).pageId);
    // Any generation other than the workspace's own voids the anchor, here one that is higher by
    // one. Page and index still match, and the message differs from the one for a changed
    // position.
    older.generation += 1;
    EXPECT_FALSE(page->validateCaptureInsertAnchor(older, &error));
    EXPECT_EQ(error, QStringLiteral("采集插页位置已失效，请重新选择"));

    // Inserting files: the chosen files travel at 200 dpi before the anchor.
    dialogs->files = {writeImage(QStringLiteral("extra.png"))};
    statuses.clear();
    emit page->filePanel()->insertFilesRequested(anchorAt(1, state.pages.at(1).pageId));
    EXPECT_EQ(dialogs->captions.last(), QStringLiteral("插入页面"));
    EXPECT_EQ(lastStatus(), QStringLiteral("正在读取插入文件…"));
    ASSERT_TRUE(waitFor([&] { return workspace()->state().pages.size() == 4; }));
    // The new page took index 1, so the page it was inserted before moved from 1 to 2 and the
    // count went from 3 to 4.
    EXPECT_EQ(workspace()->state().pages.at(2).pageId, state.pages.at(1).pageId);

    // Malformed captured input is dropped without a word.
    statuses.clear();
    // Two kinds of bad input: no images at all, and a usable image with a negative index.
    page->insertCapturedImages({}, anchorAt(0, state.pages.at(0).pageId));
    page->insertCapturedImages({QImage(10, 10, QImage::Format_RGB32)}, anchorAt(-1, {}));
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(EditPageTest, SidebarClicksGoToOutputRecognitionOrTheBatchRoutes)
{
    makePage();
    ToolSidebar* sidebar = page->toolSidebar();
    // Nothing open: the single-page export explains itself in a dialog.
    QStringList seen;
    // The answer must be queued before the signal is emitted, because the dialog is shown and
    // closed while the emit is still running. The texts it displayed are collected in seen.
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    emit sidebar->toolClicked(QStringLiteral("__export__"));
    EXPECT_TRUE(seen.contains(QStringLiteral("当前没有可导出的文档。")));

    openPage(0, writeImage(QStringLiteral("page.png")));
    statuses.clear();
    emit sidebar->toolClicked(QStringLiteral("__print__"));
    ASSERT_EQ(printed.size(), 1); // the workspace's print snapshot reaches the printer
    EXPECT_EQ(printed.first().size(), 1);

    // Batch mode: recognition is a batch tool like any other, and the
    // output buttons lead to the batch flows.
    sidebar->findChild<QTabBar*>()->setCurrentIndex(1);
    ASSERT_EQ(sidebar->mode(), QStringLiteral("batch"));
    statuses.clear();
    emit sidebar->toolClicked(QStringLiteral("ocr"));
    EXPECT_EQ(lastStatus(), QStringLiteral("请先在左侧列表中勾选要批量处理的文件或页面"));
    seen.clear();
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    // With nothing ticked, the same sentence goes to the status text and to a dialog, so an answer
    // has to be waiting here too.
    emit sidebar->toolClicked(QStringLiteral("__export__"));
    EXPECT_EQ(lastStatus(), QStringLiteral("请先在左侧列表中勾选要导出为的文件或页面。"));
    EXPECT_TRUE(seen.contains(lastStatus()));

    // Single mode: an ordinary image tool is the image-tool binder's alone.
    sidebar->findChild<QTabBar*>()->setCurrentIndex(0);
    statuses.clear();
    // An id that is not a recognition tool must return without a status, leaving the messages to
    // the code that does handle it.
    page->recognizeCurrentPage(QStringLiteral("tool.deskew_auto"));
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(EditPageTest, FolderPreviewsWaitForThePointerToRestAndActivationsCancelThem)
{
    // Records the path of each request and then hands it to the real loader, so previews still
    // load while the test can count them.
    struct CountingLoader : doc::app::FolderPreviewLoader {
        doc::app::FolderPreviewLoadResult load(const doc::app::FolderPreviewLoadRequest& request) override
        {
            loaded.append(request.context.filePath);
            return doc::app::SourceFolderPreviewLoader().load(request);
        }
        QStringList loaded;
    };
    makePage();
    // Shared ownership lets the test keep reading the list after the workspace has taken the
    // loader.
    auto loader = std::make_shared<CountingLoader>();
    // Installed before the folder is opened, so that the preview loaded on arrival is counted too.
    ASSERT_TRUE(workspace()->installFolderBrowse(std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
                                                 loader, std::make_unique<doc::app::QtFolderPreviewTaskExecutor>()));
    QDir().mkpath(dir.filePath(QStringLiteral("f")));
    const QString a = writeImage(QStringLiteral("f/a.png"));
    const QString b = writeImage(QStringLiteral("f/b.png"));
    const QString c = writeImage(QStringLiteral("f/c.png"));
    ASSERT_TRUE(page->openFolder(dir.filePath(QStringLiteral("f")), QString()));
    ASSERT_TRUE(waitFor([&] { return loader->loaded.size() == 1; })); // the first file on arrival
    const doc::app::FolderBrowseState listing = workspace()->state().folderBrowse;
    ASSERT_EQ(listing.files.size(), 3);
    const auto idOf = [&](const QString& path) {
        return doc::ui::findBrowseFileByPath(listing, path);
    };

    // The pointer moves on before it rests on b: no event is handled in
    // between, so b's wait cannot end however slow the machine is.
    emit page->filePanel()->folderBrowsePreviewRequested(idOf(b));
    emit page->filePanel()->folderBrowsePreviewRequested(idOf(c));
    facade_test::settle(300);
    // One load on arrival plus one for c makes 2. Had b's wait not been replaced by the request
    // for c, the count would reach 3.
    ASSERT_TRUE(waitFor([&] { return loader->loaded.size() == 2; }));
    EXPECT_EQ(loader->loaded.last(), c);

    QSignalSpy activated(page, &EditPage::folderFileActivated);
    emit page->filePanel()->folderBrowsePreviewRequested(idOf(a));
    emit page->filePanel()->folderBrowseFileActivated(idOf(b));
    // This checks that nothing happens, so the pause has to outlast the pointer's wait; a shorter
    // one would end before an uncancelled load of a could be counted.
    facade_test::settle(300);
    EXPECT_EQ(loader->loaded.size(), 2);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().at(0).toString(), b);

    // Checked files come back in listing order, whatever the order of ticking.
    page->filePanel()->setCheckMode(true);
    // A set has no order, so the a, c sequence expected below can come only from the listing.
    page->filePanel()->applyCheckedBrowseFileIds(QSet<doc::app::BrowseFileId>{idOf(c), idOf(a)});
    QString error;
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(page->checkedBrowseFilePaths(workspace()->state(), &error), (QList<QString>{a, c}));
    EXPECT_TRUE(error.isNull());
    // A state without a folder listing yields no paths and a reason, so callers can tell a lost
    // selection from an empty one.
    EXPECT_TRUE(page->checkedBrowseFilePaths(EditViewState(), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("当前目录选择已经失效，请重新勾选文件"));
}

// Builds its page in SetUp() around a recognition gateway with scripted answers, so its tests
// begin directly with openPage().
class ScriptedRecognitionPageTest : public EditPageFixture {
protected:
    // Created with the fixture object, before SetUp() passes it to the page. The test keeps its
    // share and can change the scripted text between runs.
    std::shared_ptr<facade_test::ScriptedRecognitionGateway> recognition =
        std::make_shared<facade_test::ScriptedRecognitionGateway>();

    void SetUp() override { makePage({recognition}); }
};

TEST_F(ScriptedRecognitionPageTest, TextResultsFillThePanelUntilTheUserClosesIt)
{
    openPage(0, writeImage(QStringLiteral("text.png"), 400, 300));
    page->recognizeCurrentPage(QStringLiteral("ocr"));
    ASSERT_TRUE(waitFor([&] { return page->ocrResultPanel()->isVisible(); }));
    EXPECT_EQ(page->ocrResultPanel()->text(), QStringLiteral("scripted text"));

    emit page->ocrResultPanel()->closeRequested();
    ASSERT_TRUE(waitFor([&] { return !page->ocrResultPanel()->isVisible(); }));
    // The recognised text is still in the workspace state, so applying that state again would
    // reopen the panel if the dismissal were not remembered.
    page->applyViewState(workspace()->state());
    EXPECT_FALSE(page->ocrResultPanel()->isVisible()); // dismissed for this revision

    // Recognising the same page again brings the panel back.
    ASSERT_TRUE(waitFor([&] { return !workspace()->state().recognitionRunning; }));
    page->recognizeCurrentPage(QStringLiteral("ocr"));
    ASSERT_TRUE(waitFor([&] { return page->ocrResultPanel()->isVisible(); }));

    // Whitespace only: the text is shown but the panel slides away.
    recognition->text = QStringLiteral("   ");
    ASSERT_TRUE(waitFor([&] { return !workspace()->state().recognitionRunning; }));
    page->recognizeCurrentPage(QStringLiteral("ocr"));
    // The panel is still visible from the previous run, so seeing it hidden shows that the blank
    // result was processed.
    ASSERT_TRUE(waitFor([&] { return !page->ocrResultPanel()->isVisible(); }));
}

TEST_F(ScriptedRecognitionPageTest, BarcodeResultsBelongToOnePageRevision)
{
    const EditViewState state = openPage(0, writeImage(QStringLiteral("codes.png"), 400, 300));
    // Built by hand to match the shown page in workspace, generation and page id, so that the
    // revision alone decides whether the result is accepted.
    doc::app::OperationContext context;
    context.operationId = QUuid::createUuid();
    context.kind = doc::app::OperationKind::PageBarcodes;
    context.key = QStringLiteral("test");
    context.workspaceId = state.workspaceId;
    context.generation = static_cast<quint64>(state.generation);
    context.pageId = state.currentPageId;
    context.pageRevision = static_cast<quint64>(state.currentTarget.revision - 1);
    doc::recognition::RecognizedBarcode code{QStringLiteral("HELLO"), QStringLiteral("QRCode"), QRectF(10, 10, 80, 80)};
    page->showBarcodeRecognitionResult(context, {code});
    EXPECT_FALSE(page->barcodeResultPanel()->isVisible()); // an older revision is ignored

    context.pageRevision = static_cast<quint64>(state.currentTarget.revision);
    page->showBarcodeRecognitionResult(context, {code});
    EXPECT_TRUE(page->barcodeResultPanel()->isVisible());
    // The highlight is an index into the codes: 0 selects the first as soon as results appear, and
    // -1 below means none.
    EXPECT_EQ(page->imageViewer()->activeBarcodeHighlight(), 0);

    // The page draws the new revision when the presenter's state reaches it,
    // which can be a pass of the event loop after the workspace has it.
    rotateCurrentPage();
    EXPECT_TRUE(waitFor([&] {
        return !page->barcodeResultPanel()->isVisible() && page->imageViewer()->activeBarcodeHighlight() == -1;
    }));
}

TEST_F(EditPageTest, PagePropertiesDescribeTheShownPage)
{
    makePage();
    EXPECT_FALSE(page->buildPageProperties(workspace()->state()).valid);

    const QString jpeg = writeImage(QStringLiteral("photo.jpg"), 200, 100);
    openPage(0, jpeg);
    PageProperties properties = page->buildPageProperties(workspace()->state());
    ASSERT_TRUE(properties.valid);
    EXPECT_EQ(properties.name, QStringLiteral("photo.jpg"));
    EXPECT_EQ(properties.typeText, QStringLiteral("JPEG 图像"));
    EXPECT_EQ(properties.fileSize, QFileInfo(jpeg).size());
    EXPECT_EQ(properties.pixelSize, QSize(200, 100));

    page->showPageProperties();
    // The dialog does not block: showPageProperties() returns with it open, and the same dialog is
    // checked again after the PDF has been opened.
    auto* dialog = page->findChild<QDialog*>(QStringLiteral("imagePropertiesDialog"));
    ASSERT_TRUE(dialog);
    // Looks the label up anew on each call and returns null if there is none, which is why the
    // wait below tests the pointer before using it.
    const auto value = [&](const char* key) {
        return dialog->findChild<QLabel*>(QStringLiteral("imagePropertiesValue_") + QLatin1String(key));
    };
    EXPECT_TRUE(value("location")->isVisible());
    EXPECT_EQ(value("location")->text(), QDir::toNativeSeparators(jpeg));
    EXPECT_FALSE(value("container")->isVisible());
    EXPECT_TRUE(value("fileSize")->text().contains(QStringLiteral("字节")));

    // A page of a two-page PDF: rendering values and the document it belongs to.
    openPage(3, pdfOfPages(2, QStringLiteral("two.pdf")));
    // The open dialog follows the new document on its own. For a PDF page the container row
    // replaces the location and file size rows, which belong to a standalone image.
    ASSERT_TRUE(waitFor([&] { return value("container") && value("container")->isVisible(); }));
    properties = page->buildPageProperties(workspace()->state());
    EXPECT_EQ(properties.typeText, QStringLiteral("PDF 页面"));
    EXPECT_EQ(properties.name, QStringLiteral("第 1 页"));
    EXPECT_EQ(value("container")->text(), QStringLiteral("two.pdf"));
    EXPECT_FALSE(value("fileSize")->isVisible());
    EXPECT_FALSE(value("location")->isVisible());
}

TEST_F(EditPageTest, OverlaysKeepTheirPlaceInNarrowAndTinyCanvases)
{
    makePage({}, QSize(700, 420));
    page->canvasNoticeLabel()->setText(QStringLiteral("一条提示"));
    page->canvasNoticeLabel()->show();
    page->placeNotice();
    // The notice is the column width less 28, held between 280 and 620. A column of 308 gives
    // exactly 280, 309 gives 281, and from 648 upwards it stays at 620.
    if (page->canvasColumn()->width() < 309) {
        EXPECT_EQ(page->canvasNoticeLabel()->width(), 280);
    } else {
        EXPECT_EQ(page->canvasNoticeLabel()->width(), std::min(page->canvasColumn()->width() - 28, 620));
    }

    window->resize(420, 260);
    facade_test::settle(30);
    page->placeCanvasOverlays();
    const QWidget* viewport = page->imageViewer()->viewport();
    // The zoom control's position is measured in the canvas column, so the viewport's origin is
    // converted to the same coordinates before the two are compared.
    const QPoint viewportOrigin = viewport->mapTo(page->canvasColumn(), QPoint(0, 0));
    // The margin of 12 at the left and top must hold even when the viewport is too small for the
    // control, so the control may not be pushed to negative offsets.
    EXPECT_GE(page->zoomControl()->x(), viewportOrigin.x() + 12);
    EXPECT_GE(page->zoomControl()->y(), viewportOrigin.y() + 12);
    // With 12 kept free on both sides, a viewport of 24 leaves 24 - 24 = 0, and narrower ones must
    // also give 0 and not a negative width.
    if (viewport->width() < 25) {
        EXPECT_EQ(page->emptyStateWidget()->width(), 0);
    }
}

TEST_F(EditPageTest, TheBinderEnablesWhatTheBoundPageAllows)
{
    makePage();
    openPage(0, writeImage(QStringLiteral("one.png"), 300, 200));
    EditWorkspaceAnnotationBinder* binder = page->annotationBinder();
    ASSERT_TRUE(binder->isBound());
    EXPECT_TRUE(binder->boundEditable());
    EXPECT_TRUE(binder->boundSelectionActions());
    EXPECT_FALSE(binder->boundMerge()); // one page

    statuses.clear();
    // A refused merge must not stay armed: the user gets the reason and the merge tool remains at
    // -1, meaning none.
    binder->onToolActivated(CanvasToolBar::MergeLeftRight);
    EXPECT_EQ(lastStatus(), QStringLiteral("至少需要两页文档才可执行页面合并"));
    EXPECT_EQ(binder->mergeTool(), -1);

    // A drawn rectangle becomes the page's annotation layer in the workspace.
    AnnotationShape rect;
    rect.kind = AnnotationShape::KindRect;
    rect.id = QUuid::createUuid();
    rect.start = QPointF(10, 10);
    rect.end = QPointF(80, 60);
    page->imageViewer()->setAnnotationShapes({rect}, true);
    ASSERT_TRUE(waitFor([&] { return workspace()->state().annotationLayer.objects.size() == 1; }));
    // The workspace state comes back to the viewer after the edit; the count of one shows that the
    // shape was not added a second time.
    EXPECT_EQ(page->imageViewer()->annotationShapes().size(), 1);

    // Batch mode shows the page read-only.
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    // Batch mode keeps the binding and withdraws only the editing right, so returning to single
    // mode restores it without opening the page again.
    EXPECT_TRUE(binder->isBound());
    EXPECT_FALSE(binder->boundEditable());
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(0);
    EXPECT_TRUE(binder->boundEditable());

    // A detach reports once.
    EditViewState none;
    // Binding an empty state releases the page. Repeating the call finds nothing left to release
    // and answers Unchanged.
    EXPECT_EQ(binder->bindView(none, {1, {}}, true).outcome, AnnotationBindOutcome::Detached);
    EXPECT_EQ(binder->bindView(none, {1, {}}, true).outcome, AnnotationBindOutcome::Unchanged);
}

TEST_F(EditPageTest, ACropConfirmedOnTheCanvasChangesThePageInTheWorkspace)
{
    makePage();
    const EditViewState before = openPage(0, writeImage(QStringLiteral("crop.png"), 400, 300));
    statuses.clear();
    // Choosing the tool only arms the selection and explains it; the page changes once a rectangle
    // is applied.
    page->annotationBinder()->onToolActivated(CanvasToolBar::Crop);
    EXPECT_EQ(page->imageViewer()->selectionActionMode(), ImageViewer::SelectionCrop);
    EXPECT_EQ(lastStatus(), QStringLiteral("拖拽框选要保留的区域，点击勾确认裁剪"));

    // The rectangle is given in fractions of the page: half of 400 by 300 gives the 200 by 150
    // expected below. Selection mode ends at once, while the crop itself is still running.
    page->annotationBinder()->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(page->imageViewer()->selectionActionMode(), ImageViewer::SelectionActionNone);
    EXPECT_EQ(lastStatus(), QStringLiteral("正在执行裁剪..."));
    // A new revision alone is not enough, because its image may not be ready yet; the size is read
    // only when the image exists and the page is editable again.
    ASSERT_TRUE(waitFor([&] {
        const EditViewState state = workspace()->state();
        return state.currentTarget.revision != before.currentTarget.revision && !state.currentPageImage.isNull()
               && state.mode == EditViewMode::Editable;
    }));
    EXPECT_EQ(workspace()->state().currentPageImage.size(), QSize(200, 150));
    // The viewer receives the new page after the workspace does, so it gets a wait of its own.
    ASSERT_TRUE(waitFor([&] { return page->imageViewer()->logicalSize() == QSize(200, 150); }));

    statuses.clear();
    // 0.5 + 0.6 = 1.1 runs past the right edge. Such a selection is refused, not trimmed to the
    // page.
    page->annotationBinder()->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0.5, 0.5, 0.6, 0.2));
    EXPECT_EQ(lastStatus(), QStringLiteral("操作失败：选区无效"));
}

TEST_F(EditPageTest, SafeLeaveOutcomesBecomeTheWindowsSignals)
{
    makePage();
    QSignalSpy approved(page, &EditPage::safeLeaveApproved);
    QSignalSpy rejected(page, &EditPage::safeLeaveRejected);
    // Nothing open: nothing to lose, the workspace lets the user go.
    page->requestSafeLeave(doc::app::EditLeaveAction::OpenFile);
    ASSERT_TRUE(waitFor([&] { return approved.size() == 1; }));
    // Cleared so that the counts below cover only the outcomes delivered by hand.
    approved.clear();

    // Outcomes are handed straight to the page, so a failed save can be played through without a
    // disk that really fails.
    doc::app::SafeLeaveOutcome outcome;
    outcome.action = doc::app::EditLeaveAction::ExitApplication;
    outcome.approved = true;
    outcome.status = 0;
    page->handleUiEvent(outcome);
    ASSERT_EQ(approved.size(), 1);

    QStringList seen;
    shell_test::answerOverlayLater(page->window(), QStringLiteral("leaveSaveResult"), &seen);
    outcome.approved = false;
    outcome.status = 2;
    outcome.saveAttempted = true;
    outcome.message = QStringLiteral("磁盘已满");
    // The failure dialog is answered within this call, so the collected texts and the rejected
    // signal can be checked right after it.
    page->handleUiEvent(outcome);
    EXPECT_TRUE(seen.contains(QStringLiteral("保存失败")));
    EXPECT_TRUE(seen.contains(QStringLiteral("已保留当前文档：磁盘已满")));
    EXPECT_EQ(rejected.size(), 1);

    // A full reset, so the failure message and the save flag do not carry over into the next
    // outcome.
    outcome = {};
    outcome.action = doc::app::EditLeaveAction::BackToFileList;
    outcome.approved = true;
    page->handleUiEvent(outcome);
    // Approval alone does not send the user back to the file list. No folder was being browsed, so
    // the page reports that in the status text and the approved count stays at 1.
    EXPECT_EQ(lastStatus(), QStringLiteral("原文件夹浏览会话已经失效"));
    EXPECT_EQ(approved.size(), 1);
}

} // namespace
