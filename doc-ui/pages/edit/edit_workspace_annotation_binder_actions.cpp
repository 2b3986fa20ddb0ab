/*
 * Turns selections drawn on the canvas, and pages picked for merging, into requests for the
 * presenter, and resets the canvas when a mode ends. Merge, split, erase, crop and moved
 * selections share one path: check the input against m_boundView, fill a request with page ids and
 * revisions, send it through handleRequest() and report a refusal. Copying a selection differs,
 * since it cuts the pixels here and hands them out by signal. handleRequest() can run code that
 * destroys the binder, so a QPointer to it is tested afterwards.
 */
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"

#include "doc-imaging/tools/tool_registry.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include <QCoreApplication>

#include <QThread>

#include <cmath>

namespace doc::ui {

namespace {

using Tool = CanvasToolBar::AnnotationTool;

// Ties a canvas mode to the imaging tool that carries it out. label goes into the request, while
// started is shown as a status just before sending. Both hold untranslated source text that is
// looked up when the action runs.
struct ImageAction {
    ImageViewer::SelectionActionMode mode;
    doc::domain::ToolType tool;
    const char* label;
    const char* started;
};

// Copy and the two splits have no row, because applySelectionAction() handles them before it
// searches this table.
const ImageAction kImageActions[] = {
    {ImageViewer::SelectionEraseInside, doc::domain::ToolType::SelectionClear,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "内擦除"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "正在执行内擦除...")},
    {ImageViewer::SelectionEraseOutside, doc::domain::ToolType::CropInvertFill,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "外擦除"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "正在执行外擦除...")},
    {ImageViewer::SelectionCrop, doc::domain::ToolType::Crop,
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "裁剪"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "正在执行裁剪...")},
};

// Indexed by mode - 1, so the rows must follow the numeric order of SelectionActionMode from
// SelectionEraseInside to SelectionSplitTopBottom. A mode added inside that range needs a row at
// the matching place.
const char* const kCancelMessages[] = {
    QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已取消内擦除"),
    QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已取消外擦除"),
    QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已取消复制选区"),
    QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已取消裁剪"),
    QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已取消左右分割"),
    QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已取消上下分割"),
};

// Reverses AnnotationEditViewBinding::fromIdentity(). The values are positional and must keep the
// order in which EditPageIdentity declares its fields.
EditPageIdentity identityOf(const AnnotationEditViewBinding& binding)
{
    return {binding.workspaceId, binding.generation, binding.pageId, binding.pageRevision};
}

} // namespace

void EditWorkspaceAnnotationBinder::cancelCanvasModes()
{
    exitMergeSelection();
    if (m_viewer) {
        m_viewer->setSelectionActionMode(ImageViewer::SelectionActionNone);
        m_viewer->setAnnotationTool(0);
    }
    if (m_toolBar) {
        // Signals are held back so that listeners do not take this reset for a tool chosen by the
        // user. The earlier blocked state is restored rather than set to false, which keeps a
        // caller's own block in force.
        const bool previous = m_toolBar->blockSignals(true);
        m_toolBar->setActiveTool(CanvasToolBar::Select);
        m_toolBar->blockSignals(previous);
    }
}

void EditWorkspaceAnnotationBinder::exitMergeSelection()
{
    if (m_mergeTool == CanvasToolBar::MergeLeftRight || m_mergeTool == CanvasToolBar::MergeTopBottom) {
        // The tool is cleared before the signal, so a slot that reads mergeTool() sees -1, and one
        // that calls back in here does not emit a second time.
        m_mergeTool = -1;
        emit mergeSelectionModeChanged(false);
    }
}

// Starts picking pages for a merge. tool must be MergeLeftRight or MergeTopBottom, since
// exitMergeSelection() and submitMergeSelection() recognise no other value. Calling it with the
// other direction during a merge replaces the direction and emits the signal again.
void EditWorkspaceAnnotationBinder::enterMergeSelection(int tool)
{
    if (!m_boundView || !m_boundView->mergeEnabled) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "至少需要两页文档才可执行页面合并"));
        return;
    }
    if (m_viewer) {
        m_viewer->setSelectionActionMode(ImageViewer::SelectionActionNone);
        m_viewer->setAnnotationTool(0);
    }
    m_mergeTool = tool;
    emit mergeSelectionModeChanged(true);
    emit statusMessage(tool == CanvasToolBar::MergeLeftRight ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "请选择两张页面，再次点击「左右合并」后拼成一页")
                                                             : QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "请选择两张页面，再次点击「上下合并」后拼成一页"));
}

