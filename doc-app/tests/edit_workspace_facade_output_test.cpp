/*
 * Runs saves, exports, previews and prints over real files and checks both what the facade reports
 * and what is on disk. A refused save or export answers at once; one that starts work ends with an
 * outcome event, which the fixture waits for by index. Output needs loaded pages: a save loads the
 * missing ones itself, while export, preview and print refuse until prepareOutputPages() has
 * brought them in. Requests carry the workspace id and generation, and can carry a fingerprint or
 * page revisions, so one made for older content is turned down. Captured pages are written over
 * their own image files and then recorded with their session.
 */
#include "doc-app/tests/facade_test_support.h"
#include "doc-app/tests/output_test_support.h"

#include "doc-app/workspace/edit_command.h"
#include "testing/generated_pdf.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace facade_test {
namespace {

using output_test::expectValidPdf;
using output_test::rectangleAnnotation;

// SHA-256 of the whole content, or an empty array if the file cannot be opened. It compares
// content, not time stamps.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// A facade with the export coordinator and a capture session repository,
// over PDFs, image folders and captured pages written to real files.
class FacadeOutputTest : public FacadeFixture {
protected:
    std::shared_ptr<CaptureSessionRepository> sessions;

    // The session repository is built on the fixture's image store. Without withExport the
    // coordinator is left unset, which one test needs to see exports refused.
    void makeOutputFacade(bool withExport = true)
    {
        sessions = std::make_shared<CaptureSessionRepository>(dir.filePath(QStringLiteral("sessions")), store,
                                                              nullptr);
        FacadeOptions options;
        options.captureSessions = sessions;
        EditWorkspaceFacade::Dependencies deps = dependencies(options);
        if (withExport) {
            deps.exportCoordinator = std::make_unique<DocumentExportCoordinator>();
        }
        QString error;
        facade = EditWorkspaceFacade::create(std::move(deps), &error);
        ASSERT_TRUE(facade) << error.toStdString();
        facade->setObserver(&observer);
    }

    // The number of outcomes seen so far is the index of the next one: nextSaveOutcome(1) waits
    // for the second and returns it. After a timeout it gives an empty outcome instead of reading
    // past the end.
    WorkspaceOutputOutcome nextSaveOutcome(qsizetype before)
    {
        EXPECT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceOutputOutcome>().size() > before; }));
        const QList<WorkspaceOutputOutcome> outcomes = observer.eventsOf<WorkspaceOutputOutcome>();
        return outcomes.size() > before ? outcomes.at(before) : WorkspaceOutputOutcome{};
    }

    // Works like nextSaveOutcome(). Saves and exports report different event types, so their
    // indexes are counted apart.
    WorkspaceExportOutcome nextExportOutcome(qsizetype before)
    {
        EXPECT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceExportOutcome>().size() > before; }));
        const QList<WorkspaceExportOutcome> outcomes = observer.eventsOf<WorkspaceExportOutcome>();
        return outcomes.size() > before ? outcomes.at(before) : WorkspaceExportOutcome{};
    }

    // Page files of an image folder, each a solid colour of its own size.
    QString writeImageFolder(const QList<QSize>& sizes)
    {
        const QString folder = dir.filePath(QStringLiteral("images"));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // File names count from 1 and colours from 0: page1.png is red, page2.png green, page3.png
        // blue, and a fifth page would be red again.
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            QImage image(sizes.at(i), QImage::Format_RGB32);
            image.fill(colours.at(i % colours.size()));
            EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("page%1.png").arg(i + 1))));
        }
        return folder;
    }

    // Stamps the request with the workspace as it is now. The fingerprint is the content the user
    // confirmed in a preview; the folder overwrite below leaves it empty and is accepted.
    WorkspaceExportRequest exportRequest(SnapshotExportRequest request, QByteArray confirmed = {}) const
    {
        return {snapshot().workspaceId, snapshot().generation, std::move(confirmed), std::move(request)};
    }

    // Ids and revisions are parallel lists in the order of the indexes: overwrite({2, 0}) puts the
    // third page at position 0 and the first page at position 1.
    SnapshotExportRequest overwrite(const QList<int>& indexes) const
    {
        SnapshotExportRequest request;
        request.kind = SnapshotExportKind::BatchSave;
        request.targetPath = snapshot().sourcePath;
        for (int index : indexes) {
            request.pageIds.append(page(index).id);
            request.pageRevisions.append(page(index).imageRevision);
        }
        return request;
    }

    // Adds a box to the objects the page already has. The canvas is set to the page's pixel size,
    // so from and to are pixels of the page and can be checked with pixelColor().
    AnnotationEditRequest boxOn(int index, QPointF from, QPointF to)
    {
        AnnotationEditRequest request;
        request.workspaceId = snapshot().workspaceId;
        request.workspaceGeneration = snapshot().generation;
        request.pageId = page(index).id;
        request.imageRevision = page(index).imageRevision;
        request.layer = page(index).annotations;
        request.layer.canvasSize = QSizeF(page(index).pixelSize);
        request.layer.objects.append(rectangleAnnotation(from, to));
        request.historyName = QStringLiteral("画框");
        return request;
    }
};

