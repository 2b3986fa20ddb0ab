/*
 * Runs the image tools picked in the sidebar on the current page, through a preview dialog.
 * setViewState() keeps the latest page target and image; runToolPreview() copies them and blocks
 * in the dialog's exec(). Meanwhile the dialog's preview requests go to the presenter, and their
 * results come back through later calls of setViewState(). Two ids are paired for this, the
 * dialog's m_dialogRequestId and the presenter's m_workspacePreviewId, with 0 meaning none. Once
 * the dialog is accepted, its parameters become an apply request, or its page goes into a
 * rectification request when document-unwarp found several pages.
 */
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"

#include "doc-ui/dialogs/singletoolpreviewdialog.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QCoreApplication>

#include <algorithm>

namespace doc::ui {

namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP strings passed to binderText(). The
// lookup goes by context and source text, so a mismatch would show the untranslated source. The
// literals are spelled out because lupdate collects them from the macro.
const char* const kContext = "Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder";

QString binderText(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

struct TitleRow {
    const char* panelId;
    const char* title;
};

// Also names panels that do not open the preview dialog: batch-unified-size and watermark have a
// title here but no entry in kPreviewPanels.
const TitleRow kTitles[] = {
    {"rotate-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "旋转")},
    {"crop-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "裁剪")},
    {"resize-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "调整图片大小")},
    {"batch-unified-size", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "统一规格")},
    {"doc-head-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "红/绿头文件")},
    {"color-adjust-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "色相对比度")},
    {"text-weight-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "文字粗细")},
    {"color-mode-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "色彩模式")},
    {"document-enhance-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "文档增强")},
    {"round-corner", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "去圆角留白")},
    {"watermark-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "图文水印")},
    {"watermark", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "批量文字水印")},
    {"hole-fill", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "孔洞填充")},
    {"remove-watermark", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "去水印")},
    {"remove-border", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "去除黑边")},
    {"document-unwarp", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "自动展平")},
    {"deskew", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "自动纠偏")},
};

// The panels that open the preview dialog from the single-page tab.
const char* const kPreviewPanels[] = {"rotate-panel",         "crop-panel",  "resize-panel",     "doc-head-panel",
                                      "color-adjust-panel",   "text-weight-panel", "color-mode-panel",
                                      "document-enhance-panel", "round-corner", "watermark-panel", "hole-fill",
                                      "remove-watermark",     "remove-border", "document-unwarp", "deskew"};

bool isPreviewPanel(const QString& panelId)
{
    return std::any_of(std::begin(kPreviewPanels), std::end(kPreviewPanels),
                       [&](const char* id) { return panelId == QLatin1String(id); });
}

// Copies the tool fields into either request type, so a preview and the apply that follows are
// described by the same set of fields. Request must have these members, and a field added to
// ImageToolRequest has to be copied here to reach the presenter.
template <typename Request>
Request toolRequest(const ImageToolRequest& request)
{
    Request out;
    out.target = request.binding;
    out.tool = request.toolType;
    out.parameters = request.parameters;
    out.selection = request.selection;
    out.label = request.label;
    out.previewScale = request.previewScale;
    return out;
}

} // namespace

// The values are positional and must follow the field order of EditViewImagePreview.
EditViewImagePreview imagePreviewOf(const EditViewState& state)
{
    return {state.previewStatus, state.previewRequestId, state.previewTarget, state.previewImage,
            state.previewMessage};
}

// Compares the id exactly and falls back to a general title, so an unknown panel still gets a
// text.
QString imageToolTitle(const QString& panelId)
{
    for (const TitleRow& row : kTitles) {
        if (panelId == QLatin1String(row.panelId)) {
            return binderText(row.title);
        }
    }
    return binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "图像处理"));
}

EditWorkspaceImageToolBinder::EditWorkspaceImageToolBinder(ToolSidebar* sidebar, EditWorkspacePresenter* presenter,
                                                           EditPage* page)
    : m_sidebar(sidebar)
    , m_presenter(presenter)
    , m_page(page)
{
    if (sidebar) {
        connect(sidebar, &ToolSidebar::toolClicked, this, &EditWorkspaceImageToolBinder::runToolPreview);
    }
}

// The dialog may still be inside exec() in runToolPreview(). Deleting it here is one reason why
// that method tests its guards as soon as exec() returns; with no dialog the delete does nothing.
EditWorkspaceImageToolBinder::~EditWorkspaceImageToolBinder()
{
    delete m_dialog.data();
}

SingleToolPreviewDialog* EditWorkspaceImageToolBinder::previewDialog() const
{
    return m_dialog.data();
}

EditUiRequest EditWorkspaceImageToolBinder::makeApplyRequest(const ImageToolRequest& request)
{
    return toolRequest<ImageApplyRequest>(request);
}

// Drops the dialog without deleting it, which is left to runToolPreview(). With both ids at 0,
// setViewState() no longer looks for a result.
void EditWorkspaceImageToolBinder::forgetDialog()
{
    m_dialog = nullptr;
    m_previewPanelId.clear();
    m_previewBinding = ImageToolBinding{};
    m_previewSourceSize = QSize();
    m_dialogRequestId = 0;
    m_workspacePreviewId = 0;
}

