#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/executors/executor_support.h"
#include "doc-app/workspace/edit_command.h"
#include "doc-fileio/images/source_image_loader.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace doc::app {

namespace {

const QString kInsertPagesKey = QStringLiteral("workspace-insert-pages");

bool isInsertableCapturePage(const CaptureSessionPage& page)
{
    return page.summary.state == static_cast<int>(CapturePageState::Ready) && !page.summary.excluded
        && doc::domain::isNonBlank(page.imageAsset.hash);
}

// The resolution an image carries in its header; 300 when it carries none.
int imageDpi(const QImage& image)
{
    double dotsPerMeter = image.dotsPerMeterX();
    if (dotsPerMeter < 1) {
        dotsPerMeter = image.dotsPerMeterY();
    }
    if (dotsPerMeter < 1) {
        return 300;
    }
    return std::max(1, static_cast<int>(std::lround(dotsPerMeter * 0.0254)));
}

void prepareCaptureSessionPages(const CaptureSessionHandoff& handoff, doc::fileio::ImageAssetStore* store,
                                PreparedInsertPages& prepared)
{
    if (!handoff.isUsable() || handoff.lease->store() != store) {
        prepared.error = handoff.error.isEmpty()
                             ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                           "采集会话资产移交无效")
                             : handoff.error;
        return;
    }
    prepared.sessionLease = handoff.lease;
    const QString sourcePath =
        QStringLiteral("capture-session:%1").arg(handoff.session.sessionId.toString(QUuid::WithoutBraces));
    const QList<CaptureSessionPage>& pages = handoff.session.pages;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const CaptureSessionPage& capture = pages.at(i);
        if (!isInsertableCapturePage(capture) || !handoff.lease->contains(capture.imageAsset)) {
            continue;
        }
        PageRecord page;
        page.id.uuid = capture.summary.pageId;
        page.source.path = sourcePath;
        page.source.pageIndex = static_cast<int>(i);
        page.imageAsset = capture.imageAsset;
        page.pixelSize = capture.imageAsset.size;
        page.dpi = capture.imageAsset.dpi < 1 ? 300 : capture.imageAsset.dpi;
        page.physicalSize =
            QSizeF(page.pixelSize.width() * 72.0 / page.dpi, page.pixelSize.height() * 72.0 / page.dpi);
        page.colorMode = QStringLiteral("RGB");
        page.annotations.canvasSize = QSizeF(page.pixelSize);
        page.materializationState = static_cast<int>(doc::domain::PageMaterializationState::Materialized);
        QStringList barcodes;
        for (const CaptureBarcode& barcode : capture.summary.barcodes) {
            if (!barcode.text.trimmed().isEmpty()) {
                barcodes.append(barcode.text.trimmed());
            }
        }
        if (!barcodes.isEmpty()) {
            page.analysis.barcodeText = barcodes.join(QLatin1Char('\n'));
            page.analysis.textEngine = QStringLiteral("capture");
        }
        prepared.pages.append(page);
    }
}

std::shared_ptr<PreparedInsertPages> preparePages(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                                                  const OperationContext& context,
                                                  const WorkspaceInsertPagesRequest& request)
{
    auto prepared = std::make_shared<PreparedInsertPages>();
    prepared->context = context;
    prepared->beforePage = request.beforePage;
    prepared->sourceKind = static_cast<int>(request.source.index());
    prepared->historyName = request.historyName.trimmed();
    if (prepared->historyName.isEmpty()) {
        prepared->historyName =
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "插入页面");
    }
    if (const auto* handoff = std::get_if<CaptureSessionHandoff>(&request.source)) {
        prepareCaptureSessionPages(*handoff, store.get(), *prepared);
        return prepared;
    }
    QList<InsertPageImage> images;
    if (const auto* files = std::get_if<InsertPageFiles>(&request.source)) {
        const doc::fileio::InsertablePagesResult loaded = doc::fileio::loadInsertablePages(files->paths, files->dpi);
        prepared->warnings = loaded.messages;
        for (const doc::fileio::InsertablePage& page : loaded.pages) {
            InsertPageImage image;
            image.image = page.image;
            image.dpi = page.dpi;
            image.physicalSize = page.physicalSize;
            if (page.hasSourcePath) {
                image.sourcePath = page.sourcePath;
                image.sourcePageIndex = page.sourcePageIndex;
            }
            images.append(image);
        }
    } else if (const auto* list = std::get_if<QList<QImage>>(&request.source)) {
        for (const QImage& image : *list) {
            InsertPageImage item;
            item.image = image;
            item.dpi = imageDpi(image);
            images.append(item);
        }
    }
    if (images.isEmpty()) {
        prepared->error = prepared->warnings.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                            "未读取到可插入页面")
                              : prepared->warnings.join(QStringLiteral("；"));
        return prepared;
    }
    writeInsertPageImages(store, images, prepared.get());
    return prepared;
}

} // namespace

