/*
 * Opens files and folders chosen in dialogs, picked from the recent list or passed in from
 * outside. These entry points lead to requestOpenPath, which opens at once if the editor is empty
 * and otherwise stores a pending request and asks the edit page to leave its document. openPath
 * does the actual opening without asking, so with a document open it belongs after an approved
 * leave; runPendingOpen is the step that feeds it a stored request. Recent entries that are
 * missing or fail to open lose their record along the way.
 */
#include "doc-ui/shell/mainwindow.h"

#include "doc-app/classification/document_source_classifier.h"
#include "doc-domain/config/app_config.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/editpage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

void MainWindow::openExternalPaths(const QStringList& paths)
{
    QStringList existing;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Comparing absolute paths removes duplicates: with /docs as the working directory,
        // "a.pdf" and "/docs/a.pdf" become one entry, so the notice about several files is not
        // shown.
        if (info.exists() && !existing.contains(info.absoluteFilePath())) {
            existing.append(info.absoluteFilePath());
        }
    }
    if (existing.isEmpty()) {
        return;
    }
    if (requestOpenPath(existing.first(), false) && existing.size() > 1) {
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "一次只能打开一个文档，已打开第一个文件。"));
    }
}

void MainWindow::openExternalPath(const QString& path)
{
    requestOpenPath(path, false);
}

void MainWindow::openFile()
{
    const QString path = NativeFileDialogHelper::getOpenFileName(this, QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打开文件"), QString(),
                                                                 doc::app::openFileDialogFilter());
    if (!path.isEmpty()) {
        requestOpenPath(path, false);
    }
}

void MainWindow::openFolder()
{
    const QString folder = NativeFileDialogHelper::getExistingDirectory(this, QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打开文件夹"), QString(),
                                                                        QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        // Takes the same route as a file; requestOpenPath inspects the path itself to tell the two
        // apart.
        requestOpenPath(folder, false);
    }
}

void MainWindow::openRecentPath(const QString& path)
{
    if (QFileInfo::exists(path)) {
        requestOpenPath(path, true);
        return;
    }
    AppConfig::instance().removeRecentFile(path);
    updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "最近打开项不存在，已移除记录"));
}

namespace {

// A path that is gone: a recent entry loses its record, and either way the
// user is told.
bool reportMissing(MainWindow* window, const QString& path, bool fromRecent)
{
    // exists follows symbolic links, so a link whose target is gone counts as missing.
    if (QFileInfo::exists(path)) {
        return false;
    }
    if (fromRecent) {
        AppConfig::instance().removeRecentFile(path);
    }
    window->updateStatusBar(fromRecent ? QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "最近打开项不存在，已移除记录") : QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "文件不存在，无法打开"));
    return true;
}

} // namespace

bool MainWindow::requestOpenPath(const QString& path, bool fromRecent)
{
    // Checked before the editor is asked, so a path that is gone does not disturb the open
    // document.
    if (reportMissing(this, path, fromRecent)) {
        return false;
    }
    if (!editPage->hasOpenDocument()) {
        return openPath(path, fromRecent);
    }
    // The member holds one request; a second would replace the path that the first is waiting to
    // open.
    if (pendingOpen) {
        updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "已有换文件请求正在等待确认"));
        return false;
    }
    const QFileInfo info(path);
    // The path is stored in absolute form, so a later change of the working directory cannot
    // redirect the waiting request.
    const auto action = info.isDir() ? doc::app::EditLeaveAction::OpenFolder : doc::app::EditLeaveAction::OpenFile;
    // The answer may arrive before requestSafeLeave returns.
    pendingOpen = PendingOpenRequest{info.absoluteFilePath(), fromRecent, action};
    editPage->requestSafeLeave(action);
    // True here means the request was accepted, not that the document is open; the leave may still
    // be pending or have been refused.
    return true;
}

bool MainWindow::openPath(const QString& path, bool fromRecent)
{
    // Checked again because the path may have disappeared while the request waited for the editor.
    if (reportMissing(this, path, fromRecent)) {
        return false;
    }
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // Always returns false, so callers can return its result directly. The fallback arrives as
    // untranslated source text, which is why it is marked at the call and translated only here,
    // when the editor gave no error of its own.
    const auto fail = [&](const QString& error, const char* fallback) {
        if (fromRecent) {
            AppConfig::instance().removeRecentFile(path);
        }
        updateStatusBar(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", fallback) : error);
        return false;
    };
    QString error;
    if (info.isDir()) {
        if (!editPage->openFolder(absolute, QString(), &error)) {
            return fail(error, QT_TRANSLATE_NOOP("Quillo::doc-ui/shell/mainwindow", "无法打开所选文件夹"));
        }
    } else {
        const doc::fileio::SourcePathClassification kind = doc::fileio::classifyDocumentSourcePath(absolute);
        // An unsupported type is turned away before the edit page is called, so the document it
        // holds is not touched.
        if (!kind.supported) {
            return fail(QString(),
                        QT_TRANSLATE_NOOP("Quillo::doc-ui/shell/mainwindow", "当前文件类型不受支持，未修改现有文档"));
        }
        doc::app::WorkspaceOpenRequest request;
        request.kind = static_cast<int>(kind.kind);
        request.sourcePath = absolute;
        request.renderDpi = AppConfig::instance().rasterDpi();
        if (!editPage->openDocument(request, &error)) {
            return fail(error, QT_TRANSLATE_NOOP("Quillo::doc-ui/shell/mainwindow", "无法启动工作区文档打开任务"));
        }
    }
    qInfo() << "[MainWindow] 打开文档:" << absolute;
    // Reached only after the edit page has accepted the path, so a failed open adds no recent
    // entry. Folders are recorded as well as files.
    AppConfig::instance().addRecentFile(absolute);
    showPage(EditPageId);
    editPage->setActive(true);
    return true;
}

bool MainWindow::runPendingOpen(const PendingOpenRequest& request)
{
    // The pointer becomes null if the window is destroyed, so a true result also tells the caller
    // that the window still exists.
    const QPointer<MainWindow> self(this);
    const bool opened = openPath(request.path, request.fromRecent);
    return opened && self;
}
