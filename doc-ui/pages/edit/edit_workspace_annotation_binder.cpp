#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"

#include "doc-domain/records/value_rules.h"
#include "doc-ui/pages/edit/annotation_layer_conversion.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include <QCoreApplication>
#include <QThread>

namespace doc::ui {

namespace {

using Tool = CanvasToolBar::AnnotationTool;

// Blocks a widget's signals for the calls made while it lives and restores
// the earlier blocking state afterwards.
class SignalBlock {
public:
    explicit SignalBlock(QObject* object)
        : m_object(object)
        , m_previous(object ? object->blockSignals(true) : false)
    {
    }
    ~SignalBlock()
    {
        if (m_object) {
            m_object->blockSignals(m_previous);
        }
    }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    QPointer<QObject> m_object;
    bool m_previous;
};

struct SelectionTool {
    Tool tool;
    ImageViewer::SelectionActionMode mode;
    const char* hint;
};

const SelectionTool kSelectionTools[] = {
    {CanvasToolBar::EraseInside, ImageViewer::SelectionEraseInside,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "拖拽框选要擦除的区域，点击勾确认")},
    {CanvasToolBar::EraseOutside, ImageViewer::SelectionEraseOutside,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "拖拽框选要保留的区域，点击勾确认")},
    {CanvasToolBar::CopySelection, ImageViewer::SelectionCopy,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "拖拽框选要复制的区域，点击勾确认复制到剪贴板")},
    {CanvasToolBar::Crop, ImageViewer::SelectionCrop,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "拖拽框选要保留的区域，点击勾确认裁剪")},
    {CanvasToolBar::SplitLeftRight, ImageViewer::SelectionSplitLeftRight,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder",
                       "拖动中间虚线调整左右分割位置，点击勾确认拆分为两页")},
    {CanvasToolBar::SplitTopBottom, ImageViewer::SelectionSplitTopBottom,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder",
                       "拖动中间虚线调整上下分割位置，点击勾确认拆分为两页")},
};

const SelectionTool* selectionToolFor(Tool tool)
{
    for (const SelectionTool& entry : kSelectionTools) {
        if (entry.tool == tool) {
            return &entry;
        }
    }
    return nullptr;
}

bool layerHoldsPrepared(const doc::domain::AnnotationLayer& layer, const doc::domain::AnnotationId& id)
{
    if (id.isNull()) {
        return false;
    }
    for (const doc::domain::AnnotationObject& object : layer.objects) {
        if (object.id == id && doc::domain::isNonBlank(object.imageAsset.hash)) {
            return true;
        }
    }
    return false;
}

doc::app::AnnotationEditRequest annotationRequest(const AnnotationEditViewBinding& binding,
                                                  const CanvasAnnotationConversion& converted)
{
    doc::app::AnnotationEditRequest request;
    request.workspaceId = binding.workspaceId;
    request.workspaceGeneration = binding.generation;
    request.pageId = binding.pageId;
    request.imageRevision = static_cast<quint64>(binding.pageRevision);
    request.layer = *converted.layer;
    for (const PendingAnnotationPixels& pixels : converted.pending) {
        request.newImages.append({pixels.id, pixels.image});
    }
    request.historyName =
        QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "批注修改");
    return request;
}

} // namespace