bool isValidInsertSource(const WorkspaceInsertPagesSource& source, QString* error)
{
    const auto refuse = [error](const QString& message) {
        if (error != nullptr) {
            *error = message;
        }
        return false;
    };
    if (const auto* images = std::get_if<QList<QImage>>(&source)) {
        if (images->isEmpty()) {
            return refuse(
                QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "没有可插入的图像"));
        }
        for (const QImage& image : *images) {
            if (image.isNull()) {
                return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                          "插入图像包含空页面"));
            }
        }
        return true;
    }
    if (const auto* files = std::get_if<InsertPageFiles>(&source)) {
        if (files->paths.isEmpty() || files->dpi <= 0) {
            return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                      "没有有效的插入文件或分辨率"));
        }
        for (const QString& path : files->paths) {
            if (path.trimmed().isEmpty()) {
                return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                          "插入文件路径不能为空"));
            }
        }
        return true;
    }
    const CaptureSessionHandoff& handoff = std::get<CaptureSessionHandoff>(source);
    if (!handoff.isUsable()) {
        return refuse(
            handoff.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "采集会话移交无效")
                : handoff.error);
    }
    for (const CaptureSessionPage& page : handoff.session.pages) {
        if (isInsertableCapturePage(page)) {
            return true;
        }
    }
    return refuse(
        QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "采集会话没有可插入页面"));
}

LeasedImage storeLosslessImage(const std::shared_ptr<doc::fileio::ImageAssetStore>& store, const QImage& image,
                               int dpi)
{
    LeasedImage leased;
    doc::fileio::ImageAssetMetadata metadata;
    metadata.dpi = std::max(1, dpi);
    metadata.encodeJpeg = 0;
    const doc::fileio::ImageAssetPutResult put = store->put(image, metadata);
    if (!doc::domain::isNonBlank(put.ref.hash) || !put.error.isEmpty()) {
        leased.error = put.error;
        return leased;
    }
    leased.stored = true;
    leased.lease = doc::fileio::ImageAssetLease::adopt(store, put.ref, &leased.error);
    if (!leased.lease) {
        store->release(put.ref);
        return leased;
    }
    leased.ref = put.ref;
    return leased;
}

bool writeInsertPageImages(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                           const QList<InsertPageImage>& images, PreparedInsertPages* target)
{
    if (target == nullptr) {
        return false;
    }
    const auto fail = [target](const QString& message) {
        target->error = message;
        return false;
    };
    if (!store) {
        return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                "无法写入插页无损图像资产"));
    }
    for (const InsertPageImage& item : images) {
        if (item.image.isNull()) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                    "插入图像包含空页面"));
        }
        LeasedImage put = storeLosslessImage(store, item.image, item.dpi);
        if (!put.lease) {
            return fail(!put.error.isEmpty() ? put.error
                        : put.stored
                            ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                          "无法接管插页图像资产引用")
                            : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert",
                                                          "无法写入插页无损图像资产"));
        }
        std::unique_ptr<doc::fileio::ImageAssetLease> lease = std::move(put.lease);
        PageRecord page;
        page.id = PageId::create();
        if (!item.sourcePath.isEmpty() && item.sourcePageIndex >= 0) {
            page.source.path = item.sourcePath;
            page.source.pageIndex = item.sourcePageIndex;
        }
        page.imageAsset = put.ref;
        page.pixelSize = put.ref.size;
        page.dpi = put.ref.dpi;
        page.physicalSize = item.physicalSize.width() > 0 && item.physicalSize.height() > 0
            ? item.physicalSize
            : QSizeF(page.pixelSize.width() * 72.0 / page.dpi, page.pixelSize.height() * 72.0 / page.dpi);
        page.colorMode = colorModeNameForImage(item.image);
        page.annotations.canvasSize = QSizeF(page.pixelSize);
        page.materializationState = static_cast<int>(doc::domain::PageMaterializationState::Materialized);
        target->pages.append(page);
        target->assetLeases.push_back(std::move(lease));
        const QImage thumbnail = pageThumbnail(item.image);
        if (!thumbnail.isNull()) {
            target->thumbnails.insert(put.ref.hash, thumbnail);
        }
    }
    return true;
}

