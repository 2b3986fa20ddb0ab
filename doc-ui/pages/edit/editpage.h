/*
 * Declares the widget that joins the editing screen's parts, along with the small value types that
 * carry save targets, unfinished batches and page properties between its steps. View states come
 * in through applyViewState and workspace events through handleUiEvent. Work that outlasts a call
 * leaves its remainder in members: a page batch waits in a single pending slot, and recognition
 * results are kept with the identity of a page. Capture and leaving are settled with the outside
 * through paired signals and slots.
 */
#pragma once

#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/controllers/workspace_session_records.h"
#include "doc-app/edit/folder_browse_records.h"
#include "doc-app/facade/edit_workspace_facade_events.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-recognition/recognition/recognition_results.h"
#include "doc-ui/pages/edit/edit_view_state.h"
#include "doc-ui/widgets/annotationitem.h"
#include "doc-ui/widgets/canvastoolbar.h"
#include "doc-ui/widgets/filepanel.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Forward declarations suffice because the header uses these types only through pointers. Code
// that calls into a returned child has to include that child's own header.
class AppTopNav;
class BatchProgressDialog;
class EditBatchFlows;
class BarcodeResultPanel;
class CanvasContextBar;
class ExportFormatPopover;
class ExportPreviewDialog;
class ImageViewer;
class LoadingOverlay;
class OcrResultPanel;
class PrintService;
class QDialog;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class ToolSidebar;
class ZoomControl;

namespace doc::app {
struct OperationContext;
struct FolderBrowseMessage;
class WorkspacePrintSnapshot;
} // namespace doc::app

namespace doc::ui {
// The first four are held by unique_ptr below, which has consequences for where the destructor can
// be defined.
class EditRenderState;
class EditWorkspaceAnnotationBinder;
class EditWorkspaceImageToolBinder;
class EditWorkspacePresenter;
struct AnnotationEditViewBinding;
struct EditRenderCheck;
} // namespace doc::ui

// "%1：%2" with the full-width colon, or the title alone when the detail is
// blank.
QString withFailureDetail(const QString& title, const QString& detail);

// The style a selected annotation carries, as the stored style of the tool
// that draws it; the tool is none for stickers.
CanvasToolBar::ToolStyle toolStyleFromShape(const AnnotationShape& shape);
// The kind is a plain int, so a caller has to test for an empty result before using the tool.
std::optional<CanvasToolBar::AnnotationTool> toolOfShapeKind(int kind);

// What the canvas area, the side panels and the page's dialogs show of one
// page; the properties dialog is built from it.
struct PageProperties {
    // False in a default-constructed object, so check it before reading the other fields, whose
    // defaults describe no page.
    bool valid = false;
    QString name;
    QString filePath;
    QString typeText;
    // Starts at -1 because 0 is a real size, that of an empty file.
    qint64 fileSize = -1;
    QDateTime lastModified;
    QSize pixelSize;
    int dpi = 0;
    QString colourText;
    // Pages in the view state are numbered from 1, so 0 cannot name one.
    int pageNumber = 0;
    int pageCount = 0;
    bool isPreview = false;
    bool isDocumentContainer = false;
    bool captureAutoSaving = false;
    QString containerName;
    QString containerCaption;
};

// The document editor page: the page list on the left, the page canvas in
// the middle with its tool strip, the image tools on the right, and the
// floating result panels, notices and busy overlays. It owns the presenter
// and never touches the workspace directly: every request goes through the
// presenter and everything shown comes from its view state.
class EditPage : public QWidget {
    Q_OBJECT

public:
    // Where a save-as writes.
    struct SaveAsTarget {
        enum Kind : int {
            ImageFile = 0,
            ImageFolder = 1,
            FormatFile = 2,
            SourceImages = 3,
        };
        // Held as int instead of Kind, so the compiler accepts values outside the enum and gives
        // no warning about a case missing from a switch.
        int kind = ImageFile;
        QString path;
        QString formatId;
    };

    // A document batch over pages that the page still has to finish: once
    // it is applied, the document is saved in place or written to a target.
    struct PendingPageBatch {
        // These values say what is left to do after the batch has been applied; None means that
        // applying it was all.
        enum FollowUp : int {
            None = 0,
            SaveInPlace = 1,
            WriteOutput = 2,
        };
        // 0 until a job is filled in, so a default-constructed batch should not be matched against
        // a running job.
        quint64 jobId = 0;
        QList<doc::domain::PageId> pages;
        int followUp = None;
        // The type does not tie this to followUp, so whoever fills in the batch has to keep the
        // two in step: WriteOutput is of use only with a target here.
        std::optional<SaveAsTarget> outputTarget;
    };

