/*
 * Turns a document snapshot into files, one job at a time, and reports how a job ended through
 * snapshotExportFinished. Saves go through an adapter document and ImageSaveService: a single
 * image is written before the call returns, a batch on the global thread pool. Exports compose
 * their pages on demand through a page source handed to the structured runner or the back end,
 * whose signals are relayed here; a lone raster page is written directly. The held `job` is the
 * shared state: while it exists a second start is refused, and finishJob clears it, so the first
 * final report wins. Cancelling raises flags and passes the request on, and the job ends once the
 * work reports back.
 */
#include "doc-app/document/document_export_coordinator.h"

#include "doc-app/document/core_structured_export_runner.h"
#include "doc-app/document/export_page_selection.h"
#include "doc-app/document/legacy_export_document_adapter.h"
#include "doc-app/output/output_page_composition.h"
#include "doc-app/output/source_file_pages.h"
#include "doc-domain/document/document.h"
#include "doc-domain/records/value_rules.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/images/image_save_service.h"
#include "doc-integration/resources/image_resource_governor.h"
#include "doc-structure/export/export_format_executor_backend.h"
#include "doc-structure/export/planning/export_request_builder.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>

using doc::app::SnapshotExportKind;
using doc::app::SnapshotExportOutcome;
using doc::app::SnapshotExportRequest;
using doc::app::SnapshotExportStatus;
using doc::domain::OutputDocumentSnapshot;
using doc::domain::OutputPage;
using doc::domain::PageId;
using doc::fileio::ImageSaveService;
using doc::integration::ImageResourceGovernor;
using doc::structure::ExportConversionPlan;
using doc::structure::ExportPageData;

namespace {

// Stores the message if the caller wants one and returns false, so a bool function can report and
// leave in one statement. Callers with another return type ignore the result and return their own
// empty value.
bool refuse(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
    return false;
}

// The selected pages of an export, composed one at a time when the runner
// or back end asks for them. Their assets stay leased for the whole job,
// and at most one composed page's memory is reserved at a time.
class SnapshotExportPageSource {
public:
    // Held by value, so the source does not depend on the snapshot that create() read them from.
    QList<OutputPage> pages;
    std::shared_ptr<doc::fileio::ImageAssetStore> store;
    std::shared_ptr<doc::fileio::ImageAssetLease> assetLease;
    // Raised by the coordinator and read wherever pages are composed, hence atomic. It is shared
    // so that the callback given to the composer can hold its own reference.
    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
    // Reservation for the page composed last; it stays until the next page() call or until the
    // source is destroyed.
    std::shared_ptr<ImageResourceGovernor::Lease> memoryLease;

    static std::shared_ptr<SnapshotExportPageSource> create(const OutputDocumentSnapshot& snapshot,
                                                            std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                            const QList<PageId>& pageIds,
                                                            const QList<quint64>& pageRevisions, QString* error);

    ExportPageData page(int index, QString* error);
};

// Checks the selection, copies its pages and then leases their assets, returning null as soon as
// one step fails. A non-null source therefore has at least one page and a held lease.
std::shared_ptr<SnapshotExportPageSource> SnapshotExportPageSource::create(
    const OutputDocumentSnapshot& snapshot, std::shared_ptr<doc::fileio::ImageAssetStore> store,
    const QList<PageId>& pageIds, const QList<quint64>& pageRevisions, QString* error)
{
    const QString invalid = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                        "导出选页包含失效、空或重复 PageId");
    doc::app::ExportPageSelection selection;
    if (!doc::app::selectExportPages(snapshot, store.get(), pageIds, pageRevisions, invalid, invalid, &selection,
                                     error)) {
        return nullptr;
    }
    // A selection can be accepted and still hold no page; stopping here keeps a job with nothing
    // to deliver from being created.
    if (selection.pages.isEmpty()) {
        refuse(error,
               QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "没有可导出的页面"));
        return nullptr;
    }
    auto source = std::make_shared<SnapshotExportPageSource>();
    for (const OutputPage* page : selection.pages) {
        source->pages.append(*page);
    }
    source->store = store;
    // The lease lives in the source rather than in this function, so the assets stay held as long
    // as anyone keeps the source, including the provider given to the runner or back end.
    source->assetLease = doc::app::leaseExportAssets(store, selection.assets, error);
    if (!source->assetLease) {
        return nullptr;
    }
    return source;
}

