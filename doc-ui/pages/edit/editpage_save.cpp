/*
 * Handles saving an edited document, saving it under a new name, proposing output file names and
 * copying an image to the clipboard. A save or export ends in a request handed to the presenter;
 * the code here only chooses the target and gathers page ids and revisions from the presenter's
 * view state. Saving as takes two steps: saveAs() asks the user and returns a target, and
 * submitSaveTarget() turns such a target into an export request. saveDocument() submits a plain
 * save request where it can, and otherwise goes to an export. Because dialogs and presenter calls
 * may outlive the page, a QPointer to it is checked before the page is touched again.
 */
#include "doc-ui/pages/edit/editpage.h"

#include "doc-fileio/document/page_image_helpers.h"
#include "doc-structure/export/registry/export_format_registry.h"
#include "doc-ui/clipboard/clipboardimagewriter.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace {



// The proposed copy beside the original: "a.b.jpg" becomes "a.b_copy.jpg".
QString saveAsCopyPath(const QString& path)
{
    if (path.isEmpty()) {
        return path;
    }
    const QFileInfo info(path);
    // completeBaseName() drops only the last suffix, so earlier dots stay in the name. A path with
    // no suffix, such as "/d/scan", gives "/d/scan_copy" with no trailing dot.
    QString result = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_copy");
    if (!info.suffix().isEmpty()) {
        result += QLatin1Char('.') + info.suffix();
    }
    return result;
}

// Chooses the dialog filter from the suffix alone, ignoring case, so "SCAN.JPEG" gets the JPG
// filter. A missing or unlisted suffix falls through to PNG.
QString imageSaveFilter(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "JPG 图片 (*.jpg *.jpeg)");
    }
    if (suffix == QLatin1String("bmp")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "BMP 图片 (*.bmp)");
    }
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "TIFF 图片 (*.tif *.tiff)");
    }
    if (suffix == QLatin1String("webp")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "WEBP 图片 (*.webp)");
    }
    if (suffix == QLatin1String("gif")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "GIF 图片 (*.gif)");
    }
    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "PNG 图片 (*.png)");
}

// The returned pointer points into state.pages, so it is valid only while that state object lives
// and its list is unchanged. Null means no page has this id.
const doc::ui::EditViewPageEntry* findEntry(const doc::ui::EditViewState& state, const doc::domain::PageId& id)
{
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        if (entry.pageId == id) {
            return &entry;
        }
    }
    return nullptr;
}

// Each listed page once, with its revision; false on a null, repeated or
// unknown id and on an empty list.
bool collectPages(const doc::ui::EditViewState& state, const QList<doc::domain::PageId>& ids,
                  doc::app::SnapshotExportRequest& request)
{
    QSet<doc::domain::PageId> seen;
    for (const doc::domain::PageId& id : ids) {
        // The null and duplicate checks come first, so the page list is searched only for an id
        // that may still be accepted. One bad id fails the whole call, and the request may then
        // already hold earlier pages, so a caller must drop it on false.
        const doc::ui::EditViewPageEntry* entry = id.isNull() || seen.contains(id) ? nullptr : findEntry(state, id);
        if (!entry) {
            return false;
        }
        seen.insert(id);
        // The two lists run in parallel: the revision at index i belongs to the page id at index
        // i, so both must always be appended together.
        request.pageIds.append(id);
        request.pageRevisions.append(static_cast<quint64>(entry->revision));
    }
    return !ids.isEmpty();
}

} // namespace