TEST_F(FacadeOutputTest, MaterialisingPagesNeitherDirtiesTheDocumentNorComesBackThroughTheHistory)
{
    makeOutputFacade();
    openFile(3, pdfOfPages(6));
    holdColdPages();
    const QList<PageId> ids = order();
    // Edits recorded while pages are still cold keep cold pages in their
    // before and after snapshots.
    ASSERT_TRUE(facade->movePages(ids[0], {}).ok);
    // The undone move stays in the history as a step that can be redone, and its snapshots were
    // taken with cold pages.
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_FALSE(observer.last().hasUnsavedChanges);

    ASSERT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    settle();
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    // Loading added no step to undo. The redo further down shows that it did not cut off the
    // undone move either.
    EXPECT_FALSE(observer.last().canUndo);
    // All three fingerprints agree, so whether a page is loaded is not part of the content they
    // stand for.
    EXPECT_EQ(snapshot().workspaceFingerprint, snapshot().savedFingerprint);
    EXPECT_EQ(snapshot().workspaceFingerprint, snapshot().originalFingerprint);

    // Every step through the history lands on loaded pages only.
    const auto everyPageLoaded = [&] {
        for (const PageRecord& record : snapshot().pages) {
            if (!isMaterializedPage(record)) {
                return false;
            }
        }
        return true;
    };
    // Brings back a snapshot recorded while pages were cold. Its pages are loaded now, so
    // materialisation must have reached into the history as well.
    ASSERT_TRUE(facade->redo().ok);
    EXPECT_EQ(order().last(), ids[0]);
    EXPECT_TRUE(everyPageLoaded());
    EXPECT_TRUE(observer.last().hasUnsavedChanges);
    ASSERT_TRUE(facade->undo().ok);
    EXPECT_TRUE(everyPageLoaded());
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    ASSERT_TRUE(facade->redo().ok);
    // Reset is tried from the moved state, so it has something to put back.
    ASSERT_TRUE(facade->resetToOriginal().ok);
    EXPECT_TRUE(everyPageLoaded());
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    // The steps above visit the states one by one; this looks at the stored entries directly, on
    // both sides of each edit.
    for (const HistoryEntry& entry : facadeState()->workspace.history()) {
        for (const auto& side : {entry.before, entry.after}) {
            for (const PageRecord& record : side->pages) {
                EXPECT_TRUE(isMaterializedPage(record));
            }
        }
    }
}

