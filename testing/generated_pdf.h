#pragma once

// Writes PDF files for tests and benchmarks with Qt's own PDF writer, so no
// sample document has to be kept in the repository.

#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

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

} // namespace generated_pdf