// The checks run from general to specific: busy, nothing open, read-only, capture-tracked, no
// source path, and last whether the pages still fit the source. Each branch that applies reports
// or submits and then returns, so the dialog at the end is reached only when a direct save is
// ruled out.
void EditPage::saveDocument()
{
    qDebug() << "[EditPage] saveDocument";
    // This is a copy, so it does not follow later changes and has to be fetched again where fresh
    // values matter. Without a presenter a default state is used, and the later
    // m_presenter->state() calls rely on the checks below having returned for it.
    doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    if (isProcessingOrPreviewing(state)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "当前仍在处理或预览，请稍候再保存"));
        return;
    }
    if (!state.documentOpen || state.pages.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "保存：当前没有可保存的文档"));
        return;
    }
    if (!state.editable) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "保存失败：当前文档处于只读查看模式，不能覆盖保存"));
        return;
    }
    const QString nothingToSave = QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "保存：没有需要保存的修改");
    if (state.captureSaveTracked) {
        // The selection is cleared before the state is read again, so that the dirty flag tested
        // next includes any change that clearing it causes.
        if (m_viewer) {
            m_viewer->clearSelection();
        }
        state = m_presenter->state();
        if (!state.dirty) {
            emit statusMessage(nothingToSave);
        } else if (state.captureSaveAllowed) {
            submitSaveRequest();
        } else {
            emit statusMessage(state.captureSaveBlockedReason.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "当前采集页面暂时不能覆盖保存")
                                                                        : state.captureSaveBlockedReason);
        }
        return;
    }
    // With a blank source path there is no file to overwrite, so the user is told and the export
    // flow starts instead.
    if (state.sourcePath.trimmed().isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "无法直接保存，请使用「导出」。"));
        requestExport();
        return;
    }
    if (m_viewer) {
        m_viewer->clearSelection();
    }
    const QString suffix = doc::ui::lowerCaseSuffix(state.sourcePath);
    const bool imageFolder =
        state.sourceType == 1 && suffix != QLatin1String("tif") && suffix != QLatin1String("tiff");
    // A direct save is taken for a single page whatever the source type, and for several pages
    // when the type is neither 0 nor a non-TIFF type 1. Five pages with sourceType 2, or with
    // sourceType 1 and a path ending in ".tiff", are saved directly; two pages with sourceType 0
    // go on to the dialog.
    if (state.pages.size() < 2 || (state.sourceType != 0 && !imageFolder)) {
        // An unchanged document is never written again: re-encoding a JPEG
        // loses quality each time, whatever its format.
        state = m_presenter->state();
        if (!state.dirty) {
            emit statusMessage(nothingToSave);
        } else {
            submitSaveRequest();
        }
        return;
    }

    // Events keep running while the dialogs below are open, so the page can be destroyed before
    // they return. Each exit from a dialog must test this pointer before emitting a signal or
    // using a member.
    const QPointer<EditPage> self(this);
    auto* dialog = new OverlayDialog(this);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "导出多页文档"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "当前图片文档已经变为多页结构，不能再覆盖保存回原图片。\n请导出为 PDF 或 OFD。"));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "导出 PDF"), QStringLiteral("pdf"), true);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "导出 OFD"), QStringLiteral("ofd"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "取消"), QStringLiteral("cancel"), false);
    const QString answer = dialog->exec();
    if (!self) {
        return;
    }
    if (answer.isEmpty() || answer == QLatin1String("cancel")) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "已取消保存：多页图片文档请改用导出"));
        return;
    }
    // The button ids double as registry ids, so the answer is used unchanged for this lookup and
    // later as the target's format id. A new button needs an id that the registry knows.
    const doc::structure::ExportOutputFormat* format = doc::structure::ExportFormatRegistry::find(answer);
    if (!format) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "导出已取消：未识别的导出格式"));
        return;
    }
    // The null page asks for a document-level name rather than one built from a single page.
    const QString path = NativeFileDialogHelper::getSaveFileName(
        this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "导出"), defaultOutputBaseName(state, nullptr, format->extension), format->dialogFilter);
    if (!self) {
        return;
    }
    if (path.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "已取消导出"));
        return;
    }
    // The page list stays empty because a FormatFile target takes all pages from the current
    // state.
    submitSaveTarget({SaveAsTarget::FormatFile, path, answer}, {});
}

