#pragma once

#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QTransform>

#include <cmath>

namespace batch_fixture {

// The grey conversion tool's parameters, the batch runs' usual tool.
inline const QVariantMap kGray{{QStringLiteral("mode"), QStringLiteral("gray")}};

inline QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

inline int pagesOf(const QString& path)
{
    using doc::fileio::PageSourceKind;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const PageSourceKind kind = suffix == QLatin1String("pdf") ? PageSourceKind::Pdf
        : suffix == QLatin1String("ofd")                       ? PageSourceKind::Ofd
                                                               : PageSourceKind::Image;
    return doc::fileio::classifyDocumentSource(kind, path).pageCount;
}

// The page widths in points of a PDF as pdfinfo, an independent reader,
// sees them, in page order.
inline QList<double> pdfPageWidths(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1000"), path});
    if (!pdfinfo.waitForFinished(30000)) {
        return {};
    }
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    QList<double> widths;
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([0-9.]+) x"));
    for (auto it = size.globalMatch(info); it.hasNext();) {
        widths.append(it.next().captured(1).toDouble());
    }
    return widths;
}

// Names in the folder that are not finished outputs: stage files, backups.
inline QStringList leftovers(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("quillo"))) {
            names.append(name);
        }
    }
    return names;
}

// A page of slightly turned text lines; `widthPx` tells pages apart.
inline QImage textPage(int widthPx, int seed)
{
    QImage page(widthPx, 560, QImage::Format_RGB32);
    page.fill(QColor(250, 246, 235));
    page.setDotsPerMeterX(5906); // 150 dpi
    page.setDotsPerMeterY(5906);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(widthPx / 2.0, 280);
    painter.rotate(1.5 + (seed % 3) * 0.5);
    painter.translate(-widthPx / 2.0, -280);
    painter.setPen(QPen(QColor(30, 40, 120), 6));
    for (int y = 60; y < 520; y += 36) {
        painter.drawLine(40, y, widthPx - 40 - (y * seed) % 90, y);
    }
    painter.fillRect(QRect(50, 20, 60 + seed * 3, 20), QColor(200, 30, 30));
    return page;
}

// Twenty files: seventeen images of four kinds, a 3-page PDF, a 3-page TIFF
// and a 2-page OFD, 25 pages in all. Every page has its own width.
inline QStringList makeMixedFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList files;
    int seed = 0;
    const auto next = [&] { ++seed; return textPage(400 + seed * 8, seed); };
    const char* kinds[] = {"png", "jpg", "bmp", "tif"};
    for (int i = 0; i < 17; ++i) {
        const QString suffix = QString::fromLatin1(kinds[i % 4]);
        const QString path = QDir(folder).filePath(QStringLiteral("image%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(suffix));
        next().save(path, nullptr, 92);
        files.append(path);
    }
    QList<QImage> pdfPages{next(), next(), next()};
    const QString pdf = QDir(folder).filePath(QStringLiteral("report.pdf"));
    doc::fileio::ExportRasterWriter::writePdf(pdfPages, {150, 150, 150}, pdf, nullptr, {});
    files.append(pdf);
    QList<QImage> tiffPages{next(), next(), next()};
    const QString tiff = QDir(folder).filePath(QStringLiteral("scan.tiff"));
    doc::fileio::ExportRasterWriter::writeMultipageTiff(tiffPages, {150, 150, 150}, tiff, nullptr, {});
    files.append(tiff);
    const QString ofd = QDir(folder).filePath(QStringLiteral("letter.ofd"));
    OfdWriter::exportImages(QList<OfdWriter::RasterPage>{{next(), 150}, {next(), 150}}, ofd, 92);
    files.append(ofd);
    return files;
}

// A vector PDF as Qt's own PDF engine writes it, one page per entry of
// `widthsPt` (all 400 pt high): text and a red bar, so pages tell apart by
// their width and order.
inline bool writeQtPdf(const QString& path, const QList<int>& widthsPt)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    for (int i = 0; i < widthsPt.size(); ++i) {
        const QPageSize size(QSizeF(widthsPt.at(i), 400), QPageSize::Point, QString(), QPageSize::ExactMatch);
        if (i == 0) {
            writer.setPageSize(size);
            if (!painter.begin(&writer)) {
                return false;
            }
        } else if (!writer.setPageSize(size) || !writer.newPage()) {
            return false;
        }
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        painter.drawText(QPointF(30, 80), QStringLiteral("Seite %1 von %2").arg(i + 1).arg(widthsPt.size()));
        painter.fillRect(QRectF(30, 120, widthsPt.at(i) / 2.0, 30), QColor(200, 30, 30));
    }
    return painter.end();
}

} // namespace batch_fixture
