#pragma once

#include "doc-fileio/document/page_image_helpers.h"
#include "doc-fileio/document/source_classifier.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

namespace doc::fileio {

// One page of a classified source as a page image.
struct MaterializedPage {
    qint32 pageIndex = -1;
    QImage image;
    QSizeF physicalSize{-1, -1}; // points; never set for image pages
    qint32 dpi = 300;
    bool hasText = false;        // PDF pages only
    QString text;
    QString error;               // failed when non-empty or the image is null
};

// How one PDF page is rasterised.
struct PdfRenderPlan {
    QSizeF points;
    QSizeF outputPoints;
    QSize target;
    QSize dominant;
    double dominantCoverage = 0;
    int imageObjects = 0;
    qint32 requestedDpi = 1;
    qint32 renderDpi = 1;
    qint32 outputDpi = 1;
    bool suspicious = false;
    bool usedDominant = false;
    bool cappedLongEdge = false;
    bool cappedPixels = false;
    QString reason = QStringLiteral("native");
    bool gray = false;
    bool adaptive = false;
};

// Keeps materialised pages within 4800 pixels on the long edge and 16
// megapixels; oversized pages map their long edge onto A4, or take over the
// native resolution of a picture that fills them.
PdfRenderPlan planPdfRender(QSizeF points, int requestedDpi, QSize dominant, double dominantCoverage,
                            int imageObjects);

MaterializedPage materializeDocumentPage(const DocumentSourceInfo& source, int pageIndex, int dpi);

// Makes the same page again, for a store that drops page files to keep its
// cache within a budget; a null image when the source cannot give it.
std::function<QImage()> materializedPageRecipe(const DocumentSourceInfo& source, int pageIndex, int dpi);

// A fast image of one page within maxLongEdge; the optional outputs are
// reset first. A null image means failure.
QImage renderSourcePreview(const DocumentSourceInfo& source, int pageIndex, int maxLongEdge, bool* hasText,
                           QString* text, QSizeF* physicalSize, int* dpi);

QString pageSourceKindName(PageSourceKind kind);

} // namespace doc::fileio
