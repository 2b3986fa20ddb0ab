/*
 * Drives the workspace facade through recognition, image edits, selection commits, batches and
 * page insertion, and checks what it reports back. A test typically opens a workspace, builds
 * requests stamped with its current id and generation, and reads the events and states that the
 * observer has collected. A refusal comes back from the call itself as an error text, while the
 * result of started work arrives later as an event, so tests wait for it. Several tests open a
 * second workspace while work is running, because results of the first must then go unreported.
 */
#include "doc-app/tests/facade_test_support.h"

#include "doc-app/workspace/edit_command.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

namespace facade_test {
namespace {

using doc::domain::ToolScope;
using doc::domain::ToolType;

// A quarter turn shows in the page size: a 60 by 80 page becomes 80 by 60. The defaults suit an
// apply to one page. A preview has to pass true, and a batch has to pass ToolScope::DocumentBatch,
// since the facade refuses requests where these do not match the call.
ToolInvocation rotateRight(bool preview = false, ToolScope scope = ToolScope::SinglePage)
{
    ToolInvocation tool;
    tool.type = ToolType::Rotate;
    tool.scope = scope;
    doc::domain::RotateToolParameters parameters;
    parameters.mode = doc::domain::RotateMode::QuickTransform;
    parameters.commands = {doc::domain::QuickTransformCommand::Right90};
    tool.parameters = parameters;
    tool.preview = preview;
    return tool;
}

// A workspace of captured pages, ready at once, and requests made for it.
class FacadeEditTest : public FacadeFixture {
protected:
    // Kept as a member so that a test can add to the list and hand it over again in a later
    // delivery of the same session.
    QList<CaptureSessionPage> pages;

    // Each state becomes one page with its own seed, counted from 1: {kReady, kPending} gives page
    // 0 with seed 1 and page 1 with seed 2. The handoff is number 1 and its last argument, true,
    // says that the session has delivered its pages; tests that append continue with 2 and 3.
    void openPages(const QList<int>& states, const FacadeOptions& options = {})
    {
        makeFacade(options);
        int seed = 1;
        for (int state : states) {
            pages.append(capturePage(state, seed++));
        }
        ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, pages, true), {}).ok);
    }

    // Reads id, generation and revision at the moment of the call, so the request fits the
    // workspace as it is now. A test that needs a stale request changes a field afterwards, and
    // one that edits the page in between has to build a new request.
    WorkspaceImageEditRequest editRequest(int index, const ToolInvocation& tool)
    {
        return {snapshot().workspaceId, snapshot().generation, page(index).id, page(index).imageRevision, tool,
                QStringLiteral("旋转")};
    }

    // The image is passed separately from the page it claims to show, so the two can be made to
    // disagree in size.
    WorkspaceRecognitionRequest recognitionRequest(int index, WorkspaceRecognitionKind kind, const QImage& image)
    {
        return {snapshot().workspaceId, snapshot().generation, page(index).id, page(index).imageRevision,
                static_cast<int>(kind), image};
    }

    // Without an anchor the new pages go to the end of the document. The empty string at the end
    // leaves the name of the undo step to the facade, which then shows 插入页面.
    WorkspaceInsertPagesRequest insertRequest(WorkspaceInsertPagesSource source, const PageId& before = {})
    {
        return {snapshot().workspaceId, snapshot().generation, before, std::move(source), QString()};
    }

    // Opens the image as a JPEG file in a new workspace, so the page's asset
    // is not named by its pixels, applies the tool to it and gives the
    // apply's outcome; before receives the page's asset hash beforehand.
    WorkspaceImageEditOutcome applyToOpenedJpeg(const QImage& image, const ToolInvocation& tool, QString* before)
    {
        // A test may call this more than once. Outcomes left from an earlier call would satisfy
        // the wait below at once and be returned as this call's result.
        observer.events.clear();
        makeFacade();
        const QString path = dir.filePath(QStringLiteral("page%1.jpg").arg(++jpegFiles));
        EXPECT_TRUE(image.save(path, "JPEG", 95));
        openFile(0, path);
        // The hash and the request are taken after the pages are materialized, because a page that
        // is still pending is refused as an edit target.
        EXPECT_TRUE(waitFor([&] { return allMaterialized(); }));
        *before = page(0).imageAsset.hash;
        QString error;
        EXPECT_TRUE(facade->applyImage(editRequest(0, tool), &error).isValid()) << error.toStdString();
        EXPECT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceImageEditOutcome>().isEmpty(); }));
        const QList<WorkspaceImageEditOutcome> outcomes = observer.eventsOf<WorkspaceImageEditOutcome>();
        // If the wait failed, the list is empty and first() must not be called on it; the test has
        // already recorded the failure.
        return outcomes.isEmpty() ? WorkspaceImageEditOutcome{} : outcomes.first();
    }

    // Numbers the files, so a second call in one test writes page2.jpg and leaves page1.jpg alone.
    int jpegFiles = 0;

    QList<PageId> pageOrder() const
    {
        QList<PageId> order;
        for (const PageRecord& record : snapshot().pages) {
            order.append(record.id);
        }
        return order;
    }
};

