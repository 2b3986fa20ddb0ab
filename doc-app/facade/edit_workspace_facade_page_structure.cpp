/*
 * Splits one page into two or merges two pages into one, with the image work done off the calling
 * thread. The facade methods check the request, lease the source images, register an operation and
 * start a task on the global thread pool. The task reads the originals, derives images and
 * annotation layers, and stores the results in a PreparedPageStructure. Back on the application's
 * thread, onPageStructureTaskFinished commits them as a single edit command, but only if the
 * operation is current and the sources are unchanged. One page structure task may run at a time,
 * whether split or merge.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/executors/executor_support.h"
#include "doc-app/workspace/annotation_layer_mapping.h"
#include "doc-app/workspace/edit_command.h"
#include "doc-imaging/tools/page_split_merge.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace doc::app {

// The new pages of one split or merge, stored and waiting for their commit;
// dropping it releases every image that was not committed.
struct PreparedPageStructure {
    // Identifies the registered operation; the finishing step uses it to tell whether this result
    // is still wanted.
    OperationContext context;
    PageStructureEditKind editKind = PageStructureEditKind::Split;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
    // This list and the next two run in parallel, filled together by recordSource: one entry for a
    // split, two for a merge with the earlier page first.
    QList<PageId> sourcePages;
    QList<quint64> sourceRevisions;
    QList<QByteArray> sourceFingerprints;
    QList<PageRecord> pages;
    // Keyed by the asset hash of the stored page image, and moved into the shared cache only after
    // a successful commit.
    QHash<QString, QImage> thumbnails;
    // One lease for each entry in pages. They hold the stored images while no document refers to
    // them yet, so they have to outlive the commit.
    std::vector<std::unique_ptr<doc::fileio::ImageAssetLease>> assetLeases;
    // Non-empty means the whole task failed, even if pages already has an entry, as when the
    // second half of a split could not be stored.
    QString error;

    // Each source page is still there at the revision and with the
    // fingerprint (annotations included) it had when the task started.
    bool matchesSnapshot(const WorkspaceSnapshot& snapshot) const
    {
        // Lists of unequal length count as a mismatch, which also keeps the at(i) calls below
        // within range.
        if (sourcePages.size() != sourceRevisions.size() || sourcePages.size() != sourceFingerprints.size()) {
            return false;
        }
        for (qsizetype i = 0; i < sourcePages.size(); ++i) {
            const PageRecord* page = snapshot.findPage(sourcePages.at(i));
            // The new pages carry annotations copied when the task started. If the user has
            // annotated a source since, its fingerprint differs and the result is rejected, since
            // committing it would lose that edit.
            if (page == nullptr || page->imageRevision != sourceRevisions.at(i)
                || page->fingerprint != sourceFingerprints.at(i)) {
                return false;
            }
        }
        return true;
    }
};

namespace {

using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

const QString kSplitKey = QStringLiteral("workspace-page-split");
const QString kMergeKey = QStringLiteral("workspace-page-merge");
// The narrowest piece a split may leave, in pixels.
constexpr int kMinimumSplitPiece = 9;

// Names the axis along which the pieces lie: left and right pieces lie along the horizontal one.
// The imaging helpers take the orientation as an int.
int qtOrientation(PageStructureDirection direction)
{
    return direction == PageStructureDirection::LeftRight ? Qt::Horizontal : Qt::Vertical;
}

// An empty layer that never had a canvas takes its page's pixel size.
AnnotationLayer layerOnCanvas(const PageRecord& page)
{
    AnnotationLayer layer = page.annotations;
    // Written as !(x > 0) so that a NaN size is caught as well as zero and negative ones. A layer
    // that has content keeps its canvas size whatever it is, since its items were placed on that
    // canvas.
    if (layer.isEmpty() && (!(layer.canvasSize.width() > 0) || !(layer.canvasSize.height() > 0))) {
        layer.canvasSize = QSizeF(page.pixelSize);
    }
    return layer;
}

// Called before any image is read, so even a failed task says which pages it was for and can still
// be matched against the snapshot.
void recordSource(PreparedPageStructure& prepared, const PageRecord& page)
{
    prepared.sourcePages.append(page.id);
    prepared.sourceRevisions.append(page.imageRevision);
    prepared.sourceFingerprints.append(page.fingerprint);
}

// Stores one new page image losslessly and appends its record, lease and
// thumbnail.
bool writeDerivedPage(const std::shared_ptr<doc::fileio::ImageAssetStore>& store, const QImage& image,
                      const PageRecord& source, const AnnotationLayer& layer, PreparedPageStructure* prepared)
{
    // On failure the reason goes into prepared->error and false is returned; nothing is appended
    // for this image.
    if (!store || image.isNull()) {
        prepared->error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                      "派生页面图像无效");
        return false;
    }
    // The new page takes its resolution from the source page. For a merge that is the earlier
    // page, even if the later one has another dpi.
    LeasedImage put = storeLosslessImage(store, image, source.dpi);
    if (!put.lease) {
        // The store's own message wins. Without one, put.stored tells an image that was written
        // but could not be leased from one that was not written at all.
        prepared->error =
            !put.error.isEmpty() ? put.error
            : put.stored ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                       "无法接管页面结构资产引用")
                         : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                       "无法写入页面结构无损资产");
        return false;
    }
    PageRecord page;
    // The derived page gets a fresh id but keeps the link to the source it came from. Pixel size
    // and dpi are read back from the stored asset, so the record agrees with what the store holds.
    page.id = PageId::create();
    page.source = source.source;
    page.imageAsset = put.ref;
    page.pixelSize = put.ref.size;
    page.dpi = put.ref.dpi;
    // Physical size is in points, 72 to the inch. An image 2480 pixels wide at 300 dpi gives 2480
    // * 72 / 300 = 595.2 points.
    page.physicalSize = QSizeF(page.pixelSize.width() * 72.0 / page.dpi, page.pixelSize.height() * 72.0 / page.dpi);
    page.colorMode = colorModeNameForImage(image);
    page.annotations = layer;
    // The image is already in the store, so the page starts out as materialised and needs no load
    // job.
    page.materializationState = static_cast<int>(doc::domain::PageMaterializationState::Materialized);
    prepared->pages.append(page);
    // put.lease is moved away here; later code may use put.ref but no longer the lease.
    prepared->assetLeases.push_back(std::move(put.lease));
    const QImage thumbnail = pageThumbnail(image);
    // A missing thumbnail is not an error; the page is kept without a prepared one.
    if (!thumbnail.isNull()) {
        prepared->thumbnails.insert(put.ref.hash, thumbnail);
    }
    return true;
}

// Runs on a pool thread and works only on its copied arguments and the store, not on the
// workspace. It returns a result object in every case; failure shows only as a non-empty error.
std::shared_ptr<PreparedPageStructure> preparePageSplit(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                                                        const OperationContext& context, const PageRecord& page,
                                                        PageStructureDirection direction, int position)
{
    auto prepared = std::make_shared<PreparedPageStructure>();
    prepared->context = context;
    prepared->editKind = PageStructureEditKind::Split;
    prepared->direction = direction;
    recordSource(*prepared, page);
    // The reservation is a named local so that it lasts until the function returns, covering
    // reading, splitting and storing. An unnamed temporary would be given back at the end of this
    // statement.
    const auto reservation = ImageResourceGovernor::instance()->acquire(
        ImageResourceKind::processingEstimate, ImageResourceGovernor::estimateProcessingBytes(page.pixelSize));
    const ImageReadResult read = ImageReadService::forStore(store)->readOriginal(page.imageAsset);
    const QImage image = read.image();
    if (image.isNull()) {
        prepared->error =
            read.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                              "无法读取待拆分页面图像")
                : read.error;
        return prepared;
    }
    // splitPageImage fills the mapping that tells where each piece came from, and the annotation
    // layer is then divided by that same mapping, so pixels and annotations are cut at the same
    // place.
    doc::imaging::GeometryMapping mapping;
    const QList<QImage> pieces = doc::imaging::splitPageImage(image, qtOrientation(direction), position, &mapping);
    if (pieces.size() != 2 || !mapping.isValid()) {
        prepared->error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                      "无法生成拆分页图像");
        return prepared;
    }
    const AnnotationLayerSplitResult layers = splitAnnotationLayer(layerOnCanvas(page), mapping);
    // Exactly two layers are required, because the loop below pairs layer i with piece i.
    if (!layers.succeeded() || layers.layers->size() != 2) {
        prepared->error =
            layers.message.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                              "无法安全映射拆分页标注")
                : layers.message;
        return prepared;
    }
    // Stops at the first failure. If only the second piece fails, the first page and its lease
    // stay in prepared, but the error prevents a commit and the lease goes with the object.
    for (int i = 0; i < 2; ++i) {
        if (!writeDerivedPage(store, pieces.at(i), page, layers.layers->at(i), prepared.get())) {
            break;
        }
    }
    return prepared;
}

// The caller passes the pages in document order, and that order sets which image comes first in
// the merged page. Otherwise it follows the same steps and failure rule as preparePageSplit.
std::shared_ptr<PreparedPageStructure> preparePageMerge(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                                                        const OperationContext& context, const PageRecord& earlier,
                                                        const PageRecord& later, PageStructureDirection direction)
{
    auto prepared = std::make_shared<PreparedPageStructure>();
    prepared->context = context;
    prepared->editKind = PageStructureEditKind::Merge;
    prepared->direction = direction;
    recordSource(*prepared, earlier);
    recordSource(*prepared, later);
    // Both originals are in memory at the same time, so the reservation is the sum of the two
    // estimates.
    const auto reservation = ImageResourceGovernor::instance()->acquire(
        ImageResourceKind::processingEstimate, ImageResourceGovernor::estimateImageBytes(earlier.pixelSize, 12)
                                                   + ImageResourceGovernor::estimateImageBytes(later.pixelSize, 12));
    const std::shared_ptr<ImageReadService> reader = ImageReadService::forStore(store);
    const ImageReadResult first = reader->readOriginal(earlier.imageAsset);
    const ImageReadResult second = reader->readOriginal(later.imageAsset);
    if (first.image().isNull() || second.image().isNull()) {
        // If both reads failed, the earlier page's message is the one reported.
        prepared->error =
            !first.error.isEmpty() ? first.error
            : !second.error.isEmpty()
                ? second.error
                : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                              "无法读取待合并页面图像");
        return prepared;
    }
    doc::imaging::GeometryMapping mapping;
    const QImage merged =
        doc::imaging::mergePageImages(first.image(), second.image(), qtOrientation(direction), &mapping);
    if (merged.isNull() || !mapping.isValid()) {
        prepared->error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                      "无法生成合并页面图像");
        return prepared;
    }
    // The layers are given in the same order as the images above, because the mapping describes
    // its sources in that order.
    const AnnotationLayerMappingResult layer =
        mergeAnnotationLayers({layerOnCanvas(earlier), layerOnCanvas(later)}, mapping);
    if (!layer.succeeded()) {
        prepared->error =
            layer.message.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                              "无法安全映射合并页面标注")
                : layer.message;
        return prepared;
    }
    // The return value is not needed: a failure has already left its text in prepared->error,
    // which travels back with the result.
    writeDerivedPage(store, merged, earlier, *layer.layer, prepared.get());
    return prepared;
}

// Runs task on the global thread pool and hands its result to finished on the application object's
// thread, where the workspace state can be changed without meeting the worker.
void startPageStructureTask(std::function<std::shared_ptr<PreparedPageStructure>()> task,
                            std::function<void(std::shared_ptr<PreparedPageStructure>)> finished)
{
    using Watcher = QFutureWatcher<std::shared_ptr<PreparedPageStructure>>;
    auto* watcher = new Watcher(QCoreApplication::instance());
    // Connected before setFuture, as Qt advises; a task that ends very quickly could otherwise
    // finish before anyone listens.
    QObject::connect(watcher, &Watcher::finished, QCoreApplication::instance(),
                     [watcher, finished = std::move(finished)] {
                         // result() returns a copy of the shared pointer, and the watcher's future
                         // keeps its own until deleteLater takes effect. The new images' leases
                         // therefore last at least through the finished callback.
                         std::shared_ptr<PreparedPageStructure> prepared = watcher->result();
                         watcher->deleteLater();
                         finished(std::move(prepared));
                     });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), std::move(task)));
}

} // namespace

EditActionResult EditWorkspaceFacade::splitPage(const WorkspacePageSplitRequest& request)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "当前没有打开的编辑工作区"));
    }
    // The cast to unsigned turns a negative value into a very large one, so this single comparison
    // refuses values on both sides of the valid 0 and 1.
    if (static_cast<unsigned int>(request.direction) >= 2U) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "页面拆分方向无效"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "页面拆分请求所属工作区已经失效"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    if (!snapshot.editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "当前文档不允许拆分页面"));
    }
    const PageRecord* page = snapshot.findPage(request.page);
    // The caller's revision must match, because the guide was placed on a particular image. Empty
    // pixel sizes are refused too, as the position below is computed from them.
    if (page == nullptr || page->imageRevision != request.expectedImageRevision || !isMaterializedPage(*page)
        || !page->pixelSize.isValid() || page->pixelSize.isEmpty()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "待拆分页面尚未准备完成或像素已变化"));
    }
    // Negated comparisons again, so that NaN is refused along with zero and negative sizes.
    if (!(request.guide.width() > 0) || !(request.guide.height() > 0)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "页面拆分引导线无效"));
    }
    const bool leftRight = request.direction == PageStructureDirection::LeftRight;
    // The cut lies at the centre of the guide rectangle, given as a fraction of the page. A guide
    // from x 0.4 with width 0.2 has its centre at 0.5, which is column 500 on a page 1000 pixels
    // wide.
    const double centre = leftRight ? request.guide.center().x() : request.guide.center().y();
    if (!std::isfinite(centre)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "页面拆分位置无效"));
    }
    const int extent = leftRight ? page->pixelSize.width() : page->pixelSize.height();
    // Compared before the conversion, so a far-off guide cannot overflow it.
    const double position = std::round(extent * centre);
    // Both pieces need at least 9 pixels: on an extent of 1000, positions 9 to 991 pass while 8
    // and 992 are refused. An extent of 18 allows only position 9, and a smaller one cannot be
    // split.
    if (position < kMinimumSplitPiece || position > extent - kMinimumSplitPiece) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                        "分割位置过于靠边，请把虚线拖回页面中间一些再确认"));
    }
    // Checked by kind and not by key, so a running merge blocks a split as well.
    if (s->operations.hasRunning(OperationKind::PageStructure)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "已有页面结构任务正在处理"));
    }
    QString leaseError;
    // Taken before the operation is registered, so a failed lease leaves no operation to clean up.
    // It is shared because the task lambda goes into a std::function, which needs copyable
    // captures.
    std::shared_ptr<doc::fileio::ImageAssetLease> lease =
        doc::fileio::ImageAssetLease::acquire(s->assetStore, {page->imageAsset}, &leaseError);
    if (!lease) {
        return EditActionResult::refused(
            leaseError.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                              "无法保护待拆分页面资产")
                : leaseError);
    }
    const OperationContext context = s->operations.begin(OperationKind::PageStructure, kSplitKey, snapshot.workspaceId,
                                                         snapshot.generation, page->id, page->imageRevision);
    if (!context.isValid()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "无法登记页面拆分任务"));
    }
    // The callback holds the State only weakly, so a running task does not keep a closed workspace
    // alive.
    const std::weak_ptr<State> weak = s;
    startPageStructureTask(
        [store = s->assetStore, lease, context, record = *page, direction = request.direction,
         p = static_cast<int>(position)] { return preparePageSplit(store, context, record, direction, p); },
        [weak](std::shared_ptr<PreparedPageStructure> prepared) {
            onPageStructureTaskFinished(weak, std::move(prepared));
        });
    publishState(s);
    return EditActionResult::accepted();
}

EditActionResult EditWorkspaceFacade::mergePages(const WorkspacePageMergeRequest& request)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "当前没有打开的编辑工作区"));
    }
    if (static_cast<unsigned int>(request.direction) >= 2U) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "页面合并方向无效"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "页面合并请求所属工作区已经失效"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    if (!snapshot.editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "当前文档不允许合并页面"));
    }
    // Merging a page with itself would name one source twice, so equal ids are refused here along
    // with null ones.
    if (request.firstPage.isNull() || request.secondPage.isNull() || request.firstPage == request.secondPage) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "请选择两个不同页面进行合并"));
    }
    const PageRecord* first = snapshot.findPage(request.firstPage);
    const PageRecord* second = snapshot.findPage(request.secondPage);
    // Each page is checked against its own expected revision; a single stale or unprepared page
    // refuses the merge.
    if (first == nullptr || second == nullptr || first->imageRevision != request.firstImageRevision
        || second->imageRevision != request.secondImageRevision || !isMaterializedPage(*first)
        || !isMaterializedPage(*second)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "待合并页面尚未准备完成或像素已变化"));
    }
    if (s->operations.hasRunning(OperationKind::PageStructure)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "已有页面结构任务正在处理"));
    }
    // The merge follows document order, not selection order. If the first chosen page is at index
    // 5 and the second at index 2, the page at index 2 becomes the earlier one.
    const int firstIndex = snapshot.indexOfPage(first->id);
    const int secondIndex = snapshot.indexOfPage(second->id);
    const PageRecord& earlier = firstIndex < secondIndex ? *first : *second;
    const PageRecord& later = firstIndex < secondIndex ? *second : *first;
    QString leaseError;
    std::shared_ptr<doc::fileio::ImageAssetLease> lease = doc::fileio::ImageAssetLease::acquire(
        s->assetStore, {earlier.imageAsset, later.imageAsset}, &leaseError);
    if (!lease) {
        return EditActionResult::refused(
            leaseError.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                              "无法保护待合并页面资产")
                : leaseError);
    }
    // The operation is registered for the earlier page only; changes to the later one are caught
    // by matchesSnapshot when the task finishes.
    const OperationContext context = s->operations.begin(OperationKind::PageStructure, kMergeKey, snapshot.workspaceId,
                                                         snapshot.generation, earlier.id, earlier.imageRevision);
    if (!context.isValid()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_structure", "无法登记页面合并任务"));
    }
    const std::weak_ptr<State> weak = s;
    startPageStructureTask(
        [store = s->assetStore, lease, context, earlier, later, direction = request.direction] {
            return preparePageMerge(store, context, earlier, later, direction);
        },
        [weak](std::shared_ptr<PreparedPageStructure> prepared) {
            onPageStructureTaskFinished(weak, std::move(prepared));
        });
    publishState(s);
    return EditActionResult::accepted();
}

// Receives the results of both kinds of task. Nothing in the workspace is changed until all the
// checks at the top have passed.
void EditWorkspaceFacade::onPageStructureTaskFinished(const std::weak_ptr<State>& weak,
                                                      std::shared_ptr<PreparedPageStructure> prepared)
{
    const std::shared_ptr<State> s = weak.lock();
    // A missing state or an operation that is no longer current ends here silently: there is
    // nothing to finish and nobody waiting for an outcome.
    if (!s || !s->alive || !prepared || !s->operations.isCurrent(prepared->context)) {
        return;
    }
    // The operation is still current but its pages have changed, so the result is dropped.
    // Cancelling matters here: left running, the operation would make hasRunning refuse every
    // later split or merge.
    if (!s->operations.isCurrentForPage(prepared->context, s->snapshot()) || !prepared->matchesSnapshot(s->snapshot())) {
        s->operations.cancel(prepared->context);
        publishState(s);
        return;
    }
    WorkspacePageStructureOutcome outcome;
    outcome.context = prepared->context;
    outcome.editKind = prepared->editKind;
    outcome.direction = prepared->direction;
    outcome.sourcePages = prepared->sourcePages;
    // Starts as failed; only a committed command sets it to 0. Each failing path below just has to
    // fill in the message.
    outcome.status = 1;
    if (!prepared->error.isEmpty()) {
        outcome.message = prepared->error;
    } else {
        const bool leftRight = prepared->direction == PageStructureDirection::LeftRight;
        std::optional<EditCommand> command;
        // A command is made only if the page counts fit the kind: two sources and one page for a
        // merge, one source and two pages for a split. Anything else leaves command empty and is
        // reported as incomplete.
        if (prepared->editKind == PageStructureEditKind::Merge && prepared->sourcePages.size() == 2
            && prepared->pages.size() == 1) {
            command = EditCommand{
                leftRight ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                        "左右合并页面")
                          : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                        "上下合并页面"),
                PageMerge{prepared->sourcePages.at(0), prepared->sourcePages.at(1), prepared->pages.at(0)}};
        } else if (prepared->editKind == PageStructureEditKind::Split && prepared->sourcePages.size() == 1
                   && prepared->pages.size() == 2) {
            command = EditCommand{
                leftRight ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                        "左右分割页面")
                          : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                        "上下分割页面"),
                PageSplit{prepared->sourcePages.at(0), prepared->pages.at(0), prepared->pages.at(1)}};
        }
        QString error;
        if (!command) {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                          "页面结构任务结果不完整");
        } else if (!s->workspace.applyCommand(*command, &error)) {
            outcome.message =
                error.isEmpty()
                    ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_structure",
                                                  "页面结构命令提交失败")
                    : error;
        } else {
            outcome.status = 0;
            for (const PageRecord& page : prepared->pages) {
                outcome.resultPages.append(page.id);
            }
            // Stored after the command and before reconciling: by then the snapshot refers to the
            // new images, so pruning unreferenced thumbnails does not remove the ones just added.
            for (auto it = prepared->thumbnails.cbegin(); it != prepared->thumbnails.cend(); ++it) {
                storeThumbnail(*s, it.key(), it.value());
            }
            reconcileAfterDocumentChange(*s);
        }
    }
    // Reached on success and on failure alike, and before publishing, so the published state no
    // longer shows this task as running. The state goes out before the event, so a receiver can
    // already find the result pages in it.
    s->operations.finish(prepared->context);
    publishStateThenEvent(s, doc::ui::EditUiEvent(std::move(outcome)));
}

} // namespace doc::app