TEST_F(FacadeOutputTest, ASaveWaitsForThePagesStillLoadingAndWritesThemAll)
{
    makeOutputFacade();
    const QString path = pdfOfPages(10);
    openFile(3, path);
    holdColdPages();
    const QList<PageId> ids = order();
    // Without an edit the save would have nothing to write and would not wait for any page.
    ASSERT_TRUE(facade->movePages(ids[0], {}).ok);

    const EditActionResult started = facade->save();
    ASSERT_TRUE(started.ok) << started.message.toStdString();
    const std::shared_ptr<State> s = facadeState();
    // Waiting for pages is an operation of its own that comes before the write, and the document
    // already counts as saving.
    ASSERT_TRUE(s->savePreparation.has_value());
    EXPECT_EQ(s->savePreparation->context.key, QStringLiteral("workspace-output:save-preparation"));
    EXPECT_TRUE(observer.last().saving);
    // A second save is refused even though the first has not begun to write.
    EXPECT_EQ(facade->save().message, QStringLiteral("当前已有保存任务正在运行"));

    const WorkspaceOutputOutcome saved = nextSaveOutcome(0);
    EXPECT_EQ(saved.status, 0) << saved.message.toStdString();
    EXPECT_EQ(saved.workspaceId, snapshot().workspaceId);
    // The outcome names the content that was saved; it equals the current content because nothing
    // changed in the meantime.
    EXPECT_EQ(saved.fingerprint, snapshot().workspaceFingerprint);
    EXPECT_TRUE(allMaterialized());
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    EXPECT_FALSE(observer.last().saving);
    EXPECT_FALSE(s->savePreparation.has_value());
    expectValidPdf(path, 10);

    // The saved PDF is the document now: saving it again writes nothing.
    const QByteArray written = fileHash(path);
    const qsizetype outcomes = observer.eventsOf<WorkspaceOutputOutcome>().size();
    ASSERT_TRUE(facade->save().ok);
    // An unneeded save returns ok without starting an operation. A caller that waits for an
    // outcome after each ok would wait in vain here.
    EXPECT_TRUE(s->operations.runningOperations().isEmpty());
    settle();
    EXPECT_EQ(observer.eventsOf<WorkspaceOutputOutcome>().size(), outcomes);
    EXPECT_EQ(fileHash(path), written);
}

// A box drawn on one page of a text PDF, saved, then the pages reordered and
// saved again: every page the user did not draw on keeps its text, found
// where the previous save put it. Once saved as a picture, a page's text is
// no longer in the file: undoing the box brings back its picture only.
TEST_F(FacadeOutputTest, SavesKeepTheTextOfEveryPageTheUserDidNotDrawOn)
{
    makeOutputFacade();
    const QString path = generated_pdf::write(dir.filePath(QStringLiteral("text.pdf")), QPageSize::A5, 3, 18,
                                              [](QPainter& painter, int page) {
                                                  painter.drawText(40, 60, QStringLiteral("Seite %1").arg(page + 1));
                                              });
    openFile(3, path, 72);
    ASSERT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    // Reads the file again on each call, so it shows what the last save wrote. PDF pages count
    // from 1 here, workspace pages from 0.
    const auto texts = [&path] {
        QStringList pages;
        for (int page = 1; page <= 3; ++page) {
            pages.append(output_test::pdfPageText(path, page));
        }
        return pages;
    };

    // Index 1 is the second page, the one whose text disappears in the next check.
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(1, QPointF(10, 10), QPointF(120, 80))).changed);
    qsizetype outcomes = observer.eventsOf<WorkspaceOutputOutcome>().size();
    ASSERT_TRUE(facade->save().ok);
    ASSERT_EQ(nextSaveOutcome(outcomes).status, 0);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Seite 1"), QString(), QStringLiteral("Seite 3")}));

    ASSERT_TRUE(facade->movePages(page(0).id, {}).ok);
    outcomes = observer.eventsOf<WorkspaceOutputOutcome>().size();
    ASSERT_TRUE(facade->save().ok);
    ASSERT_EQ(nextSaveOutcome(outcomes).status, 0);
    expectValidPdf(path, 3);
    // Moving the first page to the end turns 1, 2, 3 into 2, 3, 1. The empty entry is the page
    // with the box, now in front.
    EXPECT_EQ(texts(), (QStringList{QString(), QStringLiteral("Seite 3"), QStringLiteral("Seite 1")}));

    // Two steps back: first the move, then the box. The order is 1, 2, 3 again while the file
    // still holds 2, 3, 1, so the text of page 1 has to be taken from the third page of the file.
    ASSERT_TRUE(facade->undo().ok);
    ASSERT_TRUE(facade->undo().ok);
    outcomes = observer.eventsOf<WorkspaceOutputOutcome>().size();
    ASSERT_TRUE(facade->save().ok);
    ASSERT_EQ(nextSaveOutcome(outcomes).status, 0);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Seite 1"), QString(), QStringLiteral("Seite 3")}));
}

