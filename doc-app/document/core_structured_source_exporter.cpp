#include "doc-app/document/core_structured_source_exporter.h"

#include "doc-app/document/dual_layer_recognition.h"
#include "doc-app/document/missing_models.h"
#include "doc-app/document/own_text_pages.h"
#include "doc-app/document/page_recognition_pipeline.h"
#include "doc-domain/records/error_text.h"

#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/core/wide_path.h"
#include "doc-domain/config/app_config.h"
#include "doc-domain/memory/heap_reuse.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-fileio/pdf/pdf_page_picture.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-ppstructure/rgb_page_image.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-structure/export/dualpdfexporter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace doc::app {

namespace {

using doc::domain::fail;

using doc::fileio::OutputFileTransaction;
using doc::structure::ExportOutputFormat;
using ProvidedPage = CoreStructuredSourceExporter::ProvidedPage;
using Progress = CoreStructuredSourceExporter::Progress;
using Cancel = std::function<bool()>;
using ModelSkipped = std::function<void(const doc::convert::SkippedModel&)>;

QString cancelledMessage()
{
    return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "导出已取消");
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// As UTF-8: the standard library's own wide conversion goes through the
// classic locale and throws on the first non-ASCII character ("导出.docx").
std::filesystem::path fsPath(const QString& path)
{
    return doc::convert::filesystemPath(path.toStdWString());
}

doc::convert::ConversionOptions defaultExportAnalyzeOptions()
{
    static const QString modelsRoot = cachedModelDirectory();
    doc::convert::ConversionOptions options;
    if (!modelsRoot.isEmpty()) {
        options.modelsRoot = fsPath(modelsRoot);
    }
    const AppConfig& config = AppConfig::instance();
    options.ocrModelSize = config.prefersFastOcr() ? 0 : 1;
    options.inferenceThreads = config.inferenceThreads();
    // The runtime's own pool keeps, for the rest of the export, the most
    // every model ever asked of it: some 200 MB more at the high profile's
    // threads, for no processor time saved. Freed tensors stay in the C
    // library's heap for the next page instead (keepFreedMemoryForReuse).
    options.enableCpuArena = false;
    options.enableMemoryPattern = config.isHighInferenceProfile();
    options.keepPageImage = false;
    // The layout, table and orientation models are optional: a page whose
    // model is missing is still read by OCR instead of failing the export.
    options.failOnEngineError = false;
    return options;
}

doc::convert::PageImage makeExportPageImage(const QImage& image, int pageIndex, double dpi, const QSizeF& pageSizePt,
                                            const QString& sourceId)
{
    const double d = dpi > 0 ? dpi : 300.0;
    doc::convert::PageImage page = doc::ppstructure::rgbPageImage(image);
    page.pageIndex = pageIndex;
    const bool sizeValid = pageSizePt.width() >= 0 && pageSizePt.height() >= 0;
    page.widthPt = sizeValid && pageSizePt.width() > 0 ? pageSizePt.width() : page.width / d * 72.0;
    page.heightPt = sizeValid && pageSizePt.height() > 0 ? pageSizePt.height() : page.height / d * 72.0;
    page.dpiX = page.widthPt > 0 ? page.width / (page.widthPt / 72.0) : d;
    page.dpiY = page.heightPt > 0 ? page.height / (page.heightPt / 72.0) : d;
    page.sourceId = sourceId.toStdString();
    return page;
}

// The source JPEGs of a dual-layer PDF's pages, for the writer to store as
// they are while the recognised pixels are still their decode. Each waits
// from when its page is fetched until the writer takes it; pages are fetched
// at most a few ahead. Used on the calling thread only.
class KeptPictures {
public:
    void note(std::size_t index, const ProvidedPage& provided, const doc::convert::PageImage& page)
    {
        if (!provided.keptJpeg.isEmpty()) {
            kept_[index] = {provided.keptJpeg, page.pixelOwner};
        }
    }

    // Page `index`'s JPEG, or nothing; earlier pages' are dropped.
    QByteArray take(std::size_t index, const doc::convert::PageImage& recognised)
    {
        const auto after = kept_.upper_bound(index);
        QByteArray jpeg;
        if (after != kept_.begin() && std::prev(after)->first == index) {
            const Kept& kept = std::prev(after)->second;
            // A page the recognition turned upright has pixels of its own:
            // its JPEG would show the page turned under a text layer placed
            // for the upright one.
            const bool same = recognised.pixelOwner && !kept.pixels.owner_before(recognised.pixelOwner)
                && !recognised.pixelOwner.owner_before(kept.pixels);
            jpeg = same ? kept.jpeg : QByteArray();
        }
        kept_.erase(kept_.begin(), after);
        return jpeg;
    }

private:
    struct Kept {
        QByteArray jpeg;
        std::weak_ptr<const void> pixels;
    };
    std::map<std::size_t, Kept> kept_;
};

bool writeTextOutputFile(const QString& path, const QString& text, const QString& encodingName, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                "无法写入文本文件：%1")
                        .arg(path));
    }
    // Any encoding Qt knows by name (GBK, Big5 and the like through ICU);
    // an unknown name writes UTF-8. No byte-order mark.
    QStringEncoder encoder(encodingName.toLatin1().constData());
    if (!encoder.isValid()) {
        encoder = QStringEncoder(QStringConverter::Utf8);
    }
    const QByteArray bytes = encoder.encode(text);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                "无法保存文本文件：%1")
                        .arg(path));
    }
    return true;
}

