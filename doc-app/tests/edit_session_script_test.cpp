// A whole editing session over a generated folder of five page images, with
// the real loader, executors, tools, OCR models and asset store, driven
// through the controllers the way the edit workspace facade drives them.

#include "doc-app/controllers/document_batch_controller.h"
#include "doc-app/controllers/edit_workspace_recognition_port.h"
#include "doc-app/controllers/image_edit_controller.h"
#include "doc-app/controllers/recognition_controller.h"
#include "doc-app/controllers/workspace_materialization_controller.h"
#include "doc-app/controllers/workspace_session_controller.h"
#include "doc-app/document/document_export_coordinator.h"
#include "doc-app/executors/image_edit_executor.h"
#include "doc-app/executors/recognition_task_executor.h"
#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_load_task_executor.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/tests/workspace_test_support.h"
#include "doc-recognition/recognition/recognition_gateway.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QPainter>
#include <QTimer>

using namespace workspace_test;
using namespace doc::app;
using doc::domain::ColorModeToolParameters;
using doc::domain::ToolScope;
using doc::domain::ToolType;

namespace {

// Runs the event loop until the condition holds or the time is up.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns at once, and one
    // that comes true during the last wait still counts.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Each round runs a nested loop for about 5 ms. Results from the executors can be
        // delivered only while an event loop runs, so a plain sleep here would wait in vain.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString fontFamily()
{
    // The font is registered once per process, on first use. A failed load gives an empty name,
    // which the fixture checks before drawing, since text in a substitute font might lack the
    // Chinese glyphs.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(QUILLO_TEST_FONTS_DIR)
                                                         + QStringLiteral("/NotoSansSC-Regular.ttf"));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).first();
    }();
    return family;
}

