/*
 * Drives a RecognitionController over a real workspace, with a scripted engine, an executor that
 * runs tasks by hand and a sink that records what comes out. A test queues engine results, sends a
 * request built from a page's current revision, may change the workspace while the task waits,
 * then runs the task. It checks the page's stored analysis, the recorded events and the
 * operation's state in the registry. Since a task waits until the test runs it, overlapping and
 * outdated requests can be staged without threads.
 */
#include "doc-app/controllers/edit_workspace_recognition_port.h"
#include "doc-app/controllers/recognition_controller.h"
#include "doc-app/executors/recognition_task_executor.h"
#include "doc-app/tests/controller_test_support.h"
#include "doc-recognition/recognition/recognition_gateway.h"

using namespace controller_test;
using doc::app::BlankPageDetectionResult;
using doc::app::EditWorkspaceRecognitionPort;
using doc::app::OperationContext;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::app::RecognitionController;
using doc::app::RecognitionImageInput;
using doc::app::RecognitionMessage;
using doc::app::RecognitionTaskResult;
using doc::recognition::BarcodeRecognitionResult;
using doc::recognition::TextRecognitionResult;
using Kind = doc::app::RecognitionMessageKind;

namespace {

// Ignores the image and hands out prepared results first in, first out, so a test must queue them
// in the order in which its tasks will run.
class ScriptedGateway : public doc::recognition::RecognitionGateway {
public:
    bool textAvailable = true;
    QString reason = QStringLiteral("未找到识别模型");
    std::deque<TextRecognitionResult> texts;
    std::deque<BarcodeRecognitionResult> barcodes;

