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
    // that several pages can be encoded at once. A set error is the page's
    // failure.
    struct PdfJpegPage {
        QByteArray jpeg;
        QSize pixelSize;
        int dpi = 300;
        QString error;
    };
    using JpegPageProvider = std::function<PdfJpegPage(int pageIndex)>;

    struct PdfWriteOptions {
        int jpegQuality = -1;
        std::function<bool()> isCancelled;
        std::function<void(int pagesDone, int pageCount)> progress;
        std::function<void()> beforeFinalWrite;
    };

    struct ImageWriteOptions {
        std::function<bool()> isCancelled;
        std::function<bool()> beforeCommit;
        std::function<void()> afterCommit;
        int pngCompressionLevel = -1;
    };

    struct TiffWriteOptions {
        QString compression = QStringLiteral("lzw");
        QString colorMode = QStringLiteral("color");
        std::function<bool()> isCancelled;
        std::function<bool()> beforeCommit;
        std::function<void()> afterCommit;
    };

    static bool writePdf(const QList<QImage>& images, const QList<int>& dpis, const QString& path, QString* error,
                         const PdfWriteOptions& options);
    static bool writePdfPages(int pageCount, const PageProvider& provider, const QString& path, QString* error,
                              const PdfWriteOptions& options);
    // The page as writePdfPages encodes it; a dpi below 1 means 300. Safe to
    // call from any thread.
    static PdfJpegPage encodePdfPage(const QImage& image, int dpi, int pageIndex, int quality);
    // Pages already encoded, embedded in page order.
    static bool writePdfJpegPages(int pageCount, const JpegPageProvider& provider, const QString& path,
                                  QString* error, const PdfWriteOptions& options);
    static bool writeMultipageTiff(const QList<QImage>& images, const QList<int>& dpis, const QString& path,
                                   QString* error, const TiffWriteOptions& options);
    static bool writeMultipageTiffPages(int pageCount, const PageProvider& provider, const QString& path,
                                        QString* error, const TiffWriteOptions& options);
    static bool writeImage(const QImage& image, const QString& path, const QByteArray& format, int quality,
                           QString* error, const ImageWriteOptions& options);
};

// Bounds a page to a 4800-pixel long side and 16 megapixels and derives its
// effective resolution from the page's physical size (*outDpi).
QImage downsampleExportPage(QImage image, const QSizeF& pagePoints, int dpi, int* outDpi, int pageIndex);

} // namespace doc::fileio