QString pageCountText(int page, int pages)
{
    return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "第 %1 / %2 页")
        .arg(page)
        .arg(pages);
}

// Maps the converter's progress onto base .. base + span percent.
std::function<void(const doc::convert::ProgressUpdate&)> progressAdapter(const Progress& progress, unsigned base,
                                                                         unsigned span)
{
    if (!progress) {
        return {};
    }
    return [progress, base, span](const doc::convert::ProgressUpdate& update) {
        unsigned percent = base;
        if (update.total > 0) {
            const unsigned done = update.current > 0 ? unsigned(std::min(update.current, update.total)) * span : 0u;
            percent = base + done / unsigned(update.total);
        }
        // The converter counts pages in Chinese ("第 i / n 页", before and after
        // each page); the count is shown in the user's language.
        static const QRegularExpression counter(QStringLiteral("^第 (\\d+) / (\\d+) 页$"));
        const QString detail = fromUtf8(update.detail);
        const QRegularExpressionMatch page = counter.match(detail);
        progress(int(percent), fromUtf8(update.message),
                 page.hasMatch() ? pageCountText(page.captured(1).toInt(), page.captured(2).toInt()) : detail);
    };
}

doc::convert::ConversionOptions optionsFor(const Cancel& cancel, const Progress& progress, unsigned base, unsigned span,
                                           const ModelSkipped& skipped)
{
    doc::convert::ConversionOptions options = defaultExportAnalyzeOptions();
    options.modelSkipped = skipped;
    options.isCancelled = [cancel] {
        return cancel ? cancel() : false;
    };
    options.progress = progressAdapter(progress, base, span);
    return options;
}

bool writeDualOutput(const QString& formatId, const doc::convert::PositionedTextDocument& document,
                     const QString& outputPath, QString* error, const DocEngine::KeptPageJpeg& keptJpeg,
                     const DocEngine::CopiedPageOf& copiedPage)
{
    return formatId == QLatin1String("dual_pdf")
        ? DocEngine::DualPdfExporter::exportToFile(document, outputPath, error, keptJpeg, copiedPage)
        : OfdWriter::exportDualDocument(document, outputPath, 92, error);
}

// The converter's failures carry English texts for the log; the user reads
// what the failure means. Texts the converter already words for users
// (in Chinese) pass through.
QString userMessageOf(const doc::convert::Status& status)
{
    const QString message = fromUtf8(status.message);
    if (std::any_of(message.cbegin(), message.cend(), [](QChar c) { return c.unicode() > 0x7F; })) {
        return message;
    }
    qWarning().noquote() << "[CoreStructuredSourceExporter] conversion failed: code=" << status.code
                         << "message=" << message;
    if (status.isCancelled()) {
        return cancelledMessage();
    }
    if (message.contains(QLatin1String("model"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("dictionary"), Qt::CaseInsensitive)) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                           "文字识别所需文件不完整，请重新安装软件");
    }
    switch (status.code) {
    case 2:
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                           "无法写入输出文件");
    case 3:
    case 4:
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                           "文字识别运行失败，请重启软件后重试。");
    case 5:
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                           "页面过大或图像格式不受支持");
    default:
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                           "页面内容无法导出");
    }
}

// A text layer that fails its check is a fault of the recognition, not of
// the user's pages; the details go to the log.
QString invalidLayerMessage(const DocEngine::PositionedTextValidation& validation)
{
    qWarning().noquote() << "[CoreStructuredSourceExporter] text layer rejected:"
                         << fromUtf8(validation.issues.front());
    return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                       "识别出的文字层无效，无法写入");
}

bool checkStatus(const doc::convert::Status& status, QString* error)
{
    return status.ok() || fail(error, userMessageOf(status));
}

