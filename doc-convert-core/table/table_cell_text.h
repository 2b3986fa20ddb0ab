#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/table/recognized_table.h"
#include "doc-convert-core/typography/text_style.h"

#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

struct TableCellText {
    std::string text;
    TextStyle style;
    // Reading order, page coordinates, one word run per line.
    std::vector<OcrLine> lines;
};

// A cell's text from its lines: each line's text in order, a line break
// between them, empty lines left out.
std::string cellTextOf(const std::vector<OcrLine>& lines);

// Reads one table cell: runs the OCR engine on the cell cut out of the page
// with a small margin, orders the lines, derives one style for the cell
// ("SimSun", the median line size, the inkiest line's colour) and moves the
// lines back onto the page. A cell outside the page, or a page without
// resolution, is an empty cell; only the engine's failure is returned.
Status recognizeTableCellText(const PageImage& page, const Box& box, IOcrEngine& ocrEngine, TableCellText& result);

// Reads the cells of one table each as above, one result per box; the
// lines of all the cells go to the engine together, so a table's many
// one-line cells fill its batches and threads instead of each taking a run
// of its own.
Status recognizeTableCellTexts(const PageImage& page, const std::vector<Box>& boxes, IOcrEngine& ocrEngine,
                               std::vector<TableCellText>& results);

// A sum as printed: digits with their grouping and point, perhaps signed,
// bracketed or after a currency's sign ("15,888.52", "(1,200.00)", "¥86.50").
bool isFigure(std::string_view text);

} // namespace doc::convert
