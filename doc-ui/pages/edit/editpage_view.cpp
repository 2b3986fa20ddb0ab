// The edit page's rendering of view states and workspace events, as far as
// the canvas, the binder, the recognition panels, the page list and the
// page's commands need it. The notices, overlays texts and event messages
// of every operation are not rendered here yet.
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/widgets/canvascontextbar.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/loadingoverlay.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>

namespace {



bool isDrawingTool(CanvasToolBar::AnnotationTool tool)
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

} // namespace

void EditPage::connectPresenterSignals()
{
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::stateChanged, this, &EditPage::applyViewState);
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::uiEvent, this, &EditPage::handleUiEvent);
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::folderBrowseNotice, this,
            &EditPage::onFolderBrowseNotice);
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::folderBrowseFileActivationRequested, this,
            &EditPage::onFolderBrowseFileActivated);
}

void EditPage::onFolderBrowseNotice(const doc::app::FolderBrowseMessage& message)
{
    if (!message.text.isEmpty()) {
        emit statusMessage(message.text);
    }
}

doc::ui::EditRenderCheck EditPage::validateRenderState(const doc::ui::EditViewState& state)
{
    if (!m_renderState) {
        return {4, QStringLiteral("编辑画布尚未初始化或线程不匹配")};
    }
    return m_renderState->apply(state);
}

void EditPage::applyViewState(const doc::ui::EditViewState& state)
{
    const QPointer<EditPage> self(this);
    const bool showEmpty = state.mode == doc::ui::EditViewMode::NoDocument && !state.folderBrowseActive;
    if (m_emptyState) {
        m_emptyState->setVisible(showEmpty);
        placeEmptyState();
    }
    refreshPageProperties(state);

    QString message;
    if (state.folderBrowseActive) {
        if (m_annotationBinder) {
            m_annotationBinder->detachView();
        }
        // The folder listing shows the selected file's preview on the canvas.
        if (m_viewer) {
            const QImage& preview = state.folderBrowse.previewImage;
            if (state.folderBrowse.previewStatus == doc::app::FolderPreviewStatus::Ready && !preview.isNull()) {
                if (preview.cacheKey() != m_shownBrowsePreview || !m_viewer->hasImage()) {
                    m_viewer->setImage(preview);
                    m_shownBrowsePreview = preview.cacheKey();
                }
            } else if (m_viewer->hasImage()) {
                m_viewer->clearImage();
                m_shownBrowsePreview = 0;
            }
            m_renderState = std::make_unique<doc::ui::CanvasRenderState>(m_viewer);
        }
        syncRecognitionPanels(state);
    } else {
        m_shownBrowsePreview = 0;
        const doc::ui::EditRenderCheck canvas = validateRenderState(state);
        if (m_annotationBinder) {
            const bool single = !m_toolSidebar || m_toolSidebar->mode() == QLatin1String("single");
            const doc::ui::AnnotationBindResult bound = m_annotationBinder->bindView(state, canvas, single);
            if (!self) {
                return;
            }
            if (bound.outcome == doc::ui::AnnotationBindOutcome::Rejected) {
                message = bound.message;
            }
        }
        if (message.isEmpty() && canvas.kind == 4) {
            message = canvas.message;
        }
        syncRecognitionPanels(state);
    }

    if (m_toolSidebar) {
        m_toolSidebar->setToolsEnabled(state.imageToolsEnabled || state.batchEnabled || state.folderBrowseActive);
        const bool output = state.documentOpen || state.folderBrowseActive;
        m_toolSidebar->setOutputActionsEnabled(output, output);
        m_toolSidebar->setProcessing(state.applyRunning || state.batchRunning || state.recognitionRunning
                                     || state.pageStructureRunning || state.saving || state.exporting);
    }
    if (m_canvasToolBar) {
        m_canvasToolBar->setUndoEnabled(state.canUndo);
        m_canvasToolBar->setRedoEnabled(state.canRedo);
        m_canvasToolBar->setResetEnabled(state.canReset);
        m_canvasToolBar->setSaveEnabled(state.saveEnabled, state.captureSaveBlockedReason);
    }
    if (m_filePanel) {
        if (state.folderBrowseActive) {
            m_filePanel->setFolderListing(state.folderBrowse);
        } else {
            m_filePanel->setViewState(state);
        }
    }
    if (m_pageOverlay) {
        if (state.opening || state.folderBrowse.loading) {
            m_pageOverlay->showMessage(state.opening ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "正在打开文档…") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "正在扫描文件夹…"));
        } else {
            m_pageOverlay->hideOverlay();
        }
    }
    if (m_noticeLabel) {
        m_noticeLabel->hide();
    }
    if (!message.isEmpty() && self) {
        emit statusMessage(message);
    }
}