bool writeOfficeOrText(doc::convert::DocumentConverter* converter, const std::vector<doc::convert::PageImage>* pages,
                       std::size_t pageCount, const doc::convert::PageProvider& provider, const QString& outputPath,
                       const ExportOutputFormat& format, const QString& textEncoding,
                       const doc::convert::ConversionOptions& options, QString* error)
{
    if (format.id == QLatin1String("txt")) {
        const doc::convert::TextConversionResult result = pages
            ? converter->convertText(*pages, options)
            : converter->convertTextStreaming(pageCount, provider, options);
        return checkStatus(result.status, error)
            && writeTextOutputFile(outputPath, fromUtf8(result.text), textEncoding, error);
    }
    const bool xlsx = format.id == QLatin1String("xlsx");
    const std::filesystem::path target = fsPath(outputPath);
    doc::convert::OfficeConversionResult result;
    if (pages) {
        result
            = xlsx ? converter->convertXlsx(*pages, target, options) : converter->convertDocx(*pages, target, options);
    } else {
        result = xlsx ? converter->convertXlsxStreaming(pageCount, provider, target, options)
                      : converter->convertDocxStreaming(pageCount, provider, target, options);
    }
    return checkStatus(result.status, error);
}

bool isDualFormat(const QString& id)
{
    return id == QLatin1String("dual_pdf") || id == QLatin1String("dual_ofd");
}

// One page of a dual-layer output: recognised on its own, so its text layer
// does not depend on the pages around it, and checked before it is written.
doc::convert::Status recognisePage(doc::convert::DocumentConverter& converter, std::size_t index,
                                   std::size_t pageCount, const doc::convert::PageProvider& pageSource,
                                   doc::convert::ConversionOptions pageOptions, const Progress& progress,
                                   doc::convert::PositionedTextPage* out)
{
    if (!out) {
        return {1, "positioned page output is null"};
    }
    if (progress) {
        pageOptions.progress = [progress, index, pageCount](const doc::convert::ProgressUpdate& update) {
            unsigned inner = 0;
            if (update.total > 0) {
                inner = (update.current > 0 ? unsigned(std::min(update.current, update.total)) * 85u : 0u)
                    / unsigned(update.total);
            }
            const unsigned percent
                = (unsigned(index) * 85u + inner) / unsigned(std::max<std::size_t>(1, pageCount)) + 5u;
            // Each page is converted on its own, so the converter's own
            // counter would always read 1 / 1: count the document's pages.
            progress(int(percent), fromUtf8(update.message), pageCountText(int(index) + 1, int(pageCount)));
        };
    }
    const doc::convert::PageProvider single = [&pageSource, index](std::size_t, doc::convert::PageImage* page) {
        return pageSource(index, page);
    };
    doc::convert::PositionedTextLayerResult layer = converter.positionedTextLayerStreaming(1, single, pageOptions);
    if (!layer.status.ok()) {
        return layer.status;
    }
    if (layer.document.pages.size() != 1) {
        return {4, "fixed text layer did not produce exactly one page"};
    }
    // A line recognised over a huge heading or said twice costs that line,
    // never the page.
    if (const int dropped = DocEngine::dropUnplaceableLines(&layer.document.pages.front())) {
        qWarning().noquote() << QStringLiteral("[CoreStructuredSourceExporter] page %1: %2 text lines left out "
                                               "(oversized or repeated)")
                                    .arg(index + 1)
                                    .arg(dropped);
    }
    const DocEngine::PositionedTextValidation validation = DocEngine::validatePositionedTextDocument(layer.document);
    if (!validation.issues.empty()) {
        return {4, invalidLayerMessage(validation).toStdString()};
    }
    *out = std::move(layer.document.pages.front());
    return {};
}

// Several pages recognised at once, each by a converter of its own; the
// writer still receives them in order on this thread, and every callback of
// the request is called here.
std::unique_ptr<doc::app::PageRecognitionPipeline>
recognitionPipeline(const std::vector<doc::convert::DocumentConverter*>& converters, std::size_t pageCount,
                    const doc::convert::PageProvider& pageProvider, const doc::convert::ConversionOptions& options,
                    const Cancel& cancel, const Progress& progress, const OwnTextPages* own)
{
    auto recognise = [pageCount, options, progress, own](doc::convert::DocumentConverter& converter,
                                                        std::size_t index, doc::convert::PageImage page,
                                                        const std::function<bool()>& stopped,
                                                        const doc::app::PageRecognitionPipeline::Post& post,
                                                        doc::convert::PositionedTextPage* out) {
        if (own && own->ownPage(index, page, out)) {
            return doc::convert::Status{};
        }
        doc::convert::ConversionOptions pageOptions = options;
        pageOptions.isCancelled = stopped;
        const Progress posted = progress
            ? Progress([progress, post](int percent, const QString& stage, const QString& detail) {
                  post([progress, percent, stage, detail] { progress(percent, stage, detail); });
              })
            : Progress();
        const doc::convert::PageProvider handed = [&page](std::size_t, doc::convert::PageImage* into) {
            *into = page;
            return doc::convert::Status{};
        };
        return recognisePage(converter, index, pageCount, handed, std::move(pageOptions), posted, out);
    };
    return std::make_unique<doc::app::PageRecognitionPipeline>(converters, pageCount, pageProvider,
                                                                std::move(recognise), cancel);
}

