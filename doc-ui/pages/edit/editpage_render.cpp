// The edit page draws each view state the presenter pushes, in one pass:
// the canvas image, the annotation binding, the busy overlays, the commands
// that are available and one status line. The canvas context bar follows
// the selected annotation or the active drawing tool.
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/pages/edit/edit_batch_flows.h"

#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/pages/edit/edit_render_state.h"
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/widgets/canvascontextbar.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/loadingoverlay.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

using doc::ui::EditRenderCheck;
using doc::ui::EditViewMode;
using doc::ui::EditViewState;

// Without a sidebar the caller's fallback decides. The calls here pass false for "batch" and true
// for "single", so a page that has no sidebar behaves as if it were in single mode.
bool sidebarInMode(const ToolSidebar* sidebar, const char* mode, bool fallback)
{
    return sidebar ? sidebar->mode() == QLatin1String(mode) : fallback;
}

// Identifies what the browse preview stands for: the listing id, its sequence number and the
// selected file. A change in any of the three gives a different key, which makes
// renderFolderBrowseState reset the viewer. A missing selection and a null file id share one fixed
// key.
QString browsePreviewKey(const doc::app::FolderBrowseState& browse)
{
    if (!browse.selectedFileId || browse.selectedFileId->isNull()) {
        return QLatin1String("");
    }
    return QStringLiteral("%1/%2/%3")
        .arg(browse.listingId.toString(QUuid::WithoutBraces))
        .arg(browse.listingSequence)
        .arg(browse.selectedFileId->value.toString(QUuid::WithoutBraces));
}

// The one restriction the canvas names when the page cannot be edited.
QString restrictionText(const EditViewState& state)
{
    // The index is checked against the page list before at() is called, since at() asserts on a
    // bad index. Pages that are not ready but carry another materialization value fall through to
    // the mode test below and get no notice.
    if (state.mode == EditViewMode::PageNotReady && state.currentPageIndex >= 0
        && state.currentPageIndex < state.pages.size() && state.pages.at(state.currentPageIndex).materialization == 3) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_openmode", "当前页准备失败");
    }
    if (state.mode != EditViewMode::ReadOnlyView) {
        return {};
    }
    switch (state.sourceType) {
    case 3:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_openmode", "双层OFD不能编辑");
    case 2:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_openmode", "双层PDF不能编辑");
    default:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_openmode", "当前文件不能编辑");
    }
}

// The order of the tests is a priority: with recognition and a batch both running, only the
// recognition text is shown. An empty result also means "not busy", and applyViewState uses it
// both to hide the overlay and to clear the sidebar's processing flag.
QString processingText(const EditViewState& state)
{
    if (state.recognitionRunning) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render", "正在识别…");
    }
    if (state.batchRunning) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render", "正在批量处理页面…");
    }
    if (state.applyRunning || state.pageStructureRunning) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render", "正在处理图像…");
    }
    return {};
}

// Tools that have a style to edit. updateContextBar shows the bar only for these when nothing is
// selected, and the stroke colour and metric handlers ignore the others. A new tool with
// adjustable style has to be added here or its bar stays hidden.
bool isStyleTool(CanvasToolBar::AnnotationTool tool)
{
    switch (tool) {
    case CanvasToolBar::Pencil:
    case CanvasToolBar::Mosaic:
    case CanvasToolBar::Blur:
    case CanvasToolBar::ShapeRect:
    case CanvasToolBar::ShapeEllipse:
    case CanvasToolBar::ShapeTriangle:
    case CanvasToolBar::ShapeStar:
    case CanvasToolBar::ShapeArrow:
    case CanvasToolBar::Text:
        return true;
    default:
        return false;
    }
}

// The closed shapes only: pencil, arrow and text have a style but no fill, so fill changes leave
// their tool style as it was.
bool isFillTool(CanvasToolBar::AnnotationTool tool)
{
    return tool == CanvasToolBar::ShapeRect || tool == CanvasToolBar::ShapeEllipse
           || tool == CanvasToolBar::ShapeTriangle || tool == CanvasToolBar::ShapeStar;
}

} // namespace