// A refused request gives an invalid context and a reason, an accepted one a valid context and an
// empty error. The page is 60 by 80. An image of 59 by 80 is refused as page text, which has to
// cover the page, but accepted as a selection, which has to fit inside it; 61 by 10 is one pixel
// too wide even for a selection.
TEST_F(FacadeEditTest, RecognitionRequestsMustFitTheirPage)
{
    openPages({kReady, kPending}, {.recognition = std::make_shared<ScriptedRecognitionGateway>()});
    const QImage whole(60, 80, QImage::Format_RGB32);
    const QImage smaller(59, 80, QImage::Format_RGB32);
    const QImage wider(61, 10, QImage::Format_RGB32);
    using Kind = WorkspaceRecognitionKind;
    struct Case {
        WorkspaceRecognitionRequest request;
        QString error;
    };
    WorkspaceRecognitionRequest stale = recognitionRequest(0, Kind::PageText, whole);
    stale.generation += 1;
    WorkspaceRecognitionRequest oldRevision = recognitionRequest(0, Kind::PageText, whole);
    // Workspace and generation still match here, so it is the revision alone that gets the request
    // refused.
    oldRevision.imageRevision = 0;
    const QString mismatch = QStringLiteral("识别图像与目标页面不匹配");
    const std::vector<Case> cases = {
        {stale, QStringLiteral("识别请求属于旧工作区或旧代际")},
        {oldRevision, QStringLiteral("识别目标页或像素 revision 已失效")},
        {recognitionRequest(1, Kind::PageText, whole), QStringLiteral("识别目标页或像素 revision 已失效")},
        {recognitionRequest(0, Kind::PageText, QImage()), QStringLiteral("识别图像为空")},
        {recognitionRequest(0, Kind::PageText, smaller), mismatch},
        {recognitionRequest(0, Kind::SelectionText, wider), mismatch},
        {recognitionRequest(0, Kind::SelectionText, smaller), QString()},
    };
    for (const Case& c : cases) {
        // Starts with text in it, so an accepted request has to clear the error and cannot pass by
        // leaving it untouched.
        QString error = QStringLiteral("stale");
        const OperationContext started = facade->recognizePage(c.request, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(started.isValid(), c.error.isEmpty()) << c.error.toStdString();
    }
    // The one accepted case delivers its text as a clipboard event. Waiting for it matters: before
    // the recognition has finished, the analysis would be empty in any case and the check below
    // would prove nothing.
    EXPECT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceClipboardTextReady>().isEmpty(); }));
    // Selection text never becomes the page's analysis.
    EXPECT_TRUE(page(0).analysis.text.isEmpty());
}

// Two equal requests start back to back and both calls return a valid context. Which of them
// survived can be told from the single ready event, whose operation has to be that of the second
// call.
TEST_F(FacadeEditTest, OnlyTheLatestPageTextRequestIsStoredAndReported)
{
    auto gateway = std::make_shared<ScriptedRecognitionGateway>();
    openPages({kReady}, {.recognition = gateway});
    const QImage whole(60, 80, QImage::Format_RGB32);
    const OperationContext first = facade->recognizePage(recognitionRequest(0, WorkspaceRecognitionKind::PageText, whole));
    EXPECT_TRUE(observer.last().recognitionRunning);
    const OperationContext second =
        facade->recognizePage(recognitionRequest(0, WorkspaceRecognitionKind::PageText, whole));
    ASSERT_TRUE(first.isValid() && second.isValid());
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceTextRecognitionReady>().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return !observer.last().recognitionRunning; }));
    // Gives a late result of the first request the time to turn up, so that the count of one below
    // means something.
    settle();
    const QList<WorkspaceTextRecognitionReady> ready = observer.eventsOf<WorkspaceTextRecognitionReady>();
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready[0].operation, second);
    EXPECT_EQ(page(0).analysis.text, QStringLiteral("scripted text"));
}

TEST_F(FacadeEditTest, RecognitionReportsOfAnEarlierWorkspaceAreDropped)
{
    openPages({kReady}, {.recognition = std::make_shared<ScriptedRecognitionGateway>()});
    // The facade is its own event sink, so reports can be put in by hand without an engine. They
    // are made while the first workspace is open, and a real request is started as well; none of
    // it may reach the observer once the second workspace has taken over.
    RecognitionEventSink& sink = *facade;
    sink.clipboardTextReady(QStringLiteral("copied before the reopen"));
    sink.recognitionMessage({RecognitionMessageKind::PageTextRecognized, page(0).id, 1, QStringLiteral("x")});
    const QImage whole(60, 80, QImage::Format_RGB32);
    ASSERT_TRUE(facade->recognizePage(recognitionRequest(0, WorkspaceRecognitionKind::PageText, whole)).isValid());
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, {capturePage(kReady, 9)}, true), {}).ok);
    // Nothing announces that a result was dropped, so the test lets time pass before it looks for
    // events.
    settle(500);
    EXPECT_TRUE(observer.eventsOf<WorkspaceClipboardTextReady>().isEmpty());
    EXPECT_TRUE(observer.eventsOf<WorkspaceRecognitionMessage>().isEmpty());
    EXPECT_TRUE(observer.eventsOf<WorkspaceTextRecognitionReady>().isEmpty());
}

