/*
 * Finds out what kind of document a path holds, by its suffix alone or by opening the file, and
 * how many pages it has and whether they carry text. classifyDocumentSource does the opening: it
 * branches on the requested kind, fills one DocumentSourceInfo and logs the timing. A PDF's text
 * probe can stop early and leave a resume page, from which probePdfText carries on; both walk the
 * pages through probeTextPages. The helpers at the end place an image reader on a page and read
 * raw bytes. No result is kept between calls.
 */
#include "doc-fileio/document/source_classifier.h"

#include "doc-fileio/images/tiff_structure.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <array>

namespace doc::fileio {

namespace {

// Names the three kinds that classifyDocumentSource can probe; an ImageSequence is logged as
// Unknown.
QString logName(PageSourceKind kind)
{
    switch (kind) {
    case PageSourceKind::Image:
        return QStringLiteral("SingleImage");
    case PageSourceKind::Pdf:
        return QStringLiteral("PdfFile");
    case PageSourceKind::Ofd:
        return QStringLiteral("OfdFile");
    default:
        return QStringLiteral("Unknown");
    }
}

QString lowerSuffix(const QString& path)
{
    // suffix() takes what follows the last dot, so "scan.v2.PDF" gives "pdf" and a name without a
    // dot gives an empty string.
    return QFileInfo(path).suffix().toLower();
}

void logLine(const QString& line)
{
    qInfo().noquote() << line;
}

// Number of IFDs in the file's chain; 0 for anything but a sound chain.
int structuralTiffPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const std::optional<TiffStructure> tiff = TiffStructure::open(file);
    return tiff ? int(tiff->directories(100000).size()) : 0;
}

// A document with a text layer opens as text; one without is a scan whose
// pages are rasterised, and the user is told they are being prepared.
void applyTextLayerTraits(DocumentSourceInfo& info, const QString& scannedMessage)
{
    // hasText must be final before this runs, since all the other values derive from it. For a
    // text document the message stays as it was.
    info.imageOnly = !info.hasText;
    info.traits.contentMode = info.hasText ? DocumentContentMode::TextDocument : DocumentContentMode::ScannedDocument;
    info.traits.rasterPages = !info.hasText;
    info.traits.textLayer = info.hasText;
    if (!info.hasText) {
        info.message = scannedMessage;
    }
}

// Asks pages [first, end) in order whether they carry text; the index of
// the first that does, or -1.
int probeTextPages(PdfiumWrapper& pdf, const QString& path, int first, int end)
{
    // An empty range (first at or past end) asks nothing and gives -1, which is how a PDF without
    // pages passes through.
    for (int page = first; page < end; ++page) {
        QElapsedTimer pageTimer;
        pageTimer.start();
        // The size is fetched for the log line alone; the answer depends on hasTextOnPage.
        const QSizeF points = pdf.pageSize(page);
        const bool text = pdf.hasTextOnPage(page);
        logLine(QStringLiteral("[PERF][pdfOpen] source.pdf.pageProbe page=%1 elapsedMs=%2 points=%3x%4 hasText=%5 path=\"%6\"")
                    .arg(page)
                    .arg(pageTimer.elapsed())
                    .arg(QString::number(points.width(), 'f', 1), QString::number(points.height(), 'f', 1))
                    .arg(text ? 1 : 0)
                    .arg(path));
        if (text) {
            return page;
        }
    }
    return -1;
}

} // namespace

bool isSupportedImageSuffix(const QString& suffix)
{
    static const QSet<QString> suffixes = {
        QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("bmp"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tif"),
    };
    // The set holds lower-case names, so "PNG" is not found; callers lower the suffix first.
    return suffixes.contains(suffix);
}

SourcePathClassification classifyDocumentSourcePath(const QString& path)
{
    const QString suffix = lowerSuffix(path);
    if (suffix == QLatin1String("pdf")) {
        return {DocumentSourceKind::Pdf, true};
    }
    if (suffix == QLatin1String("ofd")) {
        return {DocumentSourceKind::Ofd, true};
    }
    // Has to come before the image test: the image set contains both TIFF suffixes too, and would
    // turn a multi-page file into a plain image.
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return {DocumentSourceKind::MultiPageTiff, true};
    }
    if (isSupportedImageSuffix(suffix)) {
        return {DocumentSourceKind::Image, true};
    }
    return {};
}

PageSourceKind sourceKindForPath(const QString& path)
{
    const QString suffix = lowerSuffix(path);
    if (suffix == QLatin1String("pdf")) {
        return PageSourceKind::Pdf;
    }
    if (suffix == QLatin1String("ofd")) {
        return PageSourceKind::Ofd;
    }
    // Unlike classifyDocumentSourcePath, this has no "unsupported" answer. An unknown or missing
    // suffix counts as an image, and the probe then rejects the file if Qt cannot read it.
    return PageSourceKind::Image;
}