    bool textRecognitionAvailable(QString* why) const override
    {
        if (!textAvailable && why != nullptr) {
            *why = reason;
        }
        return textAvailable;
    }
    bool barcodeRecognitionAvailable(QString*) const override { return true; }
    TextRecognitionResult recognizeText(const QImage&) override { return take(texts); }
    BarcodeRecognitionResult recognizeBarcodes(const QImage&) override { return take(barcodes); }
    void releaseResources() override {}

private:
    template <typename T>
    static T take(std::deque<T>& queue)
    {
        // An empty queue throws instead of returning a blank result, so a forgotten result shows
        // up as a failed recognition. InvalidOrUnavailableRequestsRegisterNothing relies on this
        // to get a failing engine.
        if (queue.empty()) {
            throw std::runtime_error("没有准备结果");
        }
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

class ManualRecognitionExecutor : public doc::app::RecognitionTaskExecutor {
public:
    // Each task waits here beside its callback. Both run later on the test's own thread, which
    // lets a test change the workspace between submission and completion.
    std::deque<std::pair<std::function<RecognitionTaskResult()>, std::function<void(RecognitionTaskResult)>>> pending;

    bool submit(std::function<RecognitionTaskResult()> task, std::function<void(RecognitionTaskResult)> callback) override
    {
        pending.emplace_back(std::move(task), std::move(callback));
        return true;
    }
    void runNext()
    {
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_FALSE(pending.empty());
        // The pair is moved out and popped before the task runs, so the queue is already in order
        // if the callback submits more work.
        auto [task, callback] = std::move(pending.front());
        pending.pop_front();
        callback(task());
    }
};

// Events are kept in order of arrival, without their OperationContext. A dropped result is
// therefore proved by a list that stays empty or does not grow.
struct RecordingSink : doc::app::RecognitionEventSink {
    QList<std::pair<bool, int>> activity;
    QList<TextRecognitionResult> texts;
    QList<BarcodeRecognitionResult> barcodes;
    QList<BlankPageDetectionResult> blanks;
    QStringList clipboard;
    QList<RecognitionMessage> messages;

    void recognitionActivityChanged(bool active, int count) override { activity.append({active, count}); }
    void textRecognitionReady(const OperationContext&, const TextRecognitionResult& r) override { texts.append(r); }
    void barcodeRecognitionReady(const OperationContext&, const BarcodeRecognitionResult& r) override
    {
        barcodes.append(r);
    }
    void blankPageDetectionFinished(const OperationContext&, const BlankPageDetectionResult& r) override
    {
        blanks.append(r);
    }
    void clipboardTextReady(const QString& text) override { clipboard.append(text); }
    void recognitionMessage(const RecognitionMessage& message) override { messages.append(message); }
};

TextRecognitionResult ocr(const QString& text, QStringList lines = {})
{
    TextRecognitionResult result;
    result.text = text;
    result.engine = QStringLiteral("paddleocr");
    for (const QString& line : lines) {
        result.lines.append({line, QRectF(0, 0, 10, 10), {}, 0.9});
    }
    return result;
}

// The real store, except that one asset's pixels cannot be read.
class UnreadableStore final : public asset_test::ForwardingAssetStore {
public:
    UnreadableStore(std::shared_ptr<doc::fileio::ImageAssetStore> inner, QString hash)
        : ForwardingAssetStore(std::move(inner))
        , hash(std::move(hash))
    {
    }
    QImage read(const ImageAssetRef& ref, QString* error) override
    {
        // The match is on the asset's hash, so every page that shares this asset fails to read,
        // while other assets still come from the real store.
        if (ref.hash == hash) {
            *error = QStringLiteral("图像资产已损坏");
            return {};
        }
        return inner_->read(ref, error);
    }

private:
    QString hash;
};

class RecognitionControllerTest : public WorkspaceFixture {
protected:
    OperationRegistry registry;
    std::shared_ptr<ScriptedGateway> gateway = std::make_shared<ScriptedGateway>();
    ManualRecognitionExecutor executor;
    RecordingSink sink;
    // The controller works through *port, so the port must outlive it: it is declared first and
    // the controller is reset first.
    std::unique_ptr<EditWorkspaceRecognitionPort> port;
    std::unique_ptr<RecognitionController> controller;
    QList<PageId> ids;

    void SetUp() override
    {
        ids = openPages(3);
        port = std::make_unique<EditWorkspaceRecognitionPort>(*workspace);
        // The last argument is the blank page analysis function. Tests that need the real
        // detection leave it null; one test passes a function that throws.
        controller = std::make_unique<RecognitionController>(*port, gateway, executor, sink, registry, store.get(),
                                                             nullptr);
    }
    void TearDown() override
    {
        // The controller goes first, then the tasks it left waiting, which some tests never run,
        // and only then does the base fixture tear down.
        controller.reset();
        executor.pending.clear();
        WorkspaceFixture::TearDown();
    }

    RecognitionImageInput input(int page) const
    {
        // The revision is read at the time of the call. Input taken before an image replacement is
        // outdated afterwards, and calling this again gives a request that matches the new image.
        const PageRecord& record = workspace->snapshot().pages.at(page);
        return {record.id, record.imageRevision, asset_test::patternImage(40, 30, page)};
    }
    const doc::domain::WorkspacePageAnalysis& analysis(int page) const
    {
        // This is a reference into the workspace's snapshot, so tests call it afresh for each
        // check instead of holding it across a command.
        return workspace->snapshot().pages.at(page).analysis;
    }
};

TEST_F(RecognitionControllerTest, TheNewestPageRequestIsTheOneStored)
{
    // The superseded task still takes a result when it runs. Without the first entry it would use
    // up the second one, and the newer request would have nothing to store.
    gateway->texts = {ocr(QStringLiteral("旧")), ocr(QStringLiteral("新"), {QStringLiteral("新")})};
    const OperationContext first = controller->recognizePageText(input(0));
    const OperationContext second = controller->recognizePageText(input(0));
    EXPECT_EQ(first.key, QStringLiteral("recognition:text:") + ids.at(0).toString());
    EXPECT_EQ(registry.state(first.operationId), OperationState::Superseded);
    // The count is 1, not 2: a superseded operation stops counting at once, although its task is
    // still waiting in the executor.
    EXPECT_EQ(sink.activity.last(), std::make_pair(true, 1));
    executor.runNext();
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_TRUE(analysis(0).text.isEmpty());
    executor.runNext();
    EXPECT_EQ(analysis(0).text, QStringLiteral("新"));
    EXPECT_EQ(analysis(0).textOrigin, 2);
    EXPECT_EQ(analysis(0).textEngine, QStringLiteral("paddleocr"));
    EXPECT_TRUE(workspace->snapshot().pages.at(0).hasCurrentRecognition());
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().kind, Kind::PageTextRecognized);
    EXPECT_EQ(sink.messages.last().count, 1);
    EXPECT_EQ(sink.activity.last(), std::make_pair(false, 0));
    EXPECT_EQ(registry.state(second.operationId), OperationState::Finished);
}

TEST_F(RecognitionControllerTest, TextAndBarcodesOfOnePageAddUp)
{
    // The text is only spaces, so the page text is built from the lines instead: they are trimmed,
    // the empty one is skipped and the other two are joined by a newline. The stored line list
    // still keeps all three entries.
    TextRecognitionResult linesOnly = ocr(QStringLiteral("  "), {QStringLiteral(" 第一行 "), QString(), QStringLiteral("第二行")});
    gateway->texts = {linesOnly};
    BarcodeRecognitionResult codes;
    // The first code is stored trimmed and the blank one adds nothing to the page's barcode text,
    // yet the message below still counts both.
    codes.barcodes = {{QStringLiteral(" ABC-123 "), QStringLiteral("QR"), {}}, {QStringLiteral(" "), {}, {}}};
    gateway->barcodes = {codes};
    controller->recognizePageText(input(1));
    controller->recognizePageBarcodes(input(1));
    executor.runNext();
    executor.runNext();
    // The barcode result arrived second and must not have wiped the text stored by the first task,
    // since both belong to the same image revision.
    EXPECT_EQ(analysis(1).text, QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(analysis(1).textLines.size(), 3);
    EXPECT_EQ(analysis(1).barcodeText, QStringLiteral("ABC-123"));
    EXPECT_EQ(sink.texts.last().text, QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(sink.messages.last().kind, Kind::BarcodesFound);
    EXPECT_EQ(sink.messages.last().count, 2);

    // An analysis older than the image is replaced, not extended.
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(1), storePattern(11), 0})));
    gateway->texts = {ocr(QStringLiteral("重新识别"))};
    controller->recognizePageText(input(1));
    executor.runNext();
    EXPECT_EQ(analysis(1).text, QStringLiteral("重新识别"));
    // The barcodes came from the replaced image, so they must go even though the new request was
    // for text alone.
    EXPECT_TRUE(analysis(1).barcodeText.isEmpty());
}

