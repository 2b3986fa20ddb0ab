/*
 * Runs text, barcode and blank-page recognition as registered operations on an executor. A request
 * is checked against the current workspace snapshot, begun in the registry and submitted as a task
 * that works on captured copies, not on the shared state. Its callback holds that state weakly,
 * ends the operation and uses the result only if the operation was still current. Page results are
 * stored through the port before the sink hears of them, while selection text and blank-page
 * results go to the sink alone. Whenever the set of running operations changes, the sink is told
 * the new count.
 */
#include "doc-app/controllers/recognition_controller.h"

#include "doc-app/executors/recognition_task_executor.h"
#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/image_identity.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-recognition/recognition/recognition_gateway.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <exception>

namespace doc::app {

namespace {

using RecognitionState = RecognitionController::SharedState;
using doc::domain::ImageAssetRef;
using doc::recognition::BarcodeRecognitionResult;
using doc::recognition::RecognitionGateway;
using doc::recognition::TextRecognitionResult;
using MessageKind = RecognitionMessageKind;

// Begins the key of every operation started here and is how they are found again in the registry.
// A key without it would be neither counted nor cancelled by this controller.
const QString kKeyPrefix = QStringLiteral("recognition:");
constexpr int kNoticeTextLength = 200;

enum class PageRequest {
    Text,
    Barcodes,
    Selection,
};

// What differs between the three page requests. The exception text is a plain literal that is
// shown untranslated.
struct PageRequestTraits {
    OperationKind kind;
    QString tag;
    MessageKind unavailable;
    const char* unknownException;
};

PageRequestTraits traitsOf(PageRequest request)
{
    switch (request) {
    case PageRequest::Barcodes:
        return {OperationKind::PageBarcodes, QStringLiteral("barcode:"), MessageKind::BarcodeRecognitionUnavailable,
                "barcode gateway 抛出未知异常"};
    case PageRequest::Selection:
        return {OperationKind::SelectionText, QStringLiteral("selection-text:"),
                MessageKind::TextRecognitionUnavailable, "selection OCR gateway 抛出未知异常"};
    // Shares its branch with default, so a value outside the enumerators is treated as a text
    // request.
    case PageRequest::Text:
    default:
        return {OperationKind::PageText, QStringLiteral("text:"), MessageKind::TextRecognitionUnavailable,
                "OCR gateway 抛出未知异常"};
    }
}

void notify(RecognitionState& state, MessageKind kind, const PageId& pageId, int count = 0, const QString& text = {})
{
    if (state.sink != nullptr) {
        state.sink->recognitionMessage({kind, pageId, count, text});
    }
}

// Gives a null PageId for an operation that has no page, as with blank-page detection, so a start
// failure there is reported without a page.
PageId pageOf(const OperationContext& context)
{
    return context.pageId.value_or(PageId());
}

// Counts afresh from the registry instead of keeping a counter that could drift. With the keys
// "recognition:text:P", "recognition:blank-pages" and "image-edit:preview:P" running, it reports
// 2. After accepting turns false the sink is no longer called.
void publishActivity(RecognitionState& state)
{
    if (!state.accepting.load() || state.sink == nullptr || state.registry == nullptr) {
        return;
    }
    int running = 0;
    for (const OperationContext& operation : state.registry->runningOperations()) {
        if (operation.key.startsWith(kKeyPrefix)) {
            ++running;
        }
    }
    state.sink->recognitionActivityChanged(running > 0, running);
}

// Cancels this controller's running operations for which the predicate
// holds; the blank-page inputs of a cancelled detection go with it.
int cancelMatching(RecognitionState& state, const std::function<bool(const OperationContext&)>& predicate, bool publish)
{
    int cancelled = 0;
    if (state.registry != nullptr) {
        for (const OperationContext& operation : state.registry->runningOperations()) {
            // The predicate is asked before the job entry is removed, because
            // discardStaleOperations looks that entry up. An operation that the registry declines
            // to cancel is not counted and keeps its entry.
            if (operation.key.startsWith(kKeyPrefix) && predicate(operation) && state.registry->cancel(operation)) {
                state.blankPageJobs.remove(operation.operationId);
                ++cancelled;
            }
        }
    }
    if (publish) {
        publishActivity(state);
    }
    return cancelled;
}

// Hands the task to the executor. A submit that returns false and one that throws end alike: the
// operation is cancelled, the sink gets TaskStartFailed and the activity is published again. The
// text is empty when submit merely returned false.
bool submitTask(RecognitionState& state, const OperationContext& context, std::function<RecognitionTaskResult()> task,
                std::function<void(RecognitionTaskResult)> callback)
{
    QString text;
    try {
        if (state.executor->submit(std::move(task), std::move(callback))) {
            return true;
        }
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                           "识别执行器提交任务时抛出未知异常");
    }
    // The operation was begun before submission, so without this it would go on counting as
    // running with no callback to end it.
    state.registry->cancel(context);
    notify(state, MessageKind::TaskStartFailed, pageOf(context), 0, text);
    publishActivity(state);
    return false;
}

// Prefers the engine's full text, untrimmed, and falls back to the lines if that text is blank.
// For a text of spaces and the lines " A ", "" and "B", it gives "A" and "B" joined by a line
// break.
QString effectiveText(const TextRecognitionResult& result)
{
    if (!result.text.trimmed().isEmpty()) {
        return result.text;
    }
    QStringList lines;
    for (const doc::recognition::RecognizedTextLine& line : result.lines) {
        const QString trimmed = line.text.trimmed();
        if (!trimmed.isEmpty()) {
            lines.append(trimmed);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Keeps every line, blank ones included, so the stored list matches the result's line count even
// where effectiveText skips a line.
QList<doc::domain::TextLine> pageLines(const TextRecognitionResult& result)
{
    QList<doc::domain::TextLine> lines;
    lines.reserve(result.lines.size());
    for (const doc::recognition::RecognizedTextLine& line : result.lines) {
        lines.append({line.text, line.boundingBox, line.polygon, static_cast<float>(line.confidence)});
    }
    return lines;
}

// The page's analysis to add a result to: kept while it still describes
// the page's image, started afresh otherwise.
WorkspacePageAnalysis analysisToExtend(const doc::domain::PageRecord& page)
{
    WorkspacePageAnalysis analysis = page.analysis;
    if (!page.hasCurrentRecognition()) {
        // Without this, an old image's text could be stored beside new barcodes and marked as not
        // stale. For an unchanged image the other fields stay, so text and barcode results add up.
        analysis.clear();
    }
    return analysis;
}

// The shared front of every page result: the operation leaves the running
// state whatever happens, and the result counts only while it was current.
std::shared_ptr<RecognitionState> acceptResult(const std::weak_ptr<RecognitionState>& weak, const OperationContext& context,
                                    WorkspaceSnapshot* snapshot)
{
    std::shared_ptr<RecognitionState> state = weak.lock();
    // Comes before any use of port or registry. These are plain pointers that may no longer be
    // valid once the controller has been destroyed.
    if (!state || !state->accepting.load()) {
        return nullptr;
    }
    *snapshot = state->port->currentSnapshot();
    // Read before finish ends the operation. Both calls are made in any case, so an outdated
    // result still leaves the registry and the activity count.
    const bool current = state->registry->isCurrentForPage(context, *snapshot);
    const bool finished = state->registry->finish(context);
    if (!current || !finished) {
        publishActivity(*state);
        return nullptr;
    }
    return state;
}

// Handles page text and selection text alike up to the point where the text is known. Each way out
// after acceptResult publishes the activity, because the operation has just ended and the count
// has changed.
void handleText(const std::weak_ptr<RecognitionState>& weak, const OperationContext& context, bool selection,
                RecognitionTaskResult variant)
{
    WorkspaceSnapshot snapshot;
    const std::shared_ptr<RecognitionState> state = acceptResult(weak, context, &snapshot);
    if (!state) {
        return;
    }
    const PageId pageId = pageOf(context);
    // The executor hands back a variant, so the type is checked; a wrong one becomes an ordinary
    // failure message instead of an exception from std::get.
    auto* result = std::get_if<TextRecognitionResult>(&variant);
    if (result == nullptr) {
        notify(*state, MessageKind::TextRecognitionFailed, pageId, 0,
               QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                           "识别执行器返回了错误的结果类型"));
        return publishActivity(*state);
    }
    if (!result->errorMessage.isEmpty()) {
        notify(*state, MessageKind::TextRecognitionFailed, pageId, 0, result->errorMessage);
        return publishActivity(*state);
    }
    // Replaced in the result itself, so the clipboard, the stored analysis and the sink all get
    // the same text.
    result->text = effectiveText(*result);
    const int lineCount = static_cast<int>(result->lines.size());
    // Selection text covers only a part of the page, so it goes to the clipboard and leaves the
    // page's analysis untouched.
    if (selection) {
        if (!result->text.trimmed().isEmpty()) {
            state->sink->clipboardTextReady(result->text);
            notify(*state, MessageKind::SelectionTextCopied, pageId, lineCount);
        } else {
            notify(*state, MessageKind::SelectionTextEmpty, pageId);
        }
        return publishActivity(*state);
    }
    const doc::domain::PageRecord* page = snapshot.findPage(pageId);
    if (page == nullptr) {
        return publishActivity(*state);
    }
    WorkspacePageAnalysis analysis = analysisToExtend(*page);
    analysis.text = result->text;
    analysis.textLines = pageLines(*result);
    analysis.textOrigin = 2;
    // An engine that does not name itself is recorded under this default name.
    analysis.textEngine = result->engine.isEmpty() ? QStringLiteral("paddleocr") : result->engine;
    analysis.stale = false;
    QString error;
    // Storing comes first, so the sink is told of a result only when the page has it. A refusal
    // with an empty error passes without a message.
    if (state->port->storePageAnalysis(context, analysis, &error)) {
        state->sink->textRecognitionReady(context, *result);
        const bool found = !result->text.trimmed().isEmpty();
        // The notice carries at most 200 characters, while textRecognitionReady has already passed
        // on the whole result. A text of 1000 characters is cut to its first 200 here.
        notify(*state, found ? MessageKind::PageTextRecognized : MessageKind::PageTextEmpty, pageId, lineCount,
               result->text.left(kNoticeTextLength));
    } else if (!error.isEmpty()) {
        notify(*state, MessageKind::TextRecognitionFailed, pageId, 0, error);
    }
    publishActivity(*state);
}

// Takes the same path as page text: accept, check type and error, extend the analysis, store, then
// report. An empty result is stored too, so it replaces the barcode text of an earlier run and is
// reported as NoBarcodesFound.
void handleBarcodes(const std::weak_ptr<RecognitionState>& weak, const OperationContext& context, RecognitionTaskResult variant)
{
    WorkspaceSnapshot snapshot;
    const std::shared_ptr<RecognitionState> state = acceptResult(weak, context, &snapshot);
    if (!state) {
        return;
    }
    const PageId pageId = pageOf(context);
    const auto* result = std::get_if<BarcodeRecognitionResult>(&variant);
    if (result == nullptr || !result->errorMessage.isEmpty()) {
        notify(*state, MessageKind::BarcodeRecognitionFailed, pageId, 0,
               result == nullptr ? QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                               "识别执行器返回了错误的结果类型")
                                 : result->errorMessage);
        return publishActivity(*state);
    }
    const doc::domain::PageRecord* page = snapshot.findPage(pageId);
    if (page == nullptr) {
        return publishActivity(*state);
    }
    WorkspacePageAnalysis analysis = analysisToExtend(*page);
    QStringList texts;
    for (const doc::recognition::RecognizedBarcode& barcode : result->barcodes) {
        const QString trimmed = barcode.text.trimmed();
        // Blank texts are left out of the stored string but still count in the message: three
        // barcodes, one of them blank, give two lines and a count of 3.
        if (!trimmed.isEmpty()) {
            texts.append(trimmed);
        }
    }
    analysis.barcodeText = texts.join(QLatin1Char('\n'));
    analysis.stale = false;
    QString error;
    if (state->port->storePageAnalysis(context, analysis, &error)) {
        state->sink->barcodeRecognitionReady(context, *result);
        const int count = static_cast<int>(result->barcodes.size());
        notify(*state, count > 0 ? MessageKind::BarcodesFound : MessageKind::NoBarcodesFound, pageId, count);
    } else if (!error.isEmpty()) {
        notify(*state, MessageKind::BarcodeRecognitionFailed, pageId, 0, error);
    }
    publishActivity(*state);
}

// All or nothing: a single page that was removed, got a new revision or shows other image content
// makes the whole detection outdated. An empty list counts as outdated too.
bool blankInputsCurrent(const QList<BlankPageDetectionInput>& inputs, const WorkspaceSnapshot& snapshot)
{
    if (inputs.isEmpty()) {
        return false;
    }
    for (const BlankPageDetectionInput& input : inputs) {
        const doc::domain::PageRecord* page = snapshot.findPage(input.pageId);
        if (page == nullptr || page->imageRevision != input.imageRevision
            || !sameImageContent(page->imageAsset, input.imageAsset)) {
            return false;
        }
    }
    return true;
}

// The body of the detection task. It works only on its arguments and turns every exception into an
// error text, so the outcome always travels back as a result.
BlankPageDetectionResult runBlankPageDetection(doc::fileio::ImageAssetStore* store,
                                               const BlankPageAnalysisFunction& analyze,
                                               const QList<BlankPageDetectionInput>& inputs, int strength)
{
    BlankPageDetectionResult result;
    try {
        for (const BlankPageDetectionInput& input : inputs) {
            QString readError;
            const QImage image = store->read(input.imageAsset, &readError);
            if (image.isNull()) {
                // A result with an error lists no blank pages, so a partial list cannot be taken
                // for a complete one. If A is blank and B cannot be read, checkedPages holds A,
                // blankPages is empty and error is set.
                result.blankPages.clear();
                result.error = readError.isEmpty()
                                   ? QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                                 "无法读取空白页检测输入图像")
                                   : readError;
                return result;
            }
            result.checkedPages.append(input.pageId);
            if (analyze(image, strength).decision == doc::imaging::BlankPageDecision::Blank) {
                result.blankPages.append(input.pageId);
            }
        }
    } catch (const std::exception& e) {
        result.blankPages.clear();
        result.error =
            QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller", "空白页检测异常：%1")
                .arg(QString::fromUtf8(e.what()));
    } catch (...) {
        result.blankPages.clear();
        result.error =
            QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller", "空白页检测发生未知异常");
    }
    return result;
}

// Does not go through acceptResult, because this operation belongs to the workspace and has no
// page of its own. Its pages are compared with the inputs remembered at the start, and an outdated
// detection ends without a report.
void handleBlankPages(const std::weak_ptr<RecognitionState>& weak, const OperationContext& context, RecognitionTaskResult variant)
{
    const std::shared_ptr<RecognitionState> state = weak.lock();
    if (!state || !state->accepting.load()) {
        return;
    }
    const auto entry = state->blankPageJobs.constFind(context.operationId);
    const bool known = entry != state->blankPageJobs.cend();
    const WorkspaceSnapshot snapshot = state->port->currentSnapshot();
    // The inputs are read through entry, which points into blankPageJobs, so this has to come
    // before the removal below invalidates it.
    const bool wanted = known && state->registry->isCurrentForWorkspace(context, snapshot)
        && blankInputsCurrent(entry.value(), snapshot);
    state->blankPageJobs.remove(context.operationId);
    const bool finished = state->registry->finish(context);
    if (wanted && finished) {
        if (const auto* result = std::get_if<BlankPageDetectionResult>(&variant)) {
            state->sink->blankPageDetectionFinished(context, *result);
        } else {
            // A wrong result type is delivered as a finished detection with an error, so the sink
            // still learns that the request has ended.
            BlankPageDetectionResult wrong;
            wrong.error = QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                      "空白页检测执行器返回了错误的结果类型");
            state->sink->blankPageDetectionFinished(context, wrong);
        }
    }
    publishActivity(*state);
}

