/*
 * Checks the content of a page plan piece by piece: footers, pictures, text runs, and tables with
 * their borders. The functions share no state, and each returns at its first failure with a
 * message naming the element. Runs are checked by one function for paragraphs and table cells
 * alike, with the caller supplying the start of the label. Within each check, counts and ranges
 * are tested before the values that depend on them are read.
 */
#include "doc-convert-core/office/word_plan_checks.h"

#include "doc-convert-core/office/docx_units.h"
#include "doc-convert-core/office/word_plan_rules.h"

#include <cmath>
#include <string>

namespace doc::convert {

using namespace wordplan;

// Keeps two counters per paragraph, one for the footer order and one for the footer rows, and
// requires both to be exactly one for each footer paragraph. Body paragraphs are refused as soon
// as either list names them.
Status checkPlannedFooters(const PageAnalysis& page)
{
    const std::string label = pageLabel(page);
    const std::size_t count = page.paragraphs.size();
    std::vector<int> inOrder(count, 0);
    std::vector<int> inRows(count, 0);
    for (const std::size_t index : page.footerOrder) {
        if (index >= count) {
            return failure(label + " has invalid footer order entry");
        }
        if (!isFooterRole(page.paragraphs[index].role)) {
            return failure(label + " footer order references body paragraph");
        }
        ++inOrder[index];
    }
    for (const FooterRow& row : page.footerRows) {
        if (row.paragraphIndexes.empty()) {
            return failure(label + " has empty planned footer row");
        }
        if (row.bbox.width <= 0.0 || row.bbox.height <= 0.0) {
            return failure(label + " has footer row without planned geometry");
        }
        // Items and paragraph indexes run in parallel. Equal sizes are what make
        // paragraphIndexes[k] valid in the item loop below.
        if (row.items.size() != row.paragraphIndexes.size()) {
            return failure(label + " has footer row without complete planned items");
        }
        for (const std::size_t index : row.paragraphIndexes) {
            if (index >= count) {
                return failure(label + " has invalid footer row entry");
            }
            if (!isFooterRole(page.paragraphs[index].role)) {
                return failure(label + " footer row references body paragraph");
            }
            ++inRows[index];
        }
        for (std::size_t k = 0; k < row.items.size(); ++k) {
            const FooterRowItem& item = row.items[k];
            // The indexes were range-checked above, so the comparison below would refuse such an
            // item as well; this test gives it a message of its own.
            if (item.paragraphIndex >= count) {
                return failure(label + " has invalid footer row item");
            }
            if (item.paragraphIndex != row.paragraphIndexes[k]) {
                return failure(label + " has footer row item order mismatch");
            }
            // A tab stop of zero is allowed.
            if (!finiteNotNegative(item.tabStopPx)) {
                return failure(label + " has invalid planned footer tab stop");
            }
        }
    }
    // Footer paragraphs without text are not excused, unlike empty body paragraphs in
    // checkBodyFlow. Missing and repeated entries get the same message: a count of 0 and a count
    // of 2 both fail.
    for (std::size_t i = 0; i < count; ++i) {
        if (!isFooterRole(page.paragraphs[i].role)) {
            continue;
        }
        const std::string footerLabel = label + " footer paragraph " + decimal(static_cast<int64_t>(i));
        if (inOrder[i] != 1) {
            return failure(footerLabel + " has no planned footer order");
        }
        if (inRows[i] != 1) {
            return failure(footerLabel + " has no planned footer row");
        }
    }
    return {};
}

// Only the size of the box is tested here, not its place on the page.
Status checkPlannedVisualObjects(const PageAnalysis& page)
{
    for (std::size_t i = 0; i < page.visualObjects.size(); ++i) {
        const VisualObject& object = page.visualObjects[i];
        const std::string label = pageLabel(page) + " visual object " + decimal(static_cast<int64_t>(i));
        if (object.bbox.width <= 0.0 || object.bbox.height <= 0.0) {
            return failure(label + " has no planned geometry");
        }
        if (!isCompletePageImage(object.image)) {
            return failure(label + " has incomplete planned image evidence");
        }
    }
    return {};
}

// An empty list of lines passes. The label is the caller's prefix, such as "page 1 paragraph 4" or
// "table 0 cell 2", and line and run numbers from 0 are added to it.
Status checkPlannedTextRuns(const std::vector<OcrLine>& lines, std::string_view label)
{
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const OcrLine& line = lines[l];
        const std::string lineLabel = std::string(label) + " line " + decimal(static_cast<int64_t>(l));
        if (line.words.empty()) {
            // Size, family and colour are read from the words, so text held only by the line has
            // no style to be checked. A line with neither words nor text is skipped.
            if (!line.text.empty()) {
                return failure(lineLabel + " has text but no planned text runs");
            }
            continue;
        }
        for (std::size_t r = 0; r < line.words.size(); ++r) {
            const OcrWord& run = line.words[r];
            // Empty runs need no style but still count in the numbering, so the run number in a
            // message is the index in line.words.
            if (run.text.empty()) {
                continue;
            }
            const std::string runLabel = lineLabel + " run " + decimal(static_cast<int64_t>(r));
            if (!positiveFinite(run.style.fontSizePt)) {
                return failure(runLabel + " has no planned positive font size");
            }
            if (run.style.fontFamily.empty()) {
                return failure(runLabel + " has no planned font family");
            }
            if (run.style.color.empty()) {
                return failure(runLabel + " has no planned text color");
            }
        }
    }
    return {};
}