// The recognised pages of a dual-layer output (merged or one file per
// page), to be taken in order: up to one page per converter is recognised
// at once while the writer takes the earlier ones. A failure carries the
// text the user reads.
DocEngine::PositionedPageProvider recognisedPages(const std::vector<doc::convert::DocumentConverter*>& converters,
                                                  std::size_t pageCount, const doc::convert::PageProvider& pageProvider,
                                                  const Cancel& cancel, const Progress& progress,
                                                  const OwnTextPages* own, const ModelSkipped& skipped)
{
    doc::convert::DocumentConverter* converter = converters.front();
    doc::convert::ConversionOptions options = optionsFor(cancel, progress, 5, 85, skipped);
    options.inferenceThreads = dualLayerRecognition().threads;
    std::shared_ptr<doc::app::PageRecognitionPipeline> pipeline;
    if (converters.size() > 1 && pageCount > 1) {
        pipeline = recognitionPipeline(converters, pageCount, pageProvider, options, cancel, progress, own);
    }
    return [converter, pipeline, pageCount, pageProvider, options, progress, own](
               std::size_t index, doc::convert::PositionedTextPage* out) -> doc::convert::Status {
        if (!out) {
            return {1, "positioned page output is null"};
        }
        // What the pages before left free in the heap goes back to the system
        // once a page is written: the holes between blocks still held by
        // pages in flight would otherwise stay resident, and add up over a
        // long export, for the few page faults the next page saves.
        doc::domain::returnFreedMemory();
        doc::convert::Status status;
        if (pipeline) {
            status = pipeline->take(index, out);
        } else {
            doc::convert::PageImage image;
            status = pageProvider(index, &image);
            if (status.ok() && !(own && own->ownPage(index, image, out))) {
                const doc::convert::PageProvider handed = [&image](std::size_t, doc::convert::PageImage* into) {
                    *into = image;
                    return doc::convert::Status{};
                };
                status = recognisePage(*converter, index, pageCount, handed, options, progress, out);
            }
        }
        return status.ok() ? status : doc::convert::Status{status.code, userMessageOf(status).toStdString()};
    };
}

// Merged output: pages are pulled as the conversion needs them, and a
// dual-layer output is written one page at a time, in order.
bool writeCoreOutput(const std::vector<doc::convert::DocumentConverter*>& converters, std::size_t pageCount,
                     const doc::convert::PageProvider& pageProvider, const QString& outputPath,
                     const ExportOutputFormat& format, const QString& textEncoding, const Cancel& cancel,
                     const Progress& progress, QString* error, const DocEngine::KeptPageJpeg& keptJpeg,
                     OwnTextPages* own, const ModelSkipped& skipped)
{
    if (!isDualFormat(format.id)) {
        return writeOfficeOrText(converters.front(), nullptr, pageCount, pageProvider, outputPath, format,
                                 textEncoding, optionsFor(cancel, progress, 5, 85, skipped), error);
    }
    const DocEngine::PositionedPageProvider layerPage
        = recognisedPages(converters, pageCount, pageProvider, cancel, progress, own, skipped);
    return format.id == QLatin1String("dual_pdf")
        ? DocEngine::DualPdfExporter::exportToFile(pageCount, layerPage, outputPath, error, keptJpeg,
                                                   [own](std::size_t index) { return own ? own->take(index) : DocEngine::CopiedPdfPage(); })
        : OfdWriter::exportDualDocument(pageCount, layerPage, outputPath, 92, error);
}

QString sourceIdOf(const ProvidedPage& page, int index)
{
    return page.sourcePath.isEmpty() ? QStringLiteral("provided-page-%1").arg(index + 1) : page.sourcePath;
}

QString emptyPageMessage(const QString& providerError, int index)
{
    return providerError.isEmpty()
        ? QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "第 %1 页图像为空")
              .arg(index + 1)
        : providerError;
}

// Pages finish out of order, and reading, recognising and writing report
// on their own: the bar shown never moves back. Calls come from one thread.
Progress rising(const Progress& progress)
{
    if (!progress) {
        return {};
    }
    auto shown = std::make_shared<int>(0);
    return [progress, shown](int percent, const QString& stage, const QString& detail) {
        *shown = std::max(*shown, percent);
        progress(*shown, stage, detail);
    };
}

bool cancelled(const Cancel& cancel)
{
    return cancel && cancel();
}

void report(const Progress& progress, int percent, const QString& stage, const QString& detail)
{
    if (progress) {
        progress(percent, stage, detail);
    }
}

bool publish(OutputFileTransaction& transaction, QString* error)
{
    QString message;
    if (!transaction.publish(&message)) {
        return fail(error, message);
    }
    return true;
}

bool failCancelled(OutputFileTransaction& transaction, QString* error)
{
    transaction.discardStaged();
    return fail(error, cancelledMessage());
}