// The common start of the three page requests. It returns an invalid context when refused, and a
// refusal after the first check also sends the sink a message.
OperationContext startPageRequest(const std::shared_ptr<RecognitionState>& state, PageRequest request,
                                  const RecognitionImageInput& input)
{
    if (!state || !state->accepting.load() || !state->gateway) {
        return {};
    }
    const PageRequestTraits traits = traitsOf(request);
    const WorkspaceSnapshot snapshot = state->port->currentSnapshot();
    const doc::domain::PageRecord* page = snapshot.findPage(input.pageId);
    // The image must belong to the revision the page has now. If the caller rendered revision 4
    // and the page is at 5, the request is refused before any work starts.
    if (input.pageId.isNull() || input.imageRevision == 0 || input.image.isNull() || page == nullptr
        || page->imageRevision != input.imageRevision) {
        notify(*state, MessageKind::RequestInvalid, input.pageId);
        return {};
    }
    QString reason;
    // Asked before the operation is begun, so an unavailable engine leaves nothing in the registry
    // to undo.
    const bool available = request == PageRequest::Barcodes ? state->gateway->barcodeRecognitionAvailable(&reason)
                                                            : state->gateway->textRecognitionAvailable(&reason);
    if (!available) {
        notify(*state, traits.unavailable, input.pageId, 0, reason);
        return {};
    }
    // The tag keeps the three requests on one page apart: for page P the keys are
    // "recognition:text:P", "recognition:barcode:P" and "recognition:selection-text:P".
    const OperationContext context
        = state->registry->begin(traits.kind, kKeyPrefix + traits.tag + input.pageId.toString(), snapshot.workspaceId,
                                 snapshot.generation, input.pageId, input.imageRevision);
    if (!context.isValid()) {
        notify(*state, MessageKind::RequestInvalid, input.pageId);
        return {};
    }
    publishActivity(*state);

    // The task captures these copies instead of the state, so it can finish even if the controller
    // is destroyed meanwhile. The shared pointer keeps the gateway alive until then.
    const std::shared_ptr<RecognitionGateway> gateway = state->gateway;
    const QImage image = input.image;
    const QString unknown = QString::fromUtf8(traits.unknownException);
    std::function<RecognitionTaskResult()> task;
    if (request == PageRequest::Barcodes) {
        task = [gateway, image, unknown]() -> RecognitionTaskResult {
            BarcodeRecognitionResult failed;
            // An exception from the gateway is caught inside the task and becomes errorMessage, so
            // it reaches the handler's normal failure branch and the operation gets ended there.
            try {
                return gateway->recognizeBarcodes(image);
            } catch (const std::exception& e) {
                failed.errorMessage = QString::fromUtf8(e.what());
            } catch (...) {
                failed.errorMessage = unknown;
            }
            return failed;
        };
    } else {
        task = [gateway, image, unknown]() -> RecognitionTaskResult {
            TextRecognitionResult failed;
            try {
                return gateway->recognizeText(image);
            } catch (const std::exception& e) {
                failed.errorMessage = QString::fromUtf8(e.what());
            } catch (...) {
                failed.errorMessage = unknown;
            }
            return failed;
        };
    }
    // Weak, so a queued callback does not prolong the state's life; the handlers lock it and do
    // nothing if it is gone.
    const std::weak_ptr<RecognitionState> weak = state;
    std::function<void(RecognitionTaskResult)> callback = [weak, context, request](RecognitionTaskResult result) {
        if (request == PageRequest::Barcodes) {
            handleBarcodes(weak, context, std::move(result));
        } else {
            handleText(weak, context, request == PageRequest::Selection, std::move(result));
        }
    };
    if (!submitTask(*state, context, std::move(task), std::move(callback))) {
        return {};
    }
    return context;
}

} // namespace