TEST_F(RecognitionControllerTest, ResultsForAChangedPageAreDropped)
{
    gateway->texts = {ocr(QStringLiteral("过期"))};
    // The request carries the revision from before the replacement below, so its result no longer
    // fits the page when the task runs.
    const OperationContext context = controller->recognizePageText(input(0));
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(0), storePattern(12), 0})));
    executor.runNext();
    EXPECT_TRUE(analysis(0).text.isEmpty());
    EXPECT_TRUE(sink.messages.isEmpty());
    // Dropping an outdated result still ends the operation as Finished, without a message.
    // Cancelled is for operations stopped before their task completes, as in the second half of
    // this test.
    EXPECT_EQ(registry.state(context.operationId), OperationState::Finished);

    const OperationContext again = controller->recognizePageText(input(0));
    ASSERT_TRUE(workspace->undo());
    // The undo changes the page under the waiting request, so the controller can cancel it without
    // running its task. The return value is the number of operations cancelled.
    EXPECT_EQ(controller->discardStaleOperations(), 1);
    EXPECT_EQ(registry.state(again.operationId), OperationState::Cancelled);
    EXPECT_EQ(sink.activity.last(), std::make_pair(false, 0));
}

TEST_F(RecognitionControllerTest, SelectionTextGoesToTheClipboardOnly)
{
    // The second result has blank text and no lines, so there is nothing to copy: the clipboard
    // must keep its single entry and the user gets a different message.
    gateway->texts = {ocr(QStringLiteral("选中文字"), {QStringLiteral("选中文字")}), ocr(QStringLiteral(" "))};
    controller->recognizeSelectionText(input(2));
    executor.runNext();
    EXPECT_EQ(sink.clipboard, QStringList{QStringLiteral("选中文字")});
    EXPECT_EQ(sink.messages.last().kind, Kind::SelectionTextCopied);
    controller->recognizeSelectionText(input(2));
    executor.runNext();
    EXPECT_EQ(sink.clipboard.size(), 1);
    EXPECT_EQ(sink.messages.last().kind, Kind::SelectionTextEmpty);
    EXPECT_TRUE(analysis(2).isEmpty());
}

