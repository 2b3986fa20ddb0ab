/*
 * Turns page images into Word files, Excel files, plain text or a positioned text layer. The list
 * and streaming entry points alike come down to runAnalysis, which loads or reuses the engines,
 * then fetches, preprocesses and analyses the pages one at a time. Word, Excel and text go on to
 * planLayoutAndReport and are rendered from the planned analysis, while the positioned layer takes
 * the analysis unplanned. Failures and cancellation travel as a Status inside the results, so a
 * step looks at the status before it goes on. Loaded engines sit in a Runtime kept between runs
 * and guarded by m_runtimeMutex.
 */
#include "doc-convert-core/converter/document_converter.h"

#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/core/wide_path.h"
#include "doc-convert-core/layout/core_onnx_layout_detector.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/office/docx_writer.h"
#include "doc-convert-core/office/plain_text_renderer.h"
#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/office/xlsx_writer.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/perf/scoped_perf_log_override.h"
#include "doc-convert-core/planning/document_layout_planner.h"
#include "doc-convert-core/planning/word_layout_planner.h"
#include "doc-convert-core/preprocess/document_preprocessor.h"
#include "doc-convert-core/report/layout_feature_report.h"
#include "doc-convert-core/report/quality_report.h"
#include "doc-convert-core/report/report_files.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"

#include <cctype>
#include <exception>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <utility>

