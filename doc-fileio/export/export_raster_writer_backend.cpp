/*
 * Writes finished pages as a PDF, a multi-page TIFF or a single image file. The PDF entry points
 * all end in writeEncodedPdfPages, which copies unmodified pages from a source PDF, inserts the
 * others as JPEG or one-bit pages, and has PDFium save the result. PDFium reads the picture bytes
 * as late as the save, so the containers that hold them must outlive the document. TIFF output is
 * handed to the multi-page writer, and other images go through QSaveFile. Two further functions
 * settle a page's size in points and scale oversized pages down.
 */
#include "doc-fileio/export/export_raster_writer_backend.h"

#include "doc-fileio/document/page_image_helpers.h"
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/export/page_tone.h"
#include "doc-fileio/pdf/pdfium_api.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-fileio/pdf/small_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace doc::fileio {

namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// message.
bool failWith(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
    return false;
}

int effectivePdfDpi(int dpi)
{
    return dpi < 1 ? 300 : dpi;
}

// A page's size: the one given, else its pixels at its resolution.
QSizeF pagePointsOf(const QSize& pixels, int dpi, const QSizeF& given)
{
    // Both sides must be positive for the given size to count. Otherwise 2480 x 3508 pixels at 300
    // dpi give 595.2 x 841.92 points.
    if (given.width() > 0 && given.height() > 0) {
        return given;
    }
    const double resolution = effectivePdfDpi(dpi);
    return QSizeF(pixels.width() * 72.0 / resolution, pixels.height() * 72.0 / resolution);
}

void logConversion(const QImage& from, const QImage& to, int pageIndex, const QElapsedTimer& timer)
{
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] writer.page.convert page=%1 elapsedMs=%2 from=%3 to=%4 image=%5x%6")
                             .arg(pageIndex)
                             .arg(timer.elapsed())
                             .arg(imageFormatName(from.format()), imageFormatName(to.format()))
                             .arg(from.width())
                             .arg(from.height());
}

// In-memory JPEG handed to PDFium's loader.
int readJpegBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size)
{
    const auto* bytes = static_cast<const QByteArray*>(param);
    const auto length = static_cast<unsigned long long>(bytes->size());
    // The sum is formed in 64 bits so that it cannot wrap where unsigned long has 32. A request
    // past the end fails as a whole: 200 bytes from position 900 of 1000 copies nothing and
    // returns 0.
    if (static_cast<unsigned long long>(position) + size > length) {
        return 0;
    }
    std::memcpy(buffer, bytes->constData() + position, size);
    return 1;
}

// A page's JPEG with the reader the document keeps of it until it is saved;
// some PDFium builds keep the reader by address, so it stays put as well.
struct EmbeddedJpeg {
    QByteArray bytes;
    // m_Param is set to the address of bytes in this same object, so an entry must not be moved or
    // copied once addJpegPage has filled it.
    FPDF_FILEACCESS access{};
};

// Deriving from PDFium's struct lets writeDeviceBlock cast the pointer it is handed back to the
// sink and find the device.
struct DeviceSink : FPDF_FILEWRITE {
    QIODevice* device = nullptr;
};

int writeDeviceBlock(FPDF_FILEWRITE* self, const void* data, unsigned long size)
{
    auto* sink = static_cast<DeviceSink*>(self);
    if (!sink->device || !sink->device->isOpen()) {
        return 0;
    }
    // A partial write counts as a failure, which makes PDFium give up the save.
    return sink->device->write(static_cast<const char*>(data), qint64(size)) == qint64(size) ? 1 : 0;
}

// Owns the document being built; PDFium work happens only under the
// process-wide lock, which is never held while a provider or a callback of
// the caller runs.
class PdfDocument
{
public:
    PdfDocument()
    {
        QMutexLocker lock(&pdfiumMutex());
        m_document = FPDF_CreateNewDocument();
    }
    ~PdfDocument()
    {
        QMutexLocker lock(&pdfiumMutex());
        // Creation may have failed, in which case there is nothing to close.
        if (m_document) {
            FPDF_CloseDocument(m_document);
        }
    }
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    FPDF_DOCUMENT get() const { return m_document; }

private:
    FPDF_DOCUMENT m_document = nullptr;
};