void EditWorkspaceImageToolBinder::runToolPreview(const QString& panelId)
{
    if (!m_sidebar || m_sidebar->mode() != QLatin1String("single") || !isPreviewPanel(panelId)) {
        return;
    }
    // An open dialog also refuses the click, because the preview fields and the id pair describe
    // one dialog at a time.
    if (!m_presenter || !m_page || !m_pageUsable || !m_currentBinding.isComplete() || m_currentImage.isNull()
        || m_dialog) {
        emit statusMessage(binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "当前页面暂时不能使用%1"))
                               .arg(imageToolTitle(panelId)));
        return;
    }

    const QPointer<EditWorkspaceImageToolBinder> self(this);
    // View states that arrive during exec() replace m_currentBinding and m_currentImage. These
    // copies keep the dialog and the final request on the page the user opened.
    const ImageToolBinding binding = m_currentBinding;
    const QImage image = m_currentImage;
    auto* dialog = new SingleToolPreviewDialog(m_page, image, panelId, imageToolTitle(panelId));
    m_dialog = dialog;
    m_previewPanelId = panelId;
    m_previewBinding = binding;
    m_previewSourceSize = image.size();
    m_dialogRequestId = 0;
    m_workspacePreviewId = 0;
    connect(dialog, &SingleToolPreviewDialog::externalPreviewRequested, this,
            [this](qulonglong requestId, const QString& engineToolId, const QVariantMap& options) {
                onExternalPreviewRequested(requestId, engineToolId, options);
            });

    const QPointer<SingleToolPreviewDialog> guardedDialog(dialog);
    const int result = dialog->exec();
    if (!self || !guardedDialog) {
        return;
    }

    // The dialog's values are read before it is deleted, and the panel and preview id before
    // forgetDialog() clears them.
    const QString engineToolId = dialog->toolId();
    const QVariantMap parameters = dialog->parameters();
    const bool severalPages = dialog->multiplePagesAccepted();
    const int pageCount = dialog->detectedPageCount();
    const QString panel = m_previewPanelId;
    const quint64 lastPreview = m_workspacePreviewId;
    forgetDialog();
    delete dialog;

    // Sent after an accepted dialog too, since the apply is a request of its own. The id stays set
    // once a result was delivered, so the cancel also goes out for a preview that has finished.
    if (m_presenter && lastPreview != 0) {
        m_presenter->handleRequest(CancelImagePreviewRequest{lastPreview});
    }
    if (result != 1 || !self || !m_presenter) {
        return;
    }

    // Several detected pages call for a choice just in document-unwarp. The request then names the
    // page, its revision and that choice; the dialog's parameters are not part of it.
    if (severalPages && panel == QLatin1String("document-unwarp")) {
        auto* choice = new OverlayDialog(m_page ? static_cast<QWidget*>(m_page.data()) : nullptr);
        choice->setTitle(binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "识别到多个页面")));
        choice->setMessage(
            binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder",
                                         "识别到 %1 个页面。可以保留当前原图并在其后插入展平页，也可以用展平页替换当前原图。"))
                .arg(pageCount));
        choice->addButton(binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "取消")),
                          QStringLiteral("cancel"), false);
        choice->addButton(binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "不保留原图（替换）")),
                          QStringLiteral("replace"), false);
        choice->addButton(binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "保留原图（在后面插入）")),
                          QStringLiteral("keep"), true);
        const QString answer = choice->exec();
        if (!self || !m_presenter) {
            return;
        }
        // An answer other than these two counts as cancel, so below this point anything that is
        // not replace means keep.
        if (answer != QLatin1String("keep") && answer != QLatin1String("replace")) {
            return;
        }
        doc::app::WorkspacePageRectificationRequest request;
        request.workspaceId = binding.workspaceId;
        request.generation = binding.generation;
        request.page = binding.pageId;
        request.expectedImageRevision = static_cast<quint64>(binding.revision);
        request.disposition = answer == QLatin1String("replace")
                                  ? doc::app::WorkspacePageRectificationDisposition::ReplaceOriginal
                                  : doc::app::WorkspacePageRectificationDisposition::KeepOriginal;
        const EditRequestResult sent = m_presenter->handleRequest(std::move(request));
        if (self && !sent.accepted && !sent.message.isEmpty()) {
            emit statusMessage(sent.message);
        }
        return;
    }

    QString error;
    // Built with the binding copied before the dialog opened, so the request names that page and
    // revision even if the current page has changed since.
    const std::optional<ImageToolRequest> request =
        buildToolInvocation(panel, engineToolId, parameters, binding, &error);
    if (!request) {
        emit statusMessage(error);
        return;
    }
    const EditRequestResult sent = m_presenter->handleRequest(makeApplyRequest(*request));
    if (self && !sent.accepted && !sent.message.isEmpty()) {
        emit statusMessage(sent.message);
    }
}