// Port, executor, sink, registry and store are kept as plain pointers and not owned, so they must
// outlive the controller. Without an analysis function the one from doc::imaging is used. A null
// assetStore is accepted here and makes detectBlankPages refuse.
RecognitionController::RecognitionController(RecognitionWorkspacePort& port,
                                             std::shared_ptr<doc::recognition::RecognitionGateway> gateway,
                                             RecognitionTaskExecutor& executor, RecognitionEventSink& sink,
                                             OperationRegistry& registry, doc::fileio::ImageAssetStore* assetStore,
                                             BlankPageAnalysisFunction analyzeBlankPage)
    : state_(std::make_shared<SharedState>())
{
    state_->port = &port;
    state_->gateway = std::move(gateway);
    state_->executor = &executor;
    state_->sink = &sink;
    state_->registry = &registry;
    state_->assetStore = assetStore;
    state_->analyzeBlankPage = analyzeBlankPage
        ? std::move(analyzeBlankPage)
        : BlankPageAnalysisFunction([](const QImage& image, int strength) {
              return doc::imaging::analyzeBlankPage(image, strength);
          });
}

RecognitionController::~RecognitionController()
{
    const std::shared_ptr<SharedState> state = std::move(state_);
    if (!state) {
        return;
    }
    // Cleared before cancelling, so a callback that arrives from now on returns at once. The
    // cancelling itself does not publish, which keeps the sink out of the destruction.
    state->accepting.exchange(false);
    cancelMatching(*state, [](const OperationContext&) { return true; }, false);
}