// Documents the pages of the write are copied from, closed after the
// document being built; pages imported from them may read their bytes
// until it is saved.
class SourceDocuments
{
public:
    SourceDocuments() = default;
    ~SourceDocuments()
    {
        // Taken here because the destructor runs at the end of writeEncodedPdfPages, when no lock
        // is held. keep() takes none itself and relies on its caller's.
        QMutexLocker lock(&pdfiumMutex());
        for (FPDF_DOCUMENT document : m_documents) {
            FPDF_CloseDocument(document);
        }
    }
    SourceDocuments(const SourceDocuments&) = delete;
    SourceDocuments& operator=(const SourceDocuments&) = delete;

    // Holds a document opened under the lock; null is not kept.
    FPDF_DOCUMENT keep(FPDF_DOCUMENT document)
    {
        if (document) {
            // Kept even if the import that follows fails; the destructor closes it in both cases.
            m_documents.push_back(document);
        }
        return document;
    }

private:
    std::vector<FPDF_DOCUMENT> m_documents;
};

// Brings a page to an opaque image the JPEG encoder takes as it is: RGB888,
// or 32-bit RGB, whose rows the encoder reads as the same RGB bytes without
// a 26 MB copy of the page. Transparent areas become white.
QImage toOpaqueRgb(const QImage& image, int pageIndex)
{
    // Returning the image as it is shares its pixels instead of copying them.
    if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_RGB32) {
        return image;
    }
    QElapsedTimer timer;
    timer.start();
    QImage converted;
    if (image.hasAlphaChannel()) {
        converted = QImage(image.size(), QImage::Format_RGB888);
        // A QImage that cannot be allocated is null. It is passed on unpainted, and encodePdfPage
        // reports it as a failed encoding.
        if (!converted.isNull()) {
            converted.fill(Qt::white);
            QPainter painter(&converted);
            painter.drawImage(0, 0, image);
        }
    } else {
        converted = image.convertToFormat(QImage::Format_RGB888);
    }
    logConversion(image, converted, pageIndex, timer);
    return converted;
}

// The page in the form it is stored in: grey pages (one channel, or three
// equal ones) as 8-bit grey, everything else as opaque RGB.
QImage storedForm(const QImage& image, int pageIndex, PageTone* tone)
{
    // Transparency is flattened first so that the tone is judged on the pixels that get stored,
    // white background included.
    const QImage opaque = image.hasAlphaChannel() ? toOpaqueRgb(image, pageIndex) : image;
    QElapsedTimer timer;
    timer.start();
    QImage grey;
    *tone = pageToneOf(opaque, &grey);
    if (*tone == PageTone::Colour) {
        // An image that was flattened above is RGB888 by now and comes back unchanged; this
        // converts the remaining opaque formats.
        return toOpaqueRgb(opaque, pageIndex);
    }
    if (grey.format() != opaque.format()) {
        logConversion(opaque, grey, pageIndex, timer);
    }
    return grey;
}

// A one-page PDF whose page of widthPt x heightPt points is filled by the
// picture at one bit per pixel (1 white), Flate-compressed. PDFium stores
// pictures only as JPEG or 8-bit samples, so a black-and-white page is
// written here and imported into the document as it stands.
QByteArray blackAndWhitePagePdf(const QImage& grey, double widthPt, double heightPt)
{
    const int width = grey.width();
    const int height = grey.height();
    // Each row starts on a new byte, as PDF image data requires: 10 pixels take (10 + 7) / 8 = 2
    // bytes, the last 6 bits unused.
    const qsizetype rowBytes = (qsizetype(width) + 7) / 8;
    // Starts out all black, since 0 is black in DeviceGray; the loop sets the white pixels only.
    QByteArray bits(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one at a time because QImage pads its rows to 4 bytes, while the packed
        // rows have no such padding. The source must have one byte per pixel.
        const uchar* source = grey.constScanLine(y);
        auto* target = reinterpret_cast<uchar*>(bits.data()) + qsizetype(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            if (source[x] >= 128) {
                // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with 0x80 >> 2 =
                // 0x20.
                target[x / 8] |= uchar(0x80 >> (x % 8));
            }
        }
    }
    // qCompress puts the length in front of the zlib stream; the PDF wants
    // the stream alone.
    const QByteArray flate = qCompress(bits).mid(4);
    // Fixed notation, because PDF numbers may not have an exponent.
    const QByteArray w = QByteArray::number(widthPt, 'f', 4);
    const QByteArray h = QByteArray::number(heightPt, 'f', 4);
    SmallPdf pdf;
    // The objects refer to each other by fixed numbers, so the order of these calls matters:
    // catalog 1, page tree 2, page 3, picture 4, content 5. An object added in between would shift
    // the later ones.
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + ' ' + h
            + "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
    pdf.addStream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
                      + QByteArray::number(height) + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                  flate);
    // PDF draws a picture into the unit square. The matrix stretches that square to the page's
    // width and height, and q and Q keep the change local.
    pdf.addStream(QByteArray(), "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
    return pdf.finish(catalog);
}

