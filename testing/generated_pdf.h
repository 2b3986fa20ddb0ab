#pragma once

// Writes PDF files for tests and benchmarks, so no sample document has to be
// kept in the repository: text documents with Qt's own PDF writer, scanned
// ones as a scanner writes them.

#include "doc-fileio/pdf/small_pdf.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QString>

#include <QList>

#include <functional>

namespace generated_pdf {

// `pages` pages of `size` at 72 dpi without margins, the painter set to
// DejaVu Sans of `fontPixels`; drawPage(painter, index) draws each page.
// Returns the path, or an empty string when the file could not be written.
inline QString write(const QString& path, QPageSize::PageSizeId size, int pages, int fontPixels,
                     const std::function<void(QPainter&, int)>& drawPage)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(size));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(fontPixels);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        drawPage(painter, page);
    }
    return painter.end() && QFile::exists(path) ? path : QString();
}

// A grey scan of a page: paper grain and lines of dark strokes, different
// for every seed.
inline QImage scannedPage(QSize size, int seed)
{
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        const bool line = (y / 40) % 3 == 1;
        for (int x = 0; x < size.width(); ++x) {
            const int ink = line && (x / 23 + seed) % 4 != 0 ? 150 : 0;
            const int grain = int((uint(x) * 2654435761u ^ uint(y + seed) * 40503u) >> 28);
            row[x] = uchar(235 - ink + grain);
        }
    }
    return image;
}

// A PDF as a scanner writes one: each page a media box of `pagePt` points
// (A4 unless told) filled by one JPEG of its scan, grey or colour as the
// scan is.
inline bool writeScans(const QString& path, const QList<QImage>& scans, QSizeF pagePt = QSizeF(595.28, 841.89))
{
    const QByteArray w = QByteArray::number(pagePt.width(), 'f', 2);
    const QByteArray h = QByteArray::number(pagePt.height(), 'f', 2);
    doc::fileio::SmallPdf pdf;
    QByteArray kids;
    for (qsizetype i = 0; i < scans.size(); ++i) {
        kids += QByteArray::number(3 + 3 * i) + " 0 R ";
    }
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(scans.size()) + " >>");
    for (const QImage& scan : scans) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        if (!buffer.open(QIODevice::WriteOnly) || !scan.save(&buffer, "JPEG", 85)) {
            return false;
        }
        const QByteArray colourSpace = scan.format() == QImage::Format_Grayscale8 ? "/DeviceGray" : "/DeviceRGB";
        const int page = pdf.nextNumber();
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + ' ' + h + "] /Resources << /XObject << /Im0 "
                + QByteArray::number(page + 1) + " 0 R >> >> /Contents " + QByteArray::number(page + 2) + " 0 R >>");
        pdf.addStream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(scan.width()) + " /Height "
                          + QByteArray::number(scan.height()) + " /ColorSpace " + colourSpace
                          + " /BitsPerComponent 8 /Filter /DCTDecode",
                      jpeg);
        pdf.addStream(QByteArray(), "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
    }
    const QByteArray bytes = pdf.finish(catalog);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace generated_pdf