// The gateway counts how often its engines are released. The idle timeout is 300 ms: the barcode
// request follows the text result at once and so comes before it runs out, and the single release
// is due after that second request.
TEST_F(FacadeEditTest, IdleRecognitionEnginesAreReleasedOnceAfterTheLastRequest)
{
    auto gateway = std::make_shared<ScriptedRecognitionGateway>();
    openPages({kReady}, {.recognition = gateway, .recognitionIdleTimeoutMs = 300});
    const QImage whole(60, 80, QImage::Format_RGB32);
    ASSERT_TRUE(facade->recognizePage(recognitionRequest(0, WorkspaceRecognitionKind::PageText, whole)).isValid());
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceTextRecognitionReady>().isEmpty(); }));
    // A new request before the timer fires keeps the engines loaded.
    ASSERT_TRUE(
        facade->recognizePage(recognitionRequest(0, WorkspaceRecognitionKind::PageBarcodes, whole)).isValid());
    ASSERT_TRUE(waitFor([&] { return !observer.last().recognitionRunning; }));
    // Read as soon as the running flag drops, before a new idle period can have run out.
    EXPECT_EQ(gateway->releases.load(), 0);
    EXPECT_TRUE(waitFor([&] { return gateway->releases.load() == 1; }, 5000));
    // Settles for 600, twice the timeout, so a timer that fired repeatedly would push the count
    // past one.
    settle(600);
    EXPECT_EQ(gateway->releases.load(), 1);
}

// The cases go from workspace to page to tool to preview flag, and every request is tried as a
// preview. The first three are refused with the same text by preview and apply. The last two
// differ in the flag alone, which a preview must carry and an apply must not.
TEST_F(FacadeEditTest, ImageToolRequestsAreCheckedAgainstTheWorkspaceFirst)
{
    openPages({kReady, kPending});
    WorkspaceImageEditRequest stale = editRequest(0, rotateRight(true));
    stale.generation += 1;
    // The page and the workspace fit this request; it is refused because recognising text is not
    // an image edit.
    ToolInvocation recognitionTool;
    recognitionTool.type = ToolType::Ocr;
    struct Case {
        WorkspaceImageEditRequest request;
        QString previewError;
        QString applyError;
    };
    const QString ofPage = QStringLiteral("图像编辑目标页或像素 revision 已失效");
    const std::vector<Case> cases = {
        {stale, QStringLiteral("图像编辑请求属于旧工作区或旧代际"), QStringLiteral("图像编辑请求属于旧工作区或旧代际")},
        {editRequest(1, rotateRight(true)), ofPage, ofPage},
        {editRequest(0, recognitionTool), QStringLiteral("图像编辑请求的工具或参数无效"),
         QStringLiteral("图像编辑请求的工具或参数无效")},
        {editRequest(0, rotateRight(false)), QStringLiteral("图像预览请求没有声明 previewRequested"), QString()},
        {editRequest(0, rotateRight(true)), QString(), QStringLiteral("正式图像应用不能携带预览标记")},
    };
    for (const Case& c : cases) {
        QString error;
        const quint64 previewId = facade->requestImagePreview(c.request, &error);
        EXPECT_EQ(error, c.previewError);
        // Zero is the id of a refused preview, so the id and the error have to agree.
        EXPECT_EQ(previewId != 0, c.previewError.isEmpty());
        // A case without an apply error is one that an apply would accept. It is not run, because
        // committing it would change page 0 while later cases still hold the revision they were
        // built with.
        if (!c.applyError.isEmpty()) {
            EXPECT_FALSE(facade->applyImage(c.request, &error).isValid());
            EXPECT_EQ(error, c.applyError);
        }
    }
}

// Both previews are accepted and get ids other than zero, but the second replaces the first. The
// state the observer sees names the newer one, and reading the older gives a null image and an
// error, as if there were no preview.
TEST_F(FacadeEditTest, OnlyTheNewestPreviewOfTheCurrentPageCanBeRead)
{
    openPages({kReady, kReady});
    QString error;
    const quint64 older = facade->requestImagePreview(editRequest(0, rotateRight(true)), &error);
    const quint64 newer = facade->requestImagePreview(editRequest(0, rotateRight(true)), &error);
    ASSERT_NE(older, 0u);
    ASSERT_NE(newer, 0u);
    ASSERT_TRUE(waitFor([&] { return observer.last().imageEditStatus.state == ImagePreviewState::Ready; }));
    EXPECT_EQ(observer.last().imageEditStatus.previewId, newer);
    EXPECT_TRUE(facade->readImagePreview(older, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("当前没有可读取的图像预览"));
    QImage preview;
    // Tries until an image comes back, since a null image may just mean that it is not there yet.
    // The error still holds the refusal of the older preview, so the check after the wait also
    // shows that a successful read clears it.
    ASSERT_TRUE(waitFor([&] {
        preview = facade->readImagePreview(newer, &error);
        return !preview.isNull();
    }));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(preview.size(), QSize(80, 60));

    // Moving to another page retires the preview.
    ASSERT_TRUE(facade->setCurrentPage(page(1).id).ok);
    EXPECT_EQ(observer.last().imageEditStatus.previewId, 0u);
    // Looks into the facade's own state as well, to see that the stored preview is given up and
    // not merely hidden behind an id of zero.
    EXPECT_TRUE(facadeState()->imageToolPreviewSlot.key.isEmpty());
    EXPECT_TRUE(facade->readImagePreview(newer, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("当前没有可读取的图像预览"));
}

// Both applies are accepted because the page keeps its revision until one is committed. Each gets
// an outcome: status 3 for the one overtaken, status 1 for the one committed. The size tells them
// apart from two commits: one quarter turn makes 60 by 80 into 80 by 60, a second would bring back
// 60 by 80.
TEST_F(FacadeEditTest, ASupersededApplyIsReportedAndOnlyTheNewerOneIsCommitted)
{
    openPages({kReady});
    QString error;
    const ImageEditJob first = facade->applyImage(editRequest(0, rotateRight()), &error);
    const ImageEditJob second = facade->applyImage(editRequest(0, rotateRight()), &error);
    ASSERT_TRUE(first.isValid() && second.isValid()) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceImageEditOutcome>().size() == 2; }));
    const QList<WorkspaceImageEditOutcome> outcomes = observer.eventsOf<WorkspaceImageEditOutcome>();
    EXPECT_EQ(outcomes[0].status, 3);
    EXPECT_EQ(outcomes[0].operation->operationId, first.operation.operationId);
    EXPECT_EQ(outcomes[1].status, 1);
    EXPECT_EQ(outcomes[1].operationKind, static_cast<int>(OperationKind::ImageApply));
    EXPECT_EQ(outcomes[1].title, QStringLiteral("旋转"));
    EXPECT_EQ(page(0).pixelSize, QSize(80, 60));
    EXPECT_EQ(facadeState()->workspace.history().size(), 1);
    // Thumbnails are looked up by asset hash, so the edited page needs an entry under its new
    // hash.
    EXPECT_TRUE(observer.last().thumbnails.contains(page(0).imageAsset.hash));
}

