#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace doc::ppstructure {

// Boxes are pixels of the page image the stages analysed (the page after
// orientation correction).

struct PageLayoutRegion {
    QString type;
    QRectF bbox;
    float score = 0.0f;
    int readingOrder = 0;
    int sourceIndex = -1;
    // "single" or "double" once reading order has been assigned.
    QString layout;
};

struct TextBlock {
    QString text;
    QRectF bbox;
    float confidence = 0.0f;
    int readingOrder = 0;
    // Position of the owning region in the list the OCR stage received; -1 for none.
    int regionIndex = -1;
};

struct TableBlock {
    QRectF bbox;
    int rows = 0;
    int cols = 0;
    // Row by row; a row may hold fewer entries than cols.
    QList<QStringList> cells;
    QString html;
};

struct SealRegion {
    QRectF bbox;
    float score = 0.0f;
};

// A layout region together with what was recognised inside it.
struct StructuredRegion {
    QString type;
    QRectF bbox;
    float score = 0.0f;
    int readingOrder = 0;
    QString layout;
    QList<TextBlock> textBlocks;
    bool hasTable = false;
    TableBlock table;
    bool hasSeal = false;
    SealRegion seal;
};

struct StructuredDocumentResult {
    QString fullText;
    QString markdown;
    QString html;
    QList<StructuredRegion> structuredRegions;
    QList<PageLayoutRegion> layoutRegions;
    QList<TextBlock> textBlocks;
    QList<TableBlock> tables;
    QList<SealRegion> sealRegions;
    QJsonObject artifacts;
};

// Reorders the regions into reading order (two-column bands read left column
// first), numbers them from 0 and, when pageWidth > 0, labels each "single"
// or "double". pageWidth is the width of the image the regions came from.
void orderLayoutRegions(QList<PageLayoutRegion>& regions, double pageWidth);

// Smaller readingOrder first, then the upper box.
bool textBlockOrderLess(const TextBlock& a, const TextBlock& b);
// Upper top edge first; tops equal within 1e-12 relative go left to right.
bool tableOrderLess(const TableBlock& a, const TableBlock& b);

} // namespace doc::ppstructure