TEST_F(FacadeOutputTest, ASaveWaitingForPagesEndsWhenTheDocumentChangesOrTheUserCancels)
{
    makeOutputFacade();
    const QString path = pdfOfPages(8);
    openFile(3, path);
    holdColdPages();
    const QByteArray original = fileHash(path);
    ASSERT_TRUE(facade->movePages(page(0).id, {}).ok);
    ASSERT_TRUE(facade->save().ok);
    // The document changes while the save is still gathering pages, so what it was asked to save
    // no longer exists as such.
    ASSERT_TRUE(facade->movePages(page(0).id, {}).ok);
    const WorkspaceOutputOutcome changed = nextSaveOutcome(0);
    // Status 2 marks a save that could not go on, status 1 below one the user called off.
    EXPECT_EQ(changed.status, 2);
    EXPECT_EQ(changed.message, QStringLiteral("页面准备期间工作区发生修改，请重新保存"));
    EXPECT_EQ(fileHash(path), original);

    // Cancelled by the user: exactly one outcome.
    holdColdPages();
    ASSERT_TRUE(facade->save().ok);
    EXPECT_TRUE(facade->cancelSave());
    // The first call ended the save, so there is nothing left to cancel.
    EXPECT_FALSE(facade->cancelSave());
    const WorkspaceOutputOutcome cancelled = nextSaveOutcome(1);
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.message, QStringLiteral("用户取消了保存"));
    // Letting the remaining pages load gives a preparation that had survived the cancel the chance
    // to go on and report.
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    settle();
    // One outcome for the changed document and one for the cancelled save.
    EXPECT_EQ(observer.eventsOf<WorkspaceOutputOutcome>().size(), 2);
    EXPECT_TRUE(observer.last().hasUnsavedChanges);
    EXPECT_EQ(fileHash(path), original);
}

TEST_F(FacadeOutputTest, ExportsAreCheckedAgainstTheWorkspaceThePreviewAndTheOutput)
{
    makeOutputFacade(false);
    openFile(3, pdfOfPages(3));
    SnapshotExportRequest pdf;
    pdf.plan.formatId = QStringLiteral("pdf");
    pdf.targetPath = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_EQ(facade->exportDocument(exportRequest(pdf)).message, QStringLiteral("工作区导出协调器不可用"));
    EXPECT_FALSE(facade->cancelExport());

    // The coordinator is handed over when the facade is created, so the remaining checks need a
    // new facade.
    facade.reset();
    makeOutputFacade();
    // An empty request with no document open: the missing workspace is reported, not the missing
    // ids.
    EXPECT_EQ(facade->exportDocument({}).message, QStringLiteral("当前没有可导出的编辑工作区"));
    openFile(3, pdfOfPages(3, QStringLiteral("second.pdf")));
    holdColdPages();
    EXPECT_EQ(facade->exportDocument(exportRequest(pdf)).message,
              QStringLiteral("导出所需页面仍在后台准备，请稍后重试"));
    // The same request failed just above. An export does not load pages itself, so the caller has
    // to do this first and wait.
    ASSERT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    WorkspaceExportRequest stale = exportRequest(pdf);
    stale.generation += 1;
    EXPECT_EQ(facade->exportDocument(stale).message, QStringLiteral("导出请求属于旧工作区或旧代际"));
    // The fingerprint is taken before the move, so the user's confirmation is for content that is
    // gone by the time of the export. Id and generation still match; the fingerprint alone catches
    // it.
    const QByteArray previewed = snapshot().workspaceFingerprint;
    ASSERT_TRUE(facade->movePages(page(0).id, {}).ok);
    EXPECT_EQ(facade->exportDocument(exportRequest(pdf, previewed)).message,
              QStringLiteral("导出预览后的文档内容已更新，请重新确认"));
    // Overwriting works on pages that came from an image folder, and this workspace was opened
    // from a PDF.
    EXPECT_EQ(facade->exportDocument(exportRequest(overwrite({0}))).message,
              QStringLiteral("目录图片覆盖请求的来源、页面或版本无效"));

    // Confirmed at the current content, the export runs and reports.
    ASSERT_TRUE(facade->exportDocument(exportRequest(pdf, snapshot().workspaceFingerprint)).ok);
    EXPECT_TRUE(observer.last().exporting);
    // The first export is still running; its request was accepted but its outcome has not been
    // read.
    EXPECT_EQ(facade->exportDocument(exportRequest(pdf)).message, QStringLiteral("当前已有导出任务正在执行"));
    const WorkspaceExportOutcome done = nextExportOutcome(0);
    EXPECT_EQ(done.status, 0) << done.message.toStdString();
    EXPECT_EQ(done.snapshotJob, 1);
    expectValidPdf(pdf.targetPath, 3);
    EXPECT_FALSE(observer.last().exporting);
    EXPECT_FALSE(facadeState()->outputOperation.has_value());
    const QList<WorkspaceExportProgress> progress = observer.eventsOf<WorkspaceExportProgress>();
    ASSERT_FALSE(progress.isEmpty());
    // Progress and outcome carry the same operation, which lets a listener match them.
    EXPECT_EQ(progress.first().operation, done.operation);
    // The last progress event is marked finished and carries no texts, so a progress display can
    // be cleared from it.
    EXPECT_TRUE(progress.last().finished);
    EXPECT_TRUE(progress.last().heading.isEmpty() && progress.last().stage.isEmpty());
    EXPECT_FALSE(facade->cancelExport());
}