// Smart enhancement is the colour mode tool with mode 3. As with the rotation, the preview flag
// has to match the call the request is used for.
ToolInvocation smartEnhancement(bool preview)
{
    ToolInvocation tool;
    tool.type = ToolType::ColorMode;
    tool.scope = ToolScope::SinglePage;
    doc::domain::ColorModeToolParameters parameters;
    parameters.mode = 3;
    tool.parameters = parameters;
    tool.preview = preview;
    return tool;
}

// Smart enhancement applied with the models of `modelDir`: its outcome.
class SmartEnhancementTest : public FacadeEditTest {
protected:
    // Read when the fixture is constructed, before a test body can change the variable, so that
    // TearDown can put the value back for tests that run later in the same process.
    QByteArray savedModelDir = qgetenv("QUILLO_MODEL_DIR");

    void TearDown() override
    {
        qputenv("QUILLO_MODEL_DIR", savedModelDir);
        FacadeEditTest::TearDown();
    }

    // Enhances page 0 and waits for the outcome. Outcomes of another operation kind are passed
    // over, so the one returned belongs to the apply even if the test has asked for a preview
    // before.
    WorkspaceImageEditOutcome apply()
    {
        QString error;
        EXPECT_TRUE(facade->applyImage(editRequest(0, smartEnhancement(false)), &error).isValid())
            << error.toStdString();
        const auto applied = [this] {
            QList<WorkspaceImageEditOutcome> found;
            for (const WorkspaceImageEditOutcome& outcome : observer.eventsOf<WorkspaceImageEditOutcome>()) {
                if (outcome.operationKind == static_cast<int>(OperationKind::ImageApply)) {
                    found.append(outcome);
                }
            }
            return found;
        };
        EXPECT_TRUE(waitFor([&] { return !applied().isEmpty(); }));
        // Unlike first(), value(0) may be called on an empty list and then gives a default
        // outcome, so a failed wait does not end in a crash.
        return applied().value(0);
    }
};

// Smart enhancement without its models leaves the page as it was and says
// so, in the preview and when applied, as the other model tools do.
TEST_F(SmartEnhancementTest, WithoutItsModelsSaysWhy)
{
    // An empty directory stands where the models would be. It lives until the test body ends, and
    // the variable is set before openPages makes the facade, so whatever looks for models during
    // the test finds this directory.
    QTemporaryDir noModels;
    qputenv("QUILLO_MODEL_DIR", noModels.path().toLocal8Bit());
    openPages({kReady});
    const QString reason = QStringLiteral("document enhancement model is missing");

    QString error;
    ASSERT_NE(facade->requestImagePreview(editRequest(0, smartEnhancement(true)), &error), 0u) << error.toStdString();
    // The preview reaches Ready even though nothing was enhanced; the reason travels in the
    // message of the status.
    ASSERT_TRUE(waitFor([&] { return observer.last().imageEditStatus.state == ImagePreviewState::Ready; }));
    EXPECT_TRUE(observer.last().imageEditStatus.message.contains(reason))
        << observer.last().imageEditStatus.message.toStdString();

    const QString before = page(0).imageAsset.hash;
    const WorkspaceImageEditOutcome outcome = apply();
    // Status 2 means that the page was left alone. The unchanged hash and the empty history below
    // confirm it.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("智能增强未能运行"))) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(reason));
    EXPECT_EQ(page(0).imageAsset.hash, before);
    EXPECT_TRUE(facadeState()->workspace.history().isEmpty());
}

// With the models the project ships (all three, the gate always asked) the
// page is enhanced and kept in the history; skipped until they are shipped.
TEST_F(SmartEnhancementTest, WithTheShippedModelsEnhancesThePage)
{
    const QString shipped = QStringLiteral(QUILLO_TEST_SOURCE_DIR "/models/shipped");
    // Skipping leaves the test body here, but TearDown still runs.
    if (!QFileInfo::exists(shipped + QStringLiteral("/ONNX/document_pipeline_v1/document_enhance_v1.onnx"))) {
        GTEST_SKIP() << "no shipped illumination graph";
    }
    qputenv("QUILLO_MODEL_DIR", shipped.toLocal8Bit());
    openPages({kReady});
    const QString before = page(0).imageAsset.hash;
    const WorkspaceImageEditOutcome outcome = apply();
    // Any status but 2 will do here; the new hash and the history step are what show that the page
    // was changed.
    EXPECT_NE(outcome.status, 2);
    EXPECT_FALSE(outcome.message.startsWith(QStringLiteral("智能增强未能运行"))) << outcome.message.toStdString();
    EXPECT_NE(page(0).imageAsset.hash, before);
    EXPECT_EQ(facadeState()->workspace.history().size(), 1);
}