EditWorkspaceAnnotationBinder::EditWorkspaceAnnotationBinder(ImageViewer* viewer, CanvasToolBar* toolBar,
                                                             EditWorkspacePresenter* presenter, QObject* parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_toolBar(toolBar)
    , m_presenter(presenter)
{
    if (viewer) {
        connect(viewer, &ImageViewer::annotationsChanged, this, &EditWorkspaceAnnotationBinder::onAnnotationsChanged,
                Qt::DirectConnection);
        connect(viewer, &ImageViewer::selectionActionConfirmed, this,
                &EditWorkspaceAnnotationBinder::applySelectionAction, Qt::DirectConnection);
        connect(viewer, &ImageViewer::selectionActionCancelled, this,
                &EditWorkspaceAnnotationBinder::onSelectionActionCancelled, Qt::DirectConnection);
        connect(viewer, &ImageViewer::imageModifiedBySelection, this,
                &EditWorkspaceAnnotationBinder::onImageModifiedBySelection, Qt::DirectConnection);
    }
    if (toolBar) {
        connect(toolBar, &CanvasToolBar::toolActivated, this, &EditWorkspaceAnnotationBinder::onToolActivated,
                Qt::DirectConnection);
    }
}

EditWorkspaceAnnotationBinder::~EditWorkspaceAnnotationBinder() = default;

bool EditWorkspaceAnnotationBinder::currentThreadMatches() const
{
    if (!m_viewer || !m_toolBar || !m_presenter) {
        return false;
    }
    QThread* thread = m_viewer->thread();
    return QThread::currentThread() == thread && m_toolBar->thread() == thread && m_presenter->thread() == thread;
}

QSet<CanvasToolBar::AnnotationTool> EditWorkspaceAnnotationBinder::enabledToolSet(bool selectionActions, bool merge)
{
    QSet<Tool> tools{CanvasToolBar::Select,        CanvasToolBar::Pencil,      CanvasToolBar::Mosaic,
                     CanvasToolBar::Blur,          CanvasToolBar::Sticker,     CanvasToolBar::ShapeRect,
                     CanvasToolBar::ShapeEllipse,  CanvasToolBar::ShapeTriangle, CanvasToolBar::ShapeStar,
                     CanvasToolBar::ShapeArrow,    CanvasToolBar::Text};
    if (selectionActions) {
        tools.unite({CanvasToolBar::EraseInside, CanvasToolBar::EraseOutside, CanvasToolBar::CopySelection,
                     CanvasToolBar::Crop, CanvasToolBar::SplitLeftRight, CanvasToolBar::SplitTopBottom});
        if (merge) {
            tools.unite({CanvasToolBar::MergeLeftRight, CanvasToolBar::MergeTopBottom});
        }
    }
    return tools;
}

std::optional<int> EditWorkspaceAnnotationBinder::viewerToolFor(Tool tool)
{
    switch (tool) {
    case CanvasToolBar::NoTool:
    case CanvasToolBar::Select:
        return 0;
    case CanvasToolBar::Pencil:
        return 1;
    case CanvasToolBar::ShapeRect:
        return 2;
    case CanvasToolBar::ShapeEllipse:
        return 3;
    case CanvasToolBar::ShapeTriangle:
        return 4;
    case CanvasToolBar::ShapeStar:
        return 5;
    case CanvasToolBar::ShapeArrow:
        return 6;
    case CanvasToolBar::Mosaic:
        return 10;
    case CanvasToolBar::Blur:
        return 11;
    case CanvasToolBar::Text:
        return 12;
    default:
        return std::nullopt;
    }
}

AnnotationBindResult EditWorkspaceAnnotationBinder::bindView(const EditViewState& state, const EditRenderCheck& canvas,
                                                             bool singlePageMode)
{
    if (!currentThreadMatches()) {
        return {AnnotationBindOutcome::Rejected, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "标注视图尚未初始化或线程不匹配")};
    }
    const auto detach = [this]() {
        const bool wasBound = m_boundView.has_value();
        unbind(true);
        return AnnotationBindResult{wasBound ? AnnotationBindOutcome::Detached : AnnotationBindOutcome::Unchanged,
                                    QString()};
    };
    const auto reject = [this](const QString& message) {
        unbind(true);
        return AnnotationBindResult{AnnotationBindOutcome::Rejected, message};
    };
    // Nothing shown, whether just cleared or never set: nothing to bind.
    if (canvas.kind == EditRenderCheck::Cleared
        || (canvas.kind == EditRenderCheck::Unchanged && (!m_viewer || !m_viewer->hasImage()))) {
        return detach();
    }
    if (canvas.kind == 4) {
        return reject(canvas.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "基础画布拒绝了当前页面") : canvas.message);
    }
    if (!state.documentOpen || state.currentPageId.isNull()) {
        return detach();
    }
    if (!m_viewer || !m_viewer->hasImage() || (canvas.kind != 0 && canvas.kind != 2 && canvas.kind != 3)) {
        return reject(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "基础画布没有可绑定的页面图像"));
    }

    const EditViewPageEntry* entry = nullptr;
    for (const EditViewPageEntry& page : state.pages) {
        if (page.pageId == state.currentPageId) {
            entry = &page;
            break;
        }
    }
    const AnnotationEditViewBinding target = AnnotationEditViewBinding::fromIdentity(state.annotationTarget);
    if (!entry || !target.isValid() || target.workspaceId != state.workspaceId || target.generation != state.generation
        || target.pageId != state.currentPageId || target.pageId != entry->pageId
        || target.pageRevision != entry->revision || entry->materialization != 2 || !entry->pixelSize.isValid()
        || entry->pixelSize.isEmpty() || state.currentPageImage.isNull()
        || state.currentPageImage.size() != entry->pixelSize) {
        return reject(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "当前标注层缺少同一帧的稳定页面身份"));
    }
    const QSize pixelSize = entry->pixelSize;

    const CanvasShapeConversion stateShapes =
        canvasShapesFromAnnotationLayer(state.annotationLayer, pixelSize, state.stickerImages);
    if (!stateShapes.succeeded()) {
        return reject(stateShapes.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "当前标注层包含尚未支持的对象") : stateShapes.error);
    }

    const bool editable = singlePageMode && !state.opening && !state.annotationSaving
                          && state.mode == EditViewMode::Editable && state.editable;
    const bool selectionActions = editable && state.imageToolsEnabled && !state.applyRunning;
    const bool merge = selectionActions && state.pages.size() > 1;

    const bool identityChanged = !m_boundView || !m_boundView->binding.matches(target);
    const bool editableChanged = m_boundView && m_boundView->annotationsEditable != editable;
    const bool selectionChanged = m_boundView && m_boundView->selectionActionsEnabled != selectionActions;
    const bool mergeChanged = m_boundView && m_boundView->mergeEnabled != merge;
    const bool newImage = canvas.kind == 2 || canvas.kind == 3;

    const CanvasAnnotationConversion canvasLayer =
        annotationLayerFromCanvasShapes(m_viewer->annotationShapes(), pixelSize);
    const bool canvasEqualsState = canvasLayer.succeeded() && *canvasLayer.layer == state.annotationLayer;
    const bool pendingMatches = m_pendingCommit && m_pendingCommit->binding.matches(target);
    const bool pendingEqualsState = pendingMatches && m_pendingCommit->layer == state.annotationLayer;
    const bool reloadedOrRefresh = newImage || m_refreshRequested;
    const bool canvasEqualsPending = !reloadedOrRefresh && state.annotationSaving && pendingMatches
                                     && canvasLayer.succeeded() && *canvasLayer.layer == m_pendingCommit->layer;
    const bool canvasEqualsBound = !newImage && !m_refreshRequested && !identityChanged && m_boundView
                                   && m_boundView->layer == state.annotationLayer && canvasEqualsState;
    const bool rasterCommitted = m_pendingCommit && !state.annotationSaving && pendingMatches
                                 && layerHoldsPrepared(state.annotationLayer, m_pendingCommit->lastRasterAnnotationId);
    const bool commitLanded = canvasEqualsState && pendingEqualsState && !reloadedOrRefresh;

    std::optional<Tool> restoreTool;
    if ((rasterCommitted || commitLanded) && editable && m_pendingCommit
        && (m_pendingCommit->restoreTool == CanvasToolBar::Mosaic
            || m_pendingCommit->restoreTool == CanvasToolBar::Blur)) {
        const Tool tool = static_cast<Tool>(m_pendingCommit->restoreTool);
        if (enabledToolSet(selectionActions, merge).contains(tool)) {
            restoreTool = tool;
        }
    }

    m_boundView = BoundAnnotationView{target,           pixelSize, state.currentPageImage, state.annotationLayer,
                                      editable,         selectionActions, merge};

    const bool keep = commitLanded || canvasEqualsPending || canvasEqualsBound;
    if (!keep) {
        m_viewer->setAnnotationsEnabled(false);
        m_applyingShapes = true;
        m_viewer->setAnnotationShapes(*stateShapes.shapes, false);
        m_applyingShapes = false;
        resetCanvasModes(editable, selectionActions, merge);
    } else {
        if (!editable) {
            m_viewer->setAnnotationsEnabled(false);
        }
        if (identityChanged || mergeChanged || selectionChanged || editableChanged || newImage) {
            resetCanvasModes(editable, selectionActions, merge);
        } else {
            applyEnabledTools(editable, selectionActions, merge);
        }
    }

    if (restoreTool && m_viewer && m_toolBar) {
        SignalBlock viewerBlock(m_viewer);
        SignalBlock toolBarBlock(m_toolBar);
        m_viewer->setAnnotationTool(viewerToolFor(*restoreTool).value_or(0));
        m_toolBar->setActiveTool(*restoreTool);
    }
    if (editable && m_viewer) {
        m_viewer->setAnnotationsEnabled(true);
    }
    if (!canvasEqualsPending) {
        m_pendingCommit.reset();
    }
    m_refreshRequested = false;

    if (commitLanded) {
        return {AnnotationBindOutcome::CommitConfirmed, QString()};
    }
    if (canvasEqualsBound || canvasEqualsPending) {
        return {AnnotationBindOutcome::Unchanged, QString()};
    }
    return {AnnotationBindOutcome::Reloaded, QString()};
}

