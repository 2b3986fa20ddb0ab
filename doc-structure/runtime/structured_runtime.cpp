/*
 * Checks the installed models, starts the page structure pipeline with its OCR provider, and runs
 * images or whole documents through it. The analysis functions call ensureStructuredRuntime first,
 * so the first analysis pays for loading and later ones reuse the runtime while it stays ready.
 * Results leave as two parallel lists, the raw results and the built pages, and
 * applyResultsToDocument relies on that pairing to write them back. Failures are reported as false
 * plus a text in the error argument.
 */
#include "doc-structure/runtime/structured_runtime.h"

#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-domain/config/app_config.h"
#include "doc-domain/document/document.h"
#include "doc-domain/records/error_text.h"
#include "doc-ppstructure/core_ocr_provider.h"
#include "doc-recognition/models/model_directory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace doc::structure {

namespace {

using doc::domain::fail;

using doc::ppstructure::PPStructure;
using doc::ppstructure::StructuredDocumentResult;

// Read from the settings on each check, so a changed preference counts at the next one.
int ocrModelSize()
{
    return AppConfig::instance().prefersFastOcr() ? 0 : 1;
}

// The stage and OCR checks below an "ONNX" folder. The pipeline needs its
// layout and OCR models; another stage whose model is not installed (the
// table structure model is not shipped) is switched off in `config` and
// logged, and the pipeline runs without it.
QStringList onnxRootIssues(const QString& onnxRoot, PPStructure::Config* config)
{
    doc::ppstructure::ModelRegistry registry;
    registry.buildCatalogue();
    QStringList issues;
    for (const QString& id : config->enabledStageIds()) {
        // OCR has its own check below, which depends on the chosen model size.
        if (id == QLatin1String("ocr")) {
            continue;
        }
        QString detail;
        if (registry.checkStage(onnxRoot, id, &detail)) {
            continue;
        }
        if (id == QLatin1String("layout")) {
            issues.append(detail);
            continue;
        }
        qWarning().noquote() << QStringLiteral("[StructuredRuntime] stage off, its model is missing: stage=%1 %2")
                                    .arg(id, detail);
        // Each flag survives unless its own stage is the missing one. With "table" missing,
        // config->table becomes false and the other three keep their values.
        config->docOrientation = config->docOrientation && id != QLatin1String("doc_orientation");
        config->docUnwarping = config->docUnwarping && id != QLatin1String("doc_unwarping");
        config->textlineOrientation = config->textlineOrientation && id != QLatin1String("textline_orientation");
        config->table = config->table && id != QLatin1String("table");
    }
    issues.append(ocrModelIssues(onnxRoot, ocrModelSize()));
    return issues;
}

// Layout regions alone do not count: a page with detected areas but no text, table or seal is
// treated as empty.
bool hasContent(const StructuredDocumentResult& result)
{
    return !result.fullText.isEmpty() || !result.textBlocks.isEmpty() || !result.tables.isEmpty() ||
           !result.sealRegions.isEmpty();
}

// Flattens the rows of cell texts into cells that carry their row and column, each with a span of
// 1 by 1. Rows may differ in length.
QList<doc::domain::PageTable> pageTables(const QList<doc::ppstructure::TableBlock>& tables)
{
    QList<doc::domain::PageTable> out;
    out.reserve(tables.size());
    for (const doc::ppstructure::TableBlock& table : tables) {
        doc::domain::PageTable pageTable;
        pageTable.rows = table.rows;
        pageTable.columns = table.cols;
        pageTable.html = table.html;
        for (int r = 0; r < table.cells.size(); ++r) {
            for (int c = 0; c < table.cells[r].size(); ++c) {
                pageTable.cells.append(doc::domain::PageTableCell{r, c, 1, 1, table.cells[r][c]});
            }
        }
        out.append(pageTable);
    }
    return out;
}

} // namespace

StructuredRuntime::StructuredRuntime() = default;

StructuredRuntime::~StructuredRuntime()
{
    reset();
}

void StructuredRuntime::reset()
{
    // Cleared with the objects, so that a half-finished start cannot pass for a running one.
    ready = false;
    ocrProvider.reset();
    ocrEngine.reset();
    engine.reset();
}