// Maps a drawn shape back to the tool whose style it can pass on. Both text kinds lead to the one
// Text tool. An unknown kind gives nullopt, and relayContextChange then leaves the tool styles
// alone.
std::optional<CanvasToolBar::AnnotationTool> toolOfShapeKind(int kind)
{
    switch (kind) {
    case AnnotationShape::KindFreehand:
        return CanvasToolBar::Pencil;
    case AnnotationShape::KindRect:
        return CanvasToolBar::ShapeRect;
    case AnnotationShape::KindEllipse:
        return CanvasToolBar::ShapeEllipse;
    case AnnotationShape::KindTriangle:
        return CanvasToolBar::ShapeTriangle;
    case AnnotationShape::KindStar:
        return CanvasToolBar::ShapeStar;
    case AnnotationShape::KindArrow:
        return CanvasToolBar::ShapeArrow;
    case AnnotationShape::KindText:
    case AnnotationShape::KindTextArea:
        return CanvasToolBar::Text;
    case AnnotationShape::KindMosaicArea:
        return CanvasToolBar::Mosaic;
    case AnnotationShape::KindBlurArea:
        return CanvasToolBar::Blur;
    default:
        return std::nullopt;
    }
}

// Builds a fresh tool style from a shape. It starts from the default ToolStyle and fills only the
// fields that matter for the shape's kind, so the others keep their defaults and not what the tool
// held before.
CanvasToolBar::ToolStyle toolStyleFromShape(const AnnotationShape& shape)
{
    CanvasToolBar::ToolStyle style;
    switch (shape.kind) {
    case AnnotationShape::KindMosaicArea:
        // Keeps the block size at 4 or more: a strength of 2 becomes 4, while 10 stays 10.
        style.mosaicBlockSize = std::max(4, shape.rasterStrength);
        return style;
    case AnnotationShape::KindBlurArea:
        // Holds the strength within 1 to 8, so 0 becomes 1 and 12 becomes 8.
        style.blurStrength = std::clamp(shape.rasterStrength, 1, 8);
        return style;
    case AnnotationShape::KindText:
    case AnnotationShape::KindTextArea:
        if (shape.textColor.isValid()) {
            style.strokeColor = shape.textColor;
        }
        // QFont reports a pixel size of -1 when it was set in points. In that case the rounded
        // point size is used, with a floor of 8: 10.6 points gives 11 and 6 points gives 8. A
        // positive pixel size is taken as it is.
        style.fontPixelSize = shape.font.pixelSize() > 0
                                  ? shape.font.pixelSize()
                                  : std::max(8, static_cast<int>(std::lround(shape.font.pointSizeF())));
        style.fontFamily = shape.font.family();
        // On Qt 6's weight scale Medium is 500 and DemiBold 600, so Medium counts as normal and
        // DemiBold as bold.
        style.fontBold = shape.font.weight() > 500;
        return style;
    default:
        if (shape.pen.color().isValid()) {
            style.strokeColor = shape.pen.color();
        }
        // A pen width of 0, which Qt draws as a cosmetic one-pixel line, becomes 1.0 here.
        style.strokeWidth = std::max(1.0, shape.pen.widthF());
        style.fillEnabled = shape.fillEnabled;
        if (shape.fillColor.isValid()) {
            style.fillColor = shape.fillColor;
        }
        return style;
    }
}

// Needs m_presenter to exist already, and should run once per presenter: the connections are not
// unique, so a second call would make each state render twice and each event be handled twice.
// Using the page as receiver ends the connections when the page is destroyed.
void EditPage::connectPresenterSignals()
{
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::stateChanged, this, &EditPage::applyViewState);
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::uiEvent, this,
            [this](const doc::ui::EditUiEvent& event) {
                // The presenter's copy may change while a dialog of the
                // handler waits; keep our own.
                const doc::ui::EditUiEvent copy = event;
                handleUiEvent(copy);
            });
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::folderBrowseNotice, this,
            &EditPage::onFolderBrowseNotice);
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::folderBrowseFileActivationRequested, this,
            &EditPage::onFolderBrowseFileActivated);
}

