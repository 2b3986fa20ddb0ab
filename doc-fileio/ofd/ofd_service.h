#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

// Page image of one OFD page as the document layer consumes it.
struct OfdMaterializedPage {
    QImage image;
    double pageWidthPt = -1.0;
    double pageHeightPt = -1.0;
    int dpi = 0;
    bool directImage = false;

    // Physical page size in points; (-1, -1) when neither the document nor
    // the image gave one.
    QSizeF physicalSize() const { return QSizeF(pageWidthPt, pageHeightPt); }
};

// Reads OFD files as page images. Every call opens the file on its own and
// never throws: failures give 0, false, an empty list or a null image.
namespace OfdService {

using ::OfdMaterializedPage;

int pageCount(const QString& path);
bool hasTextContent(const QString& path);
QImage renderPage(const QString& path, int pageIndex, int dpi);
QList<QImage> renderAllPages(const QString& path, int dpi, const std::function<bool()>& isCancelled = {});
QImage renderThumbnail(const QString& path, int largestSide, int dpi);
OfdMaterializedPage materializePage(const QString& path, int pageIndex, int requestedDpi,
                                    bool* hasText = nullptr, QString* text = nullptr);

} // namespace OfdService