void EditWorkspaceAnnotationBinder::detachView()
{
    unbind(true);
}

void EditWorkspaceAnnotationBinder::unbind(bool clearCanvas)
{
    exitMergeSelection();
    m_boundView.reset();
    m_pendingCommit.reset();
    m_refreshRequested = false;
    if (m_toolBar) {
        SignalBlock block(m_toolBar);
        m_toolBar->setEnabledTools({});
    }
    if (m_viewer) {
        {
            SignalBlock block(m_viewer);
            m_viewer->setSelectionActionMode(ImageViewer::SelectionActionNone);
            m_viewer->setAnnotationsEnabled(false);
        }
        if (clearCanvas) {
            m_applyingShapes = true;
            m_viewer->setAnnotationShapes({}, false);
            m_applyingShapes = false;
        }
    }
}

void EditWorkspaceAnnotationBinder::requestAuthoritativeRefresh(const QString& reason)
{
    m_pendingCommit.reset();
    m_refreshRequested = true;
    emit authoritativeRefreshRequested(reason);
}

void EditWorkspaceAnnotationBinder::onAnnotationsChanged()
{
    if (m_applyingShapes) {
        return;
    }
    if (!m_viewer || !m_presenter || !m_boundView || !m_boundView->annotationsEditable
        || !m_boundView->binding.isValid()) {
        m_pendingCommit.reset();
        m_refreshRequested = true;
        emit authoritativeRefreshRequested(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "当前页面不接受标注修改，已请求恢复工作区状态"));
        return;
    }
    const BoundAnnotationView snapshot = *m_boundView;
    const CanvasAnnotationConversion converted =
        annotationLayerFromCanvasShapes(m_viewer->annotationShapes(), snapshot.pixelSize);
    if (!converted.succeeded()) {
        requestAuthoritativeRefresh(converted.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "画布标注无法完整转换，已请求恢复工作区状态")
                                                              : converted.error);
        return;
    }
    int restoreTool = -1;
    doc::domain::AnnotationId lastRaster;
    const int viewerTool = m_viewer->annotationTool();
    if (!converted.pending.isEmpty() && (viewerTool == 10 || viewerTool == 11)) {
        restoreTool = viewerTool == 10 ? CanvasToolBar::Mosaic : CanvasToolBar::Blur;
        lastRaster = converted.pending.last().id;
    }
    m_pendingCommit = PendingAnnotationCommit{snapshot.binding, *converted.layer, restoreTool, lastRaster};

    const QPointer<EditWorkspaceAnnotationBinder> self(this);
    EditRequestResult result{false, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "编辑工作区已经关闭"), 0, false};
    if (m_presenter) {
        result = m_presenter->handleRequest(annotationRequest(snapshot.binding, converted));
    }
    if (!self) {
        return;
    }
    if (!result.accepted) {
        requestAuthoritativeRefresh(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "标注修改被工作区拒绝，已请求恢复真实状态")
                                                             : result.message);
        return;
    }
    if (!result.pending && m_boundView && m_boundView->binding.matches(snapshot.binding)) {
        m_boundView->layer = *converted.layer;
        m_pendingCommit.reset();
        m_refreshRequested = false;
    }
}