// Composes the page at zero-based `index` of the selection. A bad index, a cancel, a refused
// reservation or a failed composition gives an empty ExportPageData with a null image and a
// message in `error`; success leaves `error` empty.
ExportPageData SnapshotExportPageSource::page(int index, QString* error)
{
    if (error) {
        error->clear();
    }
    if (index < 0 || index >= pages.size() || !store) {
        refuse(error,
               QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "导出页面序号无效"));
        return {};
    }
    if (cancelFlag->load()) {
        refuse(error,
               QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "导出已取消"));
        return {};
    }
    // The previous page's reservation goes before the next is requested; the other order would
    // hold two at once. A caller should therefore be done with one page's image before asking for
    // the next, as its memory is no longer accounted for.
    memoryLease.reset();
    const OutputPage& output = pages.at(index);
    // The callback captures the flag itself rather than `this`, so a cancel during composition is
    // seen without reaching back into the source.
    const std::shared_ptr<std::atomic<bool>> flag = cancelFlag;
    doc::app::ReservedOutputPage composed
        = doc::app::composeReservedOutputPage(output, *store, [flag] { return flag->load(); });
    // A missing reservation is tested before the composition result: without memory no page was
    // composed, and this is reported as a cancelled request rather than as a broken page.
    if (!composed.memory) {
        refuse(error, QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                  "导出页面资源申请已取消"));
        return {};
    }
    // Kept even if the composition failed; the next call or the end of the source releases it.
    memoryLease = std::move(composed.memory);
    if (!composed.composed) {
        refuse(error, composed.error.isEmpty()
                          ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                        "第 %1 页合成失败")
                                .arg(index + 1)
                          : composed.error);
        return {};
    }
    // QImage is implicitly shared, so handing it on to `data` below does not copy the pixels.
    const QImage image = std::move(composed.image);
    ExportPageData data;
    data.image = image;
    data.dpi = output.dpi;
    data.pageSizePt = doc::fileio::outputPagePoints(output.pixelSize, output.dpi, output.physicalSize);
    // These name the page's origin. `pageIndex` is the position inside the source file and can
    // differ from `index`: the first exported page may be page 5 of its PDF.
    data.sourcePath = output.source.path;
    data.pageIndex = output.source.pageIndex;
    return data;
}

// Writing each page over its own file is only sound when every page owns a
// whole single-image file: a later frame of a multi-page file, or two pages
// cut from one file, would overwrite the other frames or each other.
QString overwriteConflict(const Document& document)
{
    // Maps a file to the zero-based position of the page that claimed it first. If pages 0 and 2
    // share a file, the lookup at i = 2 finds 0 and the message names pages 1 and 3.
    QHash<QString, int> owners;
    for (int i = 0; i < document.pageCount(); ++i) {
        const Page* page = document.pageAt(i);
        // A page without a source path has no file that could collide with another page's.
        if (page->sourcePath().isEmpty()) {
            continue;
        }
        if (page->sourcePageIndex() > 0) {
            return QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                               "第 %1 页是多页文件中的一页，不能单独覆盖保存：%2")
                .arg(i + 1)
                .arg(page->sourcePath());
        }
        // Two spellings of one path must give one key: the canonical path resolves links and "..",
        // so "a/../x.png" and "x.png" in the same folder meet. It is empty for a file that does
        // not exist, and then the cleaned absolute path stands in.
        const QFileInfo info(page->sourcePath());
        const QString canonical = info.canonicalFilePath();
        const QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
        const auto it = owners.constFind(key);
        if (it != owners.constEnd()) {
            return QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                               "第 %1 页与第 %2 页来自同一文件，不能分别覆盖保存：%3")
                .arg(it.value() + 1)
                .arg(i + 1)
                .arg(page->sourcePath());
        }
        owners.insert(key, i);
    }
    // An empty string means no conflict; the caller tests for exactly that.
    return QString();
}

} // namespace

