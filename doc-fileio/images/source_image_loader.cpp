/*
 * Turns files given by path into page images, either all their pages for insertion or the first
 * page as a captioned preview. Files are classified before their pages are rendered, except that
 * an OFD preview goes straight to the OFD service. Trouble is put into messages or captions
 * written for the user, and a result is returned in each case.
 */
#include "doc-fileio/images/source_image_loader.h"

#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/ofd/ofd_service.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace doc::fileio {

namespace {

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString previewCaption(const QImage& image, int pageCount, const QString& name)
{
    // Tested before the page count, so a failed preview does not invite the user to open pages.
    if (image.isNull()) {
        return QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader", "无法加载预览: %1")
            .arg(name);
    }
    if (pageCount > 1) {
        // Both values go into one arg() call, which fills the markers in a single pass; a file
        // name that itself contains "%1" is left as it is.
        return QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader",
                                           "预览第 1 页，共 %1 页：%2（双击打开全部页面）")
            .arg(QString::number(pageCount), name);
    }
    return QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader", "预览: %1（双击打开）")
        .arg(name);
}

} // namespace

QString describeUnloadableSource(const DocumentSourceInfo& info)
{
    // The classifier's own reason is more exact, so the general sentence about the file type is
    // used only when it gave none.
    if (!info.message.isEmpty()) {
        return info.message;
    }
    return QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader", "不支持的文件类型：%1")
        .arg(fileNameOf(info.path));
}

InsertablePagesResult loadInsertablePages(const QStringList& paths, int dpi)
{
    InsertablePagesResult result;
    for (const QString& path : paths) {
        const DocumentSourceInfo info = classifyDocumentSource(sourceKindForPath(path), path);
        // Such a file adds one message and no pages, and the loop goes on with the next path.
        if (info.kind == PageSourceKind::Unknown || info.pageCount < 1) {
            result.messages.append(describeUnloadableSource(info));
            continue;
        }
        const QString name = fileNameOf(path);
        int inserted = 0;
        for (int i = 0; i < info.pageCount; ++i) {
            const MaterializedPage page = materializeDocumentPage(info, i, dpi);
            // Either sign is enough for a failure: an error text, or a null image even without
            // one.
            if (!page.error.isEmpty() || page.image.isNull()) {
                result.messages.append(QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader",
                                                                   "无法插入 %1 的第 %2 页：%3")
                                           .arg(name, QString::number(i + 1), page.error));
                continue;
            }
            InsertablePage insertable;
            insertable.image = page.image;
            insertable.dpi = page.dpi < 1 ? 300 : page.dpi;
            insertable.physicalSize = page.physicalSize;
            // The index within the file, not within the result: if page 2 of 3 fails, the two
            // inserted pages carry 0 and 2.
            insertable.sourcePageIndex = i;
            // Pages of other kinds arrive as plain images with no link back to the file they were
            // drawn from.
            if (info.kind == PageSourceKind::Image) {
                insertable.sourcePath = info.path;
                insertable.hasSourcePath = true;
            }
            result.pages.append(insertable);
            ++inserted;
        }
        // `inserted` counts this file's pages alone. The note about flattened text needs at least
        // one page that came through; a file with none gets a closing message instead, so three
        // failing pages leave four messages.
        if (inserted > 0 && info.hasText) {
            result.messages.append(QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader",
                                                               "已将文本层扁平化为图片页面：%1")
                                       .arg(name));
        } else if (inserted == 0) {
            result.messages.append(
                QCoreApplication::translate("Quillo::doc-fileio/images/source_image_loader", "文件未生成可插入页面：%1")
                    .arg(name));
        }
    }
    return result;
}

SourcePreviewResult loadSourcePreview(const QString& path, int maxEdge)
{
    SourcePreviewResult result;
    const QString name = fileNameOf(path);
    const PageSourceKind kind = sourceKindForPath(path);
    // Only a thumbnail is drawn here, so pageCount says whether one came out and not how many
    // pages the file has. The caption is given 1 for the same reason and names no total.
    if (kind == PageSourceKind::Ofd) {
        result.image = OfdService::renderThumbnail(path, maxEdge, 96);
        result.pageCount = result.image.isNull() ? 0 : 1;
        result.caption = previewCaption(result.image, 1, name);
        return result;
    }
    const DocumentSourceInfo info = classifyDocumentSource(kind, path);
    if (info.kind == PageSourceKind::Unknown || info.pageCount < 1) {
        result.caption = describeUnloadableSource(info);
        return result;
    }
    result.image = renderSourcePreview(info, 0, maxEdge, nullptr, nullptr, nullptr, nullptr);
    // The count is kept even when rendering gave a null image; the caption then tells of the
    // failure.
    result.pageCount = info.pageCount;
    result.caption = previewCaption(result.image, info.pageCount, name);
    return result;
}

} // namespace doc::fileio