    // Both objects arrive by unique_ptr, so the caller gives them up with std::move. A raw pointer
    // the caller keeps is good only as long as the object lives on.
    EditPage(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter, std::unique_ptr<PrintService> printService,
             QWidget* parent = nullptr);
    // Has to be defined where the presenter, the render state and the binders are complete types,
    // since their unique_ptr members delete them. A defaulted destructor in this header would not
    // compile for code that sees only the forward declarations.
    ~EditPage() override;

    bool hasUnsavedChanges() const;
    bool hasOpenDocument() const;
    bool isEditingCaptureSession(const QUuid& sessionId) const;
    // Static, so it judges the state passed in, which need not be the presenter's latest.
    static bool isProcessingOrPreviewing(const doc::ui::EditViewState& state);
    void setActive(bool active);
    void fitImageIfShown();

    // Opening and inserting.
    bool openDocument(const doc::app::WorkspaceOpenRequest& request, QString* error = nullptr);
    // The error pointer may be omitted, here and in the neighbouring calls, so their bodies can
    // write to it only after a null check.
    bool openFolder(const QString& folderPath, const QString& activatePath, QString* error = nullptr);
    bool openCaptureSession(const doc::app::CaptureSessionHandoff& handoff, const doc::domain::PageId& pageToShow,
                            QString* error = nullptr);
    bool appendCaptureSessionPages(const doc::app::CaptureSessionHandoff& handoff, QString* error = nullptr);
    bool validateCaptureInsertAnchor(const doc::ui::WorkspaceInsertAnchor& anchor, QString* error = nullptr) const;

    // Saving.
    void submitSaveRequest();
    // An empty optional carries no target. Test it before passing the value on to
    // submitSaveTarget, which takes a reference and cannot express "none".
    std::optional<SaveAsTarget> saveAs();
    bool submitSaveTarget(const SaveAsTarget& target, const QList<doc::domain::PageId>& pageIds);
    // Static, so it has no access to the page's members: the document state, the page entry and
    // the extension all have to come in as arguments.
    static QString defaultOutputBaseName(const doc::ui::EditViewState& state,
                                         const doc::ui::EditViewPageEntry* page, const QString& extension);
    void copyImageToClipboard(const QImage& image);

    // Tool routing.
    QList<QString> checkedBrowseFilePaths(const doc::ui::EditViewState& state, QString* error = nullptr) const;

    // Page recognition.
    void recognizeCurrentPage(const QString& toolId);
    // The result comes with the context of the operation that produced it, because recognition
    // ends some time after it was asked for and the page on show may have changed by then.
    void showTextRecognitionResult(const doc::app::OperationContext& context,
                                   const doc::recognition::TextRecognitionResult& result);
    void showBarcodeRecognitionResult(const doc::app::OperationContext& context,
                                      const QList<doc::recognition::RecognizedBarcode>& results);
    void syncRecognitionPanels(const doc::ui::EditViewState& state);
    void setOcrPanelVisible(bool visible, bool animated);
    void clearBarcodeResults();
    void showBarcodeTooltip(int index, const QPoint& globalPos);
    void showBarcodeMenu(int index, const QPoint& globalPos);

    // Page properties.
    void showImageContextMenu(const QPoint& globalPos);
    void showPageProperties();
    void refreshPageProperties(const doc::ui::EditViewState& state);
    // Returns a fresh value built for the given state and leaves the widget's own members alone,
    // as the const requires.
    PageProperties buildPageProperties(const doc::ui::EditViewState& state) const;