// State of the running job. A save fills the adapter and, for a batch, the flag and watcher; an
// export fills the page source, kept pages, workspace and source path. Members of the other route
// stay empty, so shared code such as cancel() tests them before use.
struct DocumentExportCoordinator::SnapshotExportJob {
    std::shared_ptr<doc::app::LegacyExportDocumentAdapter> adapter;
    std::shared_ptr<SnapshotExportPageSource> pageSource;
    std::shared_ptr<doc::fileio::ImageAssetStore> store;
    // Besides carrying the cancel, the pointer identifies the batch: queued progress is passed on
    // only while the job still holds this same flag.
    std::shared_ptr<std::atomic<bool>> batchCancelFlag;
    // The watcher belongs to the coordinator through its QObject parent; this pointer lets the
    // finished handler recognise its own job and becomes null if the watcher is deleted.
    QPointer<QFutureWatcher<ImageSaveService::BatchSaveResult>> batchWatcher;
    QString targetPath;
    // Pages of the export copied from the workspace's source PDF, and what
    // to note when the export replaces that source.
    doc::structure::ExportKeptPages kept;
    doc::domain::WorkspaceId workspaceId;
    QString sourcePath;
    QList<OutputPage> pages;
    // Last status text relayed from the runner or back end, used as the reason when a job ends
    // without a clearer one.
    QString lastStatus;
    // Lets the deferred check after the progress ends tell a cancelled job from one that stopped
    // without a result.
    bool cancelRequested = false;
    // Set once progress has begun. An export whose start call returns with this still false is
    // taken as never started and is ended at once.
    bool started = false;
    // Set for jobs on the export route, whether the runner or the back end does the work;
    // relayExportCompleted copies it into the outcome.
    bool fromExportBackend = false;
    // Tells jobs apart for deferred checks; never reused.
    quint64 serial = 0;
};

DocumentExportCoordinator::DocumentExportCoordinator(QObject* parent)
    : QObject(parent)
{
    // Registration lets the outcome be carried by queued signal connections, where Qt must copy
    // the argument by its type name.
    qRegisterMetaType<doc::app::SnapshotExportOutcome>("doc::app::SnapshotExportOutcome");
    // Both workers are children of the coordinator, so Qt deletes them with it. They are wired to
    // the same relays, and the job logic need not know which of them reports.
    runner = new doc::app::CoreStructuredExportRunner(this);
    backend = new doc::structure::ExportFormatExecutorBackend(this);
    connectRelays(runner);
    connectRelays(backend);
}

// Raises the flags so that work still running can stop early, then drops the job without waiting
// in this body and without emitting an outcome. The batch worker holds its own references to the
// adapter and the flag, so they outlast the job.
DocumentExportCoordinator::~DocumentExportCoordinator()
{
    if (job) {
        if (job->pageSource) {
            job->pageSource->cancelFlag->store(true);
        }
        if (job->batchCancelFlag) {
            job->batchCancelFlag->store(true);
        }
        job.reset();
    }
}

// A template because the two sources are different classes with signals of the same names. Signals
// that change nothing in the job are forwarded directly; the others pass through a relay slot that
// updates or ends the job.
template <typename Source>
void DocumentExportCoordinator::connectRelays(Source* source)
{
    connect(source, &Source::progressStarted, this, &DocumentExportCoordinator::relayProgressStarted);
    connect(source, &Source::progressChanged, this, &DocumentExportCoordinator::progressChanged);
    connect(source, &Source::progressFinished, this, &DocumentExportCoordinator::relayProgressFinished);
    connect(source, &Source::statusMessage, this, &DocumentExportCoordinator::relayStatusMessage);
    connect(source, &Source::infoRequested, this, &DocumentExportCoordinator::infoRequested);
    connect(source, &Source::errorRequested, this, &DocumentExportCoordinator::relayErrorRequested);
    connect(source, &Source::exportCompleted, this, &DocumentExportCoordinator::relayExportCompleted);
}

// Chooses between runner and back end by the same test as startSnapshotBackend, so the answer
// concerns the one that would do the work. A structured plan the runner cannot execute is not
// offered to the back end.
bool DocumentExportCoordinator::canExecute(const ExportConversionPlan& plan, QString* name) const
{
    if (runner && runner->requiresStructuredConversion(plan)) {
        return runner->canExecute(name);
    }
    if (backend) {
        return backend->canExecute(plan, name);
    }
    return false;
}

