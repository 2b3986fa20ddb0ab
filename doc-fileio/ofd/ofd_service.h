#pragma once

#include <QImage>
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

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

// A page's only picture as an OFD file stores it, and where it lies on its
// page, in millimetres from the page's top left.
struct OfdSourcePicture {
    QByteArray bytes;
    // ".jpg", ".png" or ".bmp", as the bytes are.
    QString suffix;
    QSize pixelSize;
    double pageWidthMm = 0.0;
    double pageHeightMm = 0.0;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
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
// For each page asked for, its picture when the page holds nothing but that
// one upright picture (the pages materializePage reads as their picture)
// in a format OFD readers take; nothing for any other page. Opens the
// file once.
QList<std::optional<OfdSourcePicture>> sourcePictures(const QString& path, const QList<int>& pages);

} // namespace OfdService