// A tool that keeps the page as it was (flattening that finds no page it
// can trust) changes nothing and says why, also on a page opened from a
// file, whose asset is not named by its pixels.
TEST_F(FacadeEditTest, FlatteningThatKeepsAnOpenedPhotoChangesNothingAndSaysWhy)
{
    // No edge anywhere: no page can be trusted, whichever page model the
    // process found first.
    QImage plain(120, 90, QImage::Format_RGB32);
    // The same grey everywhere leaves no contour that a page outline could be taken from, also
    // after the image has been saved as JPEG.
    plain.fill(QColor(128, 128, 128));
    ToolInvocation tool;
    tool.type = ToolType::DocumentUnwarp;
    tool.scope = ToolScope::SinglePage;
    QString before;
    const WorkspaceImageEditOutcome outcome = applyToOpenedJpeg(plain, tool, &before);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.message, QStringLiteral("未识别到唯一且边界可靠的单页，已保留完整原图"));
    // Storing the same pixels again would give the page another hash, since the opened asset is
    // not named by its pixels. An equal hash therefore shows that the asset itself was kept.
    EXPECT_EQ(page(0).imageAsset.hash, before);
    EXPECT_TRUE(facadeState()->workspace.history().isEmpty());
}

// Any tool that hands an opened page back as it was (deskew of a level
// page) adds no step; one whose pixels look the same but which moved them
// (a uniform page turned half way, whose annotations must turn) still does.
TEST_F(FacadeEditTest, AnApplyThatHandsAnOpenedPageBackAddsNoStepUnlessItMovedThePage)
{
    ToolInvocation deskew;
    deskew.type = ToolType::Deskew;
    deskew.scope = ToolScope::SinglePage;
    deskew.parameters = doc::domain::DeskewToolParameters{};
    ToolInvocation halfTurn = rotateRight();
    // Replaces the command list alone, so scope and preview flag stay as rotateRight set them. A
    // half turn keeps the size at 240 by 180, and on a uniform image the pixels match too, so
    // nothing but the tool tells that the page was moved.
    std::get<doc::domain::RotateToolParameters>(halfTurn.parameters).commands
        = {doc::domain::QuickTransformCommand::Rotate180};
    struct Case {
        const char* name;
        ToolInvocation tool;
        int status;
        qsizetype steps;
    };
    const Case cases[] = {
        {"deskew of a level page", deskew, 2, 0},
        {"half turn of a uniform page", halfTurn, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level black rules on white: deskew finds no angle.
        QImage level(240, 180, QImage::Format_RGB32);
        level.fill(Qt::white);
        // The half turn keeps the plain white page, because it needs an image that looks the same
        // upside down.
        if (c.tool.type == ToolType::Deskew) {
            QPainter painter(&level);
            // Draws ten rules, at y = 20, 36 and so on up to 164; the next would be at 180, past
            // the limit. With x from 20 to 220 they keep a margin of 20 on both sides.
            for (int y = 20; y < 170; y += 16) {
                painter.fillRect(20, y, 200, 5, Qt::black);
            }
        }
        QString before;
        // Every case gets a new facade and a newly opened file, so the history counted below holds
        // no steps of the case before.
        const WorkspaceImageEditOutcome outcome = applyToOpenedJpeg(level, c.tool, &before);
        EXPECT_EQ(outcome.status, c.status) << outcome.message.toStdString();
        // Works in both directions: with no step expected the hash must be the old one, with a
        // step it must differ.
        EXPECT_EQ(page(0).imageAsset.hash == before, c.steps == 0);
        EXPECT_EQ(facadeState()->workspace.history().size(), c.steps);
    }
}

TEST_F(FacadeEditTest, AnApplyOfAnEarlierWorkspaceChangesNothingAndIsNotReported)
{
    openPages({kReady});
    QString error;
    ASSERT_TRUE(facade->applyImage(editRequest(0, rotateRight()), &error).isValid());
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, {capturePage(kReady, 9)}, true), {}).ok);
    // Counted after the reopen has published its own states, so a late result of the abandoned
    // apply would show as an extra one.
    const qsizetype states = observer.states.size();
    settle(500);
    EXPECT_TRUE(observer.eventsOf<WorkspaceImageEditOutcome>().isEmpty());
    EXPECT_EQ(observer.states.size(), states);
}

TEST_F(FacadeEditTest, ASelectionResultIsOneHistoryStepUnlessItChangesNothing)
{
    openPages({kReady});
    // The image has the same size and seed as the page opened above, so its pixels are those the
    // page already has. The first commit therefore succeeds without publishing a state or adding
    // an undo step.
    WorkspaceSelectionCommitRequest request{snapshot().workspaceId, snapshot().generation, page(0).id,
                                            page(0).imageRevision, asset_test::patternImage(60, 80, 1),
                                            QStringLiteral("框选")};
    const qsizetype states = observer.states.size();
    EXPECT_TRUE(facade->commitSelectionResult(request).ok);
    EXPECT_EQ(observer.states.size(), states);
    EXPECT_FALSE(observer.last().canUndo);

    // Another seed gives other pixels at the same size, so this commit has something to change. It
    // is tried first with a name of two spaces, which counts as no name.
    request.image = asset_test::patternImage(60, 80, 77);
    request.historyName = QStringLiteral("  ");
    EXPECT_EQ(facade->commitSelectionResult(request).message, QStringLiteral("框选结果缺少历史名称"));
    request.historyName = QStringLiteral("框选");
    const EditActionResult committed = facade->commitSelectionResult(request);
    EXPECT_TRUE(committed.ok) << committed.message.toStdString();
    EXPECT_TRUE(observer.last().canUndo);
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("框选"));
    EXPECT_TRUE(observer.last().thumbnails.contains(page(0).imageAsset.hash));

    request.image = QImage(59, 80, QImage::Format_RGB32);
    // The commit above has changed the page, so the revision is read again. With the old one the
    // request could be refused for being stale, and the size check would not be reached.
    request.imageRevision = page(0).imageRevision;
    EXPECT_EQ(facade->commitSelectionResult(request).message, QStringLiteral("框选结果为空或改变了页面像素尺寸"));
}