// False means nothing was started and `error` says why. True means the request was accepted, not
// that files were written: a later failure arrives through snapshotExportFinished. For a directly
// written image that signal is emitted before this call returns, so listeners must be connected
// beforehand.
bool DocumentExportCoordinator::exportSnapshot(std::shared_ptr<const OutputDocumentSnapshot> snapshot,
                                               std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                               const SnapshotExportRequest& request, QString* error)
{
    if (error) {
        error->clear();
    }
    if (job) {
        return refuse(error, QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                         "当前已有导出任务正在执行"));
    }
    // A format id is required for exports alone, since a save never looks at the plan.
    if (!snapshot || !store || request.targetPath.trimmed().isEmpty()
        || (request.kind == SnapshotExportKind::Export && request.plan.formatId.trimmed().isEmpty())) {
        return refuse(error, QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                         "快照导出请求缺少快照、资产、路径或格式"));
    }
    if (request.kind == SnapshotExportKind::Export) {
        return startExportRoute(std::move(snapshot), std::move(store), request, error);
    }
    return startSaveRoute(std::move(snapshot), std::move(store), request, error);
}

// Builds an adapter document from the snapshot, then either writes the single image at once or
// starts the batch on a pool thread. Checks that can refuse the request come before the job is
// created, so a refusal leaves the coordinator free for the next one.
bool DocumentExportCoordinator::startSaveRoute(std::shared_ptr<const OutputDocumentSnapshot> snapshot,
                                               std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                               const SnapshotExportRequest& request, QString* error)
{
    QString adapterError;
    std::shared_ptr<doc::app::LegacyExportDocumentAdapter> adapter = doc::app::LegacyExportDocumentAdapter::create(
        *snapshot, store, request.pageIds, request.pageRevisions, &adapterError);
    if (!adapter || !adapter->document() || adapter->document()->pageCount() == 0) {
        return refuse(error, adapterError.isEmpty()
                                 ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                               "无法从不可变快照构建导出任务")
                                 : adapterError);
    }
    Document* document = adapter->document();
    if (request.kind == SnapshotExportKind::SingleImageSaveAs && document->pageCount() != 1) {
        return refuse(error, QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                         "单图另存为必须且只能选择一页"));
    }
    // BatchSave writes the pages back to their own source files; the remaining batch kind writes
    // copies into the folder `targetPath`. The flag selects the service call, the texts and the
    // rule for success.
    const bool overwrite = request.kind == SnapshotExportKind::BatchSave;
    if (overwrite) {
        const QString conflict = overwriteConflict(*document);
        if (!conflict.isEmpty()) {
            return refuse(error, conflict);
        }
    }
    job = std::make_unique<SnapshotExportJob>();
    job->serial = ++jobSerial;
    job->adapter = adapter;
    job->store = store;
    job->targetPath = request.targetPath;

    // Runs on the calling thread without progress signals. A failed write still returns true,
    // because the failure has already been delivered as the outcome.
    if (request.kind == SnapshotExportKind::SingleImageSaveAs) {
        const ImageSaveService::SaveResult result
            = ImageSaveService::saveCurrentPageImage(document, 0, request.targetPath);
        QString text;
        if (result.ok) {
            text = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "已另存为：%1")
                       .arg(QFileInfo(result.path).fileName());
            if (!result.warning.isEmpty()) {
                text += QStringLiteral("（%1）").arg(result.warning);
            }
        } else {
            text = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "另存为失败：%1")
                       .arg(result.error);
        }
        emit statusMessage(text);
        SnapshotExportOutcome outcome;
        outcome.status = result.ok ? SnapshotExportStatus::Succeeded : SnapshotExportStatus::Failed;
        outcome.filePath = result.path;
        outcome.message = result.error;
        finishJob(outcome);
        return true;
    }

    // Positions within the adapter's document, not within the snapshot.
    QList<int> indexes;
    for (int i = 0; i < document->pageCount(); ++i) {
        indexes.append(i);
    }
    job->started = true;
    const QString heading = overwrite
        ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "正在保存")
        : QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "正在另存为");
    emit progressStarted(heading,
                         QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "准备页面"),
                         QString(), 0, static_cast<int>(indexes.size()), false);
    // Shared by the job, which raises it, and the worker, which polls it from another thread. Each
    // batch gets a new flag, so a late cancel cannot touch the next batch.
    auto cancelFlag = std::make_shared<std::atomic<bool>>(false);
    job->batchCancelFlag = cancelFlag;
    auto* watcher = new QFutureWatcher<ImageSaveService::BatchSaveResult>(this);
    job->batchWatcher = watcher;
    const QString targetPath = request.targetPath;
    // Connected before setFuture below, so a batch that finishes very quickly cannot signal before
    // anyone listens. The handler runs on the coordinator's thread and may therefore use `job`
    // directly.
    connect(watcher, &QFutureWatcher<ImageSaveService::BatchSaveResult>::finished, this,
            [this, watcher, overwrite, targetPath] {
                // A watcher whose job is gone, or has been replaced, removes itself and reports
                // nothing; otherwise it would end a job that is not its own.
                if (!job || job->batchWatcher != watcher) {
                    watcher->deleteLater();
                    return;
                }
                const ImageSaveService::BatchSaveResult result = watcher->result();
                job->batchWatcher = nullptr;
                watcher->deleteLater();
                emit progressFinished();
                QString summary;
                if (result.cancelled) {
                    summary = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                          "批量保存已取消：已完成 %1/%2 个文件");
                } else if (overwrite) {
                    summary = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                          "批量保存完成：已覆盖 %1/%2 个文件");
                } else {
                    summary = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                          "批量另存为完成：已生成 %1/%2 份副本");
                }
                // The counts go in before the path and the error text are appended, so a "%1"
                // inside a folder name is not mistaken for a placeholder. With 3 of 5 files saved
                // the text reads 3/5.
                summary = summary.arg(result.saved).arg(result.total);
                if (!overwrite && !targetPath.isEmpty()) {
                    summary += QStringLiteral(" → %1").arg(targetPath);
                }
                if (result.failed > 0 && !result.firstError.isEmpty()) {
                    summary += QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                           "；首个失败：%1")
                                   .arg(result.firstError);
                }
                emit statusMessage(summary);
                SnapshotExportOutcome outcome;
                // A cancel outranks the counts. Overwriting succeeds only if every file was saved,
                // while saving copies succeeds with at least one. With 4 of 5 saved and one
                // failed, an overwrite is Failed and a copy is Succeeded.
                if (result.cancelled) {
                    outcome.status = SnapshotExportStatus::Cancelled;
                } else if ((overwrite && result.saved == result.total && result.failed == 0)
                           || (!overwrite && result.saved > 0)) {
                    outcome.status = SnapshotExportStatus::Succeeded;
                } else {
                    outcome.status = SnapshotExportStatus::Failed;
                }
                outcome.filePath = targetPath;
                // Filled whenever a file failed, so a partly successful copy carries the first
                // error beside its Succeeded status.
                outcome.message = result.failed > 0 ? result.firstError : QString();
                finishJob(outcome);
            });
    QPointer<DocumentExportCoordinator> self(this);
    // The worker captures by value what it needs, above all the adapter that owns the document, so
    // the pages remain valid even if the job is dropped while files are being written.
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(), [self, adapter, indexes, overwrite, targetPath, heading, cancelFlag] {
            const ImageSaveService::ProgressCallback progress = [self, heading, cancelFlag](int done, int total,
                                                                                            const QString& label) {
                if (!self) {
                    return;
                }
                // Progress comes from the pool thread and is queued to the coordinator's thread,
                // where `job` may be read and the signal emitted.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, heading, cancelFlag, done, total, label] {
                        // Checked again on arrival, since the call may have waited in the queue
                        // past the end of its batch. Comparing the flag pointers drops progress
                        // from an earlier batch that would otherwise show up in a newer one.
                        if (self && self->job && self->job->batchCancelFlag == cancelFlag) {
                            emit self->progressChanged(heading, label, done, total, false);
                        }
                    },
                    Qt::QueuedConnection);
            };
            const ImageSaveService::CancelCheck cancelled = [cancelFlag] { return cancelFlag->load(); };
            if (overwrite) {
                return ImageSaveService::overwriteSourcePages(adapter->document(), indexes, progress, cancelled, true);
            }
            return ImageSaveService::savePagesToFolder(adapter->document(), indexes, targetPath, progress, cancelled,
                                                       true);
        }));
    return true;
}