QStringList ocrModelIssues(const QString& onnxRoot, int ocrModelSize)
{
    const QString missing = QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "文字识别所需文件不完整，请重新安装软件");
    // Without the folder one line is enough, so the separate model checks are skipped.
    if (!QFileInfo(QDir(onnxRoot).filePath(QStringLiteral("ocr"))).isDir()) {
        return {missing};
    }
    QStringList issues;
    const doc::convert::ModelLocator locator(onnxRoot.toStdWString(), ocrModelSize);
    if (!locator.locate(doc::convert::ModelKind::ocr_detection).available) {
        issues.append(missing);
    }
    // The recognition model needs two files, and each missing one adds its own line. As the lines
    // share one text, the list can hold it up to three times.
    const doc::convert::ModelLocation recognition = locator.locate(doc::convert::ModelKind::ocr_recognition);
    if (recognition.modelPath.empty()) {
        issues.append(missing);
    }
    if (recognition.auxiliaryPath.empty()) {
        issues.append(missing);
    }
    return issues;
}

QStringList structuredModelIssues(const QString& modelsRoot)
{
    if (modelsRoot.isEmpty() || !QFileInfo(modelsRoot).isDir()) {
        return {QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "识别功能暂不可用")};
    }
    // A throwaway default configuration. Stages switched off in it affect nothing else, and
    // missing optional models are logged but not returned as issues.
    PPStructure::Config config;
    return onnxRootIssues(QDir(modelsRoot).filePath(QStringLiteral("ONNX")), &config);
}

// Missing models take precedence over the ready flag, which only chooses between the two closing
// texts. The result is a message in either state, so it cannot serve as a test for readiness.
QString structuredRuntimeUnavailableReason(const QString& modelsRoot, bool ready)
{
    const QStringList issues = structuredModelIssues(modelsRoot);
    if (!issues.isEmpty()) {
        return issues.join(QLatin1Char('\n'));
    }
    return ready ? QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "页面分析暂不可用") : QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "页面分析尚未就绪");
}

bool ensureStructuredRuntime(StructuredRuntime& runtime, QString* error)
{
    // Repeats the check of ensureStructuredRuntimeAt so that a running runtime skips the model
    // directory lookup.
    if (runtime.ready && runtime.engine && runtime.engine->isReady()) {
        return true;
    }
    return ensureStructuredRuntimeAt(runtime, cachedModelDirectory(), error);
}

bool ensureStructuredRuntimeAt(StructuredRuntime& runtime, const QString& modelsRoot, QString* error)
{
    // A ready runtime is kept even when modelsRoot differs from the one it was started with; call
    // reset() first to switch roots.
    if (runtime.ready && runtime.engine && runtime.engine->isReady()) {
        return true;
    }
    const QString onnxRoot = QDir(modelsRoot).filePath(QStringLiteral("ONNX"));
    PPStructure::Config config;
    config.modelsRoot = onnxRoot;

    // Only the file system is looked at before the models are loaded.
    const QStringList issues = onnxRootIssues(onnxRoot, &config);
    if (!issues.isEmpty()) {
        return fail(error, issues.join(QLatin1Char('\n')));
    }

    // The provider and engine borrow from each other and the pipeline holds
    // the provider, so the old ones go before the new pipeline is stored.
    runtime.reset();
    runtime.engine = PPStructure::create(config);
    // From here on a failure resets the whole record, so callers never see a pipeline without its
    // OCR provider marked as ready.
    if (!runtime.engine->isReady()) {
        runtime.reset();
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "页面分析启动失败"));
    }
    runtime.ocrEngine = std::make_unique<doc::convert::CoreOnnxOcrEngine>();
    // Holds a bare pointer to the OCR engine, which therefore has to be created first and outlive
    // it.
    runtime.ocrProvider = std::make_unique<CoreOcrProvider>(runtime.ocrEngine.get());
    if (!runtime.ocrProvider->initialize(onnxRoot)) {
        runtime.reset();
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "文字识别启动失败，请重启软件后重试。"));
    }
    // The pipeline gets the provider only once it is initialised, and ready is set last, after the
    // steps that can fail.
    runtime.engine->setOcrProvider(runtime.ocrProvider.get());
    runtime.ready = true;
    return true;
}

bool analyzeImageWithStructuredRuntime(StructuredRuntime& runtime, const QImage& image,
                                       StructuredDocumentResult* result, QList<DocEngine::DocPage>* pages,
                                       QString* error, const StructuredProgressCallback& progress)
{
    if (image.isNull()) {
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "图像为空"));
    }
    if (!ensureStructuredRuntime(runtime, error)) {
        return false;
    }
    // The engine pointer is valid here, because ensureStructuredRuntime returns true only with a
    // ready pipeline.
    const StructuredDocumentResult analysed = runtime.engine->analyze(image, progress);
    if (!hasContent(analysed)) {
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "未识别到可导出的页面内容"));
    }
    // Both outputs are optional and are written only on success; after a failure they keep their
    // old contents.
    if (result != nullptr) {
        *result = analysed;
    }
    if (pages != nullptr) {
        *pages = DocEngine::buildDocPages(analysed, image);
    }
    return true;
}