// Publishes the staged files and reports them as the export's outputs.
bool publishOutputs(OutputFileTransaction& transaction, const QList<QString>& targets, const Progress& progress,
                    const QString& detail, QString* error, QList<QString>* outputs)
{
    if (!publish(transaction, error)) {
        return false;
    }
    if (outputs) {
        *outputs = targets;
    }
    report(progress, 100, QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "导出完成"), detail);
    return true;
}

// The request's pages as the conversion asks for them; for a dual-layer
// PDF their source JPEGs are noted in `kept`.
doc::convert::PageProvider conversionPagesOf(const CoreStructuredSourceExporter::PagesRequest& request,
                                             KeptPictures* kept, OwnTextPages* own)
{
    return [&request, kept, own](std::size_t index, doc::convert::PageImage* out) -> doc::convert::Status {
        if (!out) {
            return {1, "page output is null"};
        }
        if (cancelled(request.cancel)) {
            return doc::convert::Status::cancelled();
        }
        QString providerError;
        const ProvidedPage page = request.pageProvider(int(index), &providerError);
        if (page.image.isNull()) {
            return {1, emptyPageMessage(providerError, int(index)).toStdString()};
        }
        *out = makeExportPageImage(page.image, int(index), page.dpi, page.pageSizePt, sourceIdOf(page, int(index)));
        if (kept) {
            kept->note(index, page, *out);
        }
        if (own && page.ownText) {
            own->note(index, page.sourcePath, page.pageIndex, page.ownLines);
        }
        return {};
    };
}

bool writeProvidedPagesMergeTransactionally(const std::vector<doc::convert::DocumentConverter*>& converters,
                                            const CoreStructuredSourceExporter::PagesRequest& request, QString* error,
                                            QList<QString>* outputs)
{
    const QString target = QFileInfo(request.outputPath).absoluteFilePath();
    OutputFileTransaction transaction;
    const QString stage = OutputFileTransaction::stagePathFor(request.outputPath);
    transaction.append(stage, target);
    KeptPictures kept;
    OwnTextPages own;
    const doc::convert::PageProvider provider = conversionPagesOf(request, &kept, &own);
    const DocEngine::KeptPageJpeg keptJpeg = [&kept](std::size_t index, const doc::convert::PageImage& recognised) {
        return kept.take(index, recognised);
    };
    QString writeError;
    if (!writeCoreOutput(converters, std::size_t(request.pageCount), provider, stage, request.format,
                         request.textEncoding, request.cancel, request.progress, &writeError, keptJpeg, &own,
                         request.modelSkipped)) {
        transaction.discardStaged();
        return fail(error, transaction.namedForTargets(writeError));
    }
    if (cancelled(request.cancel)) {
        return failCancelled(transaction, error);
    }
    return publishOutputs(transaction, {target}, request.progress, QFileInfo(request.outputPath).fileName(), error,
                          outputs);
}

QString perPageTarget(const QString& outputPath, const ExportOutputFormat& format, int index, int pageCount)
{
    const QFileInfo info(outputPath);
    const int digits = int(QString::number(pageCount).size());
    const QString number = QStringLiteral("%1").arg(index + 1, std::max(3, digits), 10, QLatin1Char('0'));
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + QLatin1Char('_') + number + format.extension);
}

// One file per page. Dual-layer pages are recognised as for a merged output,
// several at once, and each is written to its own file as its turn comes;
// Word, Excel and text pages are converted one after another.
bool writeProvidedPagesPerPageTransactionally(const std::vector<doc::convert::DocumentConverter*>& converters,
                                              const CoreStructuredSourceExporter::PagesRequest& request, QString* error,
                                              QList<QString>* outputs)
{
    OutputFileTransaction transaction;
    QList<QString> targets;
    const int count = request.pageCount;
    const bool dual = isDualFormat(request.format.id);
    KeptPictures kept;
    OwnTextPages own;
    const doc::convert::PageProvider provider
        = conversionPagesOf(request, dual ? &kept : nullptr, dual ? &own : nullptr);
    const DocEngine::PositionedPageProvider layerPages
        = dual ? recognisedPages(converters, std::size_t(count), provider, request.cancel, request.progress, &own,
                                 request.modelSkipped)
               : DocEngine::PositionedPageProvider();
    for (int i = 0; i < count; ++i) {
        if (cancelled(request.cancel)) {
            return failCancelled(transaction, error);
        }
        const QString target = perPageTarget(request.outputPath, request.format, i, count);
        const QString stage = OutputFileTransaction::stagePathFor(target);
        transaction.append(stage, target);
        targets.append(target);
        QString writeError;
        bool written = false;
        if (dual) {
            doc::convert::PositionedTextDocument document;
            document.pages.resize(1);
            const doc::convert::Status status = layerPages(std::size_t(i), &document.pages.front());
            written = status.ok()
                ? writeDualOutput(request.format.id, document, stage, &writeError,
                                  [&kept, i](std::size_t, const doc::convert::PageImage& recognised) {
                                      return kept.take(std::size_t(i), recognised);
                                  },
                                  [&own, i](std::size_t) { return own.take(std::size_t(i)); })
                : fail(&writeError, fromUtf8(status.message));
        } else {
            // Page i fills its share of the bar.
            const int first = i * 95 / count;
            const int next = (i + 1) * 95 / count;
            report(request.progress, first,
                   QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                               "正在生成页面内容"),
                   QStringLiteral("%1 / %2").arg(i + 1).arg(count));
            std::vector<doc::convert::PageImage> pages(1);
            const doc::convert::Status fetched = provider(std::size_t(i), &pages.front());
            pages.front().pageIndex = 0;
            written = fetched.ok()
                ? writeOfficeOrText(converters.front(), &pages, 1, {}, stage, request.format, request.textEncoding,
                                    optionsFor(request.cancel, request.progress, unsigned(first),
                                               unsigned(next - first), request.modelSkipped),
                                    &writeError)
                : fail(&writeError, userMessageOf(fetched));
        }
        if (!written) {
            transaction.discardStaged();
            return fail(error,
                        writeError.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                          "第 %1 个输出导出失败")
                                  .arg(i + 1)
                            : transaction.namedForTargets(writeError));
        }
    }
    if (cancelled(request.cancel)) {
        return failCancelled(transaction, error);
    }
    return publishOutputs(transaction, targets, request.progress, QFileInfo(request.outputPath).absolutePath(), error,
                          outputs);
}