void EditPage::submitSaveRequest()
{
    if (!m_presenter) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "工作区保存入口不可用"));
        return;
    }
    // Handling the request may destroy the page, so it is checked before the signal is emitted.
    // The result is a local value and can be read either way.
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(doc::ui::SaveRequest{});
    if (!result.accepted && self && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

// Only picks the target and writes nothing. An empty result covers a cancelled dialog, a refused
// document and an unsupported source type alike, so the caller cannot tell them apart; messages
// are emitted here where there are any.
std::optional<EditPage::SaveAsTarget> EditPage::saveAs()
{
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState();
    if (!state.documentOpen || state.pages.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为：当前没有可保存的文档"));
        return std::nullopt;
    }
    const QPointer<EditPage> self(this);
    switch (state.sourceType) {
    // Types 2 and 3 keep their own format, "pdf" and "ofd", and the dialog starts at the "_copy"
    // path beside the source.
    case 2:
    case 3: {
        const QString id = state.sourceType == 2 ? QStringLiteral("pdf") : QStringLiteral("ofd");
        const doc::structure::ExportOutputFormat* format = doc::structure::ExportFormatRegistry::find(id);
        if (!format) {
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为失败：未识别的目标格式"));
            return std::nullopt;
        }
        const QString path = NativeFileDialogHelper::getSaveFileName(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为"),
                                                                     saveAsCopyPath(state.sourcePath),
                                                                     format->dialogFilter);
        if (!self || path.isEmpty()) {
            return std::nullopt;
        }
        return SaveAsTarget{SaveAsTarget::FormatFile, path, id};
    }
    // Here the user picks a folder, not a file name, and the format id stays empty because the
    // pages are not merged into one output format.
    case 1: {
        const QString folder = NativeFileDialogHelper::getExistingDirectory(
            this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "选择输出文件夹（将按原格式生成副本）"), state.locationPath,
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (!self || folder.isEmpty()) {
            return std::nullopt;
        }
        return SaveAsTarget{SaveAsTarget::ImageFolder, folder, QString()};
    }
    case 0: {
        // An empty document has already been turned away, so this means two or more pages, which a
        // single image target cannot hold.
        if (state.pages.size() != 1) {
            auto* dialog = new OverlayDialog(this);
            dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为"));
            dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "当前图片文档已经变为多页结构，无法再按原图片格式另存为单个副本。\n"
                                        "请改用“导出为”选择 PDF 或 OFD。"));
            dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "确定"), QStringLiteral("ok"), true);
            dialog->exec();
            if (self) {
                emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "已取消另存为：多页图片文档请改用导出"));
            }
            return std::nullopt;
        }
        if (state.sourcePath.isEmpty()) {
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为失败，请重新打开文档后重试。"));
            return std::nullopt;
        }
        const QString path = NativeFileDialogHelper::getSaveFileName(
            this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为"), saveAsCopyPath(state.sourcePath), imageSaveFilter(state.sourcePath));
        if (!self || path.isEmpty()) {
            return std::nullopt;
        }
        return SaveAsTarget{SaveAsTarget::ImageFile, path, QString()};
    }
    default:
        return std::nullopt;
    }
}

// What pageIds means depends on the kind: ImageFile uses the first id or falls back to the first
// page, ImageFolder and SourceImages need a non-empty list of known, distinct ids, and FormatFile
// ignores it. False means nothing was accepted, and several of these failures emit no message.
bool EditPage::submitSaveTarget(const SaveAsTarget& target, const QList<doc::domain::PageId>& pageIds)
{
    if (!m_presenter) {
        return false;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    if (!state.documentOpen || state.pages.isEmpty()) {
        return false;
    }
    doc::app::WorkspaceExportRequest request;
    // Workspace, generation and page revisions all come from the one state read above, so the
    // request describes a single consistent view of the document.
    request.workspaceId = state.workspaceId;
    request.generation = state.generation;
    request.request.targetPath = target.path;
    doc::app::SnapshotExportRequest& snapshot = request.request;
    switch (target.kind) {
    case SaveAsTarget::ImageFile: {
        const doc::domain::PageId id = pageIds.isEmpty() ? state.pages.first().pageId : pageIds.first();
        const doc::ui::EditViewPageEntry* entry = findEntry(state, id);
        if (!entry) {
            return false;
        }
        snapshot.kind = doc::app::SnapshotExportKind::SingleImageSaveAs;
        snapshot.pageIds = {id};
        snapshot.pageRevisions = {static_cast<quint64>(entry->revision)};
        break;
    }
    case SaveAsTarget::ImageFolder:
        snapshot.kind = doc::app::SnapshotExportKind::BatchSaveAs;
        if (!collectPages(state, pageIds, snapshot)) {
            return false;
        }
        break;
    case SaveAsTarget::FormatFile:
        if (!doc::structure::ExportFormatRegistry::find(target.formatId)) {
            emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "另存为失败：未识别的导出格式"));
            return false;
        }
        snapshot.kind = doc::app::SnapshotExportKind::Export;
        snapshot.plan.formatId = target.formatId;
        snapshot.plan.saveAs = true;
        // All pages go in, in the order the state lists them.
        for (const doc::ui::EditViewPageEntry& entry : state.pages) {
            snapshot.pageIds.append(entry.pageId);
            snapshot.pageRevisions.append(static_cast<quint64>(entry.revision));
        }
        break;
    case SaveAsTarget::SourceImages:
        snapshot.kind = doc::app::SnapshotExportKind::BatchSave;
        if (!collectPages(state, pageIds, snapshot)) {
            return false;
        }
        break;
    default:
        return false;
    }
    const QPointer<EditPage> self(this);
    // The request is moved from here, so neither it nor the snapshot reference into it may be read
    // afterwards.
    const doc::ui::EditRequestResult result = m_presenter->handleRequest(std::move(request));
    if (self && !result.accepted && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
    return result.accepted;
}

