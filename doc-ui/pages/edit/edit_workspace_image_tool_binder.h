#pragma once

#include "doc-ui/pages/edit/edit_ui_request.h"
#include "doc-ui/pages/edit/edit_view_state.h"
#include "doc-ui/tools/tool_invocation_builder.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

class EditPage;
class SingleToolPreviewDialog;
class ToolSidebar;

namespace doc::ui {

class EditWorkspacePresenter;

// The latest workspace image preview of a view state: status 0 none,
// 1 running, 2 ready, 3 cancelled, 4 failed.
struct EditViewImagePreview {
    int status = 0;
    quint64 requestId = 0;
    ImageToolBinding binding;
    QImage image;
    QString message;
};

EditViewImagePreview imagePreviewOf(const EditViewState& state);

// The display title of a tool panel id; "图像处理" for an unknown id.
QString imageToolTitle(const QString& panelId);

// Runs the single-page image tools of the tool sidebar: a click opens the
// tool's preview-and-apply dialog on the current page, the dialog's
// previews run as workspace previews bound to the page revision it opened
// on, and an accepted dialog applies the tool (or, for a flattening that
// found several pages, asks whether they replace the page).
class EditWorkspaceImageToolBinder : public QObject {
    Q_OBJECT

public:
    EditWorkspaceImageToolBinder(ToolSidebar* sidebar, EditWorkspacePresenter* presenter, EditPage* page);
    ~EditWorkspaceImageToolBinder() override;

    void setViewState(const EditViewState& state);
    void runToolPreview(const QString& panelId);
    void onExternalPreviewRequested(quint64 requestId, const QString& engineToolId, const QVariantMap& options);
    void deliverPreviewResult(const EditViewImagePreview& preview);

    // The presenter's request that applies `request` to its page for real.
    static EditUiRequest makeApplyRequest(const ImageToolRequest& request);

    SingleToolPreviewDialog* previewDialog() const;

signals:
    void statusMessage(const QString& message);

private:
    void forgetDialog();

    QPointer<ToolSidebar> m_sidebar;
    QPointer<EditWorkspacePresenter> m_presenter;
    QPointer<EditPage> m_page;
    ImageToolBinding m_currentBinding;
    QImage m_currentImage;
    bool m_pageUsable = false;
    QPointer<SingleToolPreviewDialog> m_dialog;
    QString m_previewPanelId;
    ImageToolBinding m_previewBinding;
    QSize m_previewSourceSize;
    quint64 m_dialogRequestId = 0;
    quint64 m_workspacePreviewId = 0;
};

} // namespace doc::ui