// Pages of a source file, read only when the conversion asks for them.
struct SourcePages {
    int start = 0;
    int total = 0;
    int count = 0;
};

bool rangeOf(int total, int firstPage, int pageCount, SourcePages* pages)
{
    pages->total = total;
    pages->start = std::max(0, std::min(firstPage, total));
    const int available = total - pages->start;
    pages->count = pageCount >= 0 && pageCount < available ? pageCount : available;
    return pages->count >= 1;
}

int cappedPdfDpi(const QSizeF& points, int requested)
{
    int dpi = requested > 0 ? requested : 300;
    const double larger = std::max(std::round(points.width() * dpi / 72.0), std::round(points.height() * dpi / 72.0));
    // Bounds the memory of a rendered page at large paper sizes.
    if (larger > 4800) {
        dpi = std::max(72, int(4800.0 / larger * dpi + 0.5));
    }
    return dpi;
}

} // namespace

CoreStructuredSourceExporter::CoreStructuredSourceExporter()
    : converter_(std::make_unique<doc::convert::DocumentConverter>())
{
}

CoreStructuredSourceExporter::~CoreStructuredSourceExporter() = default;

void CoreStructuredSourceExporter::setRecognitionWorkers(int workers)
{
    recognitionWorkers_ = std::max(0, workers);
}

std::vector<doc::convert::DocumentConverter*> CoreStructuredSourceExporter::convertersFor(const PagesRequest& request)
{
    std::size_t workers = 1;
    if (isDualFormat(request.format.id) && request.pageCount > 1) {
        workers = recognitionWorkers_ > 0 ? std::size_t(recognitionWorkers_) : dualLayerRecognition().pages;
        workers = std::min(workers, std::size_t(request.pageCount));
    }
    // Extra converters stay loaded for the exporter's next output.
    while (helpers_.size() + 1 < workers) {
        helpers_.push_back(std::make_unique<doc::convert::DocumentConverter>());
    }
    std::vector<doc::convert::DocumentConverter*> converters{converter_.get()};
    for (std::size_t i = 0; i + 1 < workers; ++i) {
        converters.push_back(helpers_[i].get());
    }
    return converters;
}

bool CoreStructuredSourceExporter::supportsFormat(const QString& format)
{
    static const char* const ids[] = {"docx", "xlsx", "txt", "dual_pdf", "dual_ofd"};
    return std::any_of(std::begin(ids), std::end(ids),
                       [&format](const char* id) { return format == QLatin1String(id); });
}

bool CoreStructuredSourceExporter::exportProvidedPages(const PagesRequest& request, QString* error,
                                                       QList<QString>* outputs)
{
    if (!supportsFormat(request.format.id) || request.pageCount < 1 || !request.pageProvider) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                "导出请求无效，请重新选择格式后重试。"));
    }
    PagesRequest forward = request;
    forward.progress = rising(request.progress);
    MissingModels missing;
    forward.modelSkipped = [&missing](const doc::convert::SkippedModel& skipped) { missing.note(skipped); };
    const bool ok = request.outputMode == 1 && request.pageCount >= 2
        ? writeProvidedPagesPerPageTransactionally(convertersFor(request), forward, error, outputs)
        : writeProvidedPagesMergeTransactionally(convertersFor(request), forward, error, outputs);
    const QString notice = missing.notice();
    if (!notice.isEmpty() && request.notice) {
        request.notice(notice);
    }
    return ok;
}