void EditPage::handleUiEvent(const doc::ui::EditUiEvent& event)
{
    const QPointer<EditPage> self(this);
    if (const auto* text = std::get_if<doc::app::WorkspaceTextRecognitionReady>(&event)) {
        showTextRecognitionResult(text->operation, text->result);
        return;
    }
    if (const auto* barcodes = std::get_if<doc::app::WorkspaceBarcodeRecognitionReady>(&event)) {
        showBarcodeRecognitionResult(barcodes->operation, barcodes->result.barcodes);
        return;
    }
    if (const auto* recognition = std::get_if<doc::app::WorkspaceRecognitionMessage>(&event)) {
        if (!recognition->message.text.isEmpty()) {
            emit statusMessage(recognition->message.text);
        }
        return;
    }
    if (const auto* session = std::get_if<doc::app::WorkspaceSessionMessage>(&event)) {
        if (session->kind != doc::app::WorkspaceSessionMessageKind::Opened && !session->message.isEmpty()) {
            emit statusMessage(session->message);
        }
        return;
    }
    if (const auto* edit = std::get_if<doc::app::WorkspaceImageEditOutcome>(&event)) {
        if (edit->status == 4 && !edit->message.isEmpty()) {
            emit statusMessage(edit->message);
        }
        return;
    }
    if (const auto* leave = std::get_if<doc::app::SafeLeaveOutcome>(&event)) {
        if (leave->saveAttempted) {
            auto* dialog = new OverlayDialog(this);
            const bool saved = leave->approved && leave->status == 0;
            dialog->setTitle(saved ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "保存成功") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "保存失败"));
            dialog->setMessage(saved ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "文档的更改已保存。")
                                     : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "已保留当前文档") + (leave->message.isEmpty()
                                                                          ? QString()
                                                                          : QStringLiteral("：") + leave->message));
            dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "确定"), QStringLiteral("leaveSaveResult"), true);
            dialog->exec();
            if (!self) {
                return;
            }
        }
        if (!leave->approved) {
            emit safeLeaveRejected(leave->action);
            return;
        }
        if (leave->action == doc::app::EditLeaveAction::BackToFileList) {
            QString error;
            if (!m_presenter || !m_presenter->returnToFolderBrowse(&error)) {
                emit statusMessage(error.isEmpty() ? QStringLiteral("原文件夹浏览会话已经失效") : error);
            }
            return;
        }
        emit safeLeaveApproved(leave->action);
    }
}

void EditPage::updateCanvasContextBar()
{
    if (!m_contextBar || !m_viewer || !m_canvasToolBar) {
        return;
    }
    if (m_viewer->hasSelectedAnnotation()) {
        m_contextBar->showForShape(m_viewer->selectedAnnotation());
        m_contextBar->show();
    } else if (isDrawingTool(m_canvasToolBar->activeTool())) {
        m_contextBar->showForTool(m_canvasToolBar->activeTool(), m_canvasToolBar->toolStyle(m_canvasToolBar->activeTool()));
        m_contextBar->show();
    } else {
        m_contextBar->clear();
        m_contextBar->hide();
    }
    placeContextBar();
}

void EditPage::applyContextStyle(const std::function<bool(ImageViewer&)>& onShape,
                                 const std::function<void(CanvasToolBar::ToolStyle&)>& onTool)
{
    if (!m_viewer || !m_canvasToolBar) {
        return;
    }
    if (m_viewer->hasSelectedAnnotation()) {
        onShape(*m_viewer);
    } else {
        const CanvasToolBar::AnnotationTool tool = m_canvasToolBar->activeTool();
        CanvasToolBar::ToolStyle style = m_canvasToolBar->toolStyle(tool);
        onTool(style);
        m_canvasToolBar->setToolStyle(tool, style);
    }
    updateCanvasContextBar();
}

void EditPage::applyContextStrokeColor(const QColor& color)
{
    applyContextStyle([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationStrokeColor(color); },
                      [&](CanvasToolBar::ToolStyle& style) { style.strokeColor = color; });
}