TEST_F(FacadeEditTest, BatchesWaitForACaptureThatStillDeliversPages)
{
    openPages({kReady, kReady});
    // Later deliveries have to carry the id of the session that is open to be appended to it.
    const QUuid session = facadeState()->captureSessionId;
    DocumentBatchRequest request{rotateRight(false, ToolScope::DocumentBatch), {}, QString()};
    // The second delivery ends in false, meaning that more pages will come. Both pages are ready,
    // yet the batch is refused.
    ASSERT_TRUE(facade->appendCapturedPages(handoff(session, 2, pages, false)).ok);
    QString error;
    EXPECT_FALSE(facade->applyDocumentBatch(request, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("扫描会话仍在追加页面，暂不能执行整本文档批处理"));
    pages.append(capturePage(kPending));
    ASSERT_TRUE(facade->appendCapturedPages(handoff(session, 3, pages, true)).ok);
    // Names page 0 alone, which is ready. The batch is still refused, because one pending page
    // anywhere in the session holds back all batches.
    request.pages = {page(0).id};
    EXPECT_FALSE(facade->applyDocumentBatch(request, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("采集会话仍有页面正在补齐，暂不能执行整本文档批处理"));
    EXPECT_TRUE(observer.eventsOf<WorkspaceDocumentBatchOutcome>().isEmpty());
}

TEST_F(FacadeEditTest, ABatchIsCommittedAsOneStepAndReportedWithItsPages)
{
    makeFacade();
    const WorkspaceSnapshot opened = openFile(3, pdfOfPages(2));
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    QString error;
    // A refused start is only an error of the call.
    DocumentBatchRequest refused{rotateRight(false, ToolScope::SinglePage), {}, QString()};
    EXPECT_FALSE(facade->applyDocumentBatch(refused, &error).isValid());
    EXPECT_FALSE(error.isEmpty());

    // The pages are named in reverse, so the outcome can be seen to list them in the order of the
    // request and not in that of the document.
    DocumentBatchRequest request{rotateRight(false, ToolScope::DocumentBatch), {opened.pages[1].id, opened.pages[0].id},
                                 QString()};
    const DocumentBatchJob job = facade->applyDocumentBatch(request, &error);
    ASSERT_TRUE(job.isValid()) << error.toStdString();
    // Checked right after the call returns: the running flag is published as the job starts, not
    // when its first page is done.
    EXPECT_TRUE(observer.last().batchRunning);
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceDocumentBatchOutcome>().isEmpty(); }));
    const WorkspaceDocumentBatchOutcome outcome = observer.eventsOf<WorkspaceDocumentBatchOutcome>().first();
    // Batch outcomes count differently from image edits: here 0 is success and 1 is cancelled,
    // while an image edit reports 1 when it was committed.
    EXPECT_EQ(outcome.status, 0) << outcome.message.toStdString();
    EXPECT_EQ(outcome.batchId, job.jobId);
    EXPECT_EQ(outcome.tool, ToolType::Rotate);
    EXPECT_EQ(outcome.pages, (QList<PageId>{opened.pages[1].id, opened.pages[0].id}));
    // Two pages were turned but there is one step, so a single undo takes back the whole batch.
    EXPECT_EQ(facadeState()->workspace.history().size(), 1);
    EXPECT_FALSE(observer.last().batchRunning);
    EXPECT_EQ(page(0).pixelSize.width(), opened.pages[0].pixelSize.height());
}

TEST_F(FacadeEditTest, ACancelledBatchIsReportedAndAReopenedWorkspaceHearsNothing)
{
    openPages({kReady, kReady});
    DocumentBatchRequest request{rotateRight(false, ToolScope::DocumentBatch), {}, QString()};
    QString error;
    const DocumentBatchJob job = facade->applyDocumentBatch(request, &error);
    ASSERT_TRUE(job.isValid()) << error.toStdString();
    // The call only confirms that the job was found. The cancellation itself is reported later,
    // through the same kind of event as a finished batch. An id of zero matches no job.
    EXPECT_TRUE(facade->cancelDocumentBatch(job.jobId));
    EXPECT_FALSE(facade->cancelDocumentBatch(0));
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceDocumentBatchOutcome>().isEmpty(); }));
    const WorkspaceDocumentBatchOutcome cancelled = observer.eventsOf<WorkspaceDocumentBatchOutcome>().first();
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.message, QStringLiteral("文档批处理已取消"));
    EXPECT_FALSE(observer.last().canUndo);

    // The cancelled batch left the pages as they were, so the same request can be started again.
    ASSERT_TRUE(facade->applyDocumentBatch(request, &error).isValid());
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, {capturePage(kReady, 9)}, true), {}).ok);
    settle(500);
    // The one outcome is that of the cancelled batch; the second batch, cut off by the reopen, has
    // added none.
    EXPECT_EQ(observer.eventsOf<WorkspaceDocumentBatchOutcome>().size(), 1);
}

