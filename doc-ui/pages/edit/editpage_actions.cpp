/*
 * Turns the edit page's export, print and reset commands into calls on the presenter and the print
 * service. Export runs in stages: requestExport picks the source, the format popover hands the
 * chosen format to a callback, openWorkspaceExportPreview captures the pages in a snapshot, and
 * exportPreviewedPages asks for a target path and submits the request. The view state copied when
 * the preview opens travels with that snapshot and is compared with the live state before anything
 * is submitted. Printing has no preview stage here and goes from the readiness check straight to a
 * snapshot. Modal dialogs run their own event loops, so a QPointer to the page is checked after
 * them wherever members are used again.
 */
#include "doc-ui/pages/edit/editpage.h"

#include "doc-structure/export/registry/export_format_registry.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/widgets/exportformatpopover.h"
#include "doc-ui/widgets/exportpreviewdialog.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QCoreApplication>

namespace {



// Opening and Busy stop export and print before the rest of the state is looked at, because pages
// and selection may still be changing in those modes.
bool outputBlockedByMode(const doc::ui::EditViewState& state)
{
    return state.mode == doc::ui::EditViewMode::Opening || state.mode == doc::ui::EditViewMode::Busy;
}

// A page counts as ready only when its materialization is 2. An empty page list gives true, so
// callers test for an open document or for pages separately.
bool allPagesReady(const doc::ui::EditViewState& state)
{
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        if (entry.materialization != 2) {
            return false;
        }
    }
    return true;
}

// The listed file currently selected in folder browsing; empty when none.
QString selectedBrowseFilePath(const doc::ui::EditViewState& state)
{
    // Both the active flag and the optional id must be set, since the id is dereferenced in the
    // loop below. An id that matches no listed file also ends in an empty path, and the callers
    // then go on to the open document.
    if (!state.folderBrowseActive || !state.folderBrowse.selectedFileId) {
        return {};
    }
    for (const doc::app::FolderBrowseFile& file : state.folderBrowse.files) {
        if (file.id == *state.folderBrowse.selectedFileId) {
            return file.path;
        }
    }
    return {};
}

// Builds a request for the whole document. pageIds and expectedRevisions are parallel lists: entry
// i of one belongs to entry i of the other, so both must be appended in the same pass.
doc::app::PrintSnapshotRequest snapshotRequestFor(const doc::ui::EditViewState& state)
{
    doc::app::PrintSnapshotRequest request;
    request.workspaceId = state.workspaceId;
    request.generation = static_cast<quint64>(state.generation);
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        request.pageIds.append(entry.pageId);
        request.expectedRevisions.append(static_cast<quint64>(entry.revision));
    }
    return request;
}

// Order matters as well as content: pages A, B against B, A compare as different even with equal
// revisions. Sizes are compared first, which also keeps b.pages.at(i) within range in the loop.
bool samePages(const doc::ui::EditViewState& a, const doc::ui::EditViewState& b)
{
    if (a.workspaceId != b.workspaceId || a.generation != b.generation || a.pages.size() != b.pages.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.pages.size(); ++i) {
        if (a.pages.at(i).pageId != b.pages.at(i).pageId || a.pages.at(i).revision != b.pages.at(i).revision) {
            return false;
        }
    }
    return true;
}

} // namespace

// A file selected in folder browsing takes precedence over the open document. Where the document's
// pages are not ready, this call merely starts their preparation and returns, so the user has to
// ask for the export again.
void EditPage::requestExport()
{
    qDebug() << "[EditPage] requestExport";
    // Without a presenter a default state stands in, so the checks below can run unconditionally;
    // the document branch still tests m_presenter before using it.
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    if (outputBlockedByMode(state)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "当前没有可导出的文档"));
        return;
    }
    if (isProcessingOrPreviewing(state)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "当前仍在处理或预览，请稍候再导出"));
        return;
    }
    const QString browsePath = selectedBrowseFilePath(state);
    if (!browsePath.isEmpty()) {
        // The path is copied into the callback, so a selection changed while the popover is open
        // does not alter what is exported. A single file takes the same route as a batch, as a
        // list of one.
        toggleExportFormatPopover(
            [this, browsePath](const QString& format) { showBrowseBatchExportPreview(format, {browsePath}); });
        return;
    }
    if (m_presenter && state.documentOpen) {
        if (!allPagesReady(state)) {
            const doc::app::EditActionResult prepared = m_presenter->prepareOutputPages();
            emit statusMessage(prepared.ok ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "正在准备导出预览，请稍后再导出") : prepared.message);
            return;
        }
        toggleExportFormatPopover([this](const QString& format) { showExportPreview(format); });
        return;
    }
    showOkNotice(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "当前没有可导出的文档。"));
}