// Copies pages of the PDF at `path` into the document in one step, so
// resources they share (fonts, pictures) are copied once; the first lands
// at `at`.
bool importSourcePages(FPDF_DOCUMENT document, SourceDocuments& sources, const QString& path,
                       const std::vector<int>& pages, int at, QString* error)
{
    QElapsedTimer timer;
    timer.start();
    {
        QMutexLocker lock(&pdfiumMutex());
        // The null argument means no password. The opened source stays in sources until after the
        // save, as the imported pages may still read from it.
        FPDF_DOCUMENT source = sources.keep(FPDF_LoadDocument(QFile::encodeName(path).constData(), nullptr));
        if (!source) {
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                        "无法打开要复制页面的源 PDF：%1")
                                .arg(path));
        }
        // The page numbers are zero-based. The list must not be empty: the data pointer of an
        // empty vector may be null, which PDFium takes as a request for all pages.
        if (!FPDF_ImportPagesByIndex(document, source, pages.data(), static_cast<unsigned long>(pages.size()), at)) {
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                        "无法从源 PDF 复制未修改的页面：%1")
                                .arg(path));
        }
    }
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] writer.sourcePages backend=pdfium pages=%1 at=%2 elapsedMs=%3 path=\"%4\"")
                             .arg(pages.size())
                             .arg(at)
                             .arg(timer.elapsed())
                             .arg(path);
    return true;
}

// Inserts a black-and-white page, a PDF of its own, at pageIndex.
bool addBlackAndWhitePage(FPDF_DOCUMENT document, SourceDocuments& sources, const QByteArray& pdf, int pageIndex,
                          QString* error)
{
    // Index of the sole page in the small PDF.
    const int first = 0;
    QMutexLocker lock(&pdfiumMutex());
    // PDFium reads from this buffer without copying it, so the caller has to keep the bytes alive
    // until the loaded document is closed.
    FPDF_DOCUMENT page = sources.keep(FPDF_LoadMemDocument(pdf.constData(), int(pdf.size()), nullptr));
    if (!page || !FPDF_ImportPagesByIndex(document, page, &first, 1, pageIndex)) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                    "写入 PDF 图片数据失败：第 %1 页")
                            .arg(pageIndex + 1));
    }
    return true;
}