namespace doc::convert {

namespace {

const Status kCancelled = Status::cancelled();

std::string pagesDetail(std::size_t count)
{
    return "pages=" + std::to_string(count);
}

// Wraps a page list as a provider, so that lists and streams share one analysis loop. The lambda
// holds the list by reference: the list must outlive the provider, as it does in analyze, where
// both last for the one call.
PageProvider listProvider(const std::vector<PageImage>& pages)
{
    return [&pages](std::size_t index, PageImage* page) -> Status {
        // Indexes are zero-based: with three pages, 2 is the last one served and 3 is refused.
        if (index >= pages.size()) {
            return {1, "page provider index is out of range"};
        }
        if (page == nullptr) {
            return {1, "page output is null"};
        }
        *page = pages[index];
        return {};
    };
}

// Stops at the first non-empty paragraph line or table cell text. runAnalysis asks this at the end
// of a run whose OCR model could not be loaded, to tell a document that still got some text from
// one that got none.
bool hasText(const DocumentAnalysis& analysis)
{
    for (const PageAnalysis& page : analysis.pages) {
        for (const Paragraph& paragraph : page.paragraphs) {
            for (const OcrLine& line : paragraph.lines) {
                if (!line.text.empty()) {
                    return true;
                }
            }
        }
        for (const RecognizedTable& table : page.tables) {
            for (const TableCell& cell : table.cells) {
                if (!cell.text.empty()) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

// Engines of one runtime key, each loaded on first need; a load that failed
// is remembered so later runs of the same key do not retry it.
struct DocumentConverter::Runtime {
    // These five fields are the runtime key. They are filled in before the first load and must not
    // change afterwards, since engines already loaded were set up from the old values and
    // matches() would then vouch for the wrong setup.
    std::filesystem::path modelsRoot;
    int ocrModelSize = 1;
    int inferenceThreads = 0;
    bool enableCpuArena = true;
    bool enableMemoryPattern = true;

    CoreOnnxOcrEngine ocr;
    // An empty optional means the load has not been tried; a filled one holds its outcome, good or
    // bad. The other three load fields work the same way.
    std::optional<Status> ocrLoad;
    CoreOnnxLayoutDetector layout;
    std::optional<Status> layoutLoad;
    DocumentPreprocessor preprocessor;
    std::optional<Status> preprocessorLoad;
    CoreOnnxTableRecognizer table;
    std::optional<Status> tableLoad;

    // One differing field is enough to give up the whole runtime: going from 2 to 4 inference
    // threads drops all four engines together with their remembered failures, so the next run
    // loads what it needs afresh.
    bool matches(const AnalyzeOptions& options) const
    {
        return modelsRoot == options.modelsRoot && ocrModelSize == options.ocrModelSize &&
               inferenceThreads == options.inferenceThreads && enableCpuArena == options.enableCpuArena &&
               enableMemoryPattern == options.enableMemoryPattern;
    }

    ModelLocator locator() const { return ModelLocator(widePath(modelsRoot), ocrModelSize); }
    InferenceOptions inference() const
    {
        InferenceOptions result;
        result.intraOpThreads = inferenceThreads;
        result.cpuMemArena = enableCpuArena;
        result.memoryPattern = enableMemoryPattern;
        // Pool threads spinning between a model's operators and after its
        // run take the cores the line readers and the next stage need.
        result.allowSpinning = false;
        return result;
    }

    // A load is tried once per runtime: its perf stage and progress text
    // (none for the lazy table load) appear only then.
    template <typename Engine>
    const Status& load(Engine& engine, std::optional<Status>& loaded, const AnalyzeOptions& options,
                       const char* stageId, const char* message)
    {
        // Tests whether a load was tried, not whether it went well. Testing the status instead
        // would send a run with a missing model back to the disk each time.
        if (!loaded) {
            PerfStage stage(stageId);
            if (message != nullptr) {
                reportProgress(options, message, "", 0, 0, true);
            }
            // An exception becomes a status with code 5 and is stored like an ordinary failure, so
            // it too is remembered and the caller has one kind of failure to handle.
            try {
                loaded = engine.initialize(locator(), inference());
            } catch (const std::exception& error) {
                loaded = Status{5, error.what()};
            }
        }
        // The reference points into the runtime's own field and dies with the runtime; a caller
        // that needs the status for longer must copy it, as loadOrSkip does on return.
        return *loaded;
    }
};

namespace {

// Loads the runtime's table models only when a page first asks for tables.
class LazyTableRecognizer final : public ITableRecognizer {
public:
    // The engine is held by reference and stays the runtime's. This wrapper must therefore not
    // outlive the runtime, which runAnalysis ensures by keeping the runtime locked for as long as
    // the wrapper exists.
    LazyTableRecognizer(std::function<const Status&()> load, ITableRecognizer& engine, bool failOnEngineError,
                        std::function<void(const Status&)> skipped)
        : m_load(std::move(load)), m_engine(engine), m_failOnEngineError(failOnEngineError),
          m_skipped(std::move(skipped))
    {
    }
    const char* name() const override { return m_engine.name(); }
    // Ready before a model is loaded, because the load happens inside recognize(); a caller that
    // tested readiness first would otherwise never get as far as starting it.
    bool isReady() const override { return true; }
    Status recognize(const PageImage& page, const std::vector<LayoutRegion>& regions, IOcrEngine* ocrEngine,
                     std::vector<RecognizedTable>* tables) override
    {
        // Called for each page, but the work is done once: after the first call Runtime::load
        // returns the remembered status.
        const Status& loaded = m_load();
        if (!loaded.ok()) {
            // In lenient mode a failed load counts as a page without tables: the status is good
            // and the output vector is left as it came. The callback is told at the first such
            // page alone, so ten pages give one notice, not ten.
            if (!m_failOnEngineError) {
                if (m_skipped && !m_told) {
                    m_told = true;
                    m_skipped(loaded);
                }
                return {};
            }
            // A failure must not leave here with code 0, which would read as success to a caller
            // looking at the code; such a status is replaced by one with code 3.
            return loaded.code == 0 ? Status{3, "lazy table runtime is unavailable"} : loaded;
        }
        return m_engine.recognize(page, regions, ocrEngine, tables);
    }

private:
    std::function<const Status&()> m_load;
    ITableRecognizer& m_engine;
    bool m_failOnEngineError = true;
    std::function<void(const Status&)> m_skipped;
    // Lasts as long as this object, which runAnalysis builds anew, so a later run reports the
    // skipped tables again.
    bool m_told = false;
};

// The stage name and first missing file of a model set, for the caller to
// name what was left out.
SkippedModel skippedModel(const ModelLocator& locator, std::initializer_list<ModelKind> kinds, const Status& status)
{
    // Starts from the first kind, so the set must not be empty. That kind is also the one named
    // when every file is present and the load failed for another reason. With detection present
    // and recognition absent, the loop moves the name on to recognition.
    ModelLocation named = locator.locate(*kinds.begin());
    for (ModelKind kind : kinds) {
        const ModelLocation location = locator.locate(kind);
        if (!location.available) {
            named = location;
            break;
        }
    }
    return {modelKindName(named.kind), filesystemPath(named.expectedPath), status};
}

} // namespace

// An engine passed in is used in place of the runtime's and stays the caller's, so it must outlive
// the converter. A null one means that the runtime loads its own when the options ask for that
// stage.
DocumentConverter::DocumentConverter(IOcrEngine* ocr, ILayoutDetector* layout, ITableRecognizer* table)
    : m_ocr(ocr), m_layout(layout), m_table(table)
{
}

// Defaulted below the definition of Runtime, because a unique_ptr cannot delete a type that is
// still incomplete.
DocumentConverter::~DocumentConverter() = default;

// Runs the callback on the calling thread, and does nothing when none is set. A total below 1
// gives no fraction to show, so it forces the indeterminate form: current 0 of total 0 is
// indeterminate whatever the flag says, while 2 of 5 stays a measured step.
void reportProgress(const AnalyzeOptions& options, const std::string& message, const std::string& detail, int current,
                    int total, bool indeterminate)
{
    if (!options.progress) {
        return;
    }
    options.progress({message, detail, current, total, indeterminate || total < 1});
}

AnalyzeResult DocumentConverter::analyze(const std::vector<PageImage>& pages, const AnalyzeOptions& options) const
{
    if (pages.empty()) {
        return {{1, "no pages to analyze"}, {}};
    }
    return runAnalysis(pages.size(), listProvider(pages), options);
}

// The provider is asked for indexes 0 to pageCount - 1 in order, once each, and the next page is
// not requested until the one before has been analysed. A provider can thus render or decode on
// demand.
AnalyzeResult DocumentConverter::analyzeStreaming(std::size_t pageCount, const PageProvider& provider,
                                                  const AnalyzeOptions& options) const
{
    return runAnalysis(pageCount, provider, options);
}

// The common path of all conversions. Each stage takes the injected engine if there is one, else
// the runtime's, else stays null after a load that lenient mode let pass. A failed or cancelled
// run returns an empty analysis, not the pages finished so far.
AnalyzeResult DocumentConverter::runAnalysis(std::size_t pageCount, const PageProvider& provider,
                                             const AnalyzeOptions& options) const
{
    if (pageCount == 0) {
        return {{1, "no pages to analyze"}, {}};
    }
    if (!provider) {
        return {{1, "page provider is empty"}, {}};
    }
    // Declared before the stage so that the stage, destroyed first, still ends under the override.
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.analyze", pagesDetail(pageCount));
    try {
        const bool needOcr = options.enableOcr && m_ocr == nullptr;
        const bool needLayout = options.enableLayout && m_layout == nullptr;
        const bool needTables = options.enableTables && m_table == nullptr;
        // Preprocessing has no injected counterpart, so switching it on needs the runtime even
        // when the three engines were all passed in.
        const bool needRuntime = needOcr || needLayout || needTables || options.enablePreprocess;

        // Once taken, the lock is held until the function returns, page loop included, because the
        // engine pointers lead into m_runtime and another run with a different key would reset it
        // under them. Runs that need the runtime thus go one after another, and a progress or
        // modelSkipped callback must not start such a run on the same converter: it would wait for
        // its own lock. With no need for the runtime the mutex is left alone.
        std::unique_lock<std::mutex> lock(m_runtimeMutex, std::defer_lock);
        PageEngines engines{m_ocr, m_layout, m_table};
        DocumentPreprocessor* preprocessor = nullptr;
        // Lives out here, not in the block that fills it, because engines.table points at it
        // throughout the page loop.
        std::optional<LazyTableRecognizer> lazyTables;
        // Why a stage was skipped: a run that reads no text at all must say
        // so rather than report an empty success.
        std::string skippedOcr;
        if (needRuntime) {
            lock.lock();
            if (!m_runtime || !m_runtime->matches(options)) {
                reportProgress(options, "正在准备识别运行时", "", 0, 0, true);
                // The old engines go before the new runtime is built, so that two sets of loaded
                // models are not held in memory at once.
                m_runtime.reset();
                auto runtime = std::make_unique<Runtime>();
                runtime->modelsRoot = options.modelsRoot;
                runtime->ocrModelSize = options.ocrModelSize;
                runtime->inferenceThreads = options.inferenceThreads;
                runtime->enableCpuArena = options.enableCpuArena;
                runtime->enableMemoryPattern = options.enableMemoryPattern;
                m_runtime = std::move(runtime);
            }
            Runtime& runtime = *m_runtime;
            // Returns nothing when the engine is usable and the failure when it is not, so a
            // filled result at the calls below means failure. The modelSkipped callback fires in
            // lenient mode alone, since in strict mode the returned status already tells the
            // caller. It fires again in later runs with the same key, though the load itself is
            // not repeated.
            const auto loadOrSkip = [&](auto& engine, std::optional<Status>& loaded, const char* stageId,
                                        const char* message,
                                        std::initializer_list<ModelKind> kinds) -> std::optional<Status> {
                const Status& status = runtime.load(engine, loaded, options, stageId, message);
                if (status.ok()) {
                    return std::nullopt;
                }
                if (!options.failOnEngineError && options.modelSkipped) {
                    options.modelSkipped(skippedModel(runtime.locator(), kinds, status));
                }
                return status;
            };
            // The models load in the order preprocessing, layout, OCR. In strict mode the first
            // failure ends the run, so the later models are not loaded for nothing.
            if (options.enablePreprocess) {
                if (auto failed = loadOrSkip(runtime.preprocessor, runtime.preprocessorLoad, "convert.preprocess.initialize",
                                             "正在加载预处理模型", {ModelKind::document_orientation})) {
                    if (options.failOnEngineError) {
                        return {*failed, {}};
                    }
                } else {
                    preprocessor = &runtime.preprocessor;
                }
            }
            // When this load fails in lenient mode engines.layout stays null, and the pages are
            // analysed without a layout engine.
            if (needLayout) {
                if (auto failed = loadOrSkip(runtime.layout, runtime.layoutLoad, "convert.layout.initialize", "正在加载版面模型",
                                             {ModelKind::layout_detection})) {
                    if (options.failOnEngineError) {
                        return {*failed, {}};
                    }
                } else {
                    engines.layout = &runtime.layout;
                }
            }
            if (needOcr) {
                if (auto failed = loadOrSkip(runtime.ocr, runtime.ocrLoad, "convert.ocr.initialize", "正在加载 OCR 模型",
                                             {ModelKind::ocr_detection, ModelKind::ocr_recognition})) {
                    if (options.failOnEngineError) {
                        return {*failed, {}};
                    }
                    // Reached in lenient mode only. The message is kept for the end of the run,
                    // where it explains a result without text.
                    skippedOcr = failed->message;
                } else {
                    engines.ocr = &runtime.ocr;
                }
            }
            if (needTables) {
                // The lambdas run in the page loop, after this block has ended, so they carry a
                // copy of the pointer rather than the block's own name. The options are held by
                // reference, which is sound because they last for the whole call.
                Runtime* owned = &runtime;
                lazyTables.emplace(
                    [owned, &options]() -> const Status& {
                        return owned->load(owned->table, owned->tableLoad, options, "convert.table.initialize.lazy",
                                           nullptr);
                    },
                    runtime.table, options.failOnEngineError, [owned, &options](const Status& status) {
                        if (options.modelSkipped) {
                            options.modelSkipped(skippedModel(
                                owned->locator(), {ModelKind::table_structure, ModelKind::table_cell_detection_wired},
                                status));
                        }
                    });
                // The pointer is set whether or not the table models can be loaded; that is found
                // out at the first recognize() call.
                engines.table = &*lazyTables;
            }
        }

        AnalyzeResult result;
        result.analysis.pages.reserve(pageCount);
        const int total = static_cast<int>(pageCount);
        PerfStage pageLoop("convert.document_analyze", pagesDetail(pageCount));
        reportProgress(options, "正在分析页面", "", 0, total);
        for (std::size_t i = 0; i < pageCount; ++i) {
            // Cancellation is looked at here between pages, so a request made during a page takes
            // effect once that page is done, unless a callee notices it sooner.
            if (options.cancelled()) {
                return {kCancelled, {}};
            }
            // The text counts from 1 and the bar counts finished pages. For the third of five
            // pages the text reads 3 / 5 while the bar stands at 2, and moves to 3 after the
            // analysis.
            const std::string counter = "第 " + std::to_string(i + 1) + " / " + std::to_string(pageCount) + " 页";
            reportProgress(options, "正在分析页面", counter, static_cast<int>(i), total);
            // Declared inside the loop so that this page object is released before the next page
            // is fetched, which keeps long streamed documents from piling up here.
            PageImage page;
            // A page that cannot be provided ends the run in lenient mode too; leniency covers
            // engines, not input.
            if (Status provided = provider(i, &page); !provided.ok()) {
                return {provided, {}};
            }
            if (preprocessor != nullptr) {
                PerfStage preprocess("convert.preprocess.run", "page=" + std::to_string(i));
                reportProgress(options, "正在预处理页面", counter, static_cast<int>(i), total);
                // The preprocessor is given a copy in a list of one, so the page itself is
                // untouched if the step fails and can be analysed as it came.
                PreprocessResult turned = preprocessor->process({page});
                preprocess.setDetail("page=" + std::to_string(i) + " outputPages=" + std::to_string(turned.pages.size()));
                if (!turned.status.ok()) {
                    if (options.failOnEngineError) {
                        return {turned.status, {}};
                    }
                } else if (turned.pages.size() != 1) {
                    if (options.failOnEngineError) {
                        return {{4, "preprocessor changed page count"}, {}};
                    }
                } else {
                    page = std::move(turned.pages.front());
                }
            }
            PageAnalysis analysis;
            // A failure here ends the run whatever failOnEngineError says; analyzeOnePage gets the
            // options and has to settle there what it will tolerate.
            if (Status analysed = analyzeOnePage(page, engines, options, &analysis); !analysed.ok()) {
                return {analysed, {}};
            }
            result.analysis.pages.push_back(std::move(analysis));
            reportProgress(options, "正在分析页面", counter, static_cast<int>(i) + 1, total);
        }
        // Catches a request made during the last page, which the check at the top of the loop
        // would not see.
        if (options.cancelled()) {
            return {kCancelled, {}};
        }
        // All three conditions are needed: a blank document read with a working model stays a
        // success, and so does a run without the model that still found some text.
        if (options.enableOcr && !skippedOcr.empty() && !hasText(result.analysis)) {
            return {{1, "未识别到任何文字：文字识别模型不可用（" + skippedOcr + "）"}, {}};
        }
        return result;
    } catch (const std::exception& error) {
        // Exceptions stop here, so callers get a status with code 5 and an empty analysis. The
        // runtime and its loaded engines stay for the next run.
        return {{5, error.what()}, {}};
    }
}

// A configured diagnostics directory wins; otherwise reports go beside the output. A bare name
// such as "a.docx" has no parent, so the current directory is used.
std::filesystem::path reportDirectory(const AnalyzeOptions& options, const std::filesystem::path& outputPath)
{
    if (!options.diagnosticsDirectory.empty()) {
        return options.diagnosticsDirectory;
    }
    std::filesystem::path parent = outputPath.parent_path();
    if (parent.empty()) {
        std::error_code ec;
        // The form with an error code does not throw; on failure it yields an empty path, and the
        // report name then remains a relative one.
        parent = std::filesystem::current_path(ec);
    }
    return parent;
}

// The base name for report files: "C:\out\a.b.docx" gives "a.b", "C:a.docx" gives "a", and "out/"
// gives "document". Working on the UTF-8 text rather than on the path's own parts makes
// backslashes count as separators on every platform.
std::string outputStem(const std::filesystem::path& outputPath)
{
    // Paths may come in either separator's form, and a drive prefix or a
    // stream suffix after a colon is not part of the name.
    const std::string path = pathUtf8(outputPath);
    const std::size_t separator = path.find_last_of("\\/");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    // A drive prefix can be left in the name only when no separator was found, since otherwise it
    // was cut off with the folders.
    if (separator == std::string::npos && name.size() >= 2 && name[1] == ':'
        && std::isalpha(static_cast<unsigned char>(name[0])) != 0) {
        name.erase(0, 2);
    }
    // Has to follow the drive step: on "C:a.docx" this cut alone would leave "C". After it,
    // "a.docx:info" becomes "a.docx".
    name = name.substr(0, name.find(':'));
    if (name.empty()) {
        return "document";
    }
    // Without this case the extension cut below would turn ".." into ".".
    if (name == "." || name == "..") {
        return name;
    }
    // Only the last extension goes, so "report.v2.docx" gives "report.v2". A dot in first place is
    // part of the name, so ".docx" stays whole.
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The output path serves here to place and name the layout report; the output itself is written
// later by the render step. wordPlanning chooses the planner.
StructuredAnalysisResult DocumentConverter::analyzeStructured(const std::vector<PageImage>& pages,
                                                              const ConversionOptions& options,
                                                              const std::filesystem::path& outputPath,
                                                              bool wordPlanning) const
{
    AnalyzeResult analyzed;
    {
        PerfStage stage("convert.structured.analyze", pagesDetail(pages.size()));
        analyzed = analyze(pages, options);
    }
    return planLayoutAndReport(std::move(analyzed), options, outputPath, wordPlanning);
}

StructuredAnalysisResult DocumentConverter::analyzeStructuredStreaming(std::size_t pageCount,
                                                                       const PageProvider& provider,
                                                                       const ConversionOptions& options,
                                                                       const std::filesystem::path& outputPath,
                                                                       bool wordPlanning) const
{
    AnalyzeResult analyzed;
    {
        PerfStage stage("convert.structured.analyze", pagesDetail(pageCount));
        analyzed = analyzeStreaming(pageCount, provider, options);
    }
    return planLayoutAndReport(std::move(analyzed), options, outputPath, wordPlanning);
}

// Takes the analysis by value and plans it in place. A failed analysis passes straight through
// with its status, so callers need no check of their own between the two steps.
StructuredAnalysisResult DocumentConverter::planLayoutAndReport(AnalyzeResult analyzed,
                                                                const ConversionOptions& options,
                                                                const std::filesystem::path& outputPath,
                                                                bool wordPlanning) const
{
    StructuredAnalysisResult result;
    result.status = analyzed.status;
    result.analysis = std::move(analyzed.analysis);
    if (!result.status.ok()) {
        return result;
    }
    // Planning overwrites the analysis, and the report compares before with after, so the copy has
    // to be made first. It is skipped without diagnostics because it duplicates the whole
    // document.
    std::optional<DocumentAnalysis> source;
    if (options.writeDiagnostics) {
        source = result.analysis;
    }
    {
        PerfStage stage("convert.structured.layout_plan", pagesDetail(result.analysis.pages.size()));
        reportProgress(options, "正在规划版式", "", 0, 0, true);
        // The Word planner is given the same object as input and as output, so it must read what
        // it needs before overwriting it.
        const Status planned = wordPlanning ? planWordLayout(result.analysis, options.docx, &result.analysis)
                                            : planDocumentLayout(&result.analysis);
        if (!planned.ok()) {
            result.status = planned;
            return result;
        }
    }
    PerfStage stage("convert.structured.layout_report");
    result.status = {};
    if (options.writeDiagnostics) {
        reportProgress(options, "正在生成质量信息", "", 0, 0, true);
        // For "out/invoice.docx" without a diagnostics directory this is
        // "out/invoice.layout_features.json".
        const auto path = reportDirectory(options, outputPath) / (outputStem(outputPath) + ".layout_features.json");
        // The source copy exists here because both blocks depend on the same flag. A failure
        // becomes the status of the whole step, and the renderers then return without writing an
        // output, unlike a failed quality report, which does not hold the output back.
        result.status = writeLayoutFeatureReport(*source, result.analysis, path);
        if (result.status.ok()) {
            result.reportFiles.push_back(path);
        }
    }
    return result;
}

namespace {

// With diagnostics off this is a success that writes nothing. The path joins reportFiles only
// after the report was built, so the list names no report that failed.
Status writeQualityReportFile(const DocumentAnalysis& analysis, QualityReportTarget target,
                              const std::filesystem::path& outputPath, const ConversionOptions& options,
                              std::vector<std::filesystem::path>& reportFiles)
{
    if (!options.writeDiagnostics) {
        return {};
    }
    const auto path = reportDirectory(options, outputPath) / (outputStem(outputPath) + ".quality_report.json");
    Status status = buildQualityReport(analysis, target, options, path);
    if (status.ok()) {
        reportFiles.push_back(path);
    }
    return status;
}

// The output is written beside its final name and renamed into place only
// when the conversion goes through, so a cancelled conversion leaves nothing.
std::filesystem::path stagedPath(const std::filesystem::path& outputPath)
{
    // The suffix is added after the extension, so "a.docx" and "a.xlsx" get separate staged files.
    // Staying in the same folder lets the final step be a plain rename instead of a copy across
    // volumes.
    std::filesystem::path staged = outputPath;
    staged += ".partial";
    return staged;
}

// Errors are dropped on purpose: the file may not exist yet, and the callers already hold the
// status that matters.
void discard(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The rename replaces a file already at the output path. If it fails the staged file is deleted as
// well, so another attempt needs a new conversion.
Status publish(const std::filesystem::path& staged, const std::filesystem::path& outputPath)
{
    std::error_code ec;
    std::filesystem::rename(staged, outputPath, ec);
    if (ec) {
        discard(staged);
        return {2, "failed to publish output: " + pathUtf8(outputPath) + ": " + ec.message()};
    }
    return {};
}

OfficeConversionResult officeResult(StructuredAnalysisResult&& structured, const std::filesystem::path& outputPath)
{
    OfficeConversionResult result;
    result.status = structured.status;
    result.analysis = std::move(structured.analysis);
    result.outputPath = outputPath;
    result.reportFiles = std::move(structured.reportFiles);
    return result;
}

// The quality report of a written output, then the output put in place. A
// failed report still publishes the good output and becomes the status.
void finishOfficeOutput(OfficeConversionResult& result, const std::filesystem::path& staged, Status written,
                        QualityReportTarget target, const char* stageId, const char* checkMessage,
                        const ConversionOptions& options)
{
    Status report;
    {
        PerfStage stage(stageId);
        // The last point at which cancelling still holds the output back. The staged file is
        // complete by now and has to be removed here.
        if (options.cancelled()) {
            discard(staged);
            result.status = kCancelled;
            return;
        }
        if (options.writeDiagnostics) {
            reportProgress(options, checkMessage, pathUtf8(result.outputPath), 0, 0, true);
        }
        // The report takes its name from the final path, not the staged one, which would put
        // ".docx" into the report's stem.
        report = writeQualityReportFile(result.analysis, target, result.outputPath, options, result.reportFiles);
    }
    // A failed publish outranks a failed report, since without the output the report's own trouble
    // matters less.
    if (Status published = publish(staged, result.outputPath); !published.ok()) {
        result.status = published;
        return;
    }
    // The callers come here only with a good write status, so the outcome is either the report's
    // failure or success.
    result.status = report.ok() ? written : report;
}

OfficeConversionResult renderDocxOutput(StructuredAnalysisResult&& structured, const std::filesystem::path& outputPath,
                                        const ConversionOptions& options)
{
    OfficeConversionResult result = officeResult(std::move(structured), outputPath);
    if (!result.status.ok()) {
        return result;
    }
    const auto staged = stagedPath(outputPath);
    Status written;
    {
        PerfStage stage("convert.docx.render");
        // Nothing has been written at this point, so there is no staged file to discard, in
        // contrast to the check in finishOfficeOutput.
        if (options.cancelled()) {
            result.status = kCancelled;
            return result;
        }
        reportProgress(options, "正在写出 Word", pathUtf8(outputPath), 0, 0, true);
        written = writeDocx(result.analysis, staged, options);
    }
    if (!written.ok()) {
        // A writer that failed halfway may have left part of a file, which would otherwise stay
        // beside the output.
        discard(staged);
        result.status = written;
        return result;
    }
    finishOfficeOutput(result, staged, written, QualityReportTarget::Docx, "convert.docx.quality_report",
                       "正在检查 Word 输出", options);
    return result;
}

OfficeConversionResult renderXlsxOutput(StructuredAnalysisResult&& structured, const std::filesystem::path& outputPath,
                                        const ConversionOptions& options)
{
    OfficeConversionResult result = officeResult(std::move(structured), outputPath);
    if (!result.status.ok()) {
        return result;
    }
    // Declared outside the timed block because the writer below works from the plan, not from the
    // analysis. The analysis is still needed for the quality report.
    WorkbookPlan plan;
    {
        PerfStage stage("convert.xlsx.workbook_plan");
        if (options.cancelled()) {
            result.status = kCancelled;
            return result;
        }
        reportProgress(options, "正在规划 Excel 工作表", pathUtf8(outputPath), 0, 0, true);
        const Status planned = planWorkbook(result.analysis, &plan);
        // Set before the status is checked, so the stage also records the sheet count of a plan
        // that failed.
        stage.setDetail("sheets=" + std::to_string(plan.size()));
        if (!planned.ok()) {
            result.status = planned;
            return result;
        }
    }
    const auto staged = stagedPath(outputPath);
    Status written;
    {
        PerfStage stage("convert.xlsx.render");
        if (options.cancelled()) {
            result.status = kCancelled;
            return result;
        }
        reportProgress(options, "正在写出 Excel", pathUtf8(outputPath), 0, 0, true);
        written = writeXlsx(plan, staged);
    }
    if (!written.ok()) {
        discard(staged);
        result.status = written;
        return result;
    }
    finishOfficeOutput(result, staged, written, QualityReportTarget::Xlsx, "convert.xlsx.quality_report",
                       "正在检查 Excel 输出", options);
    return result;
}

// Text is returned in memory, so there is no staging, publishing or quality report here, and
// cancelling needs no clean-up.
TextConversionResult renderTextOutput(StructuredAnalysisResult&& structured, const ConversionOptions& options)
{
    TextConversionResult result;
    result.status = structured.status;
    result.analysis = std::move(structured.analysis);
    if (!result.status.ok()) {
        return result;
    }
    PerfStage stage("convert.text.render");
    if (options.cancelled()) {
        result.status = kCancelled;
        return result;
    }
    reportProgress(options, "正在生成文本", "", 0, 0, true);
    TextRenderResult rendered = renderPlainText(result.analysis, options.textPageSeparators);
    result.status = rendered.status;
    result.text = std::move(rendered.text);
    return result;
}

// Text conversions have no output path, but the layout report needs one for its name. With
// diagnostics on it becomes "text_output.layout_features.json", in the diagnostics directory or
// else the current one.
const std::filesystem::path kTextOutputName = "text_output";

} // namespace

OfficeConversionResult DocumentConverter::convertDocx(const std::vector<PageImage>& pages,
                                                      const std::filesystem::path& outputPath,
                                                      const ConversionOptions& options) const
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.docx", pagesDetail(pages.size()));
    StructuredAnalysisResult structured;
    {
        PerfStage inner("convert.docx.structured");
        // The final true selects planWordLayout; the Excel and text conversions pass false and get
        // planDocumentLayout. The inner block ends the analysis timing before rendering starts.
        structured = analyzeStructured(pages, options, outputPath, true);
    }
    return renderDocxOutput(std::move(structured), outputPath, options);
}

OfficeConversionResult DocumentConverter::convertDocxStreaming(std::size_t pageCount, const PageProvider& provider,
                                                               const std::filesystem::path& outputPath,
                                                               const ConversionOptions& options) const
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.docx.streaming", pagesDetail(pageCount));
    StructuredAnalysisResult structured;
    {
        PerfStage inner("convert.docx.structured_streaming");
        structured = analyzeStructuredStreaming(pageCount, provider, options, outputPath, true);
    }
    return renderDocxOutput(std::move(structured), outputPath, options);
}

OfficeConversionResult DocumentConverter::convertXlsx(const std::vector<PageImage>& pages,
                                                      const std::filesystem::path& outputPath,
                                                      const ConversionOptions& options) const
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.xlsx", pagesDetail(pages.size()));
    StructuredAnalysisResult structured;
    {
        PerfStage inner("convert.xlsx.structured");
        structured = analyzeStructured(pages, options, outputPath, false);
    }
    // The structured result is moved in and is spent afterwards; the document's analysis ends up
    // in the returned result.
    return renderXlsxOutput(std::move(structured), outputPath, options);
}

OfficeConversionResult DocumentConverter::convertXlsxStreaming(std::size_t pageCount, const PageProvider& provider,
                                                               const std::filesystem::path& outputPath,
                                                               const ConversionOptions& options) const
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.xlsx.streaming", pagesDetail(pageCount));
    StructuredAnalysisResult structured;
    {
        PerfStage inner("convert.xlsx.structured_streaming");
        structured = analyzeStructuredStreaming(pageCount, provider, options, outputPath, false);
    }
    return renderXlsxOutput(std::move(structured), outputPath, options);
}

TextConversionResult DocumentConverter::convertText(const std::vector<PageImage>& pages,
                                                    const ConversionOptions& options) const
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.text", pagesDetail(pages.size()));
    StructuredAnalysisResult structured;
    {
        PerfStage inner("convert.text.structured");
        structured = analyzeStructured(pages, options, kTextOutputName, false);
    }
    return renderTextOutput(std::move(structured), options);
}

TextConversionResult DocumentConverter::convertTextStreaming(std::size_t pageCount, const PageProvider& provider,
                                                             const ConversionOptions& options) const
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage("convert.text.streaming", pagesDetail(pageCount));
    StructuredAnalysisResult structured;
    {
        PerfStage inner("convert.text.structured_streaming");
        structured = analyzeStructuredStreaming(pageCount, provider, options, kTextOutputName, false);
    }
    return renderTextOutput(std::move(structured), options);
}

// Flattens the analysis to one list of placed texts per page, paragraph lines first and table
// cells after. Positions, sizes and confidences are carried over unchanged, so they stay in the
// coordinates of the analysis.
PositionedTextDocument buildPositionedTextDocument(const DocumentAnalysis& analysis)
{
    PositionedTextDocument document;
    document.id = analysis.id;
    document.pages.reserve(analysis.pages.size());
    // Text without an area cannot be placed, so a line of width 0 is dropped even if it was read
    // well; empty text is dropped too.
    const auto usable = [](const std::string& text, double width, double height) {
        return !text.empty() && width > 0.0 && height > 0.0;
    };
    for (const PageAnalysis& source : analysis.pages) {
        PositionedTextPage page;
        page.pageIndex = source.pageIndex;
        // Without a kept page image the page's image stays at its default. positionedLayer asks
        // for the images through keepPageImage.
        if (source.hasFullPageReferenceImage) {
            page.image = source.fullPageReferenceImage;
        }
        const auto addLine = [&](const OcrLine& line, PositionedTextSource kind) {
            if (usable(line.text, line.width, line.height)) {
                page.lines.push_back({line.text, line.x, line.y, line.width, line.height, line.confidence, kind});
            }
        };
        for (const Paragraph& paragraph : source.paragraphs) {
            for (const OcrLine& line : paragraph.lines) {
                addLine(line, PositionedTextSource::ParagraphLine);
            }
        }
        for (const RecognizedTable& table : source.tables) {
            for (const TableCell& cell : table.cells) {
                // A cell's own lines place the text more finely than its box does, so the cell
                // text is used only when there are no lines; adding both would enter the same
                // words twice. A cell whose lines are all unusable adds nothing.
                if (!cell.lines.empty()) {
                    for (const OcrLine& line : cell.lines) {
                        addLine(line, PositionedTextSource::TableCellLine);
                    }
                } else if (usable(cell.text, cell.bbox.width, cell.bbox.height)) {
                    page.lines.push_back({cell.text, cell.bbox.x, cell.bbox.y, cell.bbox.width, cell.bbox.height,
                                          cell.confidence, PositionedTextSource::TableCellText});
                }
            }
        }
        // A page without usable text is still added, so the pages here match those of the analysis
        // one to one.
        document.pages.push_back(std::move(page));
    }
    return document;
}

namespace {

// Shared by the list and streaming forms, which differ in the analyse call they pass in. That call
// must use the options it is handed, not the caller's, or the two settings changed below are lost.
template <typename Analyse>
PositionedTextLayerResult positionedLayer(std::size_t pageCount, const ConversionOptions& options, const char* outerId,
                                          const char* innerId, Analyse&& analyse)
{
    ScopedPerfLogOverride perfOverride(options.forcePerfLog, options.perfLogMinMs);
    PerfStage stage(outerId, pagesDetail(pageCount));
    // Works on a copy, so the caller's options keep their own values for later conversions.
    ConversionOptions keeping = options;
    keeping.keepPageImage = true;
    // The text layer is invisible: its colour is never written.
    keeping.measureInkColors = false;
    AnalyzeResult analyzed;
    {
        PerfStage inner(innerId);
        analyzed = analyse(keeping);
    }
    if (!analyzed.status.ok()) {
        return {analyzed.status, {}};
    }
    if (keeping.cancelled()) {
        return {kCancelled, {}};
    }
    // Built straight from the analysis: no layout planner has run over it, and no report files are
    // written on this path.
    return {{}, buildPositionedTextDocument(analyzed.analysis)};
}

} // namespace

PositionedTextLayerResult DocumentConverter::positionedTextLayer(const std::vector<PageImage>& pages,
                                                                 const ConversionOptions& options) const
{
    // The lambda holds pages by reference, which is enough because positionedLayer calls it before
    // returning.
    return positionedLayer(pages.size(), options, "convert.positioned_text_layer",
                           "convert.positioned_text_layer.analyze",
                           [&](const ConversionOptions& keeping) { return analyze(pages, keeping); });
}

PositionedTextLayerResult DocumentConverter::positionedTextLayerStreaming(std::size_t pageCount,
                                                                          const PageProvider& provider,
                                                                          const ConversionOptions& options) const
{
    return positionedLayer(pageCount, options, "convert.positioned_text_layer.streaming",
                           "convert.positioned_text_layer.analyze_streaming", [&](const ConversionOptions& keeping) {
                               return analyzeStreaming(pageCount, provider, keeping);
                           });
}

} // namespace doc::convert
