#include "doc-ui/pages/edit/editpage.h"

#include "doc-app/classification/document_source_classifier.h"
#include "doc-domain/records/error_text.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_render_state.h"
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/ocrresultpanel.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace {

using doc::domain::setError;

void resetError(QString* error)
{
    if (error) {
        *error = QString();
    }
}

bool validAnchorShape(const doc::ui::WorkspaceInsertAnchor& anchor)
{
    return !anchor.workspaceId.isNull() && anchor.generation != 0 && anchor.insertIndex >= 0;
}

// Asks the user what to do with unsaved changes before the document is left;
// lives only for one requestSafeLeave call.
class EditPageSafeLeavePrompt : public doc::app::ISafeLeavePrompt {
public:
    explicit EditPageSafeLeavePrompt(EditPage* page)
        : m_page(page)
    {
    }

    doc::app::SafeLeaveChoice ask(doc::app::EditLeaveAction action) override
    {
        using doc::app::EditLeaveAction;
        if (action == EditLeaveAction::ClearCaptureSession) {
            return doc::app::SafeLeaveChoice::Discard;
        }
        QWidget* parent = m_page->window() ? m_page->window() : static_cast<QWidget*>(m_page);
        auto* dialog = new OverlayDialog(parent);
        dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "未保存的更改"));
        dialog->setMessage(message(action));
        dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "取消"), QStringLiteral("cancel"), false);
        dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "丢弃"), QStringLiteral("discard"), false);
        dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "保存"), QStringLiteral("save"), true);
        const QString answer = dialog->exec();
        if (answer == QLatin1String("save")) {
            return doc::app::SafeLeaveChoice::Save;
        }
        if (answer == QLatin1String("discard")) {
            return doc::app::SafeLeaveChoice::Discard;
        }
        return doc::app::SafeLeaveChoice::Cancel;
    }

private:
    static QString message(doc::app::EditLeaveAction action)
    {
        using doc::app::EditLeaveAction;
        switch (action) {
        case EditLeaveAction::BackToFileList:
            return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前文档有未保存的更改，返回文件列表会关闭当前文档，是否继续？");
        case EditLeaveAction::OpenFile:
            return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前文档有未保存的更改，打开新文件会替换当前文档，是否继续？");
        case EditLeaveAction::OpenFolder:
            return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前文档有未保存的更改，打开新文件夹会替换当前文档，是否继续？");
        case EditLeaveAction::ExitApplication:
            return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前文档有未保存的更改，确定要退出吗？");
        case EditLeaveAction::BackToWelcome:
        default:
            return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前文档有未保存的更改，确定要返回吗？");
        }
    }

    EditPage* m_page;
};

doc::app::WorkspaceInsertPagesRequest insertRequest(const doc::ui::WorkspaceInsertAnchor& anchor,
                                                    doc::app::WorkspaceInsertPagesSource source, const QString& label)
{
    doc::app::WorkspaceInsertPagesRequest request;
    request.workspaceId = anchor.workspaceId;
    request.generation = anchor.generation;
    request.beforePage = anchor.beforePageId;
    request.source = std::move(source);
    request.historyName = label;
    return request;
}

} // namespace