TEST_F(RecognitionControllerTest, InvalidOrUnavailableRequestsRegisterNothing)
{
    // Three ways to be invalid: a revision of zero, a null image, and a revision that is not the
    // page's current one.
    RecognitionImageInput zeroRevision = input(0);
    zeroRevision.imageRevision = 0;
    RecognitionImageInput noImage = input(0);
    noImage.image = QImage();
    RecognitionImageInput oldRevision = input(0);
    oldRevision.imageRevision += 5;
    for (const RecognitionImageInput& request : {zeroRevision, noImage, oldRevision}) {
        EXPECT_FALSE(controller->recognizePageText(request).isValid());
        EXPECT_EQ(sink.messages.last().kind, Kind::RequestInvalid);
    }
    gateway->textAvailable = false;
    EXPECT_FALSE(controller->recognizePageText(input(0)).isValid());
    EXPECT_EQ(sink.messages.last().kind, Kind::TextRecognitionUnavailable);
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("未找到识别模型"));
    // Refused requests must leave no trace: an operation registered without a task would stay
    // running for good.
    EXPECT_TRUE(registry.runningOperations().isEmpty());
    EXPECT_TRUE(executor.pending.empty());

    // A failing engine is reported; the page keeps its analysis.
    gateway->textAvailable = true;
    // No result is queued, so the gateway throws inside the task, and the exception's text becomes
    // the text of the message.
    controller->recognizePageText(input(0));
    executor.runNext();
    EXPECT_EQ(sink.messages.last().kind, Kind::TextRecognitionFailed);
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("没有准备结果"));

    EXPECT_EQ(controller->cancelWorkspace(WorkspaceId::create()), 0);
    EXPECT_EQ(sink.activity.last(), std::make_pair(false, 0));
}

class BlankPageTest : public RecognitionControllerTest {
protected:
    QList<PageId> pages;

    // Replaces the base SetUp without calling it, so ids stays empty here and tests must use
    // pages. The inherited TearDown still applies.
    void SetUp() override
    {
        QImage white(400, 300, QImage::Format_RGB32);
        white.fill(Qt::white);
        // Page 1, counted from 0, is the white one. Page 3 is cold and has no image to check, so
        // runs leave it out.
        QList<PageRecord> records = {materializedPage(storePattern(1, 400, 300)), materializedPage(storeImage(white)),
                                     materializedPage(storePattern(2, 400, 300)), coldPage(3)};
        for (const PageRecord& page : records) {
            pages.append(page.id);
        }
        ASSERT_TRUE(workspace->reset(document(records)));
        port = std::make_unique<EditWorkspaceRecognitionPort>(*workspace);
        controller = std::make_unique<RecognitionController>(*port, gateway, executor, sink, registry, store.get(),
                                                             nullptr);
    }
};