// Makes the next browse state count as a fresh entry into browsing. With m_inBrowse false,
// renderFolderBrowseState resets the viewer whatever the key says, and with the shown image key
// back at 0 a ready preview is drawn again, even one that was on screen before.
void EditPage::forgetBrowsePreview()
{
    m_inBrowse = false;
    if (!m_browsePreviewKey.isNull()) {
        m_browsePreviewKey = QString();
    }
    m_shownBrowsePreview = 0;
}

// Handles one state from top to bottom. The empty-state panel and the page properties come first
// because they need none of the binders. After that an out-of-range mode or an active folder
// browse ends the pass early, and only a document state reaches the binding, overlays, commands
// and status line below.
void EditPage::applyViewState(const doc::ui::EditViewState& state)
{
    if (m_emptyState) {
        // Opening a file and browsing a folder may both happen with no document loaded, so the
        // mode alone is not enough to show the panel.
        m_emptyState->setVisible(state.mode == EditViewMode::NoDocument && !state.opening
                                 && !state.folderBrowseActive);
        placeEmptyState();
    }
    refreshPageProperties(state);
    if (!m_renderState || !m_annotationBinder || !m_imageToolBinder) {
        return;
    }

    const auto hideNotice = [this]() {
        if (m_noticeLabel) {
            m_noticeLabel->clear();
            m_noticeLabel->hide();
        }
    };

    // The mode is compared as an integer because an enum can hold a value that names no
    // enumerator. The old view is detached and the image tools get a default state, so nothing
    // stays bound to the previous page while the error is reported.
    if (static_cast<int>(state.mode) >= 8) {
        forgetBrowsePreview();
        m_annotationBinder->detachView();
        m_renderState->reset();
        m_imageToolBinder->setViewState(doc::ui::EditViewState{});
        hideNotice();
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render",
                                                       "工作区返回了无效的界面状态"));
        return;
    }

    // Read once and passed on, so the file panel's check mode and the sidebar's enabled tools
    // agree within this pass.
    const bool batchTab = sidebarInMode(m_toolSidebar, "batch", false);
    if (state.folderBrowseActive) {
        renderFolderBrowseState(state, batchTab);
        hideNotice();
        updateContextBar();
        return;
    }

    // Any state that is not a browse state ends browsing, so coming back to the same file later
    // resets the viewer and loads its preview again.
    forgetBrowsePreview();
    if (m_filePanel) {
        m_filePanel->setViewState(state);
        m_filePanel->setCheckMode(batchTab);
    }
    m_imageToolBinder->setViewState(state);
    // Guards against the page being destroyed during bindView. The test after that call must stay
    // ahead of any further use of members.
    const QPointer<EditPage> self(this);
    // The render check has to come before the binding, because bindView takes its result to decide
    // along with the state and the sidebar mode.
    const EditRenderCheck render = m_renderState->validateRenderState(state);
    const bool single = sidebarInMode(m_toolSidebar, "single", true);
    const doc::ui::AnnotationBindResult bind = m_annotationBinder->bindView(state, render, single);
    if (!self) {
        return;
    }
    syncRecognitionPanels(state);

    if (m_pageOverlay) {
        if (state.opening) {
            m_pageOverlay->showMessage(
                QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "正在打开文件…"));
        } else {
            m_pageOverlay->hideOverlay();
        }
    }
    // The flag marks that the save dialog is already up. States keep arriving while a save runs,
    // and without it each of them would close the dialog and open a new one.
    if (state.saving && !m_saveProgressShown) {
        // A total of 0 gives an indeterminate bar, as the number of steps is not known here.
        openBatchProgressDialog(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render", "正在保存文档"), 0, true,
            [this]() {
                if (!m_presenter) {
                    return false;
                }
                // The request may end with the page gone, so the page is tested before the signal
                // is emitted and again in the result.
                const QPointer<EditPage> self(this);
                const doc::ui::EditRequestResult result = m_presenter->handleRequest(doc::ui::CancelSaveRequest{});
                if (self && !result.accepted && !result.message.isEmpty()) {
                    emit statusMessage(result.message);
                }
                // True only if the page still exists and the presenter accepted the request. The
                // dialog switches to its cancelling look on true alone, so a refused cancel leaves
                // it showing normal progress.
                return self && result.accepted;
            });
        // Must follow openBatchProgressDialog, which first calls closeBatchProgressDialog and so
        // clears this flag. Set before the call, it would be lost and the next saving state would
        // open the dialog again.
        m_saveProgressShown = true;
        if (m_batchProgress) {
            m_batchProgress->setStage(QCoreApplication::translate(
                "Quillo::doc-ui/pages/edit/editpage_workspace_render", "正在准备页面并写入源文件…"));
        }
    } else if (!state.saving && m_saveProgressShown) {
        // Also clears m_saveProgressShown, so the next save opens a new dialog.
        closeBatchProgressDialog();
    }
    // One text drives both the overlay and the sidebar's processing flag, which keeps the two from
    // disagreeing.
    const QString processing = processingText(state);
    if (m_processingOverlay) {
        if (processing.isEmpty()) {
            m_processingOverlay->hideOverlay();
        } else {
            m_processingOverlay->showMessage(processing);
        }
    }
    if (m_canvasToolBar) {
        m_canvasToolBar->setUndoEnabled(state.canUndo && !state.opening);
        m_canvasToolBar->setRedoEnabled(state.canRedo && !state.opening);
        m_canvasToolBar->setSaveEnabled(state.saveEnabled, state.captureSaveBlockedReason);
        m_canvasToolBar->setResetEnabled(state.canReset && !state.opening);
    }
    if (m_toolSidebar) {
        m_toolSidebar->setProcessing(!processing.isEmpty());
        // Batch tools and single-page tools are enabled by separate conditions in the state, and
        // the open tab decides which one counts.
        m_toolSidebar->setToolsEnabled(batchTab ? state.batchEnabled : state.imageToolsEnabled);
        // Output waits for an open document that has finished opening and has no captured pages
        // pending.
        const bool output = state.documentOpen && !state.opening && !state.capturePagesPending;
        m_toolSidebar->setOutputActionsEnabled(output, output);
    }

    const QString notice = restrictionText(state);
    if (notice.isEmpty() || !m_noticeLabel) {
        hideNotice();
    } else {
        m_noticeLabel->setText(notice);
        m_noticeLabel->show();
        placeNotice();
    }
    updateContextBar();

    // At most one status line leaves each pass. A rejected binding is reported ahead of a rejected
    // render, and either one replaces the page information.
    QString message;
    if (bind.outcome == doc::ui::AnnotationBindOutcome::Rejected) {
        message = bind.message;
    } else if (render.kind == EditRenderCheck::Rejected) {
        message = render.message;
    }
    if (!message.isEmpty()) {
        emit statusMessage(message);
        return;
    }
    // Page details are shown only for a page that was really drawn, and the range test protects
    // the at() call that follows.
    if (render.kind != EditRenderCheck::Shown || state.currentPageIndex < 0
        || state.currentPageIndex >= state.pages.size()) {
        return;
    }
    const doc::ui::EditViewPageEntry& page = state.pages.at(state.currentPageIndex);
    if (state.mode == EditViewMode::ReadOnlyView) {
        // The index counts from 0 and the display from 1: index 2 of 5 pages reads "3 / 5". The
        // resolution and colour mode are left out for read-only viewing.
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_chrome", "原始查看 · %1 / %2")
                               .arg(state.currentPageIndex + 1)
                               .arg(state.pages.size()));
        return;
    }
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_chrome",
                                                   "分辨率: %1 DPI | 色彩模式: %2 | %3 / %4")
                           .arg(page.dpi)
                           .arg(page.colorMode)
                           .arg(state.currentPageIndex + 1)
                           .arg(state.pages.size()));
}