// Inserts an encoded page at pageIndex as a page of pixels × 72 / dpi
// points that the picture fills. The document reads the JPEG from
// `embedded` only when it is saved, so the bytes are not copied once more
// per page; `embedded` must outlive the document.
bool addJpegPage(FPDF_DOCUMENT document, const ExportRasterWriter::EncodedPdfPage& encoded, EmbeddedJpeg& embedded,
                 int pageIndex, int pageCount, QString* error)
{
    QElapsedTimer step;
    step.start();
    const int pageNumber = pageIndex + 1;
    // An error from encoding or from the provider surfaces here, before PDFium is touched.
    if (!encoded.error.isEmpty()) {
        return failWith(error, encoded.error);
    }
    // The bytes were moved from the encoded page into embedded, so encoded.jpeg must not be used
    // here.
    const QByteArray& jpeg = embedded.bytes;
    const int dpi = effectivePdfDpi(encoded.dpi);
    if (jpeg.isEmpty() || encoded.pixelSize.width() < 1 || encoded.pixelSize.height() < 1) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                    "JPEG 页面为空：第 %1 页")
                            .arg(pageNumber));
    }
    const QSizeF points = pagePointsOf(encoded.pixelSize, dpi, encoded.pagePoints);
    const double pageWidth = points.width();
    const double pageHeight = points.height();
    {
        QMutexLocker lock(&pdfiumMutex());
        // The page is inserted into the document at once and stays open until FPDF_ClosePage,
        // which each path below has to reach.
        FPDF_PAGE page = FPDFPage_New(document, pageIndex, pageWidth, pageHeight);
        if (!page) {
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                        "创建 PDF 页面失败：第 %1 页")
                                .arg(pageNumber));
        }
        FPDF_PAGEOBJECT image = FPDFPageObj_NewImageObj(document);
        if (!image) {
            FPDF_ClosePage(page);
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                        "创建 PDF 图片对象失败：第 %1 页")
                                .arg(pageNumber));
        }
        FPDF_FILEACCESS& access = embedded.access;
        access.m_FileLen = static_cast<unsigned long>(jpeg.size());
        access.m_GetBlock = &readJpegBlock;
        access.m_Param = &embedded.bytes;
        // PDFium works with 32-bit file lengths. A larger JPEG is refused here, and the
        // short-circuit below keeps the loader from being called with it.
        const bool lengthFits = quint64(jpeg.size()) <= std::numeric_limits<quint32>::max();
        // No page needs refreshing for this new picture, hence the null list and count 0. This
        // loader keeps the reader for later instead of copying the data, which is why embedded has
        // to stay where it is.
        if (!lengthFits || !FPDFImageObj_LoadJpegFile(nullptr, 0, image, &access)) {
            // Until it is inserted, the picture object belongs to this function and has to be
            // destroyed here. After FPDFPage_InsertObject the page owns it.
            FPDFPageObj_Destroy(image);
            FPDF_ClosePage(page);
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                        "写入 PDF 图片数据失败：第 %1 页")
                                .arg(pageNumber));
        }
        // The picture occupies a unit square; scaling by the page's width and height makes it fill
        // the page from the lower left corner.
        FPDFPageObj_Transform(image, pageWidth, 0, 0, pageHeight, 0, 0);
        FPDFPage_InsertObject(page, image);
        // Writes the inserted object into the page's content stream. Without this call the picture
        // would be missing from the saved file.
        const bool generated = FPDFPage_GenerateContent(page);
        // Closed before the result is tested, so that success and failure both release the page.
        FPDF_ClosePage(page);
        if (!generated) {
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                        "生成 PDF 页面内容失败：第 %1 页")
                                .arg(pageNumber));
        }
    }
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] writer.page.objects backend=pdfium page=%1 elapsedMs=%2 pdfPagePoints=%3x%4")
                             .arg(pageIndex)
                             .arg(step.elapsed())
                             .arg(QString::number(pageWidth, 'f', 2), QString::number(pageHeight, 'f', 2));
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] writer.page.end backend=pdfium page=%1/%2 elapsedMs=%3")
                             .arg(pageNumber)
                             .arg(pageCount)
                             .arg(step.elapsed());
    return true;
}

bool savePdf(FPDF_DOCUMENT document, const QString& path, QString* error, const ExportRasterWriter::PdfWriteOptions& options)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    // Truncates the file at path right away, before the callback runs and before PDFium delivers
    // any data.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return failWith(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "无法写入文件：%1")
                .arg(file.errorString()));
    }
    // Called before the lock is taken, so the callback may use PDFium itself.
    if (options.beforeFinalWrite) {
        options.beforeFinalWrite();
    }
    DeviceSink sink;
    // The version PDFium expects for this struct.
    sink.version = 1;
    sink.WriteBlock = &writeDeviceBlock;
    sink.device = &file;
    bool saved = false;
    {
        QMutexLocker lock(&pdfiumMutex());
        // PDFium fetches the JPEG data through readJpegBlock during this call and hands the output
        // to writeDeviceBlock in pieces. The lock stays held for the whole write.
        saved = FPDF_SaveAsCopy(document, &sink, 0);
    }
    if (!saved) {
        file.close();
        return failWith(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "PDF 保存失败"));
    }
    // QFile buffers its writes, so a full disk may show up only now.
    if (!file.flush()) {
        // Read before close(), which clears the error text.
        const QString reason = file.errorString();
        file.close();
        return failWith(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "PDF 写入失败：%1")
                .arg(reason));
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return failWith(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "PDF 写入失败：%1")
                .arg(file.errorString()));
    }
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] writer.finalWrite backend=pdfium elapsedMs=%1 bytes=%2 path=\"%3\"")
                             .arg(timer.elapsed())
                             .arg(QFileInfo(path).size())
                             .arg(path);
    return true;
}

} // namespace