// A page of printed lines with a red heading; the third page is blank.
QImage pageImage(int index)
{
    // The size is the base of the numbers expected later: 0.8 of it is 992 x 704 after the crop,
    // and half of it is 620 x 440 for the preview.
    QImage image(1240, 880, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (index == 2) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(fontFamily());
    // Sized in pixels so that the printed lines keep their height whatever the resolution of the
    // paint device.
    font.setPixelSize(52);
    painter.setFont(font);
    painter.setPen(QColor(200, 30, 30));
    painter.drawText(120, 150, QStringLiteral("会议纪要 第%1页").arg(index + 1));
    painter.setPen(Qt::black);
    font.setPixelSize(44);
    // The painter keeps its own copy of the font, so the smaller size takes effect only once the
    // font is set again.
    painter.setFont(font);
    painter.drawText(120, 320, QStringLiteral("Quarterly report 2024"));
    painter.drawText(120, 460, QStringLiteral("项目进度正常，预算执行良好"));
    painter.drawText(120, 600, QStringLiteral("Total amount 1280.00"));
    return image;
}

// What the facade would be for these controllers: it hands loaded pages to
// background materialisation one at a time and collects every report.
class EditingSession : public WorkspaceSessionEventSink, public RecognitionEventSink {
public:
    explicit EditingSession(const QString& root)
        : store(std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            root, nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes))
    {
    }

    // Declaration order matters from here on. Members are built top to bottom and destroyed bottom
    // to top, and the controllers receive the store, workspace, registry and executors by
    // reference or pointer, so those must stand above them.
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store;
    EditWorkspace workspace{store.get(), 20};
    OperationRegistry registry;
    QtWorkspaceLoadTaskExecutor loadExecutor;
    QtWorkspaceMaterializationExecutor materializer{store};
    QtImageEditExecutor imageExecutor{store};
    QtRecognitionTaskExecutor recognitionExecutor;
    EditWorkspaceBatchCommandGateway batchGateway;
    EditWorkspaceRecognitionPort port{workspace};
    WorkspaceSessionController session{workspace,
                                       std::make_shared<WorkspaceDocumentLoaderGateway>(store, 300), loadExecutor,
                                       *this, registry};
    WorkspaceMaterializationController materialization{workspace, registry, *store, materializer};
    ImageEditController images{workspace, registry, *store, imageExecutor};
    DocumentBatchController batches{workspace, registry, imageExecutor, batchGateway, *store};
    RecognitionController recognition{port,
                                      doc::recognition::createProductionRecognitionGateway(
                                          QStringLiteral(QUILLO_TEST_MODELS_DIR)),
                                      recognitionExecutor,
                                      *this,
                                      registry,
                                      store.get(),
                                      nullptr};

    QList<WorkspaceSessionMessage> sessionMessages;
    QList<PageId> toMaterialize;
    QStringList materializationErrors;
    QList<doc::recognition::TextRecognitionResult> recognized;
    QList<BlankPageDetectionResult> blankResults;
    bool recognitionActive = false;

    // An empty document counts as not ready. Without that test the check over all pages would hold
    // trivially before anything was loaded, and the wait in the fixture would end too early.
    bool allMaterialized() const
    {
        const WorkspaceSnapshot& s = workspace.snapshot();
        return !s.pages.isEmpty() && std::all_of(s.pages.cbegin(), s.pages.cend(), [](const PageRecord& p) {
            return p.materializationState == 2;
        });
    }

    void sessionStateChanged(bool) override {}
    void documentLoaded(const WorkspaceOpenHandle&, const WorkspaceSnapshot&) override {}
    // A new plan replaces what was left of the previous queue, then the first page is requested
    // straight away.
    void materializationRequested(const WorkspaceMaterializationPlan& plan) override
    {
        toMaterialize = plan.pageIds;
        startNextMaterialization();
    }
    void sessionMessage(const WorkspaceSessionMessage& message) override { sessionMessages.append(message); }

    // Kept as a plain flag holding the latest report, so a test can wait for recognition to come
    // to rest.
    void recognitionActivityChanged(bool active, int) override { recognitionActive = active; }
    void textRecognitionReady(const OperationContext&, const doc::recognition::TextRecognitionResult& result) override
    {
        recognized.append(result);
    }
    void barcodeRecognitionReady(const OperationContext&, const doc::recognition::BarcodeRecognitionResult&) override {}
    void blankPageDetectionFinished(const OperationContext&, const BlankPageDetectionResult& result) override
    {
        blankResults.append(result);
    }
    void clipboardTextReady(const QString&) override {}
    void recognitionMessage(const RecognitionMessage&) override {}

private:
    // Works through the queue with one job in flight. A page leaves the queue before it is
    // requested, so a page that fails is recorded and not tried again.
    void startNextMaterialization()
    {
        while (!toMaterialize.isEmpty()) {
            const PageId next = toMaterialize.takeFirst();
            const PageRecord* page = workspace.findPage(next);
            // The document may have changed since the plan was made, so pages that are gone or
            // already done are passed over.
            if (page == nullptr || page->materializationState == 2) {
                continue;
            }
            QString error;
            const auto job = materialization.requestPage(
                next,
                [this](WorkspaceMaterializationOutcome outcome) {
                    // A failure is noted but does not break the chain; the remaining pages still
                    // get their turn.
                    if (!outcome.succeeded) {
                        materializationErrors.append(outcome.message);
                    }
                    // The next request waits for the event loop, so the controller has returned
                    // from this callback before it is called again.
                    QTimer::singleShot(0, [this] { startNextMaterialization(); });
                },
                &error);
            // An accepted job resumes the queue from its own callback, so the loop must stop here
            // or a second job would start alongside it. A refused job brings no callback to rely
            // on, so its error is stored and the loop itself moves on.
            if (job.isValid()) {
                return;
            }
            materializationErrors.append(error);
        }
    }
};

class ScriptedSessionTest : public ::testing::Test {
protected:
    // Declared before the session so that it outlives it: the store and controllers are destroyed
    // before the temporary directory is removed.
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<EditingSession> session;

