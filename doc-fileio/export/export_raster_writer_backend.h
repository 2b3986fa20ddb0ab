#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

namespace doc::fileio {

// Writer of the raster outputs: image-only PDF, single image files and
// multi-page TIFF. Every writer returns true only when the complete file was
// written; on false *error (when given) holds one user-facing message.
class ExportRasterWriter
{
public:
    // Produces page pageIndex; *dpi is preset to 300 and may be overwritten.
    // A null image means the page is missing.
    using PageProvider = std::function<QImage(int pageIndex, int* dpi)>;

    // One PDF page's picture, encoded ahead of the document it goes into so
    // that several pages can be encoded at once: a JPEG (three components
    // for colour pages, one for grey ones) or, for a black-and-white page,
    // a one-page PDF holding it at one bit per pixel. A set error is the
    // page's failure.
    struct EncodedPdfPage {
        QByteArray jpeg;
        QByteArray bilevelPdf;
        QSize pixelSize;
        int dpi = 300;
        // The page's size in points; without one, pixels × 72 / dpi.
        QSizeF pagePoints;
        QString error;
    };
    using EncodedPageProvider = std::function<EncodedPdfPage(int pageIndex)>;

    struct PdfWriteOptions {
        int jpegQuality = -1;
        std::function<bool()> isCancelled;
        std::function<void(int pagesDone, int pageCount)> progress;
        std::function<void()> beforeFinalWrite;
        // Pages copied from another PDF as they are there, with their
        // content, fonts, text and pictures: output page i is page
        // sourcePages[i] of sourcePdf where that is 0 or more, and the
        // provider is not asked for it.
        QString sourcePdf;
        QList<int> sourcePages;
    };

    struct ImageWriteOptions {
        std::function<bool()> isCancelled;
        std::function<bool()> beforeCommit;
        std::function<void()> afterCommit;
        int pngCompressionLevel = -1;
    };

    struct TiffWriteOptions {
        QString compression = QStringLiteral("lzw");
        // "color", "gray", "bw", or "auto": each page in the least of the
        // three that holds its pixels.
        QString colorMode = QStringLiteral("color");
        std::function<bool()> isCancelled;
        std::function<bool()> beforeCommit;
        std::function<void()> afterCommit;
        // Frames copied from another TIFF as they are stored there, with
        // their compression, bit depth and tags: output page i is frame
        // sourceFrames[i] of sourceTiff where that is 0 or more, and the
        // provider is not asked for it.
        QString sourceTiff;
        QList<int> sourceFrames;
    };

    static bool writePdf(const QList<QImage>& images, const QList<int>& dpis, const QString& path, QString* error,
                         const PdfWriteOptions& options);
    static bool writePdfPages(int pageCount, const PageProvider& provider, const QString& path, QString* error,
                              const PdfWriteOptions& options);
    // The page as writePdfPages encodes it; a dpi below 1 means 300. Safe to
    // call from any thread.
    static EncodedPdfPage encodePdfPage(const QImage& image, int dpi, int pageIndex, int quality,
                                        const QSizeF& pagePoints = QSizeF());
    // Pages already encoded, embedded in page order.
    static bool writeEncodedPdfPages(int pageCount, const EncodedPageProvider& provider, const QString& path,
                                     QString* error, const PdfWriteOptions& options);
    static bool writeMultipageTiff(const QList<QImage>& images, const QList<int>& dpis, const QString& path,
                                   QString* error, const TiffWriteOptions& options);
    static bool writeMultipageTiffPages(int pageCount, const PageProvider& provider, const QString& path,
                                        QString* error, const TiffWriteOptions& options);
    static bool writeImage(const QImage& image, const QString& path, const QByteArray& format, int quality,
                           QString* error, const ImageWriteOptions& options);
};

// Bounds a page to a 4800-pixel long side and 16 megapixels and derives its
// effective resolution from the page's physical size (*outDpi); callers
// hand it the size outputPagePoints gives.
QImage downsampleExportPage(QImage image, const QSizeF& pagePoints, int dpi, int* outDpi, int pageIndex);

// The physical size of a page image in points: what its pixels at its
// resolution (300 below 1) measure. The page's own size stands instead, or
// turned by a quarter, when it agrees with that within a pixel, so a page
// keeps its exact source size; a page turned, cropped, split or merged
// gets the size its pixels give.
QSizeF outputPagePoints(const QSize& pixels, int dpi, const QSizeF& pagePoints);

} // namespace doc::fileio
