/*
 * Exports and prints the files or pages that the user has checked. With folder browsing active the
 * work is done on file paths, otherwise on page ids from the file panel, and the two kinds take
 * separate routes. Checked pages join the workspace preview through openWorkspaceExportPreview.
 * Checked files are probed on a worker thread, previewed from the resulting plan, and then
 * submitted by exportBrowseFiles as a batch that works from the file list again. In both routes
 * the selection is copied early and passed along by value, so later changes to the checks have no
 * effect.
 */
#include "doc-ui/pages/edit/editpage.h"

#include "doc-app/batch/browse_export_plan.h"
#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-structure/export/registry/export_format_registry.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_batch_flows.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/widgets/exportpreviewdialog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

// The same sentence is shown as a card and then left in the status line. verb fills %1, so it must
// be a word that fits into the sentence, such as the one for printing.
void EditPage::showSelectionRequired(const QString& title, const QString& verb)
{
    const QString message =
        QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "请先在左侧列表中勾选要%1的文件或页面。")
            .arg(verb);
    const QPointer<EditPage> self(this);
    showOkNotice(title, message);
    // The notice runs an event loop in which the page may be destroyed, and emitting from a
    // destroyed page would be invalid.
    if (self) {
        emit statusMessage(message);
    }
}

// Three outcomes are possible: a failed reading of the checks is reported, a usable selection
// opens the format popover, and an empty one, or a missing file panel, falls through to the notice
// at the end.
void EditPage::requestBatchExport()
{
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    // The selection is taken now: checks changed while the popover is open
    // do not reach the preview.
    if (state.folderBrowseActive) {
        QString error;
        const QList<QString> paths = checkedBrowseFilePaths(state, &error);
        if (!error.isEmpty()) {
            emit statusMessage(error);
            return;
        }
        if (!paths.isEmpty()) {
            toggleExportFormatPopover(
                [this, paths](const QString& format) { showBrowseBatchExportPreview(format, paths); });
            return;
        }
    } else if (m_filePanel) {
        const QList<doc::domain::PageId> ids = m_filePanel->checkedPageIds();
        if (!ids.isEmpty()) {
            toggleExportFormatPopover([this, ids](const QString& format) { showBatchExportPreview(format, ids); });
            return;
        }
    }
    showSelectionRequired(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量导出为"),
                          QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "导出为"));
}

// Maps the checked ids to the current page entries. The result follows document order, not the
// order of checking: ids C, A, A in a document A, B, C give A, C.
void EditPage::showBatchExportPreview(const QString& formatId, const QList<doc::domain::PageId>& pages)
{
    if (pages.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "导出：未选择页面"));
        return;
    }
    if (!m_presenter) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    // The set removes duplicates, so its size is the number of distinct pages that must be found
    // below.
    const QSet<doc::domain::PageId> wanted(pages.cbegin(), pages.cend());
    QList<doc::ui::EditViewPageEntry> selection;
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        if (wanted.contains(entry.pageId)) {
            selection.append(entry);
        }
    }
    // If even one checked page has disappeared, the whole export is refused, because a shorter
    // selection would otherwise be previewed without the user noticing the gap.
    if (selection.size() < wanted.size()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "导出：所选页面已失效，请重新勾选"));
        return;
    }
    // The document's current index would be wrong here, since the preview counts positions within
    // the selection; -1 says that there is none.
    openWorkspaceExportPreview(formatId, state, selection, -1);
}