bool CoreStructuredSourceExporter::readScannedPdfPage(PdfiumWrapper& pdf, const QString& path, int pageIndex,
                                                      ProvidedPage* page)
{
    const QSizeF points = pdf.pageSize(pageIndex);
    if (points.width() < 0.1 || points.height() < 0.1) {
        return false;
    }
    std::optional<doc::fileio::PdfPageScan> scan = doc::fileio::readPageScan(pdf, path, pageIndex);
    if (!scan) {
        return false;
    }
    const int scanDpi = int(std::lround(scan->image.width() * 72.0 / points.width()));
    const double dpiY = scan->image.height() * 72.0 / points.height();
    // Only a picture shown at its own proportions is the page as seen.
    const bool square = std::abs(dpiY - scanDpi) <= 0.01 * scanDpi;
    if (!square || scanDpi < 72 || cappedPdfDpi(points, scanDpi) != scanDpi) {
        return false;
    }
    page->image = std::move(scan->image);
    page->keptJpeg = std::move(scan->jpeg);
    page->dpi = scanDpi;
    page->pageSizePt = points;
    page->sourcePath = path;
    page->pageIndex = pageIndex;
    return true;
}

bool CoreStructuredSourceExporter::readTextPdfPage(PdfiumWrapper& pdf, const QString& path, int pageIndex, int dpi,
                                                   ProvidedPage* page)
{
    const QSizeF points = pdf.pageSize(pageIndex);
    if (points.width() < 0.1 || points.height() < 0.1 || !pdf.hasTextOnPage(pageIndex)) {
        return false;
    }
    const QList<PdfTextLine> lines = pdf.textLines(pageIndex);
    QImage image = lines.isEmpty() ? QImage() : pdf.renderPage(pageIndex, dpi, false, false);
    if (image.isNull()) {
        return false;
    }
    const double sx = image.width() / points.width();
    const double sy = image.height() / points.height();
    page->ownLines.clear();
    for (const PdfTextLine& line : lines) {
        page->ownLines.push_back({line.text.toStdString(), line.box.x() * sx, line.box.y() * sy,
                                  line.box.width() * sx, line.box.height() * sy, 1.0,
                                  doc::convert::PositionedTextSource::ParagraphLine});
    }
    page->image = std::move(image);
    page->dpi = dpi;
    page->pageSizePt = points;
    page->sourcePath = path;
    page->pageIndex = pageIndex;
    page->ownText = true;
    return true;
}

namespace {

QString cannotOpenPdf(const QString& path)
{
    return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "无法打开 PDF：%1")
        .arg(path);
}

} // namespace

