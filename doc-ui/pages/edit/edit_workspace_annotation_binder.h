#pragma once

#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-ui/pages/edit/edit_render_state.h"
#include "doc-ui/pages/edit/edit_view_state.h"
#include "doc-ui/widgets/canvastoolbar.h"
#include "doc-ui/widgets/imageviewer.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

namespace doc::ui {

class EditWorkspacePresenter;

// The page identity of the annotation layer bound to the canvas.
struct AnnotationEditViewBinding {
    doc::domain::WorkspaceId workspaceId;
    qint64 generation = 0;
    doc::domain::PageId pageId;
    qint64 pageRevision = 0;

    bool isValid() const
    {
        return !workspaceId.isNull() && !pageId.isNull() && generation != 0 && pageRevision != 0;
    }
    bool matches(const AnnotationEditViewBinding& other) const
    {
        return workspaceId == other.workspaceId && generation == other.generation && pageId == other.pageId
               && pageRevision == other.pageRevision;
    }
    static AnnotationEditViewBinding fromIdentity(const EditPageIdentity& identity)
    {
        return {identity.workspaceId, identity.generation, identity.pageId, identity.revision};
    }
};

enum class AnnotationBindOutcome : int {
    Unchanged = 0,
    CommitConfirmed = 1,
    Reloaded = 2,
    Detached = 3,
    Rejected = 4,
};

struct AnnotationBindResult {
    AnnotationBindOutcome outcome = AnnotationBindOutcome::Unchanged;
    QString message;
};

// Keeps the canvas annotations in step with the layer the workspace holds
// for the current page. The workspace is authoritative: each canvas edit is
// submitted at once, and each view state either confirms the canvas or
// reloads it. It also turns the tool strip's tools into viewer modes and
// decides which of them the bound page allows.
class EditWorkspaceAnnotationBinder : public QObject {
    Q_OBJECT

public:
    EditWorkspaceAnnotationBinder(ImageViewer* viewer, CanvasToolBar* toolBar, EditWorkspacePresenter* presenter,
                                  QObject* parent = nullptr);
    ~EditWorkspaceAnnotationBinder() override;

    AnnotationBindResult bindView(const EditViewState& state, const EditRenderCheck& canvas, bool singlePageMode);
    void detachView();
    void unbind(bool clearCanvas);
    bool insertStickerImage(const AnnotationEditViewBinding& binding, const QImage& image, QString* error = nullptr);
    void requestAuthoritativeRefresh(const QString& reason);

    void cancelCanvasModes();
    void exitMergeSelection();
    void enterMergeSelection(int tool);
    bool submitMergeSelection(const QList<doc::domain::PageId>& pageIds);

    static QSet<CanvasToolBar::AnnotationTool> enabledToolSet(bool selectionActions, bool merge);
    // The viewer's annotation tool for a tool strip tool; none for the
    // tools that are not drawing tools.
    static std::optional<int> viewerToolFor(CanvasToolBar::AnnotationTool tool);

    bool isBound() const { return m_boundView.has_value(); }
    bool boundEditable() const { return m_boundView && m_boundView->annotationsEditable; }
    bool boundSelectionActions() const { return m_boundView && m_boundView->selectionActionsEnabled; }
    bool boundMerge() const { return m_boundView && m_boundView->mergeEnabled; }
    // True once the canvas holds this page revision's own pixels, so a
    // selection drawn now applies to the page the workspace shows.
    bool showsPage(const EditPageIdentity& page) const
    {
        return m_boundView && m_boundView->binding.matches(AnnotationEditViewBinding::fromIdentity(page))
               && !m_boundView->pageImage.isNull() && m_boundView->pageImage.size() == m_boundView->pixelSize;
    }
    int mergeTool() const { return m_mergeTool; }
    bool hasPendingCommit() const { return m_pendingCommit.has_value(); }

public slots:
    void onAnnotationsChanged();
    void onToolActivated(CanvasToolBar::AnnotationTool tool);
    void applySelectionAction(ImageViewer::SelectionActionMode mode, const QRectF& normalizedRect);
    void onSelectionActionCancelled(ImageViewer::SelectionActionMode mode);
    void onImageModifiedBySelection(const QImage& image);

signals:
    void stickerImageRequested(const doc::ui::AnnotationEditViewBinding& binding);
    void authoritativeRefreshRequested(const QString& error);
    void clipboardImageReady(const QImage& image);
    void statusMessage(const QString& message);
    void mergeSelectionModeChanged(bool enabled);
    void mergeSelectionCommitRequested();

private:
    struct BoundAnnotationView {
        AnnotationEditViewBinding binding;
        QSize pixelSize;
        QImage pageImage;
        doc::domain::AnnotationLayer layer;
        bool annotationsEditable = false;
        bool selectionActionsEnabled = false;
        bool mergeEnabled = false;
    };

    struct PendingAnnotationCommit {
        AnnotationEditViewBinding binding;
        doc::domain::AnnotationLayer layer;
        int restoreTool = -1;
        doc::domain::AnnotationId lastRasterAnnotationId;
    };

    void applyEnabledTools(bool editable, bool selectionActions, bool merge);
    void resetCanvasModes(bool editable, bool selectionActions, bool merge);
    bool currentThreadMatches() const;

    QPointer<ImageViewer> m_viewer;
    QPointer<CanvasToolBar> m_toolBar;
    QPointer<EditWorkspacePresenter> m_presenter;
    int m_mergeTool = -1;
    std::optional<BoundAnnotationView> m_boundView;
    std::optional<PendingAnnotationCommit> m_pendingCommit;
    bool m_applyingShapes = false;
    bool m_refreshRequested = false;
};

} // namespace doc::ui

Q_DECLARE_METATYPE(doc::ui::AnnotationEditViewBinding)