// Draws the folder-browse variant of a state. No document page is bound here: the annotation view
// is detached, the image tools get a default state, and the viewer shows just the preview image of
// the selected file.
void EditPage::renderFolderBrowseState(const doc::ui::EditViewState& state, bool batchTab)
{
    const doc::app::FolderBrowseState& browse = state.folderBrowse;
    // Saved before the flag is set, since the key test below has to know whether this is the first
    // browse state.
    const bool wasInBrowse = m_inBrowse;
    m_inBrowse = true;
    if (m_filePanel) {
        m_filePanel->setFolderListing(browse);
        m_filePanel->setCheckMode(batchTab);
    }
    m_imageToolBinder->setViewState(doc::ui::EditViewState{});
    m_annotationBinder->detachView();
    syncRecognitionPanels(state);

    const QString key = browsePreviewKey(browse);
    // Entering browse mode resets the viewer even when the key is unchanged, because it may still
    // show a document page. Later states reset it only when the listing or the selection changes,
    // so progress updates for one file do not make the picture flicker.
    if (!wasInBrowse || key != m_browsePreviewKey) {
        m_renderState->reset();
        m_browsePreviewKey = key;
        // After a reset the viewer no longer shows the image, so the remembered key must go too.
        // Otherwise a preview with the same cache key would be skipped and the canvas would stay
        // empty.
        m_shownBrowsePreview = 0;
    }
    // A repeated state never decodes the same preview twice.
    if (m_viewer && browse.previewStatus == doc::app::FolderPreviewStatus::Ready && !browse.previewImage.isNull()
        && browse.previewImage.cacheKey() != m_shownBrowsePreview) {
        m_viewer->setImage(browse.previewImage);
        // Runs only when a new image is set, so a repeated state does not undo the user's zoom.
        m_viewer->zoomFit();
        m_shownBrowsePreview = browse.previewImage.cacheKey();
    }

    if (m_pageOverlay) {
        // The first match wins: scanning the folder, then opening a file, then loading the
        // preview. While a file opens from the listing, the opening text hides the preview text.
        if (browse.loading) {
            m_pageOverlay->showMessage(QCoreApplication::translate(
                "Quillo::doc-ui/pages/edit/editpage_setup_navigation", "正在扫描文件夹…"));
        } else if (state.opening) {
            m_pageOverlay->showMessage(
                QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "正在打开文件…"));
        } else if (browse.previewStatus == doc::app::FolderPreviewStatus::Loading) {
            m_pageOverlay->showMessage(QCoreApplication::translate(
                "Quillo::doc-ui/pages/edit/editpage_workspace_render", "正在生成高清预览…"));
        } else {
            m_pageOverlay->hideOverlay();
        }
    }
    if (m_processingOverlay) {
        m_processingOverlay->hideOverlay();
    }
    if (m_canvasToolBar) {
        // Undo, redo, save and reset act on an open document's page, so they stay off for the
        // whole of browsing.
        m_canvasToolBar->setUndoEnabled(false);
        m_canvasToolBar->setRedoEnabled(false);
        m_canvasToolBar->setSaveEnabled(false, QString());
        m_canvasToolBar->setResetEnabled(false);
    }
    if (m_toolSidebar) {
        m_toolSidebar->setProcessing(false);
        // Only batch tools work on browsed files.
        m_toolSidebar->setToolsEnabled(batchTab);
        m_toolSidebar->setOutputActionsEnabled(true, true);
    }
}