void EditPage::setupWorkspaceConnections()
{
    if (!m_presenter || !m_viewer) {
        return;
    }
    using doc::ui::EditWorkspaceAnnotationBinder;
    m_renderState = std::make_unique<doc::ui::EditRenderState>(m_viewer);
    m_annotationBinder =
        std::make_unique<EditWorkspaceAnnotationBinder>(m_viewer, m_canvasToolBar, m_presenter.get(), nullptr);
    EditWorkspaceAnnotationBinder* binder = m_annotationBinder.get();
    connect(binder, &EditWorkspaceAnnotationBinder::mergeSelectionModeChanged, m_filePanel,
            &FilePanel::setMergeSelectionMode, Qt::DirectConnection);
    connect(
        binder, &EditWorkspaceAnnotationBinder::mergeSelectionCommitRequested, this,
        [this]() {
            if (m_annotationBinder && m_filePanel) {
                m_annotationBinder->submitMergeSelection(m_filePanel->mergeSelectionPageIds());
            }
        },
        Qt::DirectConnection);
    m_imageToolBinder = std::make_unique<doc::ui::EditWorkspaceImageToolBinder>(m_toolSidebar, m_presenter.get(), this);
    connect(m_imageToolBinder.get(), &doc::ui::EditWorkspaceImageToolBinder::statusMessage, this,
            &EditPage::statusMessage, Qt::DirectConnection);
    connect(m_toolSidebar, &ToolSidebar::toolClicked, this, &EditPage::onToolClicked, Qt::DirectConnection);
    connect(
        m_toolSidebar, &ToolSidebar::modeChanged, this,
        [this](const QString&) {
            if (m_presenter) {
                applyViewState(m_presenter->state());
            }
        },
        Qt::DirectConnection);
    connect(
        binder, &EditWorkspaceAnnotationBinder::authoritativeRefreshRequested, this,
        [this](const QString& error) {
            if (!m_presenter || !m_annotationBinder) {
                return;
            }
            const QPointer<EditPage> self(this);
            applyViewState(m_presenter->state());
            if (self && !error.isEmpty()) {
                emit statusMessage(error);
            }
        },
        Qt::DirectConnection);
    connect(binder, &EditWorkspaceAnnotationBinder::statusMessage, this, &EditPage::statusMessage,
            Qt::DirectConnection);
    connect(binder, &EditWorkspaceAnnotationBinder::stickerImageRequested, this, &EditPage::chooseStickerImage,
            Qt::DirectConnection);
    connect(
        binder, &EditWorkspaceAnnotationBinder::clipboardImageReady, this,
        [this](const QImage& image) {
            if (!image.isNull()) {
                copyImageToClipboard(image);
            }
        },
        Qt::DirectConnection);
    connect(m_ocrPanel, &OcrResultPanel::closeRequested, this, [this]() {
        setOcrPanelVisible(false, true);
        if (m_presenter) {
            m_dismissedOcrKey = m_presenter->state().currentTarget;
        }
        if (m_viewer) {
            m_viewer->clearOcrLineHighlights();
        }
    });
    connect(m_barcodePanel, &BarcodeResultPanel::resultActivated, m_viewer, &ImageViewer::setActiveBarcodeHighlight);
    connect(m_barcodePanel, &BarcodeResultPanel::closeRequested, this, &EditPage::clearBarcodeResults);
    connect(m_viewer, &ImageViewer::barcodeHighlightActivated, this, [this](int index, const QPoint& globalPos) {
        m_barcodePanel->setCurrentIndex(index);
        m_viewer->setActiveBarcodeHighlight(index);
        showBarcodeMenu(index, globalPos);
    });
    connect(m_viewer, &ImageViewer::barcodeHighlightHovered, this, [this](int index, const QPoint& globalPos) {
        if (index < 0) {
            return;
        }
        m_barcodePanel->setCurrentIndex(index);
        m_viewer->setActiveBarcodeHighlight(index);
        showBarcodeTooltip(index, globalPos);
    });
    connectPresenterSignals();
    connect(m_filePanel, &FilePanel::workspaceThumbnailsRequested, m_presenter.get(),
            [presenter = m_presenter.get()](const doc::domain::WorkspaceId& workspaceId, qulonglong generation,
                                            const QList<doc::domain::PageId>& pageIds) {
                presenter->updateVisiblePages(workspaceId, static_cast<qint64>(generation), pageIds);
            });
    connect(m_filePanel, &FilePanel::workspacePageSelected, this, &EditPage::onWorkspacePageSelected,
            Qt::DirectConnection);
    connect(m_filePanel, &FilePanel::folderBrowsePreviewRequested, this, &EditPage::onFolderBrowsePreviewRequested,
            Qt::DirectConnection);
    connect(m_filePanel, &FilePanel::folderBrowseFileActivated, this, &EditPage::onFolderBrowseFileActivated,
            Qt::DirectConnection);
    connect(
        m_filePanel, &FilePanel::returnToFolderBrowseRequested, this,
        [this]() { requestSafeLeave(doc::app::EditLeaveAction::BackToFileList); }, Qt::DirectConnection);
    connect(m_filePanel, &FilePanel::pageMoveRequested, this, &EditPage::onPageMoveRequested);
    connect(m_filePanel, &FilePanel::pageDeleteRequested, this, &EditPage::onPageDeleteRequested);
    connect(m_filePanel, &FilePanel::pagesDeleteRequested, this, &EditPage::onPagesDeleteRequested);
    connect(m_filePanel, &FilePanel::insertFilesRequested, this, &EditPage::onInsertFilesRequested);
    connect(m_filePanel, &FilePanel::insertScanRequested, this, &EditPage::insertScanRequested);
    connect(m_filePanel, &FilePanel::insertCameraRequested, this, &EditPage::insertCameraRequested);
    connect(m_canvasToolBar, &CanvasToolBar::undoRequested, this, &EditPage::requestUndo);
    connect(m_canvasToolBar, &CanvasToolBar::redoRequested, this, &EditPage::requestRedo);
    connect(m_canvasToolBar, &CanvasToolBar::resetRequested, this, &EditPage::requestReset);
    connect(m_canvasToolBar, &CanvasToolBar::saveRequested, this, &EditPage::saveDocument);
    applyViewState(m_presenter->state());
}