// Sends the merge of the two picked pages. The order of pageIds, not the page order in the
// document, decides which page is first. A refusal does not end merge mode, so the user can
// correct the choice and try again; success ends it.
bool EditWorkspaceAnnotationBinder::submitMergeSelection(const QList<doc::domain::PageId>& pageIds)
{
    if (!m_presenter || (m_mergeTool != CanvasToolBar::MergeLeftRight && m_mergeTool != CanvasToolBar::MergeTopBottom)
        || !m_boundView) {
        return false;
    }
    if (pageIds.size() != 2) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "请先在左侧缩略图里选择两张要合并的页面"));
        return false;
    }
    // The state is kept in a local, so first and second can point into its page list until the
    // request is filled.
    const EditViewState state = m_presenter->state();
    const EditViewPageEntry* first = nullptr;
    const EditViewPageEntry* second = nullptr;
    for (const EditViewPageEntry& entry : state.pages) {
        if (entry.pageId == pageIds.at(0)) {
            first = &entry;
        }
        if (entry.pageId == pageIds.at(1)) {
            second = &entry;
        }
    }
    // The page revisions must come from the workspace and generation the canvas is bound to. If
    // that document was closed or replaced, or a picked page is gone, the merge stops here.
    if (!first || !second || !state.documentOpen || state.workspaceId != m_boundView->binding.workspaceId
        || state.generation != m_boundView->binding.generation) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "页面合并请求所属工作区已经失效"));
        return false;
    }
    doc::app::WorkspacePageMergeRequest request;
    request.workspaceId = state.workspaceId;
    request.generation = state.generation;
    request.firstPage = first->pageId;
    request.firstImageRevision = static_cast<quint64>(first->revision);
    request.secondPage = second->pageId;
    request.secondImageRevision = static_cast<quint64>(second->revision);
    request.direction = m_mergeTool == CanvasToolBar::MergeTopBottom ? doc::app::PageStructureDirection::TopBottom
                                                                       : doc::app::PageStructureDirection::LeftRight;
    const QPointer<EditWorkspaceAnnotationBinder> self(this);
    // Preset to a refusal, which is what gets reported when the presenter is already gone.
    EditRequestResult result{false, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "编辑工作区已经关闭"), 0, false};
    if (m_presenter) {
        result = m_presenter->handleRequest(std::move(request));
    }
    if (!self) {
        return result.accepted;
    }
    if (result.accepted) {
        cancelCanvasModes();
        return true;
    }
    emit statusMessage(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "页面合并任务未能启动") : result.message);
    return false;
}