void EditWorkspaceAnnotationBinder::onToolActivated(Tool tool)
{
    if (!m_viewer) {
        return;
    }
    const bool editable = boundEditable();
    const bool selectionOk = editable && m_boundView->selectionActionsEnabled;
    if (tool != CanvasToolBar::MergeLeftRight && tool != CanvasToolBar::MergeTopBottom) {
        exitMergeSelection();
    }
    if (const SelectionTool* selection = selectionToolFor(tool)) {
        if (selectionOk && m_viewer->hasImage()) {
            m_viewer->setAnnotationTool(0);
            m_viewer->setSelectionActionMode(selection->mode);
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", selection->hint));
        } else {
            cancelCanvasModes();
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "请先打开一张图片或文档"));
        }
        return;
    }
    switch (tool) {
    case CanvasToolBar::MergeLeftRight:
    case CanvasToolBar::MergeTopBottom:
        if (selectionOk && m_boundView->mergeEnabled) {
            if (tool == m_mergeTool) {
                emit mergeSelectionCommitRequested();
            } else {
                enterMergeSelection(tool);
            }
        } else {
            cancelCanvasModes();
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "至少需要两页文档才可执行页面合并"));
        }
        return;
    case CanvasToolBar::Sticker:
        if (editable && m_boundView->binding.isValid() && m_viewer->hasImage()) {
            cancelCanvasModes();
            emit stickerImageRequested(m_boundView->binding);
        } else {
            cancelCanvasModes();
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "请先打开一张图片或文档"));
        }
        return;
    default:
        break;
    }
    if (const std::optional<int> viewerTool = viewerToolFor(tool)) {
        if (editable) {
            m_viewer->setSelectionActionMode(ImageViewer::SelectionActionNone);
            m_viewer->setAnnotationTool(*viewerTool);
            if (tool == CanvasToolBar::Text) {
                emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "在图像上点击即可输入文字，拖拽可指定文本框范围"));
            }
        } else {
            m_viewer->setAnnotationTool(0);
        }
        return;
    }
    m_viewer->setAnnotationTool(0);
    if (editable && m_toolBar) {
        SignalBlock block(m_toolBar);
        m_toolBar->setActiveTool(CanvasToolBar::Select);
    }
}