TEST_F(FacadeOutputTest, AFolderOverwriteWritesExactlyTheSelectedPagesOverTheirFiles)
{
    makeOutputFacade();
    const QString folder = writeImageFolder({QSize(40, 30), QSize(50, 30), QSize(60, 30)});
    WorkspaceOpenRequest open;
    open.kind = 1;
    open.sourcePath = folder;
    ASSERT_TRUE(facade->openDocument(open).isValid());
    // Before the folder has been read there are no pages, and the check for loaded pages alone
    // could hold for an empty list.
    ASSERT_TRUE(waitFor([&] { return !snapshot().pages.isEmpty() && allMaterialized(); }));
    ASSERT_EQ(snapshot().pages.size(), 3);
    const QString first = page(0).source.path;
    const QByteArray firstBefore = fileHash(first);
    const QString second = page(1).source.path;
    const QString third = page(2).source.path;
    const QByteArray secondBefore = fileHash(second);
    // Boxes go on the first and third page. The second stays clean, so its file can serve as the
    // one that must not change.
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(0, {2, 2}, {20, 20})).changed);
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(2, {2, 2}, {20, 20})).changed);

    SnapshotExportRequest oldRevision = overwrite({2, 0});
    // Position 1 belongs to page 0, because the request lists page 2 first.
    oldRevision.pageRevisions[1] += 1;
    SnapshotExportRequest twice = overwrite({0, 0});
    SnapshotExportRequest elsewhere = overwrite({0});
    // The parent of the image folder: a real directory, but not the source of this workspace.
    elsewhere.targetPath = dir.path();
    SnapshotExportRequest uneven = overwrite({0});
    // One page id and no revision. For an overwrite the two lists must have the same length.
    uneven.pageRevisions.clear();
    const struct {
        SnapshotExportRequest request;
        QString message;
    } refusals[] = {
        {oldRevision, QStringLiteral("目录图片覆盖请求包含失效或重复页面")},
        {twice, QStringLiteral("目录图片覆盖请求包含失效或重复页面")},
        {elsewhere, QStringLiteral("目录图片覆盖请求的来源、页面或版本无效")},
        {uneven, QStringLiteral("目录图片覆盖请求的来源、页面或版本无效")},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(facade->exportDocument(exportRequest(refusal.request)).message, refusal.message);
    }

    // The pages are requested in the reverse of their document order, so a mix-up between request
    // position and target file would show.
    ASSERT_TRUE(facade->exportDocument(exportRequest(overwrite({2, 0}))).ok);
    // Still index 0, since the refused requests produced no outcome.
    const WorkspaceExportOutcome done = nextExportOutcome(0);
    EXPECT_EQ(done.status, 0) << done.message.toStdString();
    // The annotated pages carry their boxes now; the other file is untouched.
    EXPECT_NE(fileHash(first), firstBefore);
    // The three pictures differ in width, so the size tells that the first file received the first
    // page.
    EXPECT_EQ(QImage(first).size(), QSize(40, 30));
    // The box runs from (2, 2) to (20, 20), so (2, 10) lies on its left edge and is red. (30, 10)
    // on the next line lies outside it and keeps the blue of the third page.
    EXPECT_EQ(QImage(third).pixelColor(2, 10), QColor(Qt::red));
    EXPECT_EQ(QImage(third).pixelColor(30, 10), QColor(Qt::blue));
    EXPECT_EQ(fileHash(second), secondBefore);
    const QList<WorkspaceExportNotice> notices = observer.eventsOf<WorkspaceExportNotice>();
    ASSERT_FALSE(notices.isEmpty());
    // The count is of selected pages, two, and not of the three files in the folder.
    EXPECT_EQ(notices.last().message, QStringLiteral("批量保存完成：已覆盖 2/2 个文件"));
}