// Carries out a finished selection. normalizedRect is in fractions of the page: x 0.25 on a page
// 800 pixels wide is pixel 200. A mode outside the known range is ignored without touching the
// canvas; otherwise the canvas modes end here, even if the selection is refused.
void EditWorkspaceAnnotationBinder::applySelectionAction(ImageViewer::SelectionActionMode mode,
                                                         const QRectF& normalizedRect)
{
    if (mode < ImageViewer::SelectionEraseInside || mode > ImageViewer::SelectionSplitTopBottom) {
        return;
    }
    // Without a page image of the bound pixel size, the canvas does not yet hold this revision's
    // own pixels, so the selection is refused.
    if (!m_boundView || !m_boundView->annotationsEditable || !m_boundView->selectionActionsEnabled
        || m_boundView->pageImage.isNull() || m_boundView->pageImage.size() != m_boundView->pixelSize) {
        cancelCanvasModes();
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "操作失败：当前页面已经变化"));
        return;
    }
    // Written as a negated comparison so that NaN is refused too; a test for <= 0.0 would let it
    // pass.
    if (!(normalizedRect.width() > 0.0) || !(normalizedRect.height() > 0.0)) {
        cancelCanvasModes();
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "操作失败：选区无效"));
        return;
    }
    // Taken before cancelCanvasModes(), whose signal can run code that rebinds the view. The work
    // below then still refers to the page and revision the selection was drawn on.
    const AnnotationEditViewBinding binding = m_boundView->binding;
    const QImage pageImage = m_boundView->pageImage;
    cancelCanvasModes();
    const QPointer<EditWorkspaceAnnotationBinder> self(this);

    // Splits are sent before the inside-page test, so their guide is held here just to a positive
    // width and height.
    if (mode == ImageViewer::SelectionSplitLeftRight || mode == ImageViewer::SelectionSplitTopBottom) {
        doc::app::WorkspacePageSplitRequest request;
        request.workspaceId = binding.workspaceId;
        request.generation = binding.generation;
        request.page = binding.pageId;
        request.expectedImageRevision = static_cast<quint64>(binding.pageRevision);
        request.direction = mode == ImageViewer::SelectionSplitTopBottom ? doc::app::PageStructureDirection::TopBottom
                                                                          : doc::app::PageStructureDirection::LeftRight;
        request.guide = normalizedRect;
        EditRequestResult result{false, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "编辑工作区已经关闭"), 0, false};
        if (m_presenter) {
            result = m_presenter->handleRequest(std::move(request));
        }
        if (self && !result.accepted) {
            emit statusMessage(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "页面拆分任务未能启动") : result.message);
        }
        return;
    }

    if (!doc::imaging::isNormalizedRectInsidePage(normalizedRect)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "操作失败：选区无效"));
        return;
    }

    if (mode == ImageViewer::SelectionCopy) {
        const auto scaled = [](double fraction, int extent) { return static_cast<int>(std::round(fraction * extent)); };
        const QRect pixels(scaled(normalizedRect.x(), pageImage.width()), scaled(normalizedRect.y(), pageImage.height()),
                           scaled(normalizedRect.width(), pageImage.width()),
                           scaled(normalizedRect.height(), pageImage.height()));
        // Rounding position and size separately can overshoot the edge. On a page 1001 pixels
        // wide, x 0.5 and width 0.5 both round from 500.5 to 501, covering columns 501 to 1001;
        // the last column is 1000, so the intersection leaves 500. A width under half a pixel
        // rounds to 0 and ends as an empty copy.
        const QRect inside = pixels.intersected(pageImage.rect());
        const QImage copy = inside.isEmpty() ? QImage() : pageImage.copy(inside);
        if (copy.isNull()) {
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "复制失败：选区图像为空"));
            return;
        }
        emit clipboardImageReady(copy);
        if (self) {
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "已复制选区到剪贴板（%1×%2）").arg(inside.width()).arg(inside.height()));
        }
        return;
    }

    for (const ImageAction& action : kImageActions) {
        if (action.mode != mode) {
            continue;
        }
        ImageApplyRequest request;
        request.target = identityOf(binding);
        request.tool = action.tool;
        request.selection = normalizedRect;
        request.label = QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", action.label);
        request.previewScale = 1.0;
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", action.started));
        // A slot connected to the status signal may have destroyed the binder.
        if (!self) {
            return;
        }
        EditRequestResult result{false, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "编辑工作区已经关闭"), 0, false};
        if (m_presenter) {
            result = m_presenter->handleRequest(std::move(request));
        }
        if (self && !result.accepted) {
            emit statusMessage(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "选区操作未能启动") : result.message);
        }
        return;
    }
}

void EditWorkspaceAnnotationBinder::onSelectionActionCancelled(ImageViewer::SelectionActionMode mode)
{
    cancelCanvasModes();
    if (mode >= ImageViewer::SelectionEraseInside && mode <= ImageViewer::SelectionSplitTopBottom) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", kCancelMessages[mode - 1]));
    }
}

// Submits the page image that results from moving or scaling a selection. A refusal asks for a
// refresh instead of just a status message, since the canvas can already show pixels the workspace
// did not accept.
void EditWorkspaceAnnotationBinder::onImageModifiedBySelection(const QImage& image)
{
    if (!m_boundView || !m_boundView->annotationsEditable || !m_boundView->selectionActionsEnabled || image.isNull()
        || image.size() != m_boundView->pixelSize) {
        requestAuthoritativeRefresh(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "框选移动结果对应的页面已经变化"));
        return;
    }
    SelectionResultCommitRequest request;
    request.target = identityOf(m_boundView->binding);
    request.result = image;
    request.label = QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "框选移动/缩放");
    const QPointer<EditWorkspaceAnnotationBinder> self(this);
    EditRequestResult result{false, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "编辑工作区已经关闭"), 0, false};
    if (m_presenter) {
        result = m_presenter->handleRequest(std::move(request));
    }
    if (self && !result.accepted) {
        requestAuthoritativeRefresh(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder", "框选移动结果未能提交") : result.message);
    }
}

} // namespace doc::ui