// Works as a toggle: a call while the popover is visible closes it and drops the new callback.
// Otherwise a fresh popover is built, so a callback left from an earlier request is never reused.
void EditPage::toggleExportFormatPopover(std::function<void(const QString&)> onConfirmed)
{
    if (m_exportPopover && m_exportPopover->isVisible()) {
        m_exportPopover->hide();
        m_exportPopover->deleteLater();
        m_exportPopover = nullptr;
        return;
    }
    // A popover that still exists but is hidden belongs to an earlier request and its old
    // callback, so it is discarded instead of being shown again.
    if (m_exportPopover) {
        m_exportPopover->deleteLater();
        m_exportPopover = nullptr;
    }
    auto* popover = new ExportFormatPopover(this);
    m_exportPopover = popover;
    // Captures this particular popover and clears m_exportPopover only if it still points there. A
    // late signal from an older popover therefore cannot wipe the pointer to a newer one. Deletion
    // is deferred because this runs inside the popover's own signal.
    const auto close = [this, popover]() {
        popover->hide();
        popover->deleteLater();
        if (m_exportPopover == popover) {
            m_exportPopover = nullptr;
        }
    };
    connect(popover, &ExportFormatPopover::formatConfirmed, this,
            [close, onConfirmed = std::move(onConfirmed)](const QString& format) {
                // The popover goes away before the callback runs, so it is not left on top of the
                // preview that the callback opens.
                close();
                if (onConfirmed) {
                    onConfirmed(format);
                }
            });
    connect(popover, &ExportFormatPopover::cancelled, this, close);
    placeExportPopover();
    popover->show();
    popover->raise();
}

// Reads the state afresh, because the document may have been closed or emptied while the format
// popover was open. The whole document is the selection here, so currentPageIndex is also a valid
// position in it.
void EditPage::showExportPreview(const QString& formatId)
{
    if (!m_presenter) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    if (!state.documentOpen || state.pages.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出：没有可导出的页面"));
        return;
    }
    openWorkspaceExportPreview(formatId, state, state.pages, state.currentPageIndex);
}

// Used both as the slot for a cancelled preview and as the first step of opening or confirming
// one. With no preview open it does nothing. The delete is deferred because the call can come from
// a signal of the dialog itself, which must outlive that emission.
void EditPage::forgetExportPreview()
{
    if (m_exportPreview) {
        // Hidden now: the save dialog that may follow runs its own loop,
        // which does not carry out the deferred delete.
        m_exportPreview->hide();
        m_exportPreview->deleteLater();
        m_exportPreview = nullptr;
    }
}