bool EditWorkspaceAnnotationBinder::insertStickerImage(const AnnotationEditViewBinding& binding, const QImage& image,
                                                       QString* error)
{
    if (error) {
        *error = QString();
    }
    const auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (image.isNull()) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "贴纸图片无效"));
    }
    if (!m_viewer || !boundEditable() || !m_boundView->binding.matches(binding)) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "贴纸目标页面已经变化，请重新选择"));
    }
    AnnotationItem* item = m_viewer->annotationItem();
    if (!m_viewer->hasImage() || !item || item->boundingRect().width() <= 0 || item->boundingRect().height() <= 0) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "当前画布不能插入贴纸"));
    }
    item->addSticker(image, item->boundingRect().center(), 0.4);
    return true;
}

void EditWorkspaceAnnotationBinder::resetCanvasModes(bool editable, bool selectionActions, bool merge)
{
    exitMergeSelection();
    applyEnabledTools(editable, selectionActions, merge);
    if (m_viewer) {
        SignalBlock block(m_viewer);
        m_viewer->setSelectionActionMode(ImageViewer::SelectionActionNone);
        m_viewer->setAnnotationTool(0);
    }
    if (editable && m_toolBar) {
        SignalBlock block(m_toolBar);
        m_toolBar->setActiveTool(CanvasToolBar::Select);
    }
}

void EditWorkspaceAnnotationBinder::applyEnabledTools(bool editable, bool selectionActions, bool merge)
{
    if (m_toolBar) {
        SignalBlock block(m_toolBar);
        m_toolBar->setEnabledTools(editable ? enabledToolSet(selectionActions, merge) : QSet<Tool>());
    }
}

} // namespace doc::ui