// Resolves the pages, format, plan and target path before creating the job, so a refusal until
// then has no side effects. After that the function returns true, and success or failure is told
// through the outcome.
bool DocumentExportCoordinator::startExportRoute(std::shared_ptr<const OutputDocumentSnapshot> snapshot,
                                                 std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                 const SnapshotExportRequest& request, QString* error)
{
    if (error) {
        error->clear();
    }
    QString sourceError;
    std::shared_ptr<SnapshotExportPageSource> pageSource = SnapshotExportPageSource::create(
        *snapshot, store, request.pageIds, request.pageRevisions, &sourceError);
    if (!pageSource) {
        return refuse(error, sourceError);
    }
    const doc::structure::ExportOutputFormat* format
        = doc::structure::ExportFormatRegistry::find(request.plan.formatId);
    if (!format) {
        return refuse(error, QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                         "未识别的导出格式：%1")
                                 .arg(request.plan.formatId));
    }
    QVariantMap options;
    options.insert(QStringLiteral("compression"), request.plan.compression);
    options.insert(QStringLiteral("colorMode"), request.plan.colorMode);
    QString buildError;
    // The builder gets the number of selected pages, not of the whole document, and returns a
    // checked plan with the final target path; from here on that path replaces the requested one.
    const std::optional<doc::structure::ExportRequest> built = doc::structure::buildExportRequest(
        static_cast<int>(pageSource->pages.size()), request.targetPath, *format, request.plan.outputMode,
        request.plan.textEncoding, options, &buildError);
    if (!built) {
        return refuse(error, buildError.isEmpty()
                                 ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                               "导出计划无效")
                                 : buildError);
    }
    // Starts from the built plan and puts the caller's choices back on top. Fields not assigned
    // here, such as formatId, label and executorKind, keep the builder's values, and the routing
    // below relies on them.
    ExportConversionPlan plan = built->plan;
    plan.choiceId = request.plan.choiceId;
    plan.backendPreference = request.plan.backendPreference;
    plan.saveAs = request.plan.saveAs;
    plan.textEncoding = request.plan.textEncoding;
    plan.compression = request.plan.compression;
    plan.colorMode = request.plan.colorMode;
    plan.outputMode = request.plan.outputMode;
    const QString resolvedPath = built->targetPath;

    // Asked while no job exists, so an unavailable runtime is refused directly to the caller.
    // Plans for the back end are not asked here; if one fails to start, the check after
    // startSnapshotBackend catches it.
    if (runner && runner->requiresStructuredConversion(plan)) {
        QString name = plan.label;
        if (!canExecute(plan, &name)) {
            return refuse(error, QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                             "「%1」需要结构化导出运行时，当前不可用")
                                     .arg(name));
        }
    }
    job = std::make_unique<SnapshotExportJob>();
    job->serial = ++jobSerial;
    job->pageSource = pageSource;
    job->store = store;
    job->targetPath = resolvedPath;
    job->fromExportBackend = true;
    job->workspaceId = snapshot->workspaceId;
    job->sourcePath = snapshot->sourcePath;
    // Kept for relayExportCompleted, which must tell where these pages came from if the export
    // replaces the source file.
    job->pages = pageSource->pages;
    // An image PDF of a PDF copies the pages nobody touched from the source
    // as they are there, with their text, fonts and pictures; a dual-layer
    // PDF keeps their scanned pictures.
    const bool structured = runner && runner->requiresStructuredConversion(plan);
    // The two flags exclude each other, as one needs `structured` to be false and the other needs
    // it true. If neither holds, `kept` stays empty and no page is copied from the source.
    const bool imagePdf = plan.executorKind == 1 && !structured;
    const bool dualPdf = structured && plan.formatId == QLatin1String("dual_pdf");
    if ((imagePdf || dualPdf) && snapshot->sourceKind == 2) {
        job->kept.path = snapshot->sourcePath;
        job->kept.pages = doc::app::pdfPagesKeptFromSource(snapshot->workspaceId, pageSource->pages,
                                                            snapshot->sourcePath);
    }

    // One page to one raster image needs no background work and is composed and written here, on
    // the calling thread. TIFF, several pages and other output modes go on to the runner or back
    // end.
    if (doc::structure::isImageExportFormat(plan.formatId) && plan.formatId != QLatin1String("tiff")
        && plan.outputMode == 0 && pageSource->pages.size() == 1) {
        QString writeError;
        const ExportPageData page = pageSource->page(0, &writeError);
        bool written = false;
        // page() answers a failure with a null image and has then set `writeError`. A dpi below 1
        // is refused without a message, and for that case the status text below falls back to the
        // target path.
        if (!page.image.isNull() && page.dpi >= 1) {
            // Staged beside the target and published in one step, like every
            // other output, so a crash never leaves a half-written file.
            doc::fileio::StagedOutput output(resolvedPath);
            written = doc::fileio::ExportRasterWriter::writeImage(
                page.image, output.stagePath(), doc::structure::imageExportFormatName(plan.formatId).toLatin1(), 92,
                &writeError, {});
            if (written) {
                written = output.publish(&writeError);
            } else {
                writeError = output.namedForTarget(writeError);
            }
        }
        emit statusMessage(
            written ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "已导出：%1")
                          .arg(QFileInfo(resolvedPath).fileName())
                    : QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "导出失败：%1")
                          .arg(writeError.isEmpty() ? resolvedPath : writeError));
        SnapshotExportOutcome outcome;
        outcome.status = written ? SnapshotExportStatus::Succeeded : SnapshotExportStatus::Failed;
        outcome.filePath = written ? resolvedPath : QString();
        outcome.message = written ? QString() : writeError;
        finishJob(outcome);
        return true;
    }

    startSnapshotBackend(resolvedPath, plan);
    // The start call may already have ended the job through a relayed error, so `job` is tested
    // first. If it still exists but no progress began, no report is expected and it is failed here
    // with the last status text. Runner and back end must therefore emit progressStarted before
    // their start call returns.
    if (job && !job->started) {
        SnapshotExportOutcome outcome;
        outcome.message = job->lastStatus.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                                            "导出后端未启动任务")
                              : job->lastStatus;
        finishJob(outcome);
    }
    return true;
}