    void SetUp() override
    {
        ASSERT_FALSE(fontFamily().isEmpty());
        folder = dir.filePath(QStringLiteral("scans"));
        QDir().mkpath(folder);
        for (int i = 0; i < 5; ++i) {
            // Writes page-1.png to page-5.png, so the file number is one above the page index. The
            // save test relies on these names when it reads the files back.
            ASSERT_TRUE(pageImage(i).save(QStringLiteral("%1/page-%2.png").arg(folder).arg(i + 1)));
        }
        session = std::make_unique<EditingSession>(dir.filePath(QStringLiteral("assets")));
        WorkspaceOpenRequest request;
        request.kind = 1;
        request.sourcePath = folder;
        request.renderDpi = 150;
        ASSERT_TRUE(session->session.open(request).isValid());
        // Loading and materialisation finish separately, so both are awaited. Tests then start
        // from pages that are fully in place.
        ASSERT_TRUE(waitFor([&] { return !session->sessionMessages.isEmpty() && session->allMaterialized(); }));
        ASSERT_EQ(session->sessionMessages.last().kind, WorkspaceSessionMessageKind::Opened)
            << session->sessionMessages.last().message.toStdString();
        ASSERT_TRUE(session->materializationErrors.isEmpty())
            << session->materializationErrors.join(QLatin1Char('\n')).toStdString();
    }

    EditWorkspace& workspace() { return session->workspace; }
    // Looks the page up by its position at the time of the call. After a command that reorders
    // pages, the same index can name another page.
    const PageRecord& page(int index) { return workspace().snapshot().pages.at(index); }
};