EditActionResult EditWorkspaceFacade::insertPages(const WorkspaceInsertPagesRequest& request)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_insert", "当前没有打开的编辑工作区"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_insert", "插页请求所属工作区已经失效"));
    }
    if (!snapshot.editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_insert", "当前文档不允许插入页面"));
    }
    QString sourceError;
    if (!isValidInsertSource(request.source, &sourceError)) {
        return EditActionResult::refused(sourceError);
    }
    if (!request.beforePage.isNull() && snapshot.findPage(request.beforePage) == nullptr) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_insert", "插入位置对应的页面已经不存在"));
    }
    if (s->operations.hasRunning(OperationKind::PageStructure)) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "已有插页任务正在处理"));
    }
    const OperationContext context = s->operations.begin(OperationKind::PageStructure, kInsertPagesKey,
                                                         snapshot.workspaceId, snapshot.generation);
    if (!context.isValid()) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "无法登记插页任务"));
    }
    using Watcher = QFutureWatcher<std::shared_ptr<PreparedInsertPages>>;
    auto* watcher = new Watcher(QCoreApplication::instance());
    const std::weak_ptr<State> weak = s;
    QObject::connect(watcher, &Watcher::finished, QCoreApplication::instance(), [weak, watcher] {
        std::shared_ptr<PreparedInsertPages> prepared = watcher->result();
        watcher->deleteLater();
        commitInsertedPages(weak, std::move(prepared));
    });
    watcher->setFuture(QtConcurrent::run(
        [store = s->assetStore, context, request] { return preparePages(store, context, request); }));
    publishState(s);
    return EditActionResult::accepted();
}

void EditWorkspaceFacade::commitInsertedPages(const std::weak_ptr<State>& weak,
                                              std::shared_ptr<PreparedInsertPages> prepared)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || !s->alive || !prepared || !s->operations.isCurrent(prepared->context)) {
        return;
    }
    WorkspaceInsertPagesOutcome outcome;
    outcome.context = prepared->context;
    outcome.sourceKind = prepared->sourceKind;
    outcome.warnings = prepared->warnings;
    outcome.status = 1;
    if (!prepared->error.isEmpty()) {
        outcome.message = prepared->error;
    } else if (!s->isCurrentIdentity(prepared->context.workspaceId, prepared->context.generation)) {
        s->operations.cancel(prepared->context);
        return;
    } else {
        EditCommand command;
        command.historyName = prepared->historyName;
        command.change = PageInsertion{prepared->pages, prepared->beforePage};
        QString error;
        if (s->workspace.applyCommand(command, &error)) {
            outcome.status = 0;
            for (const PageRecord& page : prepared->pages) {
                outcome.insertedPages.append(page.id);
            }
            for (auto it = prepared->thumbnails.cbegin(); it != prepared->thumbnails.cend(); ++it) {
                storeThumbnail(*s, it.key(), it.value());
            }
        } else {
            outcome.message =
                error.isEmpty()
                    ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_insert", "插入页面失败")
                    : error;
        }
    }
    s->operations.finish(prepared->context);
    publishStateThenEvent(s, doc::ui::EditUiEvent(std::move(outcome)));
}

} // namespace doc::app