OperationContext RecognitionController::recognizePageText(const RecognitionImageInput& input)
{
    return startPageRequest(state_, PageRequest::Text, input);
}

OperationContext RecognitionController::recognizePageBarcodes(const RecognitionImageInput& input)
{
    return startPageRequest(state_, PageRequest::Barcodes, input);
}

OperationContext RecognitionController::recognizeSelectionText(const RecognitionImageInput& input)
{
    return startPageRequest(state_, PageRequest::Selection, input);
}

// Starts one detection over several pages. Pages that cannot be examined are skipped, and the call
// is refused only if none remains. Each refusal returns an invalid context and passes its message
// to error.
OperationContext RecognitionController::detectBlankPages(const QList<PageId>& pages, int strength, QString* error)
{
    clearError(error);
    const std::shared_ptr<SharedState> state = state_;
    const auto refuse = [error](const QString& message) {
        failWith(error, message);
        return OperationContext{};
    };
    if (!state || !state->accepting.load() || state->port == nullptr || state->executor == nullptr
        || state->sink == nullptr || state->registry == nullptr || state->assetStore == nullptr
        || !state->analyzeBlankPage) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                  "空白页检测服务未完整装配"));
    }
    // Strength runs from -50 to 50 with both ends allowed, so 50 is accepted and 51 refused.
    if (strength < -50 || strength > 50 || pages.isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                  "空白页检测目标或删除强度无效"));
    }
    const WorkspaceSnapshot snapshot = state->port->currentSnapshot();
    QList<BlankPageDetectionInput> inputs;
    QList<ImageAssetRef> assets;
    QSet<PageId> taken;
    for (const PageId& id : pages) {
        // Skips null ids and repeats, so each page is examined once. Given A, A, a null id and a B
        // that is not materialized, only A is taken.
        if (id.isNull() || taken.contains(id)) {
            continue;
        }
        const doc::domain::PageRecord* page = snapshot.findPage(id);
        if (page == nullptr
            || page->materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized)
            || page->imageAsset.hash.trimmed().isEmpty() || page->imageRevision == 0) {
            continue;
        }
        taken.insert(id);
        // Revision and asset are noted as they are now; blankInputsCurrent later compares them
        // with the workspace.
        inputs.append({id, page->imageRevision, page->imageAsset});
        assets.append(page->imageAsset);
    }
    if (inputs.isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                  "空白页检测：没有可检测的图像页"));
    }
    QString leaseError;
    // Taken before the operation is begun, so a failure here leaves nothing registered. Task and
    // callback share the lease, which lasts until the last copy of either is gone.
    const std::shared_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::acquireFromStore(*state->assetStore, assets, &leaseError);
    if (!lease) {
        return refuse(leaseError.isEmpty()
                          ? QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                        "无法保护空白页检测输入资产")
                          : leaseError);
    }
    // The key is the same for every detection and names no page; the context is given only
    // workspace and generation.
    const OperationContext context
        = state->registry->begin(OperationKind::BlankPages, QStringLiteral("recognition:blank-pages"),
                                 snapshot.workspaceId, snapshot.generation);
    if (!context.isValid()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                  "无法登记空白页检测任务"));
    }
    // Must precede submission, because handleBlankPages discards a result whose operation has no
    // entry here.
    state->blankPageJobs.insert(context.operationId, inputs);
    publishActivity(*state);

    const std::weak_ptr<SharedState> weak = state;
    auto callback = [weak, context, lease](RecognitionTaskResult result) {
        handleBlankPages(weak, context, std::move(result));
    };
    auto task = [store = state->assetStore, analyze = state->analyzeBlankPage, inputs, strength,
                 lease]() -> RecognitionTaskResult { return runBlankPageDetection(store, analyze, inputs, strength); };
    if (!submitTask(*state, context, std::move(task), std::move(callback))) {
        // submitTask has already cancelled the operation and told the sink, so only the remembered
        // inputs are left to remove.
        state->blankPageJobs.remove(context.operationId);
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/recognition_controller",
                                                  "空白页检测执行器拒绝了任务"));
    }
    return context;
}

