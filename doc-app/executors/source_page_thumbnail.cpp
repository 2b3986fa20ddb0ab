#include "doc-app/executors/source_page_thumbnail.h"

#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/pdf/pdf_page_picture.h"

namespace doc::app {

QImage renderSourcePageThumbnail(const QString& sourcePath, int pageIndex, const QSize& box)
{
    QString error;
    const std::optional<doc::fileio::DocumentSourceInfo> source = restorePageSource(sourcePath, pageIndex, &error);
    if (!source || !box.isValid() || box.isEmpty()) {
        return {};
    }
    // A scanned page is drawn from its picture decoded small, without
    // decoding the whole scan under the shared PDF reader.
    if (source->kind == doc::fileio::PageSourceKind::Pdf) {
        QImage picture = doc::fileio::readPagePictureThumbnail(sourcePath, pageIndex, box);
        if (!picture.isNull()) {
            return picture;
        }
    }
    // The renderers bound the long edge; the box is taller than wide, so a
    // page rendered for its height is then scaled to fit the width.
    QImage image = doc::fileio::renderSourcePreview(*source, pageIndex, std::max(box.width(), box.height()), nullptr,
                                                    nullptr, nullptr, nullptr);
    if (!image.isNull() && image.size() != image.size().boundedTo(box)) {
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace doc::app