// Hands the pages to the runner or the back end as a provider callback. Nothing is returned; the
// caller learns whether work began from `job` and its `started` flag.
void DocumentExportCoordinator::startSnapshotBackend(const QString& targetPath, const ExportConversionPlan& plan)
{
    if (!job || !job->pageSource || job->pageSource->pages.isEmpty()) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "导出任务缺少不可变页面源"));
        return;
    }
    // The provider holds its own reference to the source, so pages, asset lease and cancel flag
    // remain usable for a worker that is still unwinding after finishJob has dropped the job.
    const std::shared_ptr<SnapshotExportPageSource> source = job->pageSource;
    doc::structure::ExportPageSource provider = [source](int index, QString* error) {
        return source->page(index, error);
    };
    const int pageCount = static_cast<int>(source->pages.size());
    if (runner && runner->requiresStructuredConversion(plan)) {
        runner->exportPages(pageCount, std::move(provider), targetPath, plan, job->kept);
    } else if (backend) {
        backend->execute(pageCount, std::move(provider), targetPath, plan, job->kept);
    }
}

// Only asks for the stop; false means there was nothing to cancel. The job stays in place until
// the work reports back, and exportSnapshot keeps refusing new requests until then.
bool DocumentExportCoordinator::cancel()
{
    if (!job) {
        return false;
    }
    // Recorded before anything is told to stop, so that whatever report follows already finds it
    // set.
    job->cancelRequested = true;
    if (job->pageSource) {
        job->pageSource->cancelFlag->store(true);
    }
    if (job->batchCancelFlag) {
        job->batchCancelFlag->store(true);
    }
    // Both are told because the job does not record which one is working. The job's own members
    // are dealt with before this, since a report sent from within cancel() may end the job.
    if (runner) {
        runner->cancel();
    }
    if (backend) {
        backend->cancel();
    }
    return true;
}