PageSourceKind pageSourceKindFor(DocumentSourceKind kind)
{
    switch (kind) {
    case DocumentSourceKind::Image:
    case DocumentSourceKind::MultiPageTiff:
        return PageSourceKind::Image;
    case DocumentSourceKind::Pdf:
        return PageSourceKind::Pdf;
    case DocumentSourceKind::Ofd:
        return PageSourceKind::Ofd;
    default:
        // ImageSequence ends here. classifyDocumentSource has no case for it and answers that the
        // type cannot be loaded directly.
        return PageSourceKind::ImageSequence;
    }
}

// Each way out calls the local end() once, so every begin line in the log gets its end line with
// the elapsed time and a result. Failures are told by the message, with the kind or the page count
// left at its default.
DocumentSourceInfo classifyDocumentSource(PageSourceKind requested, const QString& path, qint32 maxTextProbePages)
{
    QElapsedTimer call;
    call.start();
    logLine(QStringLiteral("[PERF][pdfOpen] source.classify.begin type=%1 path=\"%2\"").arg(logName(requested), path));

    DocumentSourceInfo info;
    info.path = path;
    const auto end = [&](const QString& result) {
        logLine(QStringLiteral("[PERF][pdfOpen] source.classify.end elapsedMs=%1 result=%2").arg(call.elapsed()).arg(result)
                + QStringLiteral(" path=\"%1\"").arg(path));
    };

    if (path.isEmpty() || !QFileInfo::exists(path)) {
        info.message
            = QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier", "未找到文件，请重新选择。");
        end(QStringLiteral("missing"));
        return info;
    }

    QElapsedTimer probe;
    probe.start();
    switch (requested) {
    case PageSourceKind::Ofd: {
        // Set before the file is opened, so an unreadable OFD keeps its kind and shows the failure
        // by a page count of 0. A PDF or image that cannot be opened stays Unknown instead.
        info.kind = PageSourceKind::Ofd;
        const int pages = OfdService::pageCount(path);
        if (pages < 1) {
            info.message
                = QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier", "无法打开 OFD 文件");
        } else {
            info.pageCount = pages;
            info.hasText = OfdService::hasTextContent(path);
            applyTextLayerTraits(info, QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier",
                                                                   "扫描 OFD 正在准备可编辑页面"));
        }
        const QString figures = QStringLiteral("pages=%1 hasText=%2 imageOnly=%3")
                                    .arg(info.pageCount)
                                    .arg(info.hasText ? 1 : 0)
                                    .arg(info.imageOnly ? 1 : 0);
        logLine(QStringLiteral("[PERF][pdfOpen] source.ofd.probe elapsedMs=%1 ").arg(probe.elapsed()) + figures
                + QStringLiteral(" path=\"%1\"").arg(path));
        end(QStringLiteral("ofd ") + figures);
        return info;
    }
    case PageSourceKind::Pdf: {
        PdfiumWrapper pdf;
        if (!pdf.open(path)) {
            info.message
                = QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier", "无法打开 PDF 文件");
            logLine(QStringLiteral("[PERF][pdfOpen] source.pdf.open elapsedMs=%1 ok=0 path=\"%2\"").arg(probe.elapsed()).arg(path));
            end(QStringLiteral("pdfOpenFailed"));
            return info;
        }
        info.kind = PageSourceKind::Pdf;
        info.pageCount = pdf.pageCount();
        logLine(QStringLiteral("[PERF][pdfOpen] source.pdf.open elapsedMs=%1 ok=1 pages=%2 path=\"%3\"")
                    .arg(probe.elapsed())
                    .arg(info.pageCount)
                    .arg(path));
        // With 50 pages and a limit of 8, probeEnd is 8 and pages 0 to 7 are asked. A limit of 0
        // or less means the whole document, and min() keeps a limit above the page count inside
        // it.
        const int probeEnd = maxTextProbePages > 0 ? std::min(info.pageCount, maxTextProbePages) : info.pageCount;
        info.hasText = probeTextPages(pdf, path, 0, probeEnd) >= 0;
        // A resume page is left only while the answer is still open: no text so far and pages not
        // yet asked. In the example above it is 8.
        if (!info.hasText && probeEnd < info.pageCount) {
            info.textProbeResumePage = probeEnd;
            logLine(QStringLiteral("[PERF][pdfOpen] source.pdf.textProbe.deferred page=%1 pages=%2 path=\"%3\"")
                        .arg(probeEnd)
                        .arg(info.pageCount)
                        .arg(path));
        }
        pdf.close();
        // Checked before the traits are applied, or an empty PDF would be announced as a scan
        // being prepared.
        if (info.pageCount == 0) {
            info.message
                = QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier", "PDF 没有可用页面");
            end(QStringLiteral("pdfNoPages"));
            return info;
        }
        // When the probe was cut short, hasText is still false here, so the document is described
        // as a scan for now. A caller that later finds text through probePdfText has to revise
        // these traits itself.
        applyTextLayerTraits(info, QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier",
                                                               "扫描 PDF 正在准备可编辑页面"));
        end(QStringLiteral("pdf pages=%1 hasText=%2 imageOnly=%3")
                .arg(info.pageCount)
                .arg(info.hasText ? 1 : 0)
                .arg(info.imageOnly ? 1 : 0));
        return info;
    }
    case PageSourceKind::Image: {
        QImageReader reader(path);
        if (!reader.canRead()) {
            info.message
                = QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier", "无法读取图片文件");
            logLine(QStringLiteral("[PERF][pdfOpen] source.image.probe elapsedMs=%1 canRead=0 path=\"%2\"").arg(probe.elapsed()).arg(path));
            end(QStringLiteral("imageFailed"));
            return info;
        }
        // The size goes to the log and nowhere else; a format that cannot tell it without decoding
        // gives an invalid size.
        const QSize size = reader.size();
        const QString suffix = lowerSuffix(path);
        // Pages are counted for the TIFF suffixes alone; an animated GIF, for example, is one
        // page.
        const int pages = (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) ? tiffPageCount(path) : 1;
        logLine(QStringLiteral("[PERF][pdfOpen] source.image.probe elapsedMs=%1 size=%2x%3 pages=%4 path=\"%5\"")
                    .arg(probe.elapsed())
                    .arg(size.width())
                    .arg(size.height())
                    .arg(pages)
                    .arg(path));
        info.kind = PageSourceKind::Image;
        info.pageCount = pages;
        // contentMode is left at its default, Image, which marks a picture apart from a scanned
        // document.
        info.imageOnly = true;
        info.traits.rasterPages = true;
        end(QStringLiteral("image pages=%1").arg(pages));
        return info;
    }
    default:
        info.message = QCoreApplication::translate("Quillo::doc-fileio/document/source_classifier",
                                                   "当前来源类型不支持直接加载");
        end(QStringLiteral("unsupported"));
        return info;
    }
}