TEST_F(FacadeEditTest, InsertionRequestsAreCheckedBeforeAnyWorkStarts)
{
    openPages({kReady, kReady});
    // A ready page that is marked as excluded does not count as insertable, so a session holding
    // nothing else has no pages to offer.
    CaptureSessionPage excluded = capturePage(kReady, 20);
    excluded.summary.excluded = true;
    WorkspaceInsertPagesRequest stale = insertRequest(QList<QImage>{QImage(4, 4, QImage::Format_RGB32)});
    stale.generation += 1;
    struct Case {
        WorkspaceInsertPagesRequest request;
        QString message;
    };
    // One bad item refuses the whole request: a null image next to a good one, a resolution of 0
    // with a usable path, or a blank path with a usable resolution. The last case names an anchor
    // that was just created and is not in the document.
    const std::vector<Case> cases = {
        {stale, QStringLiteral("插页请求所属工作区已经失效")},
        {insertRequest(QList<QImage>{}), QStringLiteral("没有可插入的图像")},
        {insertRequest(QList<QImage>{QImage(4, 4, QImage::Format_RGB32), QImage()}),
         QStringLiteral("插入图像包含空页面")},
        {insertRequest(InsertPageFiles{{QStringLiteral("/a.pdf")}, 0}), QStringLiteral("没有有效的插入文件或分辨率")},
        {insertRequest(InsertPageFiles{{QStringLiteral(" ")}, 300}), QStringLiteral("插入文件路径不能为空")},
        {insertRequest(handoff(QUuid::createUuid(), 1, {excluded})), QStringLiteral("采集会话没有可插入页面")},
        {insertRequest(QList<QImage>{QImage(4, 4, QImage::Format_RGB32)}, PageId::create()),
         QStringLiteral("插入位置对应的页面已经不存在")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(facade->insertPages(c.request).message, c.message);
    }
    // This also shows that the refusals above left no task behind, since a running one would have
    // this request turned away. A second insertion is refused, not queued, until the first is
    // done.
    ASSERT_TRUE(facade->insertPages(insertRequest(QList<QImage>{QImage(4, 4, QImage::Format_RGB32)})).ok);
    EXPECT_TRUE(observer.last().pageStructureRunning);
    EXPECT_EQ(facade->insertPages(insertRequest(QList<QImage>{QImage(4, 4, QImage::Format_RGB32)})).message,
              QStringLiteral("已有插页任务正在处理"));
    EXPECT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceInsertPagesOutcome>().isEmpty(); }));
}

TEST_F(FacadeEditTest, InsertedImagesBecomePagesAtTheirOwnResolution)
{
    openPages({kReady, kReady});
    QList<QImage> images;
    // Qt's own default of 3780 dots per metre, then 2.54 rounded and 0.41 raised to 1.
    for (int dotsPerMeter : {3780, 100, 16}) {
        // The resolution doubles as the seed, so the images differ in their pixels as well.
        QImage image = asset_test::patternImage(30, 40, dotsPerMeter);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        images.append(image);
    }
    // The copy keeps the resolution of the first image and differs in format, which is what the
    // colour mode check needs.
    images.append(images[0].convertToFormat(QImage::Format_Grayscale8));
    // Remembered by id, because index 1 names one of the inserted pages afterwards.
    const PageId anchor = page(1).id;
    ASSERT_TRUE(facade->insertPages(insertRequest(images, anchor)).ok);
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceInsertPagesOutcome>().isEmpty(); }));
    const WorkspaceInsertPagesOutcome outcome = observer.eventsOf<WorkspaceInsertPagesOutcome>().first();
    ASSERT_EQ(outcome.status, 0) << outcome.message.toStdString();
    EXPECT_EQ(outcome.sourceKind, 0);
    ASSERT_EQ(outcome.insertedPages.size(), 4);
    // New pages go in front of the anchor in the order given: the old first page, the four new
    // ones at 1 to 4, then the anchor.
    EXPECT_EQ(pageOrder().mid(1, 4), outcome.insertedPages);
    EXPECT_EQ(pageOrder().last(), anchor);
    EXPECT_EQ(page(1).dpi, 96);
    EXPECT_EQ(page(2).dpi, 3);
    EXPECT_EQ(page(3).dpi, 1);
    EXPECT_EQ(page(4).colorMode, QStringLiteral("Grayscale"));
    // An image handed over in memory has no file behind it, so its page records no path.
    EXPECT_TRUE(page(1).source.path.isEmpty());
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("插入页面"));
}