bool ExportRasterWriter::writePdf(const QList<QImage>& images, const QList<int>& dpis, const QString& path,
                                  QString* error, const PdfWriteOptions& options)
{
    // Captures both lists by reference, which is enough because the provider is used only during
    // this call. A missing or non-positive resolution becomes 300, so dpis may be shorter than
    // images.
    const auto provider = [&images, &dpis](int pageIndex, int* dpi) {
        *dpi = (pageIndex < dpis.size() && dpis.at(pageIndex) > 0) ? dpis.at(pageIndex) : 300;
        return images.at(pageIndex);
    };
    return writePdfPages(int(images.size()), provider, path, error, options);
}

// Uses no PDFium call, so the page can be prepared apart from the document. The result holds
// either an error, JPEG bytes or a one-page PDF; the writer picks the way of insertion by whether
// bilevelPdf is filled.
ExportRasterWriter::EncodedPdfPage ExportRasterWriter::encodePdfPage(const QImage& image, int dpi, int pageIndex,
                                                                     int quality, const QSizeF& pagePoints)
{
    EncodedPdfPage page;
    // Set before anything can fail, so a page with an error carries its resolution and size too.
    page.dpi = dpi;
    page.pagePoints = pagePoints;
    if (image.isNull()) {
        page.error = QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                 "页面图像为空：第 %1 页")
                         .arg(pageIndex + 1);
        return page;
    }
    PageTone tone = PageTone::Colour;
    const QImage stored = storedForm(image, pageIndex, &tone);
    QElapsedTimer step;
    step.start();
    bool encoded = !stored.isNull();
    if (encoded && tone == PageTone::BlackAndWhite) {
        // A black-and-white page has its size in points written into its PDF here. For a JPEG page
        // the size is worked out later, on insertion.
        const QSizeF points = pagePointsOf(stored.size(), dpi, pagePoints);
        page.bilevelPdf = blackAndWhitePagePdf(stored, points.width(), points.height());
    } else if (encoded) {
        QBuffer buffer(&page.jpeg);
        encoded = buffer.open(QIODevice::WriteOnly) && stored.save(&buffer, "JPEG", quality);
    }
    if (!encoded) {
        // An encoder that fails midway may leave some bytes in the buffer.
        page.jpeg.clear();
        page.error = QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                 "JPEG 编码失败：第 %1 页")
                         .arg(pageIndex + 1);
        return page;
    }
    page.pixelSize = stored.size();
    // Indexed by the numeric value of PageTone, so the names have to follow the order of its
    // enumerators.
    static const char* const kTones[] = {"colour", "grey", "blackAndWhite"};
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] writer.page.encode backend=pdfium page=%1 elapsedMs=%2 jpegBytes=%3 quality=%4 image=%5x%6 mp=%7 dpi=%8")
                                 .arg(pageIndex)
                                 .arg(step.elapsed())
                                 .arg(page.jpeg.size())
                                 .arg(quality)
                                 .arg(stored.width())
                                 .arg(stored.height())
                                 .arg(formatMegapixels(stored.width(), stored.height()))
                                 .arg(effectivePdfDpi(dpi))
                             + QStringLiteral(" tone=%1 bilevelBytes=%2")
                                   .arg(QLatin1String(kTones[int(tone)]))
                                   .arg(page.bilevelPdf.size());
    return page;
}

bool ExportRasterWriter::writePdfPages(int pageCount, const PageProvider& provider, const QString& path,
                                       QString* error, const PdfWriteOptions& options)
{
    // An empty provider is passed on as empty. Wrapped in the lambda below it would look callable,
    // and the check for a write made up of copied pages alone would no longer work.
    if (!provider) {
        return writeEncodedPdfPages(pageCount, {}, path, error, options);
    }
    const int quality = options.jpegQuality;
    return writeEncodedPdfPages(
        pageCount,
        [&provider, quality](int pageIndex) {
            // Stays in force if the provider does not set a resolution.
            int dpi = 300;
            const QImage image = provider(pageIndex, &dpi);
            return encodePdfPage(image, dpi, pageIndex, quality);
        },
        path, error, options);
}