TEST_F(FacadeOutputTest, OutputPreviewsAndPrintSnapshotsShowTheDocumentAsItWouldBeOutput)
{
    makeOutputFacade();
    // The lambda is called on the spot to turn the error parameter into a value that can be
    // compared.
    EXPECT_EQ([&] {
        QString error;
        facade->captureOutputSnapshot({}, &error);
        return error;
    }(), QStringLiteral("当前没有可输出的编辑工作区"));
    openFile(3, pdfOfPages(4));
    const WorkspaceId id = snapshot().workspaceId;
    const quint64 generation = snapshot().generation;
    QString error;
    holdColdPages();
    EXPECT_TRUE(facade->captureOutputSnapshot({id, generation, {}, {}, 0}, &error).images.isEmpty());
    EXPECT_EQ(error, QStringLiteral("输出所需页面仍在后台准备，请稍后重试"));
    // Checked next to the preview because each refusal has its own wording, though the cause is
    // the same.
    EXPECT_FALSE(facade->capturePrintSnapshot({id, generation, {}, {}, 0}, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("打印所需页面仍在后台准备，请稍后重试"));
    // Neither starts materialisation.
    EXPECT_TRUE(facadeState()->materializationQueue.pages.isEmpty());
    ASSERT_TRUE(facade->prepareOutputPages().ok);
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));

    // The last field of a preview request bounds the longer side of the images, here to 100
    // pixels.
    const OutputPreviewResult preview = facade->captureOutputSnapshot({id, generation, {}, {}, 100}, &error);
    ASSERT_EQ(preview.images.size(), 4) << error.toStdString();
    EXPECT_EQ(std::max(preview.images[0].width(), preview.images[0].height()), 100);
    EXPECT_TRUE(facade->captureOutputSnapshot({id, generation + 1, {}, {}, 0}, &error).images.isEmpty());
    EXPECT_EQ(error, QStringLiteral("输出页面请求属于旧工作区或旧代际"));

    // Unchanged since loading: the source file itself may be printed.
    const WorkspacePrintSnapshot whole = facade->capturePrintSnapshot({id, generation, {}, {}, 0}, &error);
    ASSERT_TRUE(whole.isValid()) << error.toStdString();
    EXPECT_EQ(whole.pageCount(), 4);
    EXPECT_TRUE(whole.printsFromSource());

    // Selected pages print in request order with the whole workspace's
    // fingerprint.
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(3, {5, 5}, {40, 40})).changed);
    const QList<PageId> ids = order();
    // Pages 3 and 1 in that order, with their revisions in the same order; the last field, 1, asks
    // for selected pages.
    const WorkspacePrintSnapshot selected =
        facade->capturePrintSnapshot({id, generation, {ids[3], ids[1]}, {page(3).imageRevision, page(1).imageRevision}, 1},
                                     &error);
    ASSERT_TRUE(selected.isValid()) << error.toStdString();
    EXPECT_EQ(selected.pageCount(), 2);
    // The document now carries a box that the source file lacks, and just two pages are wanted, so
    // the file cannot be printed as it is.
    EXPECT_FALSE(selected.printsFromSource());
    EXPECT_EQ(selected.workspaceFingerprint(), snapshot().workspaceFingerprint);
    // Index 0 is the first page requested, ids[3], and not the first of the document. Its box
    // starts at (5, 5), so (5, 20) lies on the red left edge.
    const QImage firstPrinted = selected.composePage(0, 0, &error);
    EXPECT_EQ(firstPrinted.pixelColor(5, 20), QColor(Qt::red)) << error.toStdString();

    // Each row breaks one thing. The last field is the scope: 0 took the whole workspace above and
    // 1 the selected pages, while 2 and 7 are refused. Revisions may be left out, as the repeated
    // page shows by getting as far as the duplicate check, but if given there must be one for each
    // page.
    const struct {
        WorkspacePrintRequest request;
        QString message;
    } refusals[] = {
        {{id, generation + 1, {}, {}, 0}, QStringLiteral("打印请求属于旧工作区或旧代际")},
        {{id, generation, {}, {}, 2}, QStringLiteral("打印快照捕获范围无效")},
        {{id, generation, {}, {}, 7}, QStringLiteral("无法捕获完整的打印快照")},
        {{id, generation, {}, {}, 1}, QStringLiteral("选页打印请求没有目标页面")},
        {{id, generation, {ids[0]}, {1, 2}, 1}, QStringLiteral("打印页面版本与 PageId 数量不一致")},
        {{id, generation, {ids[0], ids[0]}, {}, 1}, QStringLiteral("打印请求包含空或重复 PageId")},
        {{id, generation, {PageId::create()}, {}, 1}, QStringLiteral("打印目标页面已不存在")},
        {{id, generation, {ids[0]}, {page(0).imageRevision + 1}, 1}, QStringLiteral("打印目标页面像素版本已更新")},
    };
    for (const auto& refusal : refusals) {
        EXPECT_FALSE(facade->capturePrintSnapshot(refusal.request, &error).isValid());
        EXPECT_EQ(error, refusal.message);
    }
}