// Decides afresh what the bar shows: the selected annotation first, then the active tool if it has
// a style, otherwise nothing. It is safe to call repeatedly, and has to be called after anything
// that changes the selection, a style or the state.
void EditPage::updateContextBar()
{
    if (!m_contextBar) {
        return;
    }
    if (!m_canvasToolBar || !m_viewer) {
        m_contextBar->clear();
        return;
    }
    const bool single = sidebarInMode(m_toolSidebar, "single", true);
    // Taken from the presenter and not from a parameter, because the context handlers call this
    // outside a render pass and have no state at hand.
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState{};
    // Every condition must hold. An editable document still shows no bar in the batch tab, or
    // while its annotation target is incomplete.
    const bool allowed = state.documentOpen && !state.opening && state.mode == EditViewMode::Editable
                         && state.editable && state.annotationTarget.isComplete() && single;
    if (!allowed) {
        m_contextBar->clear();
        return;
    }
    if (m_viewer->hasSelectedAnnotation()) {
        m_contextBar->showForShape(m_viewer->selectedAnnotation());
        m_contextBar->show();
        placeContextBar();
        return;
    }
    const CanvasToolBar::AnnotationTool tool = m_canvasToolBar->activeTool();
    if (!isStyleTool(tool)) {
        m_contextBar->clear();
        return;
    }
    m_contextBar->showForTool(tool, m_canvasToolBar->toolStyle(tool));
    m_contextBar->show();
    placeContextBar();
}