// Shared by whole-document and checked-page export. m_presenter must be set; showExportPreview and
// showBatchExportPreview test it before calling. currentPageIndex is a position in selection, or
// -1 when the caller has none to offer.
void EditPage::openWorkspaceExportPreview(const QString& formatId, const doc::ui::EditViewState& opened,
                                          const QList<doc::ui::EditViewPageEntry>& selection, int currentPageIndex)
{
    forgetExportPreview();
    // Filled from selection and not through snapshotRequestFor, which would take in the whole
    // document even when only some pages are checked.
    doc::app::PrintSnapshotRequest request;
    request.workspaceId = opened.workspaceId;
    request.generation = static_cast<quint64>(opened.generation);
    for (const doc::ui::EditViewPageEntry& entry : selection) {
        request.pageIds.append(entry.pageId);
        request.expectedRevisions.append(static_cast<quint64>(entry.revision));
    }
    QString error;
    const doc::app::WorkspacePrintSnapshot snapshot = m_presenter->capturePrintSnapshot(request, &error);
    // The previous preview is already gone at this point, so a failed capture leaves no preview
    // open, just the message. The presenter's own error text wins over the general one.
    if (!snapshot.isValid()) {
        emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出预览准备失败，请稍后重试") : error);
        return;
    }
    // The dialog receives a function that composes pages on demand instead of finished images. The
    // lambda holds its own copy of the snapshot, so rendering does not go back to the live
    // document.
    auto* dialog = new ExportPreviewDialog(
        this, static_cast<int>(selection.size()),
        [snapshot](int index, int bound) { return snapshot.composePage(index, bound); }, formatId, currentPageIndex);
    m_exportPreview = dialog;
    connect(dialog, &ExportPreviewDialog::cancelled, this, &EditPage::forgetExportPreview);
    // The state, selection and snapshot are captured by value: they record what the user saw, and
    // exportPreviewedPages needs them unchanged for its comparison with the live state.
    connect(dialog, &ExportPreviewDialog::exportRequested, this,
            [this, opened, selection, snapshot](const QString& format, const QVariantMap& params) {
                exportPreviewedPages(format, params, opened, selection, snapshot);
            });
}

// Runs after the user confirms the preview. The checks go from cheap to interactive: unchanged
// pages, page range, known format, and only then the save dialog, so nobody picks a file name for
// an export that is bound to be refused.
void EditPage::exportPreviewedPages(const QString& format, const QVariantMap& params,
                                    const doc::ui::EditViewState& opened,
                                    const QList<doc::ui::EditViewPageEntry>& selection,
                                    const doc::app::WorkspacePrintSnapshot& snapshot)
{
    forgetExportPreview();
    if (!m_presenter) {
        return;
    }
    // Any edit while the preview was open, even of an unselected page,
    // means the user confirmed something else than what would be written.
    if (!samePages(m_presenter->state(), opened)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出预览后页面已更新，请重新确认"));
        return;
    }
    // The range counts positions in the selection, not document pages.
    const int n = static_cast<int>(selection.size());
    // Both ends are clamped to the selection before they are compared. With n = 5, a range of 4 to
    // 9 becomes 4 to 5, while 4 to 2 stays reversed and is refused below. Missing values mean the
    // full range, 1 to n.
    const int from = std::min(n, params.value(QStringLiteral("pageFrom"), 1).toInt());
    const int last = std::max(1, std::min(n, params.value(QStringLiteral("pageTo"), n).toInt()));
    if (from > last) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出失败：无效的页面范围"));
        return;
    }
    // The lower bound is applied to the start only now: a range of 0 to 3 passes the test above as
    // 0 against 3 and is exported as 1 to 3.
    const int first = std::max(1, from);
    const doc::structure::ExportOutputFormat* row = doc::structure::ExportFormatRegistry::resolve(format, params);
    if (!row) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出失败：未识别的目标格式"));
        return;
    }
    // Set only when exactly one page is exported, so that the proposed file name can take that
    // page into account. The pointer refers into selection, whose positions start at 0 while the
    // range starts at 1.
    const doc::ui::EditViewPageEntry* single = first == last ? &selection.at(first - 1) : nullptr;
    const QPointer<EditPage> self(this);
    const QString target = NativeFileDialogHelper::getSaveFileName(
        this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "导出"),
        defaultOutputBaseName(opened, single, row->extension), row->dialogFilter);
    // The page or the presenter may have gone while the save dialog was open, so self must be
    // tested before any member. An empty target means that no file was chosen.
    if (!self || target.isEmpty() || !m_presenter) {
        return;
    }
    doc::app::WorkspaceExportRequest request;
    request.workspaceId = opened.workspaceId;
    request.generation = opened.generation;
    // Ties the request to the previewed content. The save dialog can stay open for a long time
    // after the samePages check, so the request carries the generation, the fingerprint and the
    // page revisions along with it.
    request.confirmedFingerprint = snapshot.workspaceFingerprint();
    request.request.kind = doc::app::SnapshotExportKind::Export;
    request.request.targetPath = target;
    request.request.plan.formatId = row->id;
    request.request.plan.choiceId = format;
    // A format whose multiPage is 0 is split regardless of what the dialog sent. For other formats
    // a missing exportMode reads as an empty string and therefore means a single output.
    const bool split =
        row->multiPage == 0 || params.value(QStringLiteral("exportMode")).toString() == QLatin1String("split");
    request.request.plan.outputMode = split ? 1 : 0;
    request.request.plan.textEncoding = params.value(QStringLiteral("encoding"), QStringLiteral("utf8")).toString();
    request.request.plan.compression = params.value(QStringLiteral("compression"), QStringLiteral("lzw")).toString();
    request.request.plan.colorMode = params.value(QStringLiteral("colorMode"), QStringLiteral("color")).toString();
    for (int number = first; number <= last; ++number) {
        const doc::ui::EditViewPageEntry& entry = selection.at(number - 1);
        request.request.pageIds.append(entry.pageId);
        request.request.pageRevisions.append(static_cast<quint64>(entry.revision));
    }
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(std::move(request));
    // A refusal without a message is passed over in silence. Acceptance is not reported here
    // either, as it means the request was taken and the outcome arrives later as an event.
    if (self && !result.accepted && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

// Follows the same order as requestExport: mode, running work, browsed file, open document,
// notice. A document whose pages are not ready is prepared first, and the user has to print again
// afterwards.
void EditPage::requestPrint()
{
    qDebug() << "[EditPage] requestPrint";
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    if (outputBlockedByMode(state)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "当前没有可打印的文档"));
        return;
    }
    if (isProcessingOrPreviewing(state)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "当前仍在处理或预览，请稍候再打印"));
        return;
    }
    const QString browsePath = selectedBrowseFilePath(state);
    if (!browsePath.isEmpty()) {
        m_printService->printFiles({browsePath}, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "打印文档"));
        return;
    }
    if (m_presenter && m_printService && state.documentOpen) {
        if (!allPagesReady(state)) {
            const doc::app::EditActionResult prepared = m_presenter->prepareOutputPages();
            emit statusMessage(prepared.ok ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "正在准备打印预览，请稍后再打印") : prepared.message);
            return;
        }
        QString error;
        const doc::app::WorkspacePrintSnapshot snapshot =
            m_presenter->capturePrintSnapshot(snapshotRequestFor(state), &error);
        if (snapshot.isValid()) {
            m_printService->printSnapshot(snapshot, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "打印文档"), state.currentPageIndex);
        } else {
            emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "正在准备打印预览，请稍后再打印") : error);
        }
        return;
    }
    showOkNotice(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "打印"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "当前没有可打印的文档。"));
}