    // View-state rendering and workspace events.
    void applyViewState(const doc::ui::EditViewState& state);
    void handleUiEvent(const doc::ui::EditUiEvent& event);
    QString uiEventStatusText(const doc::ui::EditUiEvent& event) const;
    // There is one slot, so a new batch replaces the waiting one without finishing it. Passing
    // std::nullopt empties the slot.
    void setPendingPageBatch(std::optional<PendingPageBatch> batch) { m_pendingPageBatch = std::move(batch); }
    // A reference to the slot itself: calling setPendingPageBatch changes what it refers to, so
    // copy the batch first when the slot is cleared during its handling.
    const std::optional<PendingPageBatch>& pendingPageBatch() const { return m_pendingPageBatch; }
    // This and the other getters hand out pointers without ownership; they must not be deleted or
    // kept beyond the life of the page.
    doc::ui::EditRenderState* renderState() const { return m_renderState.get(); }
    doc::ui::EditWorkspaceImageToolBinder* imageToolBinder() const { return m_imageToolBinder.get(); }
    // Returns m_pageOverlay, a member separate from the one behind processingOverlay, so hiding
    // one does not hide the other.
    LoadingOverlay* canvasOverlay() const { return m_pageOverlay; }
    // Not inline like its neighbours, because reading a QPointer casts from QObject to the dialog
    // class, which is incomplete here. The result is null when no dialog exists.
    BatchProgressDialog* batchProgressDialog() const;

    // The progress card of a save, an export or a page batch; `onCancel`
    // runs when the user cancels a cancellable one and says whether the
    // cancel was taken, so the card shows that it is cancelling.
    void openBatchProgressDialog(const QString& title, int total, bool cancellable,
                                 std::function<bool()> onCancel = {});
    void closeBatchProgressDialog();
    LoadingOverlay* processingOverlay() const { return m_processingOverlay; }

    // Export.
    void toggleExportFormatPopover(std::function<void(const QString&)> onConfirmed);

    // Overlay placement.
    void placeContextBar();
    void placeNotice();
    void placeCanvasOverlays();
    void placeEmptyState();
    void placeExportPopover();