// The single place where a job ends with an outcome. Later reports for the same job find `job`
// empty and are ignored, so an error followed by the end of progress gives one signal.
void DocumentExportCoordinator::finishJob(SnapshotExportOutcome outcome)
{
    if (!job) {
        return;
    }
    // A success without a path of its own is given the job's target; failures and cancels keep
    // whatever path they carry.
    if (outcome.status == SnapshotExportStatus::Succeeded && outcome.filePath.isEmpty()) {
        outcome.filePath = job->targetPath;
    }
    // The job is moved out and destroyed before the signal, so a listener can start the next
    // export from its slot without being refused as busy, and the old job no longer holds its
    // leases.
    std::unique_ptr<SnapshotExportJob> finished = std::move(job);
    finished.reset();
    emit snapshotExportFinished(outcome);
}

void DocumentExportCoordinator::relayProgressStarted(const QString& heading, const QString& stage,
                                                     const QString& detail, int current, int total, bool indeterminate)
{
    if (job) {
        // Must happen during the start call, as startExportRoute reads it right afterwards.
        job->started = true;
    }
    emit progressStarted(heading, stage, detail, current, total, indeterminate);
}

void DocumentExportCoordinator::relayStatusMessage(const QString& message)
{
    if (job) {
        job->lastStatus = message;
    }
    emit statusMessage(message);
}