// Blocks in exec() until the card is answered. Events are handled meanwhile, so a caller that
// touches the page afterwards must guard it with a QPointer, as showSelectionRequired does.
void EditPage::showOkNotice(const QString& title, const QString& message)
{
    auto* dialog = new OverlayDialog(this);
    dialog->setTitle(title);
    dialog->setMessage(message);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "确定"), QStringLiteral("ok"), true);
    dialog->exec();
}

// Asks for confirmation before discarding the edits. canReset is tested before the question, so
// the dialog does not appear when there is nothing to reset.
void EditPage::requestReset()
{
    if (!m_presenter || !m_presenter->state().canReset) {
        return;
    }
    const QPointer<EditPage> self(this);
    auto* dialog = new OverlayDialog(this);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "重置文档"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "将撤销所有编辑，恢复到文件打开时的初始状态。此操作不可撤销，确定继续？"));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "取消"), QStringLiteral("cancel"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "重置"), QStringLiteral("reset"), true);
    // exec() returns the id of the chosen button, so any other answer than "reset" leaves the
    // document alone. self comes before m_presenter in the condition because reading a member of a
    // destroyed page would be invalid.
    if (dialog->exec() != QLatin1String("reset") || !self || !m_presenter) {
        return;
    }
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(doc::ui::ResetToOriginalRequest{});
    // The request can trigger slots that destroy the page, so it is tested again before a signal
    // is emitted.
    if (!self) {
        return;
    }
    if (result.accepted) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_actions", "已重置到初始状态"));
    } else if (!result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}