void EditPage::onWorkspacePageSelected(const doc::domain::PageId& pageId)
{
    const QPointer<EditPage> self(this);
    const QPointer<doc::ui::EditWorkspacePresenter> presenter(m_presenter.get());
    if (!presenter) {
        return;
    }
    const doc::ui::EditRequestResult result = presenter->handleRequest(doc::ui::SelectPageRequest{pageId});
    if (!result.accepted && self && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

void EditPage::onFolderBrowsePreviewRequested(const doc::app::BrowseFileId& fileId)
{
    if (!m_presenter || fileId.isNull()) {
        return;
    }
    const qint64 generation = ++m_folderPreviewGeneration;
    const QPointer<doc::ui::EditWorkspacePresenter> presenter(m_presenter.get());
    QTimer::singleShot(140, this, [this, presenter, fileId, generation]() {
        if (!presenter || generation != m_folderPreviewGeneration) {
            return;
        }
        QString error;
        if (!presenter->previewBrowseFile(fileId, &error) && !error.isEmpty()) {
            emit statusMessage(error);
        }
    });
}

void EditPage::onFolderBrowseFileActivated(const doc::app::BrowseFileId& fileId)
{
    ++m_folderPreviewGeneration;
    if (!m_presenter || fileId.isNull()) {
        return;
    }
    const QString path = m_presenter->browseFilePath(fileId);
    if (!path.isEmpty()) {
        emit folderFileActivated(path);
    } else {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "所选文件已经不在当前目录列表中"));
    }
}

void EditPage::requestUndo()
{
    if (!m_presenter) {
        return;
    }
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(doc::ui::UndoRequest{});
    if (!result.accepted && self && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

void EditPage::requestRedo()
{
    if (!m_presenter) {
        return;
    }
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(doc::ui::RedoRequest{});
    if (!result.accepted && self && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

bool EditPage::openDocument(const doc::app::WorkspaceOpenRequest& request, QString* error)
{
    resetError(error);
    if (!m_presenter) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前编辑页不是工作区后端"));
        return false;
    }
    if (!request.isValid()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "文档打开来源不能为空或格式无效"));
        return false;
    }
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(doc::app::WorkspaceOpenRequest(request));
    if (!result.accepted) {
        setError(error, result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "无法启动文档打开任务") : result.message);
    }
    return result.accepted;
}

bool EditPage::openFolder(const QString& folderPath, const QString& activatePath, QString* error)
{
    resetError(error);
    if (!m_presenter) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "文件夹浏览入口不可用"));
        return false;
    }
    return m_presenter->openFolder(folderPath, activatePath, error);
}

bool EditPage::openCaptureSession(const doc::app::CaptureSessionHandoff& handoff,
                                  const doc::domain::PageId& pageToShow, QString* error)
{
    resetError(error);
    const doc::app::EditActionResult result =
        m_presenter ? m_presenter->openCaptureSession(handoff, pageToShow)
                    : doc::app::EditActionResult::refused(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前编辑页不是工作区后端"));
    if (!result.ok) {
        setError(error, result.message);
    }
    return result.ok;
}

bool EditPage::appendCaptureSessionPages(const doc::app::CaptureSessionHandoff& handoff, QString* error)
{
    resetError(error);
    const doc::app::EditActionResult result =
        m_presenter ? m_presenter->appendCaptureSessionPages(handoff)
                    : doc::app::EditActionResult::refused(QCoreApplication::translate(
                          "Quillo::doc-ui/pages/edit/editpage_workspace", "编辑工作区尚未初始化"));
    if (!result.ok) {
        setError(error, result.message);
    }
    return result.ok;
}

bool EditPage::validateCaptureInsertAnchor(const doc::ui::WorkspaceInsertAnchor& anchor, QString* error) const
{
    resetError(error);
    const auto fail = [error](const QString& message) {
        setError(error, message);
        return false;
    };
    if (!m_presenter) {
        return fail(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "编辑工作区尚未初始化"));
    }
    if (!validAnchorShape(anchor)) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "采集插页位置无效"));
    }
    const doc::ui::EditViewState state = m_presenter->state();
    if (!state.documentOpen || state.pages.isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace",
                                                "请先打开文档后再插入采集页面"));
    }
    if (!state.editable) {
        return fail(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前文档不支持采集插页"));
    }
    if (state.sourceType != 2 && state.sourceType != 3) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace",
                                                "仅 PDF / OFD 文档支持采集插页"));
    }
    if (state.opening || state.pageStructureRunning || state.mode != doc::ui::EditViewMode::Editable) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace",
                                                "当前页面正在处理，请稍后再插入"));
    }
    if (anchor.workspaceId != state.workspaceId || static_cast<qint64>(anchor.generation) != state.generation
        || anchor.insertIndex > state.pages.size()) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace",
                                                "采集插页位置已失效，请重新选择"));
    }
    const doc::domain::PageId atIndex =
        anchor.insertIndex < state.pages.size() ? state.pages.at(anchor.insertIndex).pageId : doc::domain::PageId{};
    if (atIndex != anchor.beforePageId) {
        return fail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace",
                                                "采集插页位置已变化，请重新选择"));
    }
    return true;
}