// Captured pages written back over their own image files.
class FacadeCaptureSaveTest : public FacadeOutputTest {
protected:
    // Kept in capture order, so an index in the tests means the same page here, in the workspace
    // and in fileOf().
    QList<CaptureSessionPage> pages;
    QUuid sessionId = QUuid::createUuid();

    // Hands over count ready pages at revision 4, each with an image file of its own in one
    // folder. The folder and the paths are added to the handoff afterwards, since they say where
    // an edited page is written back.
    void openSavedCapture(int count)
    {
        makeOutputFacade();
        const QString folder = dir.filePath(QStringLiteral("capture"));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < count; ++i) {
            CaptureSessionPage captured = capturePage(static_cast<int>(CapturePageState::Ready), i + 1);
            pages.append(captured);
        }
        CaptureSessionHandoff session = handoff(sessionId, 4, pages, true);
        session.session.outputDirectory = folder;
        for (int i = 0; i < count; ++i) {
            const QString file = QDir(folder).filePath(QStringLiteral("capture-%1.png").arg(i + 1));
            ASSERT_TRUE(asset_test::patternImage(60, 80, i + 1).save(file));
            session.session.pagePaths.insert(pages[i].summary.pageId, file);
        }
        ASSERT_TRUE(facade->openCaptureSession(session, {}).ok);
        // Stops here with the facade's own reason if the session may not be saved, before a test
        // fails at some later step.
        ASSERT_TRUE(observer.last().captureSaveAllowed) << observer.last().captureSaveBlockedReason.toStdString();
    }

    // Asks the facade's state for the path, so a test looks at the file the save will really write
    // to.
    QString fileOf(int index) const { return facadeState()->capturePagePaths.value(pages[index].summary.pageId); }
};