TEST_F(BlankPageTest, TheBlankPageIsListed)
{
    QString error;
    // Page 1 is passed twice but must be checked once, and the cold page is skipped: five entries
    // give three checked pages, in the order given.
    const OperationContext context = controller->detectBlankPages(pages + QList<PageId>{pages.at(1)}, 0, &error);
    ASSERT_TRUE(context.isValid()) << error.toStdString();
    EXPECT_EQ(context.key, QStringLiteral("recognition:blank-pages"));
    executor.runNext();
    ASSERT_EQ(sink.blanks.size(), 1);
    EXPECT_EQ(sink.blanks.last().checkedPages, (QList<PageId>{pages.at(0), pages.at(1), pages.at(2)}));
    EXPECT_EQ(sink.blanks.last().blankPages, QList<PageId>{pages.at(1)});
    EXPECT_TRUE(sink.blanks.last().error.isEmpty());
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(BlankPageTest, RunsAreCheckedSupersededAndDroppedWhenPagesChange)
{
    QString error;
    // Strength runs from -50 to 50 inclusive. These are the first values outside it, and the runs
    // below use both limits.
    for (int strength : {51, -51}) {
        EXPECT_FALSE(controller->detectBlankPages(pages, strength, &error).isValid());
        EXPECT_EQ(error, QStringLiteral("空白页检测目标或删除强度无效"));
    }
    EXPECT_FALSE(controller->detectBlankPages({pages.at(3)}, 0, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("空白页检测：没有可检测的图像页"));
    EXPECT_TRUE(registry.runningOperations().isEmpty());

    // Detection has one key for the whole workspace, not one per page, so the second run
    // supersedes the first and only the second reports.
    controller->detectBlankPages(pages, 50, &error);
    controller->detectBlankPages(pages, -50, &error);
    // The error still held the message of the refused run above, so this shows that an accepted
    // run clears it.
    EXPECT_TRUE(error.isEmpty());
    executor.runNext();
    EXPECT_TRUE(sink.blanks.isEmpty());
    executor.runNext();
    EXPECT_EQ(sink.blanks.size(), 1);

    controller->detectBlankPages(pages, 0, &error);
    // Deleting one of the pages being checked makes the whole result outdated: nothing is
    // reported, but the activity must still end.
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("删除"), doc::app::PageDeletion{{pages.at(2)}, {}})));
    executor.runNext();
    EXPECT_EQ(sink.blanks.size(), 1);
    EXPECT_EQ(sink.activity.last(), std::make_pair(false, 0));
}

TEST_F(BlankPageTest, AnUnreadableImageEndsTheRunWithWhatWasChecked)
{
    QList<PageId> inputs;
    doc::app::BlankPageAnalysisFunction throwing = [](const QImage&, int) -> doc::imaging::BlankPageAnalysis {
        throw std::runtime_error("分析失败");
    };
    RecognitionController failing(*port, gateway, executor, sink, registry, store.get(), throwing);
    failing.detectBlankPages(pages, 0);
    executor.runNext();
    ASSERT_EQ(sink.blanks.size(), 1);
    // A page counts as checked once its image has been read, even if the analysis then throws. The
    // run stops there, so the later pages are missing.
    EXPECT_EQ(sink.blanks.last().checkedPages, QList<PageId>{pages.at(0)});
    EXPECT_TRUE(sink.blanks.last().blankPages.isEmpty());
    EXPECT_EQ(sink.blanks.last().error, QStringLiteral("空白页检测异常：分析失败"));

    // The second page's image cannot be read back.
    UnreadableStore unreadable(store, workspace->snapshot().pages.at(1).imageAsset.hash);
    // Here reading page 1 fails before any analysis, so that page is not counted as checked, and
    // page 0 keeps its place in the result.
    RecognitionController reading(*port, gateway, executor, sink, registry, &unreadable, nullptr);
    reading.detectBlankPages(pages, 0);
    executor.runNext();
    ASSERT_EQ(sink.blanks.size(), 2);
    EXPECT_EQ(sink.blanks.last().checkedPages, QList<PageId>{pages.at(0)});
    EXPECT_TRUE(sink.blanks.last().blankPages.isEmpty());
    EXPECT_EQ(sink.blanks.last().error, QStringLiteral("图像资产已损坏"));
}

} // namespace