// Returns at once; the preview appears later, when the worker has posted its result. The same path
// serves one browsed file and a checked batch.
void EditPage::showBrowseBatchExportPreview(const QString& formatId, const QList<QString>& files)
{
    if (files.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量导出：未选择源文件"));
        return;
    }
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "正在准备导出预览…"));
    openBatchProgressDialog(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "正在准备导出预览"),
                            static_cast<int>(files.size()), false);
    // Probing every source opens each file, so the plan is built off the GUI
    // thread; the page is looked at again only back on the GUI thread.
    const QPointer<EditPage> self(this);
    (void)QtConcurrent::run([self, formatId, files]() {
        // The plan is filled on the worker and read on the GUI thread, so it is held by a shared
        // pointer that each stage copies. The worker does not touch it again after posting the
        // result.
        auto plan = std::make_shared<doc::app::BrowseExportPlan>();
        QString error;
        const bool built = doc::app::buildBrowseExportPlan(QStringList(files), QVariantMap(), plan.get(), &error);
        // The application object is the receiver because the page might be destroyed while the
        // worker runs. The queued call lands on the GUI thread, and there the QPointer tells
        // whether the page still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, formatId, files, plan, error, built]() {
                if (!self) {
                    return;
                }
                // Closed before the result is examined, so a failed plan does not leave the
                // progress card on screen.
                self->closeBatchProgressDialog();
                if (!built || plan->pages.isEmpty()) {
                    emit self->statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量导出失败，请重新选择文件后重试。") : error);
                    return;
                }
                // Another preview may have been opened while the plan was being built; it is
                // removed before m_exportPreview is overwritten.
                self->forgetExportPreview();
                auto* dialog = new ExportPreviewDialog(
                    self, static_cast<int>(plan->pages.size()),
                    [plan](int index, int bound) {
                        // The lambda keeps the plan alive for as long as the dialog can ask for
                        // pages. An index outside the plan yields a null image instead of an
                        // out-of-range access.
                        return index >= 0 && index < plan->pages.size() ? plan->renderPage(plan->pages.at(index), bound)
                                                                         : QImage();
                    },
                    formatId, -1);
                self->m_exportPreview = dialog;
                connect(dialog, &ExportPreviewDialog::cancelled, self, &EditPage::forgetExportPreview);
                // The page is the receiver of this connection, so Qt drops the connection when the
                // page is destroyed and the raw pointer is not used after that. The file list is
                // passed on and not the plan, which serves the preview alone.
                connect(dialog, &ExportPreviewDialog::exportRequested, self,
                        [page = self.data(), files](const QString& format, const QVariantMap& params) {
                            page->exportBrowseFiles(format, params, files);
                        });
            },
            Qt::QueuedConnection);
    });
}

// files must not be empty, as the merged branch reads the first one; showBrowseBatchExportPreview
// turns an empty list away earlier. A merged export asks for one file, a split export for a
// folder.
void EditPage::exportBrowseFiles(const QString& format, const QVariantMap& params, const QList<QString>& files)
{
    forgetExportPreview();
    const doc::structure::ExportOutputFormat* row = doc::structure::ExportFormatRegistry::resolve(format, params);
    if (!row) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "导出失败：未识别的目标格式"));
        return;
    }
    // A copy, because the merged branch adds its output path to what the preview dialog delivered.
    QVariantMap options = params;
    QString folder;
    const QPointer<EditPage> self(this);
    // Merging needs a format with multiPage 1 and is the default when exportMode is missing. Any
    // other format gets one output per source, whatever the dialog sent.
    const bool merged = row->multiPage == 1
                        && params.value(QStringLiteral("exportMode"), QStringLiteral("merge")).toString()
                               != QLatin1String("split");
    if (merged) {
        const QFileInfo first(files.first());
        // Proposes a name next to the first source: the date, an underscore and the source's name.
        // completeBaseName drops just the last suffix, so report.v2.pdf contributes report.v2.
        const QString proposed = first.absoluteDir().filePath(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                                              + u'_' + first.completeBaseName() + row->extension);
        QString target = NativeFileDialogHelper::getSaveFileName(
            this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "导出"), proposed,
            row->dialogFilter);
        if (!self || target.isEmpty()) {
            return;
        }
        // A name typed without a suffix gets the one of the format: out becomes out plus
        // row->extension. This has to happen before the path is split into folder and
        // mergeOutputPath, or the two would disagree with the final name.
        if (QFileInfo(target).suffix().isEmpty()) {
            target += row->extension;
        }
        const QFileInfo chosen(target);
        folder = chosen.absolutePath();
        options.insert(QStringLiteral("mergeOutputPath"), chosen.absoluteFilePath());
    } else {
        // The count is filled in before the label. Chained arg calls read the text again each
        // time, and a number cannot introduce a new place marker.
        folder = NativeFileDialogHelper::getExistingDirectory(
            this,
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "选择输出文件夹（将为 %1 个文件各自导出为 %2）")
                .arg(files.size())
                .arg(row->label),
            QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (!self || folder.isEmpty()) {
            return;
        }
    }
    FileBatchRequest request;
    request.sourceFiles = QStringList(files);
    request.outputMode = 1; // an export never replaces its sources
    request.outputDirectory = folder;
    // The resolved row's id is used and not the format string from the dialog, because resolve may
    // pick the row from the parameters as well.
    request.formatId = row->id;
    request.options = options;
    request.heading =
        QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "正在批量导出为 %1").arg(row->label);
    QString error;
    // Comes before the start, so that m_batchFlows already has the request when the presenter
    // begins the batch.
    m_batchFlows->noteSubmitted(request);
    if (!m_presenter || !m_presenter->startBrowseBatch(request, &error)) {
        emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量导出未能开始") : error);
    }
}

