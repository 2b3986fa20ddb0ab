/*
 * Runs one structured export at a time on a private pool and reports it through signals.
 * exportPages() checks the plan, sets running_, announces the progress and starts a task; the task
 * hands the exporter a page provider and callbacks, and its result goes through a future watcher
 * to a handler on the runner's thread, which clears running_ and announces the outcome. The cancel
 * flag is the state both threads share: cancel() and the destructor raise it, the task reads it.
 * The destructor waits for the task, which lets the task hold a plain pointer to that flag.
 */
#include "doc-app/document/core_structured_export_runner.h"

#include "doc-app/document/core_structured_source_exporter.h"
#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace doc::app {

namespace {

// The structured format a plan names: by id first, then by executor kind.
QString structuredFormatId(const doc::structure::ExportConversionPlan& plan)
{
    // Rows are tried in order and each is tested by id or kind at once, so the first row that fits
    // either way wins: a plan with id docx and kind 9 gives dual_pdf.
    static const struct {
        const char* id;
        int kind;
    } formats[] = {{"dual_pdf", 9}, {"dual_ofd", 11}, {"txt", 7}, {"xlsx", 10}, {"docx", 8}};
    for (const auto& format : formats) {
        if (plan.formatId == QLatin1String(format.id) || plan.executorKind == format.kind) {
            return QString::fromLatin1(format.id);
        }
    }
    // A plan that fits no row counts as docx; exportPages() therefore asks
    // requiresStructuredConversion() before it relies on this id.
    return QStringLiteral("docx");
}

// Carries the outcome from the pool thread to the finished handler. An export that neither
// succeeded nor was cancelled has failed, and errorMessage may then still be empty.
struct StructuredExportResult {
    bool success = false;
    bool cancelled = false;
    QString filePath;
    QString errorMessage;
    QString formatId;
    // What the export left out (a missing model's step), told once.
    QString notice;
    qint64 elapsedMs = 0;
};

// The converter's stage texts, shown in the user's language (filed under
// this module, as every text of the program is).
QString progressStageText(const QString& stage)
{
    // The macro only marks the texts for the translation tools; the array holds the source
    // strings. They must equal the converter's stage texts exactly, because the lookup below
    // compares whole strings.
    static const char* const stages[] = {
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在准备页面数据"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在准备识别功能"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在准备图像处理"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在预处理页面"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "页面预处理完成"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在准备页面分析"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在准备文字识别"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在分析页面"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在规划版式"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在生成质量信息"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在生成 Word"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在检查 Word 文件"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在规划 Excel 工作表"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在生成 Excel"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在检查 Excel 文件"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在生成文本"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在加载识别模型"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在加载预处理模型"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在加载版面模型"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在加载 OCR 模型"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在准备识别运行时"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "页面分析完成"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在写出 Word"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在检查 Word 输出"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在写出 Excel"),
        QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_export_runner", "正在检查 Excel 输出"),
    };
    for (const char* known : stages) {
        if (stage == QString::fromUtf8(known)) {
            return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", known);
        }
    }
    // An unlisted stage is shown as it came, so a new converter text appears untranslated until it
    // is added to the list.
    return stage;
}

} // namespace

CoreStructuredExportRunner::CoreStructuredExportRunner(QObject* parent)
    : QObject(parent)
    , exporter_(std::make_shared<CoreStructuredSourceExporter>())
{
    // A single thread keeps tasks from overlapping. It is given up after 30 seconds without work
    // and started again when needed.
    threadPool_.setMaxThreadCount(1);
    threadPool_.setExpiryTimeout(30000);
}

CoreStructuredExportRunner::~CoreStructuredExportRunner()
{
    // The flag goes up before the wait, so a running export can stop at its next check; the other
    // way round the wait would last for the whole export. The wait blocks the destroying thread.
    cancelRequested_.exchange(true);
    threadPool_.waitForDone();
}

// Either test is enough: a format id the exporter supports, or a kind from 7 to 11, the range
// covered by the table in structuredFormatId().
bool CoreStructuredExportRunner::requiresStructuredConversion(const doc::structure::ExportConversionPlan& plan) const
{
    return CoreStructuredSourceExporter::supportsFormat(plan.formatId)
        || (plan.executorKind >= 7 && plan.executorKind <= 11);
}

bool CoreStructuredExportRunner::canExecute(QString* engineId) const
{
    // Nothing is probed: the answer is true for every call, and engineId is filled in only when
    // the caller passed a pointer.
    if (engineId) {
        *engineId = QStringLiteral("doc-convert-core");
    }
    return true;
}

// Goes through structuredFormatId(), so a plan of an unknown kind is shown as Word. The last two
// names are not translated.
QString CoreStructuredExportRunner::formatDisplayName(const doc::structure::ExportConversionPlan& plan) const
{
    const QString id = structuredFormatId(plan);
    if (id == QLatin1String("dual_pdf")) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "双层 PDF");
    }
    if (id == QLatin1String("dual_ofd")) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "双层 OFD");
    }
    if (id == QLatin1String("txt")) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "OCR 文本");
    }
    return id == QLatin1String("xlsx") ? QStringLiteral("Excel") : QStringLiteral("Word");
}

