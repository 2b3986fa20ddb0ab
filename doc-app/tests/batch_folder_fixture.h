#pragma once

#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_writer.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cmath>

namespace batch_fixture {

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

} // namespace batch_fixture