// Builds the whole document in memory and opens the target file last. A cancellation or a page
// that fails therefore leaves the file at path untouched.
bool ExportRasterWriter::writeEncodedPdfPages(int pageCount, const EncodedPageProvider& provider, const QString& path,
                                              QString* error, const PdfWriteOptions& options)
{
    if (error) {
        error->clear();
    }
    // A page is copied when sourcePages has an entry of 0 or more for it. A shorter list or a
    // negative entry means that the provider supplies the page.
    const auto copied = [&options](int pageIndex) {
        return pageIndex < options.sourcePages.size() && options.sourcePages.at(pageIndex) >= 0;
    };
    std::vector<int> sourcePages;
    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        if (copied(pageIndex)) {
            // Collected in output order. For sourcePages {4, -1, 2} and three pages this gives {4,
            // 2}, which land at positions 0 and 1. Page 1 is then inserted between them, and
            // source page 2 moves to position 2.
            sourcePages.push_back(options.sourcePages.at(pageIndex));
        }
    }
    // Without a provider, each page has to come from the source PDF; one missing entry is enough
    // to refuse the write.
    if (pageCount <= 0 || (!provider && int(sourcePages.size()) < pageCount)) {
        return failWith(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "没有可写出的页面"));
    }
    // Needed before the first PDFium call, which is the constructor of PdfDocument below.
    ensurePdfiumInitialized();
    // What the document reads when it is saved: the pictures, and the
    // documents pages are copied from. Declared first, gone last.
    std::deque<EmbeddedJpeg> jpegs;
    std::deque<QByteArray> pagePdfs;
    // The destructors run in reverse order: the document is closed first, then the sources, and
    // the byte buffers go last. Moving one of these declarations would break that.
    SourceDocuments sources;
    PdfDocument document;
    if (!document.get()) {
        return failWith(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "创建 PDF 文档失败"));
    }
    // The copied pages go in first, in their order; each page written
    // after them is inserted at its own place, in page order, so every page
    // before it is already there.
    if (!sourcePages.empty() && !importSourcePages(document.get(), sources, options.sourcePdf, sourcePages, 0, error)) {
        return false;
    }
    const auto cancelled = [&options] { return options.isCancelled && options.isCancelled(); };
    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        if (cancelled()) {
            return failWith(
                error,
                QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "导出已取消"));
        }
        if (!copied(pageIndex)) {
            // The provider runs without the PDFium lock, so it may render its page with PDFium.
            ExportRasterWriter::EncodedPdfPage page = provider(pageIndex);
            // A page with an error goes to addJpegPage even if it has bilevel data, because the
            // error is reported there.
            if (!page.bilevelPdf.isEmpty() && page.error.isEmpty()) {
                pagePdfs.push_back(std::move(page.bilevelPdf));
                if (!addBlackAndWhitePage(document.get(), sources, pagePdfs.back(), pageIndex, error)) {
                    return false;
                }
            } else {
                // push_back on a deque leaves the existing elements where they are. PDFium holds
                // their addresses until the save, so a vector, which moves its elements when it
                // grows, would not do.
                jpegs.push_back(EmbeddedJpeg{std::move(page.jpeg)});
                if (!addJpegPage(document.get(), page, jpegs.back(), pageIndex, pageCount, error)) {
                    return false;
                }
            }
        }
        // Copied pages are reported too, so the count reaches pageCount.
        if (options.progress) {
            options.progress(pageIndex + 1, pageCount);
        }
    }
    // The last time cancellation is asked for; the write that follows runs to its end.
    if (cancelled()) {
        return failWith(
            error, QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "导出已取消"));
    }
    return savePdf(document.get(), path, error, options);
}