// Passes a preview request from the dialog to the presenter. Failures found here go back to the
// dialog at once under the same requestId; an accepted request is answered later by
// deliverPreviewResult(). Id 0 is ignored because it marks the absence of a request.
void EditWorkspaceImageToolBinder::onExternalPreviewRequested(quint64 requestId, const QString& engineToolId,
                                                              const QVariantMap& options)
{
    if (!m_dialog || !m_presenter || requestId == 0) {
        return;
    }
    QString error;
    std::optional<ImageToolRequest> request =
        buildToolInvocation(m_previewPanelId, engineToolId, options, m_previewBinding, &error);
    if (!request) {
        m_dialog->setExternalPreviewResult(requestId, QImage(), error);
        return;
    }
    // The scale compares the longer sides: a page of 4000 by 3000 held in the dialog at 1000 by
    // 750 gives 1000 / 4000 = 0.25. Empty sizes and a dialog image larger than the page are
    // refused, which keeps the scale above 0 and at most 1.
    const int pageSide = std::max(m_previewSourceSize.width(), m_previewSourceSize.height());
    const QSize dialogSize = m_dialog->sourceImageSize();
    const int dialogSide = std::max(dialogSize.width(), dialogSize.height());
    if (pageSide <= 0 || dialogSide <= 0 || dialogSide > pageSide) {
        m_dialog->setExternalPreviewResult(
            requestId, QImage(),
            binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "图像工具预览尺寸无效")));
        return;
    }
    request->previewScale = static_cast<double>(dialogSide) / static_cast<double>(pageSide);
    m_dialogRequestId = requestId;

    const QPointer<EditWorkspaceImageToolBinder> self(this);
    const EditRequestResult sent = m_presenter->handleRequest(toolRequest<ImagePreviewRequest>(*request));
    if (!self || !m_dialog) {
        return;
    }
    // An accepted request with id 0 is treated as a failure, because setViewState() takes 0 as no
    // preview and would not deliver its result.
    if (sent.accepted && sent.requestId != 0) {
        m_workspacePreviewId = sent.requestId;
        return;
    }
    // Cleared so that a later view state does not answer this request a second time.
    m_dialogRequestId = 0;
    m_dialog->setExternalPreviewResult(
        requestId, QImage(),
        !sent.message.isEmpty()
            ? sent.message
            : binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "无法启动图像工具预览")));
}

// Stores the page data first, even with no preview waiting, since the next tool click depends on
// it. A running apply makes the page unusable for a new dialog.
void EditWorkspaceImageToolBinder::setViewState(const EditViewState& state)
{
    m_currentBinding = state.currentTarget;
    m_currentImage = state.currentPageImage;
    m_pageUsable = state.imageToolsEnabled && !state.applyRunning;
    if (!m_dialog || m_dialogRequestId == 0 || m_workspacePreviewId == 0) {
        return;
    }
    if (m_currentBinding == m_previewBinding) {
        const EditViewImagePreview preview = imagePreviewOf(state);
        // Both id and binding must match, so the result of another preview is passed over and the
        // dialog goes on waiting.
        if (preview.requestId == m_workspacePreviewId && preview.binding == m_previewBinding) {
            deliverPreviewResult(preview);
        }
        return;
    }
    // The current page is no longer the one in the dialog, so the waiting preview is ended with a
    // failure built here. Status 4 takes the failure branch of deliverPreviewResult(), which
    // clears the dialog's id, so further view states do not repeat the message.
    EditViewImagePreview changed;
    changed.status = 4;
    changed.requestId = m_workspacePreviewId;
    changed.binding = m_previewBinding;
    changed.message = binderText(
        QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "预览绑定的页面已经变化，请关闭后重试"));
    deliverPreviewResult(changed);
}

// Hands a finished preview to the dialog and ends the wait. Status 2 brings an image, 3 means
// cancelled and 4 failed. Another status returns early with the id kept, so a later view state can
// still finish it.
void EditWorkspaceImageToolBinder::deliverPreviewResult(const EditViewImagePreview& preview)
{
    if (!m_dialog || m_dialogRequestId == 0) {
        return;
    }
    QImage image;
    QString error;
    switch (preview.status) {
    case 2:
        image = preview.image;
        // A preview can come with a word from its tool.
        error = image.isNull() ? binderText(QT_TRANSLATE_NOOP(
                                     "Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder",
                                     "图像工具预览没有返回可显示图像"))
                               : preview.message;
        break;
    case 3:
        error = !preview.message.isEmpty()
                    ? preview.message
                    : binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "图像工具预览已取消"));
        break;
    case 4:
        error = !preview.message.isEmpty()
                    ? preview.message
                    : binderText(QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder", "图像工具预览失败"));
        break;
    default:
        return;
    }
    const quint64 requestId = m_dialogRequestId;
    // Cleared before the call: if the dialog asks for a new preview from inside it, the new id
    // must not be wiped.
    m_dialogRequestId = 0;
    m_dialog->setExternalPreviewResult(requestId, image, error);
}

} // namespace doc::ui