bool analyzeDocumentWithStructuredRuntime(StructuredRuntime& runtime, const Document* document,
                                          QList<StructuredDocumentResult>* results, DocEngine::DocResult* docResult,
                                          QString* error, const StructuredProgressCallback& progress)
{
    // A null document becomes an empty list, which is then reported as nothing to analyse.
    return analyzePagesWithStructuredRuntime(runtime, document != nullptr ? pageCopies(*document) : QList<Page>{},
                                             results, docResult, error, progress);
}

QList<Page> pageCopies(const Document& document)
{
    QList<Page> pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        pages.append(*document.pageAt(i));
    }
    return pages;
}

bool analyzePagesWithStructuredRuntime(StructuredRuntime& runtime, const QList<Page>& pages,
                                       QList<StructuredDocumentResult>* results, DocEngine::DocResult* docResult,
                                       QString* error, const StructuredProgressCallback& progress)
{
    if (pages.isEmpty()) {
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "无文档可解析"));
    }
    // Done once before the loop, so a failed start costs no page work.
    if (!ensureStructuredRuntime(runtime, error)) {
        return false;
    }
    const int count = static_cast<int>(pages.size());
    QList<StructuredDocumentResult> collected;
    QList<DocEngine::DocPage> collectedPages;
    for (int i = 0; i < count; ++i) {
        // A copy reads the pixels through the page image cache and lets
        // them go with the page.
        Page page = pages.at(i);
        const QImage image = page.currentImage();
        // Skipping leaves a gap in the page indexes but not in the output lists.
        if (image.isNull()) {
            continue;
        }
        StructuredProgressCallback relay;
        if (progress) {
            // Maps the progress of one page onto the whole run. On the second of four pages, 50
            // percent gives (100 + 50) / 4 = 37, and the message starts with "p2". Skipped pages
            // still count, so the value can jump. The callback is captured by reference, so the
            // relay must not outlive this call.
            relay = [&progress, i, count](int percent, const QString& stage, const QString& message) {
                progress((i * 100 + percent) / count, stage,
                         QStringLiteral("p%1 %2").arg(i + 1).arg(message.isEmpty() ? stage : message));
            };
        }
        const StructuredDocumentResult analysed = runtime.engine->analyze(image, relay);
        if (!hasContent(analysed)) {
            continue;
        }
        collected.append(analysed);
        // buildDocPages returns one page numbered 0, so each result adds one entry to both lists
        // and they stay aligned. If the second of three pages is empty, the entries carry the
        // indexes 0 and 2.
        for (DocEngine::DocPage& built : DocEngine::buildDocPages(analysed, image)) {
            built.pageIndex = i;
            collectedPages.append(built);
        }
    }
    // Empty pages are tolerated one by one; the run fails only if no page gave content.
    if (collected.isEmpty()) {
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/runtime/structured_runtime", "没有可导出的页面内容"));
    }
    if (results != nullptr) {
        *results = collected;
    }
    if (docResult != nullptr) {
        docResult->pages = collectedPages;
    }
    return true;
}

void applyResultsToDocument(Document* document, const QList<StructuredDocumentResult>& results,
                            const DocEngine::DocResult& docResult, const QString& source)
{
    if (document == nullptr) {
        return;
    }
    // Stops at the end of the shorter list, as an entry without its partner has no page to go to.
    for (int i = 0; i < results.size() && i < docResult.pages.size(); ++i) {
        const int index = docResult.pages[i].pageIndex;
        // The document may have lost pages since the analysis, so an index outside it is skipped.
        // Pages are matched by position alone: after a reorder the result goes to whatever page
        // now stands there.
        if (index < 0 || index >= document->pageCount()) {
            continue;
        }
        const StructuredDocumentResult& result = results[i];
        Page* page = document->page(index);
        page->setFullText(result.fullText);
        page->setMarkdown(result.markdown);
        // Stores the region labels in layout order, such as "title" or "table", and not the
        // recognised text, which went into setFullText.
        QStringList labels;
        for (const doc::ppstructure::PageLayoutRegion& region : result.layoutRegions) {
            labels.append(region.type);
        }
        page->setTextBlocks(labels);
        page->setHasSealRegions(!result.sealRegions.isEmpty());
        page->setTables(pageTables(result.tables));
        // Follows the layout regions, in step with the labels stored above, and not
        // result.textBlocks.
        page->setHasTextBlocks(!result.layoutRegions.isEmpty());
        page->setHasTables(!result.tables.isEmpty());
        page->setStructureSource(source);
    }
}

} // namespace doc::structure