// Returns as soon as the task is queued; the outcome arrives through signals. The refusals below
// come before running_ is set and before progressStarted, so a refused call leaves a running
// export alone and owes no progressFinished.
void CoreStructuredExportRunner::exportPages(int pageCount, doc::structure::ExportPageSource pageSource,
                                             const QString& targetPath,
                                             const doc::structure::ExportConversionPlan& plan,
                                             const doc::structure::ExportKeptPages& kept)
{
    if (!requiresStructuredConversion(plan)) {
        emit errorRequested(
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出失败"),
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                        "当前导出方式暂不可用"));
        return;
    }
    const QString id = structuredFormatId(plan);
    // Checked here so that an unregistered format is reported without starting a task. The task
    // looks the format up again by its id.
    if (!doc::structure::ExportFormatRegistry::find(id)) {
        const QString message = QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                                            "未识别的导出格式：%1")
                                    .arg(id);
        emit statusMessage(message);
        emit errorRequested(
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出失败"), message);
        return;
    }
    // A second request is neither queued nor raised as an error; the user only gets a status
    // message.
    if (running_) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                                       "已有导出任务正在进行，请稍候"));
        return;
    }
    const QString name = formatDisplayName(plan);
    if (pageCount <= 0 || !pageSource) {
        emit errorRequested(
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出%1").arg(name),
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "无页面可导出"));
        return;
    }
    running_ = true;
    // Cleared only after the running_ check, since an earlier reset would undo a cancel meant for
    // the export still in progress. It also removes a cancel that was asked for while nothing ran.
    cancelRequested_.exchange(false);
    emit statusMessage(
        QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "正在导出%1…").arg(name));
    // Three steps a page and one more: 10 pages give 31. The task computes its progressTotal by
    // the same formula, and the two must stay equal or the bar would change its scale midway.
    const int total = 3 * pageCount + 1;
    emit progressStarted(
        QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "正在导出%1").arg(name),
        QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "准备页面数据"),
        QFileInfo(targetPath).fileName(), 0, total, false);

    auto* watcher = new QFutureWatcher<StructuredExportResult>(this);
    // Connected before setFuture(), so that even a task that ends at once is noticed. Naming this
    // as the context makes the handler run on the runner's thread and drops the connection with
    // the runner.
    connect(watcher, &QFutureWatcher<StructuredExportResult>::finished, this, [this, watcher, name] {
        // Copied out before the watcher is scheduled for deletion.
        const StructuredExportResult result = watcher->result();
        watcher->deleteLater();
        // Cleared before the signals below, so a slot that reacts to one of them can start the
        // next export straight away.
        running_ = false;
        emit progressFinished();
        // Told whatever the outcome, so a cancelled or failed export can also show what was left
        // out.
        if (!result.notice.isEmpty()) {
            emit infoRequested(
                QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出%1")
                    .arg(name),
                result.notice);
        }
        if (result.cancelled) {
            emit statusMessage(
                QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出已取消"));
        } else if (result.success) {
            emit statusMessage(
                QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "已导出%1：%2")
                    .arg(name, QFileInfo(result.filePath).fileName()));
            emit exportCompleted(result.filePath);
        } else {
            // An exporter that gives no reason still leads to a readable message, here and in the
            // status line below.
            const QString message = result.errorMessage.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出失败")
                : result.errorMessage;
            emit errorRequested(
                QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出%1")
                    .arg(name),
                message);
            emit statusMessage(
                QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出%1失败：%2")
                    .arg(name, message));
        }
    });
    emit progressChanged(
        QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "正在准备页面数据"),
        QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "0 / %1 页")
            .arg(pageCount),
        0, total, false);

    QPointer<CoreStructuredExportRunner> self(this);
    std::atomic<bool>* cancelFlag = &cancelRequested_;
    // Copied because plan is a reference that may be gone once exportPages() has returned and the
    // task is still at work.
    const int outputMode = plan.outputMode;
    const QString textEncoding = plan.textEncoding;
    // The page source moves into the task and is called from there, so it must not depend on the
    // thread that called exportPages(). The kept pages and the shared exporter are held by the
    // task as well.
    watcher->setFuture(QtConcurrent::run(
        &threadPool_,
        [self, cancelFlag, pageCount, source = std::move(pageSource), targetPath, id, outputMode, textEncoding,
         kept, exporter = exporter_] {
            QElapsedTimer timer;
            timer.start();
            StructuredExportResult result;
            result.filePath = targetPath;
            result.formatId = id;
            const doc::structure::ExportOutputFormat* format = doc::structure::ExportFormatRegistry::find(id);
            if (!format) {
                result.errorMessage
                    = QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                                  "未识别的导出格式：%1")
                          .arg(id);
                result.elapsedMs = timer.elapsed();
                return result;
            }
            // The runner waits for this task before it goes, so the flag outlives it.
            const int progressTotal = 3 * std::max(pageCount, 1) + 1;
            CoreStructuredSourceExporter::PagesRequest request;
            request.pageCount = pageCount;
            request.outputPath = targetPath;
            request.format = *format;
            request.outputMode = outputMode;
            request.textEncoding = textEncoding;
            request.cancel = [cancelFlag] {
                return cancelFlag->load();
            };
            // Each notice replaces the one before, so the last one given is shown. The reference
            // to result is good only while exportProvidedPages() runs.
            request.notice = [&result](const QString& notice) { result.notice = notice; };
            request.progress = [self, progressTotal](int percent, const QString& stage, const QString& detail) {
                if (!self) {
                    return;
                }
                const QString text = progressStageText(stage);
                // Clamped, then scaled with integer division: for 10 pages 50 percent gives 50 *
                // 31 / 100 = 15, and 120 percent counts as 100 and gives 31.
                const int current = std::min(std::max(percent, 0), 100) * progressTotal / 100;
                // This callback runs off the runner's thread, so the signal is sent through that
                // thread's event loop. A queued call is dropped if the runner is destroyed first,
                // and self is tested again on arrival.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, text, detail, current, progressTotal] {
                        if (self) {
                            emit self->progressChanged(text, detail, current, progressTotal, false);
                        }
                    },
                    Qt::QueuedConnection);
            };
            // Untouched pages of the source PDF are read from that file: a
            // page with text of its own keeps it in a dual-layer output, a
            // scanned one gives the scan's own pixels, so a dual-layer PDF
            // keeps its picture.
            std::unique_ptr<PdfiumWrapper> keptPdf;
            const bool keepsPictures = id == QLatin1String("dual_pdf");
            const bool dual = keepsPictures || id == QLatin1String("dual_ofd");
            // Tries the kept page of the source PDF first and falls back to the page source when
            // there is none or it cannot be read that way. The captured references are to locals
            // of this task, so the provider must not be used after the export call below.
            request.pageProvider = [&source, &kept, &keptPdf, keepsPictures, dual](int index, QString* error) {
                CoreStructuredSourceExporter::ProvidedPage provided;
                if (kept.at(index) >= 0) {
                    // Opened at the first kept page and reused for the others; an export without
                    // kept pages never opens the file.
                    if (!keptPdf) {
                        keptPdf = std::make_unique<PdfiumWrapper>(nullptr);
                        keptPdf->open(kept.path);
                    }
                    const int at = kept.at(index);
                    // The page count is tested before any read, in case the file has fewer pages
                    // than expected. The text reader is tried only for the two dual-layer formats,
                    // and the scan reader takes over when it declines.
                    if (keptPdf->pageCount() > at
                        && ((dual
                             && CoreStructuredSourceExporter::readTextPdfPage(*keptPdf, kept.path, at,
                                                                              keepsPictures ? 72 : 300, &provided))
                            || CoreStructuredSourceExporter::readScannedPdfPage(*keptPdf, kept.path, at, &provided))) {
                        return provided;
                    }
                }
                const doc::structure::ExportPageData page = source(index, error);
                // The page goes back empty, and the reason is whatever the source wrote to error.
                if (page.image.isNull() || page.dpi <= 0) {
                    return provided;
                }
                provided.image = page.image;
                provided.dpi = page.dpi;
                provided.pageSizePt = page.pageSizePt;
                // Gaps are filled by position: the first page without a path becomes
                // document-page-1, and a negative page index becomes the index in this export.
                provided.sourcePath
                    = page.sourcePath.isEmpty() ? QStringLiteral("document-page-%1").arg(index + 1) : page.sourcePath;
                provided.pageIndex = page.pageIndex < 0 ? index : page.pageIndex;
                // So does a page that shows a JPEG file's own pixels.
                if (keepsPictures && page.pageIndex <= 0 && !page.sourcePath.isEmpty()) {
                    // Only for dual_pdf and a page with a source file. The test uses the source's
                    // own pageIndex, so an unset negative index passes like 0, while later pages
                    // of a file do not.
                    provided.keptJpeg = doc::fileio::jpegFileShowing(page.sourcePath, page.image);
                }
                return provided;
            };
            QString error;
            QList<QString> written;
            result.success = exporter->exportProvidedPages(request, &error, &written);
            if (result.success) {
                // The exporter may have written under another name than the target or into several
                // files; exportCompleted then names the first of them.
                if (!written.isEmpty()) {
                    result.filePath = written.first();
                }
            } else {
                // The flag is read only after a failure, so an export that finished despite a late
                // cancel still counts as a success. For a cancelled one the error text is dropped.
                result.cancelled = cancelFlag->load();
                if (!result.cancelled) {
                    result.errorMessage = error;
                }
            }
            result.elapsedMs = timer.elapsed();
            return result;
        }));
}

bool CoreStructuredExportRunner::cancel()
{
    // Returns whether a cancel had already been requested: the first call gives false, a repeated
    // one true. It does not wait; the export ends when the exporter next asks request.cancel.
    return cancelRequested_.exchange(true);
}

} // namespace doc::app