PdfTextProbeStep probePdfText(const QString& path, qint32 firstPage, qint32 maxPages)
{
    PdfTextProbeStep step;
    PdfiumWrapper pdf;
    // A negative page or a file that does not open returns the default step: no text and nextPage
    // 0, the same as a finished probe.
    if (firstPage < 0 || !pdf.open(path)) {
        return step;
    }
    const int pages = pdf.pageCount();
    // The comparison subtracts instead of adding so that a large firstPage plus maxPages cannot
    // overflow. With 50 pages and maxPages 20, a start at 8 gives 8 < 30 and end 28; a start at 40
    // fails the test and runs to 50.
    const int end = maxPages > 0 && firstPage < pages - maxPages ? firstPage + maxPages : pages;
    step.hasText = probeTextPages(pdf, path, firstPage, end) >= 0;
    pdf.close();
    // The caller passes nextPage back as firstPage until it is 0 or text is found.
    if (!step.hasText && end < pages) {
        step.nextPage = end;
    }
    return step;
}

int tiffPageCount(const QString& path)
{
    const int structural = structuralTiffPageCount(path);
    QImageReader reader(path);
    const int qtCount = reader.canRead() ? reader.imageCount() : 0;
    // The IFD count wins whenever it is at least 1: 3 IFDs against Qt's 1 gives 3. With no sound
    // chain Qt's count is used, and if both fail the result is 0.
    const int resolved = structural >= 1 ? structural : (qtCount >= 1 ? qtCount : 0);
    logLine(QStringLiteral("[TIFF] page probe qt=%1 ifd=%2 resolved=%3 path=\"%4\"").arg(qtCount).arg(structural).arg(resolved).arg(path));
    return resolved;
}

bool jumpToImagePage(QImageReader* reader, int index)
{
    if (!reader || index < 0 || !reader->canRead()) {
        return false;
    }
    // Index 0 is accepted without moving the reader, so the reader must not have been advanced
    // before the call.
    if (index == 0 || reader->jumpToImage(index)) {
        return true;
    }
    // Not every format can jump to an image by number. Setting the same file name again makes the
    // reader start over at its first image, from which the loop below steps forward one by one.
    reader->setFileName(reader->fileName());
    if (!reader->canRead()) {
        return false;
    }
    // Starting on image 0, reaching image 3 takes three steps.
    for (int i = 0; i < index; ++i) {
        if (!reader->jumpToNextImage()) {
            return false;
        }
    }
    return true;
}

bool readBytesAt(QIODevice& device, qint64 offset, qint64 length, QByteArray& out)
{
    const qint64 size = device.size();
    // The range is tested as size - offset < length because offset + length could overflow. For a
    // size of 100, offset 90 and length 20, 10 < 20 refuses the read before the device is moved.
    // These refusals leave out unchanged; a short read further down does not.
    if (offset < 0 || length < 0 || offset > size || size - offset < length || !device.seek(offset)) {
        return false;
    }
    out = device.read(length);
    return out.size() == length;
}

quint64 loadUInt64(const uchar* bytes, bool bigEndian)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        // Byte i counts from the least significant end, so big-endian data is read from index 7
        // down: 00 00 00 00 00 00 01 02 gives 2 + (1 << 8) = 258. The cast comes before the shift
        // because an int could not be shifted by up to 56 bits. The caller provides 8 readable
        // bytes.
        value |= quint64(bytes[bigEndian ? 7 - i : i]) << (8 * i);
    }
    return value;
}

} // namespace doc::fileio