void EditPage::onInsertFilesRequested(const doc::ui::WorkspaceInsertAnchor& anchor)
{
    QString error;
    if (!validateCaptureInsertAnchor(anchor, &error)) {
        if (!error.isEmpty()) {
            emit statusMessage(error);
        }
        return;
    }
    const QPointer<EditPage> self(this);
    const QStringList paths = NativeFileDialogHelper::getOpenFileNames(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "插入页面"), QString(),
                                                                       doc::app::insertFileDialogFilter());
    if (!self || paths.isEmpty() || !m_presenter) {
        return;
    }
    doc::app::WorkspaceInsertPagesRequest request =
        insertRequest(anchor, doc::app::InsertPageFiles{paths, 200}, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "插入页面"));
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(std::move(request));
    if (!self) {
        return;
    }
    if (result.accepted) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "正在读取插入文件…"));
    } else if (!result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

void EditPage::insertCapturedImages(const QList<QImage>& images, const doc::ui::WorkspaceInsertAnchor& anchor)
{
    if (!m_presenter || images.isEmpty() || !validAnchorShape(anchor)) {
        return;
    }
    sendCapturedInsert(insertRequest(anchor, images, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "插入采集页")));
}

void EditPage::insertCaptureSession(const doc::app::CaptureSessionHandoff& handoff,
                                    const doc::ui::WorkspaceInsertAnchor& anchor)
{
    if (!m_presenter || !validAnchorShape(anchor) || !handoff.isUsable()) {
        return;
    }
    sendCapturedInsert(insertRequest(anchor, handoff, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "插入采集页")));
}

void EditPage::sendCapturedInsert(doc::app::WorkspaceInsertPagesRequest&& request)
{
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(std::move(request));
    if (!result.accepted && self && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

void EditPage::requestSafeLeave(doc::app::EditLeaveAction action)
{
    if (!m_presenter) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "工作区安全离开入口不可用"));
        emit safeLeaveRejected(action);
        return;
    }
    EditPageSafeLeavePrompt prompt(this);
    const QPointer<EditPage> self(this);
    QString error;
    const bool taken = m_presenter->requestSafeLeave(action, &prompt, &error);
    if (!self || taken) {
        return;
    }
    if (!error.isEmpty()) {
        emit statusMessage(error);
    }
    if (self) {
        emit safeLeaveRejected(action);
    }
}

void EditPage::onToolClicked(const QString& toolId)
{
    const bool batch = m_toolSidebar && m_toolSidebar->mode() == QLatin1String("batch");
    if (toolId == QLatin1String("__export__")) {
        batch ? requestBatchExport() : requestExport();
        return;
    }
    if (toolId == QLatin1String("__print__")) {
        batch ? requestBatchPrint() : requestPrint();
        return;
    }
    if (!batch) {
        if (toolId == QLatin1String("ocr") || toolId == QLatin1String("barcode")) {
            recognizeCurrentPage(toolId);
        }
        return;
    }
    if (!m_filePanel) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    const QString nothingChecked = QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "请先在左侧列表中勾选要批量处理的文件或页面");
    if (state.folderBrowseActive) {
        QString error;
        const QList<QString> paths = checkedBrowseFilePaths(state, &error);
        if (!error.isEmpty()) {
            emit statusMessage(error);
        } else if (paths.isEmpty()) {
            emit statusMessage(nothingChecked);
        } else {
            startFileBatchTool(toolId, paths);
        }
        return;
    }
    const QList<doc::domain::PageId> ids = m_filePanel->checkedPageIds();
    if (ids.isEmpty()) {
        emit statusMessage(nothingChecked);
    } else {
        startPageBatchTool(toolId, ids);
    }
}

QList<QString> EditPage::checkedBrowseFilePaths(const doc::ui::EditViewState& state, QString* error) const
{
    resetError(error);
    if (!m_presenter || !state.folderBrowseActive || state.folderBrowse.listingId.isNull()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "当前目录选择已经失效，请重新勾选文件"));
        return {};
    }
    if (!m_filePanel) {
        return {};
    }
    const QList<doc::app::BrowseFileId> checked = m_filePanel->checkedBrowseFileIds();
    if (checked.isEmpty()) {
        return {};
    }
    const QSet<doc::app::BrowseFileId> wanted(checked.cbegin(), checked.cend());
    QList<QString> paths;
    for (const doc::app::FolderBrowseFile& file : state.folderBrowse.files) {
        if (wanted.contains(file.id)) {
            paths.append(file.path);
        }
    }
    if (paths.size() != wanted.size()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "目录选择包含失效文件，请重新勾选"));
        return {};
    }
    return paths;
}