void EditPage::applyContextMetric(int value)
{
    applyContextStyle([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationMetric(value); },
                      [&](CanvasToolBar::ToolStyle& style) {
                          switch (m_canvasToolBar->activeTool()) {
                          case CanvasToolBar::Mosaic:
                              style.mosaicBlockSize = value;
                              break;
                          case CanvasToolBar::Blur:
                              style.blurStrength = value;
                              break;
                          case CanvasToolBar::Text:
                              style.fontPixelSize = value;
                              break;
                          default:
                              style.strokeWidth = value;
                              break;
                          }
                      });
}

void EditPage::applyContextFontFamily(const QString& family)
{
    applyContextStyle([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationFontFamily(family); },
                      [&](CanvasToolBar::ToolStyle& style) { style.fontFamily = family; });
}

void EditPage::applyContextFontBold(bool bold)
{
    applyContextStyle([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationBold(bold); },
                      [&](CanvasToolBar::ToolStyle& style) { style.fontBold = bold; });
}

void EditPage::applyContextFillEnabled(bool enabled)
{
    applyContextStyle([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationFillEnabled(enabled); },
                      [&](CanvasToolBar::ToolStyle& style) { style.fillEnabled = enabled; });
}

void EditPage::applyContextFillColor(const QColor& color)
{
    applyContextStyle([&](ImageViewer& viewer) { return viewer.setSelectedAnnotationFillColor(color); },
                      [&](CanvasToolBar::ToolStyle& style) { style.fillColor = color; });
}

void EditPage::deleteSelectedAnnotation()
{
    if (m_viewer && m_viewer->deleteSelectedAnnotation()) {
        updateCanvasContextBar();
    }
}

void EditPage::chooseStickerImage(const doc::ui::AnnotationEditViewBinding& binding)
{
    const QPointer<EditPage> self(this);
    const QString path = NativeFileDialogHelper::getOpenFileName(
        this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "选择贴纸图片"), QString(), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    if (!self || path.isEmpty() || !m_annotationBinder) {
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QString error;
    if (!m_annotationBinder->insertStickerImage(binding, image, &error) && !error.isEmpty()) {
        emit statusMessage(error);
    }
}

void EditPage::onPageMoveRequested(const doc::domain::PageId& pageId, const doc::domain::PageId& beforePageId)
{
    if (!m_presenter) {
        return;
    }
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result =
        m_presenter->handleRequest(doc::ui::MovePageRequest{pageId, beforePageId});
    if (!self) {
        return;
    }
    if (result.accepted) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "已移动页面顺序"));
    } else if (!result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

void EditPage::onPageDeleteRequested(const doc::domain::PageId& pageId)
{
    onPagesDeleteRequested({pageId});
}

void EditPage::onPagesDeleteRequested(const QList<doc::domain::PageId>& pageIds)
{
    if (!m_presenter || pageIds.isEmpty()) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    if (state.pages.size() <= 1) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "当前文档只有 1 页，不能删除最后一页。"));
        return;
    }
    if (pageIds.size() >= state.pages.size()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "当前文档至少需要保留 1 页，不能删除全部页面。"));
        return;
    }
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result =
        m_presenter->handleRequest(doc::ui::DeletePagesRequest{pageIds, doc::domain::PageId{}, QString()});
    if (self && !result.accepted && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

void EditPage::connectBrowseBatchProgress()
{
    // The batch progress dialog is not part of this page yet; batches report
    // their summary in the status bar meanwhile.
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::browseBatchFinished, this,
            [this](int, int, const QString& summary, const QStringList&, bool) {
                if (!summary.isEmpty()) {
                    emit statusMessage(summary);
                }
            });
}

void EditPage::startPageBatchTool(const QString&, const QList<doc::domain::PageId>&)
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量处理尚未接入编辑页"));
}

void EditPage::startFileBatchTool(const QString&, const QList<QString>&)
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量处理尚未接入编辑页"));
}

void EditPage::requestBatchExport()
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量导出尚未接入编辑页"));
}

void EditPage::requestBatchPrint()
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量打印尚未接入编辑页"));
}

void EditPage::showBrowseBatchExportPreview(const QString&, const QList<QString>&)
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量导出尚未接入编辑页"));
}