    // Children, for the main window's wiring and for tests.
    ImageViewer* imageViewer() const { return m_viewer; }
    CanvasToolBar* canvasToolBar() const { return m_canvasToolBar; }
    CanvasContextBar* canvasContextBar() const { return m_contextBar; }
    FilePanel* filePanel() const { return m_filePanel; }
    ToolSidebar* toolSidebar() const { return m_toolSidebar; }
    OcrResultPanel* ocrResultPanel() const { return m_ocrPanel; }
    BarcodeResultPanel* barcodeResultPanel() const { return m_barcodePanel; }
    ZoomControl* zoomControl() const { return m_zoomControl; }
    QWidget* emptyStateWidget() const { return m_emptyState; }
    QLabel* canvasNoticeLabel() const { return m_noticeLabel; }
    QWidget* canvasColumn() const { return m_canvasColumn; }
    QWidget* bodyWidget() const { return m_body; }
    ExportFormatPopover* exportFormatPopover() const { return m_exportPopover; }
    ExportPreviewDialog* exportPreviewDialog() const { return m_exportPreview; }
    doc::ui::EditWorkspacePresenter* presenter() const { return m_presenter.get(); }
    doc::ui::EditWorkspaceAnnotationBinder* annotationBinder() const { return m_annotationBinder.get(); }
    PrintService* printService() const { return m_printService; }

signals:
    void backRequested();
    void statusMessage(const QString& message);
    void openAnotherFileRequested();
    void openAnotherFolderRequested();
    void folderFileActivated(const QString& absoluteFilePath);
    void scannerCaptureRequested();
    void cameraCaptureRequested();
    // The anchor goes out with the request, and insertCapturedImages and insertCaptureSession take
    // one of the same type, so a receiver can carry it through the capture and hand it back to
    // keep the insert position.
    void insertScanRequested(const doc::ui::WorkspaceInsertAnchor& anchor);
    void insertCameraRequested(const doc::ui::WorkspaceInsertAnchor& anchor);
    // requestSafeLeave returns nothing; the answer comes through this signal or the next. Both
    // carry the action, so a receiver can tell which leave was decided.
    void safeLeaveApproved(doc::app::EditLeaveAction action);
    void safeLeaveRejected(doc::app::EditLeaveAction action);

public slots:
    // The request slots return void, so a caller cannot learn from the call whether anything
    // happened. Whether undo is possible is told by canUndo in the view state.
    void requestUndo();
    void requestRedo();
    void requestReset();
    void requestPrint();
    void requestExport();
    void requestSafeLeave(doc::app::EditLeaveAction action);
    void insertCapturedImages(const QList<QImage>& images, const doc::ui::WorkspaceInsertAnchor& anchor);
    void insertCaptureSession(const doc::app::CaptureSessionHandoff& handoff,
                              const doc::ui::WorkspaceInsertAnchor& anchor);
    void saveDocument();
    void onZoomChanged(int percent);

protected:
    // Called when the page itself changes size. A child resized on its own, for instance by a
    // splitter, does not trigger it.
    void resizeEvent(QResizeEvent* event) override;
    // Sees events of the objects this page was installed on as a filter, before they do. Returning
    // true keeps the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Composition and wiring.
    void setupUi();
    void setupConnections();
    void setupWorkspaceConnections();
    void connectPresenterSignals();
    static QPushButton* createTopBarIconButton(const QString& iconName, const QString& toolTip, QWidget* parent);
    void applyToolStyleToCanvas(const CanvasToolBar::ToolStyle& style);
    void applyEditedStyleToToolBar(int kind, const CanvasToolBar::ToolStyle& style);
    void onWorkspacePageSelected(const doc::domain::PageId& pageId);
    void onFolderBrowsePreviewRequested(const doc::app::BrowseFileId& fileId);
    void onFolderBrowseFileActivated(const doc::app::BrowseFileId& fileId);
    void onFolderBrowseNotice(const doc::app::FolderBrowseMessage& message);
    void onInsertFilesRequested(const doc::ui::WorkspaceInsertAnchor& anchor);
    // Takes an rvalue reference, so a named request has to be passed with std::move and its
    // contents not relied on afterwards.
    void sendCapturedInsert(doc::app::WorkspaceInsertPagesRequest&& request);
    void onToolClicked(const QString& toolId);
    void showExportPreview(const QString& formatId);
    // The preview over `selection` (pages of `opened`, in document order),
    // then the export of the range the user picks in it.
    void openWorkspaceExportPreview(const QString& formatId, const doc::ui::EditViewState& opened,
                                    const QList<doc::ui::EditViewPageEntry>& selection, int currentPageIndex);
    // Works from the state the preview was opened with and not the presenter's latest one, so the
    // selection keeps referring to the pages the user saw.
    void exportPreviewedPages(const QString& format, const QVariantMap& params, const doc::ui::EditViewState& opened,
                              const QList<doc::ui::EditViewPageEntry>& selection,
                              const doc::app::WorkspacePrintSnapshot& snapshot);
    // The counterpart for a folder listing: files are named by path, and no page selection or view
    // state is involved.
    void exportBrowseFiles(const QString& format, const QVariantMap& params, const QList<QString>& files);
    void forgetExportPreview();
    void showOkNotice(const QString& title, const QString& message);
    // The notice for a batch output pressed with nothing checked.
    void showSelectionRequired(const QString& title, const QString& verb);

    // View-state rendering and the context bar relays.
    void renderFolderBrowseState(const doc::ui::EditViewState& state, bool batchTab);
    void forgetBrowsePreview();
    void updateContextBar();
    // Lets each context bar handler below supply only its own change. onTool receives the style by
    // non-const reference and edits it in place, while onSelected works on the viewer directly;
    // both report back through their bool.
    void relayContextChange(const std::function<bool(ImageViewer&)>& onSelected, bool textOnly,
                            const std::function<bool(CanvasToolBar::AnnotationTool, CanvasToolBar::ToolStyle&)>& onTool);
    void onContextStrokeColorChanged(const QColor& color);
    void onContextMetricChanged(int value);
    void onContextFontFamilyChanged(const QString& family);
    void onContextFontBoldChanged(bool bold);
    void onContextFillEnabledChanged(bool enabled);
    void onContextFillColorChanged(const QColor& color);
    void onContextDeleteRequested();

    // Workspace events.
    void finishPendingPageBatch(const doc::app::WorkspaceDocumentBatchOutcome& outcome);
    // Checks the suspected blank pages and offers to delete them.
    void applyBlankPageDetectionResult(const doc::app::WorkspaceBlankPageDetectionOutcome& outcome);
    void showBlankDetectionNotice(const QString& message);
    void showExportProgress(const doc::app::WorkspaceExportProgress& progress);
    void showExportOutcome(const doc::app::WorkspaceExportOutcome& outcome);
    void finishSafeLeave(const doc::app::SafeLeaveOutcome& leave);
    void chooseStickerImage(const doc::ui::AnnotationEditViewBinding& binding);
    // The destination is named by a neighbouring page and not by an index, so it stays meaningful
    // when other pages shift.
    void onPageMoveRequested(const doc::domain::PageId& pageId, const doc::domain::PageId& beforePageId);
    void onPageDeleteRequested(const doc::domain::PageId& pageId);
    void onPagesDeleteRequested(const QList<doc::domain::PageId>& pageIds);