bool ExportRasterWriter::writeMultipageTiff(const QList<QImage>& images, const QList<int>& dpis, const QString& path,
                                            QString* error, const TiffWriteOptions& options)
{
    // The qualified name is needed: inside the class, the plain name finds this member function,
    // which would then call itself without end.
    return doc::fileio::writeMultipageTiff(images, dpis, path, error, options);
}

bool ExportRasterWriter::writeMultipageTiffPages(int pageCount, const PageProvider& provider, const QString& path,
                                                 QString* error, const TiffWriteOptions& options)
{
    // Qualified for the same reason as in writeMultipageTiff.
    return doc::fileio::writeMultipageTiffPages(pageCount, provider, path, error, options);
}

bool ExportRasterWriter::writeImage(const QImage& image, const QString& path, const QByteArray& format, int quality,
                                    QString* error, const ImageWriteOptions& options)
{
    if (error) {
        error->clear();
    }
    if (image.isNull()) {
        return failWith(
            error, QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend", "图像为空"));
    }
    if (options.isCancelled && options.isCancelled()) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                    "输出已取消，未修改目标文件"));
    }
    const QByteArray upper = format.toUpper();
    // TIFF goes to the multi-page writer as a list of one page. Only the three callbacks are
    // carried over; quality and the PNG level have no effect there.
    if (upper == "TIFF" || upper == "TIF") {
        TiffWriteOptions tiff;
        tiff.isCancelled = options.isCancelled;
        tiff.beforeCommit = options.beforeCommit;
        tiff.afterCommit = options.afterCommit;
        // An image without a resolution is written with 300 dpi.
        const int dpi = image.dotsPerMeterX() < 1 ? 300 : dpiFromDotsPerMeter(image.dotsPerMeterX());
        return doc::fileio::writeMultipageTiff({image}, {dpi}, path, error, tiff);
    }

    // QSaveFile writes to a temporary file and renames it over path in commit(). Until then, an
    // existing file keeps its content.
    QSaveFile file(path);
    const auto cannotWrite = [&] {
        // Discards the temporary file, so the target is not replaced when the function returns.
        file.cancelWriting();
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                    "无法写入导出文件：\n%1")
                            .arg(path));
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return cannotWrite();
    }
    bool encoded = false;
    if (upper == "PNG") {
        // quality is not handed on: Qt reads a PNG quality as the inverse of the zlib level, so the 92 most callers
        // pass for JPEG would store the page uncompressed. Unset, the level is the encoder's own default.
        QImageWriter writer(&file, "PNG");
        if (options.pngCompressionLevel >= 0) {
            // Maps zlib levels 0 to 9 onto the writer's range of 0 to 100, rounding up, with
            // higher levels capped at 9. Level 1 becomes 108 / 9 = 12, and scaling back gives 12 *
            // 9 / 100 = 1, where 11 would have dropped to 0. Level 6 becomes 67 and level 9
            // becomes 100.
            writer.setCompression((std::min(options.pngCompressionLevel, 9) * 100 + 8) / 9);
        }
        encoded = writer.write(image);
    } else {
        encoded = image.save(&file, format.constData(), quality);
    }
    if (!encoded) {
        return cannotWrite();
    }
    // beforeCommit is asked only if the write has not been cancelled. A false answer is reported
    // as a cancellation as well.
    if ((options.isCancelled && options.isCancelled()) || (options.beforeCommit && !options.beforeCommit())) {
        file.cancelWriting();
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                    "输出已取消，未修改目标文件"));
    }
    const bool committed = file.commit();
    // Runs whether or not the commit succeeded, so that whatever beforeCommit set up can be
    // released. It is not called when beforeCommit declined.
    if (options.afterCommit) {
        options.afterCommit();
    }
    if (!committed) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-fileio/export/export_raster_writer_backend",
                                                    "无法写入导出文件：\n%1")
                            .arg(path));
    }
    return true;
}