bool CoreStructuredSourceExporter::exportFile(const Request& request, QString* error)
{
    if (!supportsFormat(request.format.id)) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                "暂不支持导出为此格式：%1")
                        .arg(request.format.id));
    }
    report(request.progress, 0,
           QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "正在准备导出"),
           QFileInfo(request.outputPath).fileName());
    PagesRequest pages;
    pages.outputPath = request.outputPath;
    pages.format = request.format;
    pages.outputMode = request.outputMode;
    pages.textEncoding = request.textEncoding;
    pages.progress = rising(request.progress);
    pages.cancel = request.cancel;
    pages.notice = request.notice;

    const QString suffix = QFileInfo(request.sourcePath).suffix().toLower();
    const QString path = request.sourcePath;
    const Progress progress = pages.progress;
    SourcePages range;
    const auto renderReport = [progress](const SourcePages& range, int index) {
        // Page `index` is read as its share of the bar (5 to 90 %) begins.
        report(progress, 5 + index * 85 / std::max(1, range.count),
               QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "正在渲染页面"),
               QStringLiteral("%1 / %2").arg(range.start + index + 1).arg(range.total));
    };
    if (suffix == QLatin1String("pdf")) {
        auto pdf = std::make_shared<PdfiumWrapper>(nullptr);
        if (!pdf->open(path)) {
            return fail(error, cannotOpenPdf(path));
        }
        if (!rangeOf(pdf->pageCount(), request.firstPage, request.pageCount, &range)) {
            return fail(error,
                        QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                    "PDF 没有可导出的页面：%1")
                            .arg(path));
        }
        const int renderDpi = request.renderDpi;
        // A dual-layer output keeps the text a page has; a dual-layer PDF
        // copies such a page whole, so its picture is only a small stand-in.
        const bool dual = isDualFormat(request.format.id);
        const bool copies = request.format.id == QLatin1String("dual_pdf");
        // PDFium keeps what it read of each page (a scan's whole JPEG) in the
        // open document until it closes: the file is opened afresh after each
        // scan read from it, and once rendered pages left a few scans' worth
        // (their fonts are worth keeping for the next page). Scans kept for
        // a dozen pages were megabytes more at every page count, in blocks
        // among the pages' working memory that the heap could not give back;
        // opening the file takes well under a millisecond.
        auto readSinceOpen = std::make_shared<qint64>(0);
        pages.pageProvider = [pdf, path, range, renderDpi, renderReport, dual, copies,
                              readSinceOpen](int index, QString* pageError) {
            constexpr qint64 kReopenAfterBytes = 16 * 1024 * 1024;
            if (*readSinceOpen >= kReopenAfterBytes) {
                pdf->close();
                *readSinceOpen = 0;
                if (!pdf->open(path)) {
                    *pageError = cannotOpenPdf(path);
                    return ProvidedPage();
                }
            }
            ProvidedPage page;
            const int p = range.start + index;
            const QSizeF points = pdf->pageSize(p);
            if (points.width() < 0.1 || points.height() < 0.1) {
                *pageError = QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                         "PDF 第 %1 页尺寸无效")
                                 .arg(p + 1);
                return page;
            }
            if (dual && readTextPdfPage(*pdf, path, p, copies ? 72 : cappedPdfDpi(points, renderDpi), &page)) {
                renderReport(range, index);
                return page;
            }
            if (readScannedPdfPage(*pdf, path, p, &page)) {
                *readSinceOpen = kReopenAfterBytes;
                renderReport(range, index);
                return page;
            }
            // Another scanned page (one picture filling it) is read at the
            // picture's own resolution, so the dual-layer page keeps its pixels.
            double coverage = 0;
            int pictures = 0;
            const QSize picture = pdf->probeDominantImage(p, &coverage, &pictures);
            const int nativeDpi = picture.isValid() && pictures == 1 && coverage >= 0.98
                ? int(std::lround(picture.width() * 72.0 / points.width()))
                : 0;
            const int dpi = cappedPdfDpi(points, nativeDpi >= 72 ? nativeDpi : renderDpi);
            renderReport(range, index);
            page.image = pdf->renderPage(p, dpi, false, false);
            // What a rendered page left behind is not known; counted as
            // a scan's JPEG at its size might be.
            *readSinceOpen += page.image.sizeInBytes() / 8;
            if (page.image.isNull()) {
                *pageError = QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                         "PDF 第 %1 页渲染失败")
                                 .arg(p + 1);
                return page;
            }
            page.dpi = dpi;
            page.pageSizePt = points;
            page.sourcePath = path;
            page.pageIndex = p;
            return page;
        };
    } else if (suffix == QLatin1String("ofd")) {
        if (!rangeOf(OfdService::pageCount(path), request.firstPage, request.pageCount, &range)) {
            return fail(error,
                        QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                    "OFD 没有可导出的页面：%1")
                            .arg(path));
        }
        const int renderDpi = request.renderDpi;
        pages.pageProvider = [path, range, renderDpi, renderReport](int index, QString* pageError) {
            ProvidedPage page;
            const int p = range.start + index;
            renderReport(range, index);
            page.image = OfdService::renderPage(path, p, renderDpi);
            if (page.image.isNull()) {
                *pageError = QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                         "OFD 第 %1 页渲染失败")
                                 .arg(p + 1);
                return page;
            }
            page.dpi = renderDpi;
            page.sourcePath = path;
            page.pageIndex = p;
            return page;
        };
    } else if (doc::fileio::isSupportedImageSuffix(suffix)) {
        // Every frame of a multi-page TIFF is a page; other images have one.
        const bool tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
        const int frames = tiff ? std::max(1, doc::fileio::tiffPageCount(path)) : 1;
        if (frames == 1 ? (request.firstPage > 0 || request.pageCount == 0)
                        : !rangeOf(frames, request.firstPage, request.pageCount, &range)) {
            return fail(error,
                        QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                    "无法读取待导出的文件，请重新选择文件。"));
        }
        if (frames == 1) {
            range = {0, 1, 1};
        }
        const bool keepsPictures = request.format.id == QLatin1String("dual_pdf");
        pages.pageProvider = [path, range, keepsPictures](int index, QString* pageError) {
            ProvidedPage page;
            const int p = range.start + index;
            const doc::fileio::ImagePage read = doc::fileio::readImagePage(path, p);
            if (read.image.isNull()) {
                *pageError = QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                         "无法加载图片：%1")
                                 .arg(path);
                return page;
            }
            page.image = read.image;
            page.dpi = read.dpi;
            page.sourcePath = path;
            page.pageIndex = p;
            if (keepsPictures && p == 0) {
                page.keptJpeg = doc::fileio::jpegFileShowing(path, page.image);
            }
            return page;
        };
    } else {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                                "无法读取待导出的文件，请重新选择文件。"));
    }
    pages.pageCount = range.count;
    return exportProvidedPages(pages, error, nullptr);
}

} // namespace doc::app