// Shared path of the context bar's handlers. With a selection, onSelected changes the annotation
// and reports whether it did; without one, onTool edits the active tool's style and returns false
// if the change does not apply. textOnly limits what a selected annotation hands on to its tool to
// the Text tool.
void EditPage::relayContextChange(const std::function<bool(ImageViewer&)>& onSelected, bool textOnly,
                                  const std::function<bool(CanvasToolBar::AnnotationTool, CanvasToolBar::ToolStyle&)>& onTool)
{
    if (!m_canvasToolBar || !m_viewer) {
        return;
    }
    if (m_viewer->hasSelectedAnnotation()) {
        // Reading the shape back after the change picks up the values the viewer really stored.
        // Turning a selected rectangle red, for example, makes the rectangle tool red too, while
        // the other tools keep their colours.
        if (onSelected(*m_viewer)) {
            // The next annotation of the same tool looks like this one.
            const AnnotationShape shape = m_viewer->selectedAnnotation();
            const std::optional<CanvasToolBar::AnnotationTool> tool = toolOfShapeKind(shape.kind);
            if (tool && (!textOnly || *tool == CanvasToolBar::Text)) {
                m_canvasToolBar->setToolStyle(*tool, toolStyleFromShape(shape));
            }
        }
        // Refreshed even if the viewer refused the change, so the bar goes back to showing the
        // annotation's actual values.
        updateContextBar();
        return;
    }
    const CanvasToolBar::AnnotationTool tool = m_canvasToolBar->activeTool();
    // A working copy: when onTool returns false it is dropped and the toolbar's style stays as it
    // was.
    CanvasToolBar::ToolStyle style = m_canvasToolBar->toolStyle(tool);
    if (!onTool(tool, style)) {
        return;
    }
    m_canvasToolBar->setToolStyle(tool, style);
    updateContextBar();
}

void EditPage::onContextStrokeColorChanged(const QColor& color)
{
    // An invalid colour is dropped here, before it can reach an annotation or a tool style.
    if (!color.isValid()) {
        return;
    }
    relayContextChange([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationStrokeColor(color); }, false,
                       [&](CanvasToolBar::AnnotationTool tool, CanvasToolBar::ToolStyle& style) {
                           if (!isStyleTool(tool)) {
                               return false;
                           }
                           style.strokeColor = color;
                           return true;
                       });
}

// One number whose meaning depends on the tool: 12 is a block size for Mosaic, a strength for
// Blur, a font pixel size for Text and a line width for the pencil and the shapes. For a selected
// annotation the viewer decides which property it changes.
void EditPage::onContextMetricChanged(int value)
{
    relayContextChange([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationMetric(value); }, false,
                       [&](CanvasToolBar::AnnotationTool tool, CanvasToolBar::ToolStyle& style) {
                           switch (tool) {
                           case CanvasToolBar::Mosaic:
                               style.mosaicBlockSize = value;
                               return true;
                           case CanvasToolBar::Blur:
                               style.blurStrength = value;
                               return true;
                           case CanvasToolBar::Text:
                               style.fontPixelSize = value;
                               return true;
                           default:
                               if (!isStyleTool(tool)) {
                                   return false;
                               }
                               style.strokeWidth = value;
                               return true;
                           }
                       });
}