// Width 0 passes, but a colour is required even then. NaN, infinite and negative widths fail.
Status checkPlannedBorder(double width, std::string_view color, std::string_view label)
{
    if (!finiteNotNegative(width)) {
        return failure(std::string(label) + " has invalid planned border width");
    }
    if (color.empty()) {
        return failure(std::string(label) + " has no planned border color");
    }
    return {};
}

// Goes from the grid to its cells: dimensions, width, column widths and row heights first, then
// each cell's place, text and four borders. Table numbers start at 0 on each page, and the
// messages do not name the page.
Status checkPlannedTables(const PageAnalysis& page)
{
    for (std::size_t t = 0; t < page.tables.size(); ++t) {
        const RecognizedTable& table = page.tables[t];
        const std::string label = "table " + decimal(static_cast<int64_t>(t));
        // Must come before the casts below, where a negative count would turn into a huge unsigned
        // one.
        if (table.rows <= 0 || table.cols <= 0) {
            return failure(label + " has invalid planned dimensions");
        }
        if (!positiveFinite(table.planned.widthPx)) {
            return failure(label + " has no planned width");
        }
        const auto cols = static_cast<std::size_t>(table.cols);
        const auto rows = static_cast<std::size_t>(table.rows);
        // Surplus entries are accepted and not looked at: with 3 columns and 5 widths only the
        // first 3 are checked. Row heights are treated the same way.
        if (table.columnWidths.size() < cols) {
            return failure(label + " has incomplete planned column widths");
        }
        for (std::size_t c = 0; c < cols; ++c) {
            if (!positiveFinite(table.columnWidths[c])) {
                return failure(label + " has invalid planned column width");
            }
        }
        if (table.rowHeights.size() < rows) {
            return failure(label + " has incomplete planned row heights");
        }
        for (std::size_t r = 0; r < rows; ++r) {
            if (!positiveFinite(table.rowHeights[r])) {
                return failure(label + " has invalid planned row height");
            }
        }
        for (std::size_t i = 0; i < table.cells.size(); ++i) {
            const TableCell& cell = table.cells[i];
            const std::string cellLabel = label + " cell " + decimal(static_cast<int64_t>(i));
            // The sums are made in 64 bits so that a very large span cannot overflow int. In a
            // table of 4 columns, a cell at column 2 may span 2 (2 + 2 <= 4) but not 3.
            const bool inGrid = cell.row >= 0 && cell.col >= 0 && cell.row < table.rows && cell.col < table.cols &&
                                cell.rowSpan > 0 && cell.colSpan > 0 &&
                                int64_t(cell.row) + cell.rowSpan <= table.rows &&
                                int64_t(cell.col) + cell.colSpan <= table.cols;
            if (!inGrid) {
                return failure(cellLabel + " is outside planned table grid");
            }
            // The opposite case, lines without cell text, is let through.
            if (!cell.text.empty() && cell.lines.empty()) {
                return failure(cellLabel + " text has no planned line evidence");
            }
            if (Status runs = checkPlannedTextRuns(cell.lines, cellLabel); !runs.ok()) {
                return runs;
            }
            // The side is added to the label, giving for example "table 0 cell 3 top has no
            // planned border color". All four borders must be planned, whatever their width.
            const std::pair<const CellBorder*, const char*> borders[] = {{&cell.borderTop, " top"},
                                                                         {&cell.borderRight, " right"},
                                                                         {&cell.borderBottom, " bottom"},
                                                                         {&cell.borderLeft, " left"}};
            for (const auto& [border, side] : borders) {
                if (Status s = checkPlannedBorder(border->lineWidth, border->color, cellLabel + side); !s.ok()) {
                    return s;
                }
            }
        }
    }
    return {};
}

} // namespace doc::convert