TEST_F(FacadeEditTest, InsertedFilesKeepWhatCouldBeReadAndSayWhatCouldNot)
{
    openPages({kReady});
    const QString pdf = pdfOfPages(2, QStringLiteral("insert.pdf"));
    const QString png = dir.filePath(QStringLiteral("insert.png"));
    ASSERT_TRUE(asset_test::patternImage(20, 30, 4).save(png));
    const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
    // The missing file comes first, so the readable ones show that the work goes on after a
    // failure.
    ASSERT_TRUE(facade->insertPages(insertRequest(InsertPageFiles{{missing, pdf, png}, 50})).ok);
    ASSERT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceInsertPagesOutcome>().size() == 1; }));
    WorkspaceInsertPagesOutcome outcome = observer.eventsOf<WorkspaceInsertPagesOutcome>().last();
    EXPECT_EQ(outcome.status, 0) << outcome.message.toStdString();
    EXPECT_EQ(outcome.sourceKind, 1);
    // Two pages from the PDF and one from the PNG; the missing file adds a warning and no page.
    EXPECT_EQ(outcome.insertedPages.size(), 3);
    EXPECT_FALSE(outcome.warnings.isEmpty());
    // Pages follow the order of the file list: index 0 is the old page, 1 and 2 come from the PDF
    // and 3 from the PNG. The PNG keeps its 20 by 30 pixels, whatever resolution was asked for.
    EXPECT_EQ(page(3).source.path, png);
    EXPECT_EQ(page(3).source.pageIndex, 0);
    EXPECT_EQ(page(3).pixelSize, QSize(20, 30));

    const QString alsoMissing = dir.filePath(QStringLiteral("also-missing.pdf"));
    // With nothing readable at all the insertion fails. The call is still accepted, because the
    // files are looked at after it has returned; the document stays at four pages.
    ASSERT_TRUE(facade->insertPages(insertRequest(InsertPageFiles{{missing, alsoMissing}, 50})).ok);
    ASSERT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceInsertPagesOutcome>().size() == 2; }));
    outcome = observer.eventsOf<WorkspaceInsertPagesOutcome>().last();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, outcome.warnings.join(QStringLiteral("；")));
    EXPECT_EQ(snapshot().pages.size(), 4);
}

TEST_F(FacadeEditTest, CapturedPagesAreInsertedByReference)
{
    openPages({kReady});
    CaptureSessionPage ready = capturePage(kReady, 30);
    ready.summary.barcodes = {{QStringLiteral("QR-1")}};
    CaptureSessionPage excluded = capturePage(kReady, 31);
    excluded.summary.excluded = true;
    const QUuid session = QUuid::createUuid();
    // Of the three pages handed over, the pending and the excluded one are passed over without
    // failing the insertion.
    ASSERT_TRUE(facade->insertPages(insertRequest(handoff(session, 1, {capturePage(kPending), ready, excluded}))).ok);
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceInsertPagesOutcome>().isEmpty(); }));
    const WorkspaceInsertPagesOutcome outcome = observer.eventsOf<WorkspaceInsertPagesOutcome>().first();
    ASSERT_EQ(outcome.status, 0) << outcome.message.toStdString();
    EXPECT_EQ(outcome.insertedPages, (QList<PageId>{pageIdOf(ready)}));
    // The page refers to the very asset that the session holds.
    EXPECT_EQ(page(1).imageAsset, ready.imageAsset);
    // The index is the page's place in the handoff, counting the pending page at 0 that was passed
    // over.
    EXPECT_EQ(page(1).source.pageIndex, 1);
    EXPECT_EQ(page(1).analysis.barcodeText, QStringLiteral("QR-1"));

    // The same session again would reuse page identities: refused at commit.
    ASSERT_TRUE(facade->insertPages(insertRequest(handoff(session, 1, {ready}))).ok);
    ASSERT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceInsertPagesOutcome>().size() == 2; }));
    EXPECT_EQ(observer.eventsOf<WorkspaceInsertPagesOutcome>().last().status, 1);
    EXPECT_EQ(snapshot().pages.size(), 2);
}

TEST_F(FacadeEditTest, AnInsertionOvertakenByEventsLeavesTheDocumentAndTheStoreAsTheyWere)
{
    openPages({kReady, kReady});
    // The anchor disappears while the pages are prepared.
    const QImage image = asset_test::patternImage(33, 33, 50);
    // Stores the same pixels beforehand and holds one reference to them. An insertion that comes
    // to nothing has to give back what it took, so the count must return to 1.
    const ImageAssetRef sameImage = storeImage(image);
    ASSERT_TRUE(facade->insertPages(insertRequest(QList<QImage>{image}, page(1).id)).ok);
    EditCommand remove;
    remove.historyName = QStringLiteral("delete");
    remove.change = PageDeletion{{page(1).id}, PageId()};
    // Goes to the workspace directly and not through the facade, so the anchor is removed after
    // the insertion was accepted and before it is committed.
    ASSERT_TRUE(facadeState()->workspace.applyCommand(remove));
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceInsertPagesOutcome>().isEmpty(); }));
    const WorkspaceInsertPagesOutcome outcome = observer.eventsOf<WorkspaceInsertPagesOutcome>().first();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_EQ(snapshot().pages.size(), 1);
    // Polled, because the references need not be given back by the time the outcome arrives.
    EXPECT_TRUE(waitFor([&] { return store->referenceCount(sameImage) == 1; }));

    // Another document opened meanwhile: no outcome at all.
    ASSERT_TRUE(facade->insertPages(insertRequest(QList<QImage>{image})).ok);
    ASSERT_TRUE(facade->openCaptureSession(handoff(QUuid::createUuid(), 1, {capturePage(kReady, 9)}, true), {}).ok);
    settle(500);
    // The one outcome is that of the first insertion. The second goes unreported, but its
    // references have to be released just the same.
    EXPECT_EQ(observer.eventsOf<WorkspaceInsertPagesOutcome>().size(), 1);
    EXPECT_TRUE(waitFor([&] { return store->referenceCount(sameImage) == 1; }));
}

} // namespace
} // namespace facade_test