    // Batch flows.
    void startPageBatchTool(const QString& toolId, const QList<doc::domain::PageId>& pageIds);
    // Positions, unlike page ids, go stale once pages are inserted or moved, so they are to be
    // read together with the state passed beside them.
    void startBlankPageDetection(const doc::ui::EditViewState& state, const doc::domain::ToolInvocation& invocation,
                                 const QList<int>& positions, bool anyReady);
    void startFileBatchTool(const QString& toolId, const QList<QString>& paths);
    void requestBatchExport();
    void requestBatchPrint();
    void showBatchExportPreview(const QString& formatId, const QList<doc::domain::PageId>& pages);
    void showBrowseBatchExportPreview(const QString& formatId, const QList<QString>& paths);

    // Page properties helpers.
    void fillPageProperties(QDialog* dialog, const PageProperties& properties);
    static void setPropertyRow(QDialog* dialog, const QString& key, const QString& caption, const QString& value,
                               bool visible);

    // The raw pointers start out null and the getters above return them unchecked, so a getter
    // yields null until its member has been set.
    AppTopNav* m_topNav = nullptr;
    QWidget* m_body = nullptr;
    ZoomControl* m_zoomControl = nullptr;
    CanvasToolBar* m_canvasToolBar = nullptr;
    CanvasContextBar* m_contextBar = nullptr;
    FilePanel* m_filePanel = nullptr;
    QWidget* m_emptyState = nullptr;
    ImageViewer* m_viewer = nullptr;
    QLabel* m_noticeLabel = nullptr;
    ToolSidebar* m_toolSidebar = nullptr;
    BarcodeResultPanel* m_barcodePanel = nullptr;
    OcrResultPanel* m_ocrPanel = nullptr;
    QWidget* m_canvasColumn = nullptr;
    QPropertyAnimation* m_ocrAnimation = nullptr;
    LoadingOverlay* m_pageOverlay = nullptr;
    LoadingOverlay* m_processingOverlay = nullptr;
    ExportFormatPopover* m_exportPopover = nullptr;
    ExportPreviewDialog* m_exportPreview = nullptr;

    // Members are destroyed in reverse order of declaration: the two binders go first, then the
    // render state, and the presenter last. Widgets parented to the page outlive all four, since
    // QWidget deletes its children only after the members are gone. Keep this order when adding a
    // member that uses the presenter.
    std::unique_ptr<doc::ui::EditWorkspacePresenter> m_presenter;
    std::unique_ptr<doc::ui::EditRenderState> m_renderState;
    std::unique_ptr<doc::ui::EditWorkspaceAnnotationBinder> m_annotationBinder;
    std::unique_ptr<doc::ui::EditWorkspaceImageToolBinder> m_imageToolBinder;
    PrintService* m_printService = nullptr;
    qint64 m_folderPreviewGeneration = 0;
    qint64 m_shownBrowsePreview = 0;
    QString m_browsePreviewKey;
    bool m_inBrowse = false;
    std::optional<PendingPageBatch> m_pendingPageBatch;
    // A QPointer turns null by itself when the dialog is deleted, so a dialog that goes away on
    // its own leaves no dangling pointer. Test it before each use.
    QPointer<BatchProgressDialog> m_batchProgress;
    EditBatchFlows* m_batchFlows = nullptr;
    bool m_saveProgressShown = false;

    // Page recognition.
    doc::ui::EditPageIdentity m_shownPageKey;
    // A full identity and not just a page id: it includes the image revision, so a key stored at
    // revision 3 no longer equals the same page at revision 4.
    doc::ui::EditPageIdentity m_dismissedOcrKey;
    QList<doc::recognition::RecognizedBarcode> m_barcodeResults;
    // Goes with m_barcodeResults; change both together, or the results would be attributed to
    // another page or revision.
    doc::ui::EditPageIdentity m_barcodeResultKey;
};