// Despite its name this normally returns a full path, folder included. The extension is appended
// as given, so it must bring its own dot. With no page, a source of "/d/a.b.jpg" and ".pdf" give
// "/d/yyyyMMdd_a.b.pdf", with today's date in front.
QString EditPage::defaultOutputBaseName(const doc::ui::EditViewState& state, const doc::ui::EditViewPageEntry* page,
                                        const QString& extension)
{
    const bool captureSession = state.sourcePath.startsWith(QLatin1String("capture-session:"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QString folder;
    QString name;
    // Leaves folder and name empty when the source path is not absolute, so that the fallbacks at
    // the end take over. For sourceType 1 with an existing directory "/scans/june", the output
    // goes inside that directory and is named after it; otherwise it goes beside the source file.
    const auto documentRule = [&]() {
        if (!QFileInfo(state.sourcePath).isAbsolute()) {
            return;
        }
        const QFileInfo source(state.sourcePath);
        QString base;
        if (state.sourceType == 1 && source.isDir()) {
            folder = source.absoluteFilePath();
            base = source.fileName();
        } else {
            folder = source.absolutePath();
            base = source.completeBaseName();
        }
        name = today + QLatin1Char('_') + base;
    };
    if (!page) {
        if (captureSession) {
            folder = state.locationPath;
            const QFileInfo output(state.captureOutputPath);
            // A known absolute output path wins over the location folder and supplies both parts
            // without a date: "/out/x.pdf" gives folder "/out" and name "x".
            if (!state.captureOutputPath.isEmpty() && output.isAbsolute()) {
                folder = output.absolutePath();
                name = output.completeBaseName();
            } else if (QFileInfo(folder).isAbsolute()) {
                // cleanPath() removes a trailing slash, without which fileName() would be empty:
                // "/scans/june/" gives "june".
                name = QFileInfo(QDir::cleanPath(folder)).fileName();
            }
        } else {
            documentRule();
        }
    } else if (!page->label.isEmpty() && QFileInfo(page->label).isAbsolute()) {
        // An absolute label is treated as the page's own file, so the proposal sits beside it
        // under the same base name, with no date.
        const QFileInfo label(page->label);
        folder = label.absolutePath();
        name = label.completeBaseName();
    } else if (captureSession) {
        folder = state.locationPath;
        // Pads to at least three digits: 7 gives "page-007" and 1234 stays "page-1234". Numbers
        // below 1 are raised to 1.
        name = QStringLiteral("page-%1").arg(std::max(1, page->number), 3, 10, QLatin1Char('0'));
    } else {
        documentRule();
    }
    // Catches every branch above that found no usable name, including a location that is the root
    // folder.
    if (name.isEmpty()) {
        name = today + QStringLiteral("_document");
    }
    // A relative folder would depend on the process's working directory, so the user's documents
    // folder replaces it. If the platform reports none, the bare file name is returned.
    if (folder.isEmpty() || QFileInfo(folder).isRelative()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    if (folder.isEmpty()) {
        return name + extension;
    }
    return QDir(folder).filePath(name + extension);
}

void EditPage::copyImageToClipboard(const QImage& image)
{
    if (image.isNull()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "复制失败：图像为空"));
        return;
    }
    qDebug() << "[Clipboard] copy image request" << image.size() << "format=" << doc::fileio::imageFormatName(image.format());
    QString error;
    // The leading :: is needed to reach the free function, since this method has the same name and
    // would hide it. Success is only logged; a failure shows the writer's own text, or a general
    // message when it gave none.
    if (::copyImageToClipboard(image, &error)) {
        qDebug() << "[Clipboard] copy image request completed";
        return;
    }
    emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_save", "复制失败：写入系统剪贴板失败") : error);
}