void EditPage::onContextFontFamilyChanged(const QString& family)
{
    // A name made only of spaces is ignored. The tool style below stores the name with its outer
    // spaces removed.
    if (family.trimmed().isEmpty()) {
        return;
    }
    relayContextChange([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationFontFamily(family); }, true,
                       [&](CanvasToolBar::AnnotationTool tool, CanvasToolBar::ToolStyle& style) {
                           if (tool != CanvasToolBar::Text) {
                               return false;
                           }
                           style.fontFamily = family.trimmed();
                           return true;
                       });
}

// Turning bold off is a change like turning it on, so the tool callback returns true for both
// values and refuses only tools other than Text.
void EditPage::onContextFontBoldChanged(bool bold)
{
    relayContextChange([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationBold(bold); }, true,
                       [&](CanvasToolBar::AnnotationTool tool, CanvasToolBar::ToolStyle& style) {
                           if (tool != CanvasToolBar::Text) {
                               return false;
                           }
                           style.fontBold = bold;
                           return true;
                       });
}

void EditPage::onContextFillEnabledChanged(bool enabled)
{
    relayContextChange([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationFillEnabled(enabled); }, false,
                       [&](CanvasToolBar::AnnotationTool tool, CanvasToolBar::ToolStyle& style) {
                           if (!isFillTool(tool)) {
                               return false;
                           }
                           style.fillEnabled = enabled;
                           return true;
                       });
}

void EditPage::onContextFillColorChanged(const QColor& color)
{
    if (!color.isValid()) {
        return;
    }
    relayContextChange([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationFillColor(color); }, false,
                       [&](CanvasToolBar::AnnotationTool tool, CanvasToolBar::ToolStyle& style) {
                           if (!isFillTool(tool)) {
                               return false;
                           }
                           style.fillColor = color;
                           // Picking a colour also switches filling on. With fill disabled on the
                           // ellipse tool, choosing blue makes the next ellipse filled, without a
                           // separate click on the fill option.
                           style.fillEnabled = true;
                           return true;
                       });
}

void EditPage::onContextDeleteRequested()
{
    // The bar is refreshed only after a real deletion. With the selection gone it falls back to
    // the active tool's style, or clears if that tool has none.
    if (m_canvasToolBar && m_viewer && m_viewer->deleteSelectedAnnotation()) {
        updateContextBar();
    }
}

// Null when no progress dialog is open, so callers have to check the result.
BatchProgressDialog* EditPage::batchProgressDialog() const
{
    return m_batchProgress.data();
}

// Opens the page's single progress dialog, closing any earlier one first. A total of 0 or less
// gives an indeterminate bar, while a total of 20 starts at 0 of 20. The dialog is created with
// the page as its parent.
void EditPage::openBatchProgressDialog(const QString& title, int total, bool cancellable,
                                       std::function<bool()> onCancel)
{
    closeBatchProgressDialog();
    auto* dialog = new BatchProgressDialog(this, title, cancellable);
    m_batchProgress = dialog;
    if (total <= 0) {
        dialog->setStage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render", "准备中…"));
        dialog->setIndeterminate(true);
    } else {
        dialog->setStage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace_render", "准备中… 共 %1 项")
                .arg(total));
        dialog->setProgress(0, total);
    }
    if (cancellable && onCancel) {
        // The callback may lead to the dialog being closed or destroyed, so it is held weakly and
        // checked again afterwards. The callback runs first: the cancelling look appears only if
        // it returns true.
        const QPointer<BatchProgressDialog> card(dialog);
        connect(dialog, &BatchProgressDialog::cancelRequested, this, [card, onCancel = std::move(onCancel)] {
            if (onCancel() && card) {
                showCancelling(card);
            }
        });
    }
    dialog->raise();
    dialog->show();
}

void EditPage::closeBatchProgressDialog()
{
    // Cleared even when no dialog is open. If another progress dialog replaces the one for a save,
    // the end of that save then leaves the newer dialog alone.
    m_saveProgressShown = false;
    if (m_batchProgress) {
        m_batchProgress->hide();
        // Deletion waits for the event loop because this can run inside the dialog's own cancel
        // signal, where deleting the sender at once would crash. Hiding it and clearing the
        // pointer first makes it count as closed right away.
        m_batchProgress->deleteLater();
        m_batchProgress = nullptr;
    }
}
