#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

namespace doc::structure {

// One page handed out by an export's page source.
struct ExportPageData {
    // Null when the page is not available.
    QImage image;
    // 0 or less makes the page unusable.
    int dpi = 300;
    // (-1, -1): derive the size from the pixels and the resolution.
    QSizeF pageSizePt = QSizeF(-1.0, -1.0);
    QString sourcePath;
    int pageIndex = -1;
};

// Pages an image PDF export copies from a PDF as they are there, instead of
// asking the page source for them: page i is page pages[i] of `path` where
// that is 0 or more.
struct ExportKeptPages {
    QString path;
    QList<int> pages;

    int at(int index) const { return pages.value(index, -1); }
};

// Called with a 0-based page index; a page without image leaves a message
// in the error text when one is given.
using ExportPageSource = std::function<ExportPageData(int pageIndex, QString* error)>;

} // namespace doc::structure