void DocumentExportCoordinator::relayErrorRequested(const QString& title, const QString& message)
{
    emit errorRequested(title, message);
    // The error is shown first, then the job ends; an empty message is replaced by the title so
    // the outcome has a reason. The status is left at the outcome's default.
    if (job) {
        SnapshotExportOutcome outcome;
        outcome.message = message.isEmpty() ? title : message;
        finishJob(outcome);
    }
}

void DocumentExportCoordinator::relayExportCompleted(const QString& filePath)
{
    // An export over the workspace's own source moved its pages: later
    // saves and exports must know where they are.
    if (job && !job->sourcePath.isEmpty() && QFileInfo(filePath).isFile()
        && QFileInfo(filePath).canonicalFilePath() == QFileInfo(job->sourcePath).canonicalFilePath()) {
        // Must run before finishJob, which destroys the page list and kept pages used here. The
        // isFile test above also keeps two missing paths from matching, because both would have an
        // empty canonical path.
        doc::app::noteSavedPages(job->workspaceId, job->pages, job->sourcePath, job->kept.pages);
    }
    emit exportCompleted(filePath);
    if (job) {
        SnapshotExportOutcome outcome;
        outcome.status = SnapshotExportStatus::Succeeded;
        outcome.filePath = filePath;
        outcome.fromExportBackend = job->fromExportBackend;
        finishJob(outcome);
    }
}

// The end of progress says nothing about the result, which may be signalled just after it. The job
// is therefore left alone for now and only settled by the deferred check if no result has ended
// it.
void DocumentExportCoordinator::relayProgressFinished()
{
    emit progressFinished();
    if (!job) {
        return;
    }
    // Only for the job that was running when the work stopped: a new job
    // may start before the deferred check runs.
    const quint64 current = job->serial;
    // A zero timer fires once control is back in the event loop, after an exportCompleted or
    // errorRequested emitted directly behind this signal. If job 7 ended that way and a listener
    // started job 8, the serials differ and job 8 is untouched. With `this` as context the check
    // is dropped if the coordinator is destroyed first.
    QTimer::singleShot(0, this, [this, current] {
        if (!job || job->serial != current) {
            return;
        }
        SnapshotExportOutcome outcome;
        if (job->cancelRequested) {
            outcome.status = SnapshotExportStatus::Cancelled;
            outcome.message
                = QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator", "导出已取消");
        } else {
            // No cancel and no result: the last relayed status is the best reason available, with
            // a general text if there was none.
            outcome.message = job->lastStatus.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/document/document_export_coordinator",
                                              "导出任务未返回明确结果")
                : job->lastStatus;
        }
        finishJob(outcome);
    });
}