// Chooses between a page size known in points and the one measured from the pixels. The known size
// wins if it matches the picture to within one pixel, directly or turned by 90 degrees.
QSizeF outputPagePoints(const QSize& pixels, int dpi, const QSizeF& pagePoints)
{
    const double resolution = dpi < 1 ? 300.0 : double(dpi);
    const QSizeF measured(pixels.width() * 72.0 / resolution, pixels.height() * 72.0 / resolution);
    // Renderings round a page's pixels down: up to one pixel less.
    const double pixel = 72.0 / resolution + 1e-6;
    // At 300 dpi one pixel is 0.24 points. A page of 2480 x 3508 pixels measures 595.2 x 841.92
    // points, so a given size of 595.276 x 841.89 agrees and is returned unrounded.
    const auto agrees = [&](double width, double height) {
        return width > 0 && height > 0 && std::abs(width - measured.width()) <= pixel
            && std::abs(height - measured.height()) <= pixel;
    };
    if (agrees(pagePoints.width(), pagePoints.height())) {
        return pagePoints;
    }
    // The picture was rendered sideways: 3508 x 2480 pixels match the same page with its sides
    // swapped.
    if (agrees(pagePoints.height(), pagePoints.width())) {
        return pagePoints.transposed();
    }
    // No usable size was given, or it belongs to a different area than the picture shows.
    return measured;
}

// Limits a page to 4800 pixels on its long side and 16 million pixels in all, and works out the
// resolution at which the result still covers the same page. The image is taken by value, so the
// caller's copy keeps its size and resolution.
QImage downsampleExportPage(QImage image, const QSizeF& pagePoints, int dpi, int* outDpi, int pageIndex)
{
    if (image.isNull()) {
        if (outDpi) {
            *outDpi = std::max(dpi, 1);
        }
        return QImage();
    }
    QSizeF points = pagePoints;
    // Taken from the pixels before scaling. This keeps the physical page size, and the resolution
    // goes down with the pixels.
    if (!(points.width() > 0 && points.height() > 0)) {
        const double d = dpi < 1 ? 300.0 : double(dpi);
        points = QSizeF(image.width() * 72.0 / d, image.height() * 72.0 / d);
    }

    // 64 bits wide because the product of the two sides may exceed an int.
    const qint64 width = image.width();
    const qint64 height = image.height();
    double scale = 1.0;
    const qint64 longSide = std::max(width, height);
    if (longSide > 4800) {
        scale = 4800.0 / double(longSide);
    }
    if (width * height > 16000000) {
        // The stricter limit decides. For 6000 x 4000 the long side gives 0.8 and the area about
        // 0.816, so 0.8 makes 4800 x 3200. For 4500 x 4500 only the area counts, and about 0.889
        // makes 4000 x 4000.
        scale = std::min(scale, std::sqrt(16000000.0 / double(width * height)));
    }
    QSize target = image.size();
    // A reduction of less than a thousandth is not worth resampling the page.
    if (scale < 0.999 && !image.size().isEmpty()) {
        // At least one pixel per side remains: 20000 x 1 scales by 0.24, and the height would
        // otherwise round to 0.
        target = QSize(std::max(1, int(std::round(width * scale))), std::max(1, int(std::round(height * scale))));
    }
    if (target != image.size()) {
        QElapsedTimer timer;
        timer.start();
        const QSize from = image.size();
        // The target's sides were rounded separately, so keeping the aspect ratio can come out
        // slightly smaller than the target. The code below uses the size of the image itself.
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        qInfo().noquote() << QStringLiteral("[PERF][savePdf] export.page.downsample page=%1 elapsedMs=%2 from=%3x%4 to=%5x%6 fromMp=%7 toMp=%8")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed())
                                 .arg(from.width())
                                 .arg(from.height())
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(formatMegapixels(from.width(), from.height()), formatMegapixels(image.width(), image.height()));
    }
    // Reached when the scaled image could not be allocated.
    if (image.isNull()) {
        if (outDpi) {
            *outDpi = std::max(dpi, 1);
        }
        return image;
    }

    // Averages the resolutions of both axes, which may differ slightly after rounding. The 6000 x
    // 4000 page at 300 dpi measures 1440 x 960 points, so its 4800 x 3200 pixels give 240 dpi.
    const double mean = (image.width() * 72.0 / points.width() + image.height() * 72.0 / points.height()) / 2.0;
    // The range 1 to 1200 also bounds the result for very small page sizes.
    const int resolution = int(std::clamp(std::round(mean), 1.0, 1200.0));
    const int dotsPerMeter = std::max(1, dotsPerMeterFromDpi(resolution));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    if (outDpi) {
        *outDpi = resolution;
    }
    return image;
}

} // namespace doc::fileio
