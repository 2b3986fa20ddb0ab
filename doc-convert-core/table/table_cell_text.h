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

// Tax rates whose "%" the recogniser read as figures or a slash down a
// column of rates ("13%" read "1396", "6%" "69" or "606", "9%" "90/n" or
// "90%"): where two cells of a column or more read as rates, or its head is
// "税率", a cell that reads as a rate an invoice prints followed by one of
// those misreadings is that rate. Its line is mended with it.
void mendRatesDownTheirColumns(std::vector<TableCell>& cells);

// A row's number the recogniser read as letters in a column of row numbers
// ("A" for "4" between "3" and "5"): a cell whose row lies between rows
// numbered one less and one more, its text as long as the number it stands
// for and each of its characters that figure or a letter read for it ("A"
// for 4, "l" or "I" for 1, "O" for 0, "S" for 5, "B" for 8, "Z" for 2), is
// that number. Its line is mended with it.
void mendRowNumbersDownTheirColumns(std::vector<TableCell>& cells);

} // namespace doc::convert