// In folder browsing the checked files go to the print service directly. Checked pages need a
// snapshot, which requires that each of them still exists and is ready.
void EditPage::requestBatchPrint()
{
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    const QString title = QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量打印");
    const QString verb = QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "打印");
    if (state.folderBrowseActive) {
        QString error;
        const QList<QString> paths = checkedBrowseFilePaths(state, &error);
        if (!error.isEmpty()) {
            emit statusMessage(error);
        } else if (paths.isEmpty()) {
            showSelectionRequired(title, verb);
        } else if (m_printService) {
            m_printService->printFiles(QStringList(paths), title);
        }
        return;
    }
    const QList<doc::domain::PageId> ids = m_filePanel ? m_filePanel->checkedPageIds() : QList<doc::domain::PageId>();
    if (ids.isEmpty()) {
        showSelectionRequired(title, verb);
        return;
    }
    // The map holds pointers into state.pages. They stay valid because state is a constant local
    // copy that lives until the method returns.
    QHash<doc::domain::PageId, const doc::ui::EditViewPageEntry*> byId;
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        byId.insert(entry.pageId, &entry);
    }
    doc::app::PrintSnapshotRequest request;
    request.workspaceId = state.workspaceId;
    request.generation = static_cast<quint64>(state.generation);
    request.scope = 1;
    bool ready = true;
    // The ids are taken in the order in which the file panel returns them. One missing page
    // cancels the whole print job, and this is decided before any preparation is started.
    for (const doc::domain::PageId& id : ids) {
        const doc::ui::EditViewPageEntry* entry = byId.value(id);
        if (!entry) {
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量打印：所选页面已失效，请重新勾选"));
            return;
        }
        // Readiness is accumulated and not acted on inside the loop, so a missing page further on
        // is still reported in preference to a page that is merely not ready.
        ready = ready && entry->materialization == 2;
        request.pageIds.append(id);
        request.expectedRevisions.append(static_cast<quint64>(entry->revision));
    }
    // Nothing waits for the preparation: the user prints again once ready.
    if (!ready) {
        // m_presenter is set at this point: without it the state would have no pages, and the
        // first id would have ended the method in the loop above.
        const doc::app::EditActionResult prepared = m_presenter->prepareOutputPages();
        emit statusMessage(prepared.ok ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "正在优先准备所选打印页面，请稍后再打印") : prepared.message);
        return;
    }
    QString error;
    const doc::app::WorkspacePrintSnapshot snapshot =
        m_presenter ? m_presenter->capturePrintSnapshot(request, &error) : doc::app::WorkspacePrintSnapshot();
    // An invalid snapshot and a missing print service share one message path; the general text is
    // used when the capture gave no error.
    if (snapshot.isValid() && m_printService) {
        m_printService->printSnapshot(snapshot, title, -1);
    } else {
        emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_export", "批量打印：无法生成所选页面") : error);
    }
}
