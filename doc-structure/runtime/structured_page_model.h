#pragma once

#include "doc-ppstructure/structure_result.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

// The typed page model built from a page structure result: blocks with their
// kind, box, text and lines, tables with cells, cleaned seal crops.
namespace DocEngine {

// The values are stored by callers; keep them.
enum class DocBlockType : int {
    Text = 0,
    Title = 1,
    Table = 2,
    Image = 3,
    List = 4,
    Header = 5,
    Footer = 6,
    Seal = 7,
};

struct DocLine {
    QString text;
    QRectF bbox;
    QList<QPointF> points;
    float confidence = 0.0f;
};

struct DocCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QString text;
    // The whole table's box: recognised tables carry no cell geometry.
    QRectF bbox;
};

struct DocTable {
    int rows = 0;
    int cols = 0;
    QList<DocCell> cells;
};

struct DocBlock {
    DocBlockType type = DocBlockType::Text;
    QRectF bbox;
    QString text;
    QList<DocLine> lines;
    DocTable table;
    QString tableHtml;
    // Seal blocks only.
    QImage image;
    float score = 0.0f;
};

struct DocPage {
    int pageIndex = 0;
    int dpi = 0;
    double physicalWidth = -1.0;
    double physicalHeight = -1.0;
    QImage image;
    QList<DocBlock> blocks;
};

struct DocResult {
    QList<DocPage> pages;
};

// The block kind of a layout label (exact, case-sensitive); Text otherwise.
DocBlockType docBlockTypeForLabel(const QString& label);

// Always one page with pageIndex 0: layout regions give the blocks their
// kinds and boxes, text blocks their text; table and image blocks take no
// lines. The caller numbers document pages.
QList<DocPage> buildDocPages(const doc::ppstructure::StructuredDocumentResult& result, const QImage& image);

// Whitens the background of a seal crop around an Otsu threshold, blending
// a band around it; ARGB32 out.
QImage enhanceSealImage(const QImage& image);

// A resolution guessed from the aspect ratio against A4, Letter and Legal,
// within 96..360; 144 for an empty size.
int estimateDpiFromPaperSize(const QSize& size);

} // namespace DocEngine