// Cancels the running operations that the current snapshot has overtaken and returns how many
// there were. One snapshot serves all of them, so they are judged against the same state of the
// workspace.
int RecognitionController::discardStaleOperations()
{
    const std::shared_ptr<SharedState> state = state_;
    if (!state || !state->accepting.load()) {
        return 0;
    }
    const WorkspaceSnapshot snapshot = state->port->currentSnapshot();
    return cancelMatching(
        *state,
        [&](const OperationContext& operation) {
            // A detection has no page to check, so its inputs are compared instead. One without an
            // entry counts as stale, since its result would be dropped anyway.
            if (operation.kind == OperationKind::BlankPages) {
                const auto entry = state->blankPageJobs.constFind(operation.operationId);
                return entry == state->blankPageJobs.cend() || !blankInputsCurrent(entry.value(), snapshot);
            }
            return !state->registry->isCurrentForPage(operation, snapshot);
        },
        true);
}

// Cancels by workspace id alone, whatever the generation or page, and returns the number
// cancelled. Operations of other workspaces go on running.
int RecognitionController::cancelWorkspace(const WorkspaceId& workspaceId)
{
    const std::shared_ptr<SharedState> state = state_;
    if (!state) {
        return 0;
    }
    return cancelMatching(
        *state, [&workspaceId](const OperationContext& operation) { return operation.workspaceId == workspaceId; },
        true);
}

} // namespace doc::app