TEST_F(FacadeCaptureSaveTest, OnlyChangedPagesAreWrittenAndTheSessionRecordsThem)
{
    openSavedCapture(3);
    const std::shared_ptr<State> s = facadeState();

    // Nothing changed: saved at once, nothing registered or reported.
    ASSERT_TRUE(facade->save().ok);
    // Saving a session without changes returns ok with no operation behind it, just as for an
    // unchanged PDF.
    EXPECT_TRUE(s->operations.runningOperations().isEmpty());
    EXPECT_FALSE(observer.last().hasUnsavedChanges);

    QList<CaptureEditSaveRequest> recorded;
    // Takes over the step that records written pages with the session. It keeps the request for
    // the checks below and answers with the next revision, 4 + 1 = 5.
    s->saveEditedCapturePages = [&recorded, this](const CaptureEditSaveRequest& request) {
        recorded.append(request);
        CaptureSessionCommitResult result;
        result.sessionId = request.token.sessionId;
        result.revision = request.token.revision + 1;
        result.pages = {pages[1]};
        return result;
    };
    const QByteArray untouched = fileHash(fileOf(0));
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(1, {2, 2}, {30, 30})).changed);
    ASSERT_TRUE(facade->save().ok);
    EXPECT_TRUE(observer.last().saving);
    // Saves and exports keep each other out: an export could otherwise overwrite the very file the
    // save is writing.
    EXPECT_EQ(facade->exportDocument(exportRequest(overwrite({1}))).message,
              QStringLiteral("当前已有保存或导出任务正在执行"));
    const WorkspaceOutputOutcome saved = nextSaveOutcome(0);
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();
    EXPECT_EQ(saved.fingerprint, snapshot().workspaceFingerprint);
    EXPECT_FALSE(observer.last().hasUnsavedChanges);
    // The box starts at (2, 2), so (2, 10) is on its left edge; the annotation is now part of the
    // picture on disk.
    EXPECT_EQ(QImage(fileOf(1)).pixelColor(2, 10), QColor(Qt::red));
    EXPECT_EQ(fileHash(fileOf(0)), untouched);
    // One request for the whole save, naming the one page that changed out of three.
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].token.sessionId, sessionId);
    // The request carries the revision the session was opened at, by which a repository can tell
    // whether the session has moved on since.
    EXPECT_EQ(recorded[0].token.revision, 4U);
    ASSERT_EQ(recorded[0].pages.size(), 1);
    EXPECT_EQ(recorded[0].pages[0].pageId, pages[1].summary.pageId);
    EXPECT_EQ(recorded[0].pages[0].filePath, fileOf(1));
    // The facade takes over the revision from the answer; the next save would be stamped with 5.
    EXPECT_EQ(s->captureRevision, 5U);
    // The saved page's fingerprint becomes the new baseline, so the page no longer differs from it
    // and a later save can leave its file alone.
    EXPECT_EQ(s->captureBaselineFingerprints.value(page(1).id), page(1).fingerprint);
    EXPECT_FALSE(s->outputOperation.has_value());

    // The repository refuses: the files are written, the save fails.
    s->saveEditedCapturePages = [](const CaptureEditSaveRequest&) {
        CaptureSessionCommitResult refused;
        refused.error = QStringLiteral("采集会话版本已变化，请刷新后重试");
        return refused;
    };
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(2, {2, 2}, {30, 30})).changed);
    ASSERT_TRUE(facade->save().ok);
    // Index 1: the first save of this test that did any work took index 0.
    const WorkspaceOutputOutcome refused = nextSaveOutcome(1);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.message, QStringLiteral("采集会话版本已变化，请刷新后重试"));
    // The edit counts as unsaved until the session has recorded it, even though the image file
    // already shows it.
    EXPECT_TRUE(observer.last().hasUnsavedChanges);
    // A refused record leaves the known revision where the last successful save put it.
    EXPECT_EQ(s->captureRevision, 5U);
}

TEST_F(FacadeCaptureSaveTest, AMissingPageFileStopsTheSaveBeforeAnythingIsWritten)
{
    openSavedCapture(2);
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(0, {2, 2}, {30, 30})).changed);
    // Both pages are changed so that the first, whose file is fine, would be written before the
    // second is reached.
    ASSERT_TRUE(facade->setAnnotationLayer(boxOn(1, {2, 2}, {30, 30})).changed);
    const QByteArray first = fileHash(fileOf(0));
    ASSERT_TRUE(QFile::remove(fileOf(1)));
    // A directory takes the place of the removed file. The path exists again, so the save has to
    // ask for a file and not merely for something at that path.
    ASSERT_TRUE(QDir().mkpath(fileOf(1)));
    // Refused by the call itself, with the file name and not the full path in the message.
    EXPECT_EQ(facade->save().message, QStringLiteral("采集页面图片不存在：capture-2.png"));
    // The first page's file is unchanged: the targets are checked as a group before the first
    // write, so a save cannot stop halfway for this reason.
    EXPECT_EQ(fileHash(fileOf(0)), first);
    EXPECT_TRUE(facadeState()->operations.runningOperations().isEmpty());

    // Without its repository the session cannot be written back at all.
    facadeState()->captureSessions.reset();
    EXPECT_EQ(facade->save().message, QStringLiteral("采集页面保存服务不可用"));
}

} // namespace
} // namespace facade_test