TEST_F(ScriptedSessionTest, EditsUndoRedoBatchAndSave)
{
    ASSERT_EQ(workspace().snapshot().pages.size(), 5);
    EXPECT_FALSE(workspace().hasUnsavedChanges());
    EXPECT_EQ(workspace().snapshot().sourceKind, 1);
    // Copies of the document are kept at each stage so that undo and redo can be compared with
    // whole states and not with single fields.
    const WorkspaceSnapshot loaded = workspace().snapshot();

    // Annotate the first page.
    AnnotationLayer layer = page(0).annotations;
    // The first rectangle lies inside the coming crop, which spans 124 to 1116 across and 88 to
    // 792 down. The second ends at 60, 60 and so lies wholly outside.
    layer.objects = {rectangle({300, 200}, {500, 330}), rectangle({20, 20}, {60, 60})};
    ASSERT_TRUE(workspace().applyCommand(EditCommand{QStringLiteral("添加标注"), AnnotationReplacement{page(0).id, layer}}));
    const WorkspaceSnapshot annotated = workspace().snapshot();

    // Crop it: the annotation inside follows, the one outside goes, in the same step.
    ImageEditRequest crop;
    crop.invocation.type = ToolType::Crop;
    // Given as fractions of the page: 0.1 of 1240 x 880 is an offset of 124, 88.
    crop.invocation.selection = QRectF(0.1, 0.1, 0.8, 0.8);
    crop.historyName = QStringLiteral("裁剪");
    // The callback writes here through a reference, so the variable has to live until the wait
    // below has seen the outcome.
    std::optional<ImageEditOutcome> cropped;
    ASSERT_TRUE(session->images.apply(page(0).id, crop, [&](ImageEditOutcome o) { cropped = o; }).isValid());
    ASSERT_TRUE(waitFor([&] { return cropped.has_value(); }));
    ASSERT_EQ(cropped->kind, ImageEditOutcomeKind::Applied) << cropped->message.toStdString();
    const WorkspaceSnapshot afterCrop = workspace().snapshot();
    EXPECT_EQ(page(0).pixelSize, QSize(992, 704));
    ASSERT_EQ(page(0).annotations.objects.size(), 1);
    EXPECT_EQ(page(0).annotations.canvasSize, QSizeF(992, 704));
    // The point moves by the crop offset: 300 - 124 = 176 and 200 - 88 = 112.
    EXPECT_EQ(page(0).annotations.objects.at(0).startPoint, QPointF(300 - 124, 200 - 88));
    // One entry for the annotation and one for the crop. The crop's change to the image and to the
    // annotations shares a single entry, so one undo restores both.
    EXPECT_EQ(workspace().history().size(), 2);

    ASSERT_TRUE(workspace().undo());
    expectSameDocument(workspace().snapshot(), annotated);
    ASSERT_TRUE(workspace().undo());
    expectSameDocument(workspace().snapshot(), loaded);
    ASSERT_TRUE(workspace().redo());
    ASSERT_TRUE(workspace().redo());
    expectSameDocument(workspace().snapshot(), afterCrop);

    // A batch grayscale over every page is one history entry.
    DocumentBatchRequest grey;
    grey.tool.type = ToolType::ColorMode;
    grey.tool.scope = ToolScope::DocumentBatch;
    grey.tool.parameters = ColorModeToolParameters{1};
    grey.label = QStringLiteral("批量灰度");
    std::optional<DocumentBatchOutcome> batch;
    ASSERT_TRUE(session->batches.start(grey, [&](DocumentBatchOutcome o) { batch = o; }).isValid());
    ASSERT_TRUE(waitFor([&] { return batch.has_value(); }));
    ASSERT_EQ(batch->status, DocumentBatchStatus::Succeeded) << batch->message.toStdString();
    // Five pages changed, yet the history grew by one, from 2 to 3.
    EXPECT_EQ(workspace().history().size(), 3);
    EXPECT_EQ(workspace().undoDescription(), QStringLiteral("批量灰度"));
    for (int i = 0; i < 5; ++i) {
        // Read back from the store, so the check covers the pixels that were written and not just
        // the page record.
        const QImage stored = session->store->read(page(i).imageAsset);
        EXPECT_TRUE(stored.isGrayscale()) << i;
    }
    // The annotation kept its place: grayscale moves no pixels.
    EXPECT_EQ(page(0).annotations, afterCrop.pages.at(0).annotations);
    EXPECT_TRUE(workspace().hasUnsavedChanges());

    // Save every page over its own file, then mark the saved state.
    const auto built = doc::domain::buildOutputDocumentSnapshot(workspace().snapshot());
    ASSERT_TRUE(built.isReady()) << built.error.toStdString();
    DocumentExportCoordinator coordinator;
    std::optional<SnapshotExportOutcome> saved;
    // Connected before the export starts, so the finished signal can't be missed.
    QObject::connect(&coordinator, &DocumentExportCoordinator::snapshotExportFinished,
                     [&](SnapshotExportOutcome outcome) { saved = outcome; });
    SnapshotExportRequest overwrite;
    overwrite.kind = SnapshotExportKind::BatchSave;
    // The target is the folder the pages were loaded from, so the files there are overwritten.
    overwrite.targetPath = folder;
    QString error;
    ASSERT_TRUE(coordinator.exportSnapshot(built.snapshot, session->store, overwrite, &error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    ASSERT_EQ(saved->status, SnapshotExportStatus::Succeeded) << saved->message.toStdString();
    // Marks the fingerprint of the snapshot that was exported, not whatever the workspace holds by
    // now. That ties the saved state to what is really on disk.
    workspace().markSaved(built.snapshot->workspaceFingerprint);
    EXPECT_FALSE(workspace().hasUnsavedChanges());
    // The first page carries its red annotation burnt in; the others are grey.
    const QImage first(QStringLiteral("%1/page-1.png").arg(folder));
    EXPECT_EQ(first.size(), QSize(992, 704));
    // This is the corner of the surviving rectangle after the crop, 176, 112. Strong red with
    // little green there can only come from the annotation, because the page image itself is grey
    // by now.
    const QColor corner(first.pixel(176, 112));
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.green(), 80);
    EXPECT_TRUE(QImage(QStringLiteral("%1/page-2.png").arg(folder)).isGrayscale());

    ASSERT_TRUE(workspace().applyCommand(EditCommand{QStringLiteral("移动页面"), PageMove{page(4).id, page(0).id}}));
    EXPECT_TRUE(workspace().hasUnsavedChanges());
    // Undo returns to the saved content, and the document counts as saved again. The unsaved state
    // follows the content, not the number of steps taken.
    ASSERT_TRUE(workspace().undo());
    EXPECT_FALSE(workspace().hasUnsavedChanges());
}

TEST_F(ScriptedSessionTest, FiftyRapidPreviewsGiveOneResult)
{
    QList<ImageEditOutcome> outcomes;
    // The requests go out back to back without the event loop running in between. The contrast
    // runs from 0 to 49, which makes each request recognisable by its value.
    for (int i = 0; i < 50; ++i) {
        ImageEditRequest request;
        request.invocation.type = ToolType::ColorAdjust;
        request.invocation.parameters = doc::domain::ColorAdjustToolParameters{i, 0, 0, 0};
        request.invocation.preview = true;
        request.invocation.previewScale = 0.5;
        // A zero id would mean that the request was not accepted, and then the wait for 50
        // outcomes could not be met.
        ASSERT_NE(session->images.requestPreview(page(1).id, request,
                                                 [&](ImageEditOutcome outcome) { outcomes.append(outcome); }),
                  0U);
    }
    // Every request must report back, including the superseded ones. A caller waiting for a
    // dropped preview would otherwise never hear of it.
    ASSERT_TRUE(waitFor([&] { return outcomes.size() == 50; }));
    const auto ready = std::count_if(outcomes.cbegin(), outcomes.cend(),
                                     [](const ImageEditOutcome& o) { return o.kind == ImageEditOutcomeKind::PreviewReady; });
    const auto cancelled = std::count_if(outcomes.cbegin(), outcomes.cend(),
                                         [](const ImageEditOutcome& o) { return o.kind == ImageEditOutcomeKind::Cancelled; });
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(cancelled, 49);
    const ImageEditStatus status = session->images.status();
    ASSERT_EQ(status.state, ImagePreviewState::Ready);
    EXPECT_EQ(status.result->asset.size, QSize(620, 440));
    // The survivor has to be the last request, contrast 49, and not merely any one of the fifty.
    EXPECT_EQ(std::get<doc::domain::ColorAdjustToolParameters>(status.invocation->parameters).contrast, 49);
    // Previews must not touch the document, so no change is counted.
    EXPECT_EQ(workspace().changeCount(), 0U);
}

TEST_F(ScriptedSessionTest, RecognitionStoresLinesAndFindsTheBlankPage)
{
    RecognitionImageInput input;
    input.pageId = page(0).id;
    // The revision travels with the image, so the result can be tied to the exact picture it was
    // read from. The page is not edited meanwhile, which is why its recognition counts as current
    // below.
    input.imageRevision = page(0).imageRevision;
    input.image = session->store->read(page(0).imageAsset);
    ASSERT_TRUE(session->recognition.recognizePageText(input).isValid());
    // Text recognition with the real models gets twice the usual time limit.
    ASSERT_TRUE(waitFor([&] { return !session->recognized.isEmpty(); }, 120000));
    const doc::domain::WorkspacePageAnalysis& analysis = page(0).analysis;
    // Four lines are printed on the page. More are allowed, since the recogniser may split one of
    // them.
    EXPECT_GE(analysis.textLines.size(), 4);
    EXPECT_TRUE(analysis.text.contains(QStringLiteral("会议纪要"))) << analysis.text.toStdString();
    EXPECT_TRUE(analysis.text.contains(QStringLiteral("1280.00"))) << analysis.text.toStdString();
    EXPECT_EQ(analysis.textOrigin, 2);
    EXPECT_TRUE(page(0).hasCurrentRecognition());

    QList<PageId> all;
    for (const PageRecord& record : workspace().snapshot().pages) {
        all.append(record.id);
    }
    QString error;
    ASSERT_TRUE(session->recognition.detectBlankPages(all, 0, &error).isValid()) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return !session->blankResults.isEmpty(); }));
    EXPECT_TRUE(session->blankResults.last().error.isEmpty());
    // The checked pages must be the requested ones in the same order, so skipping a page would
    // show up here.
    EXPECT_EQ(session->blankResults.last().checkedPages, all);
    // Index 2 is the page that was saved without any text.
    EXPECT_EQ(session->blankResults.last().blankPages, QList<PageId>{page(2).id});
    // The activity report may arrive after the result, so it is awaited and not read at once.
    EXPECT_TRUE(waitFor([&] { return !session->recognitionActive; }));
}

} // namespace
