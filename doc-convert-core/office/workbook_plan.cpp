#include "doc-convert-core/office/workbook_plan.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/office/form_text_rows.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/table/turned_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace doc::convert {

namespace {

constexpr double kDefaultColumnWidth = 12.0;
constexpr double kMinColumnWidth = 6.0;
constexpr double kMaxColumnWidth = 48.0;
constexpr double kSheetWidthBudget = 170.0;
constexpr double kDefaultRowHeight = 22.0;
constexpr double kMinRowHeight = 18.0;
constexpr double kMaxRowHeight = 58.0;
constexpr double kMostGapBeside = 3.0; // line heights between a label and the table row it opens

// hi when hi < x, otherwise the larger of lo and x.
double clampUpperFirst(double x, double lo, double hi)
{
    return hi < x ? hi : std::max(lo, x);
}

// Digits and letters weigh 1, other ASCII 0.7, line breaks nothing, and every
// other character (two columns wide in the sheet's font) 2.
double textWeight(const std::string& text)
{
    double weight = 0.0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' || byte == '\n') {
            ++i;
        } else if (byte < 0x80) {
            const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
            weight += alnum ? 1.0 : 0.7;
            ++i;
        } else {
            weight += 2.0;
            std::size_t length = 1;
            if ((byte & 0xE0u) == 0xC0u) {
                length = 2;
            } else if ((byte & 0xF0u) == 0xE0u) {
                length = 3;
            } else if ((byte & 0xF8u) == 0xF0u) {
                length = 4;
            }
            i = std::min(text.size(), i + length);
        }
    }
    return weight;
}

std::vector<double> plannedColumnWidths(const RecognizedTable& table)
{
    const auto cols = static_cast<std::size_t>(table.cols);
    std::vector<double> widths(cols, kDefaultColumnWidth);
    if (table.columnWidths.size() >= cols) {
        double measured = 0.0;
        for (std::size_t c = 0; c < cols; ++c) {
            const double w = table.columnWidths[c];
            if (std::isfinite(w) && w > 0.0) {
                measured += w;
            }
        }
        const double target = std::min(kDefaultColumnWidth * table.cols, kSheetWidthBudget);
        if (measured > 0.0) {
            for (std::size_t c = 0; c < cols; ++c) {
                double w = table.columnWidths[c] * target / measured;
                if (!std::isfinite(w) || !(w > 0.0)) {
                    w = kDefaultColumnWidth;
                }
                widths[c] = std::clamp(w, kMinColumnWidth, kMaxColumnWidth);
            }
        }
    }
    for (const TableCell& cell : table.cells) {
        if (cell.col < 0 || cell.col >= table.cols || cell.colSpan <= 0) {
            continue;
        }
        const int span = std::min(table.cols - cell.col, cell.colSpan);
        const double needed = textWeight(cell.text) * 1.15 + 2.0;
        const double perColumn = std::min(kMaxColumnWidth, clampUpperFirst(needed, kMinColumnWidth, kMaxColumnWidth * span) / span);
        for (int c = cell.col; c < cell.col + span; ++c) {
            widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], perColumn);
        }
    }
    double total = 0.0;
    for (const double w : widths) {
        total += w;
    }
    if (total > kSheetWidthBudget) {
        for (double& w : widths) {
            w = std::max(kMinColumnWidth, w * kSheetWidthBudget / total);
        }
    }
    return widths;
}

std::vector<double> plannedRowHeights(const RecognizedTable& table)
{
    std::vector<double> heights(static_cast<std::size_t>(table.rows), kDefaultRowHeight);
    for (const TableCell& cell : table.cells) {
        if (cell.row < 0 || cell.row >= table.rows || cell.rowSpan <= 0) {
            continue;
        }
        std::size_t lines = 1 + static_cast<std::size_t>(std::count(cell.text.begin(), cell.text.end(), '\n'));
        lines = std::max(lines, cell.lines.size());
        const int span = std::min(table.rows - cell.row, cell.rowSpan);
        const double needed = kMinRowHeight + 14.0 * (static_cast<double>(lines) - 1.0);
        const double perRow = std::min(kMaxRowHeight, clampUpperFirst(needed, kMinRowHeight, kMaxRowHeight * span) / span);
        for (int r = cell.row; r < cell.row + span; ++r) {
            heights[static_cast<std::size_t>(r)] = std::max(heights[static_cast<std::size_t>(r)], perRow);
        }
    }
    return heights;
}

TableCellFormat formatOf(const TableCell& cell)
{
    return {cell.style,    cell.alignment,  cell.verticalAlignment, cell.lineSpacingPx, cell.marginsPx,
            cell.fillColor, cell.borderTop, cell.borderRight,       cell.borderBottom,  cell.borderLeft};
}

WorksheetPlan sheetOf(const RecognizedTable& table, int sheetNumber)
{
    WorksheetPlan sheet;
    sheet.name = "Table" + std::to_string(sheetNumber);
    sheet.rows = table.rows;
    sheet.cols = table.cols;
    sheet.columnWidths = plannedColumnWidths(table);
    sheet.rowHeights = plannedRowHeights(table);
    sheet.cells.reserve(table.cells.size());
    for (const TableCell& cell : table.cells) {
        sheet.cells.push_back(
            {cell.row, cell.col, cell.rowSpan, cell.colSpan, cell.text, formatOf(cell), cell.confidence});
    }
    sheet.printSetup = table.planned.printSetup;
    return sheet;
}

void appendRowCells(const FormTextRow& row, int sheetRow, RecognizedTable& sheet)
{
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        TableCell cell;
        cell.row = sheetRow;
        cell.col = static_cast<int>(c);
        cell.text = row.cells[c];
        cell.verticalAlignment = AlignMiddle;
        sheet.cells.push_back(std::move(cell));
    }
    sheet.cols = std::max(sheet.cols, static_cast<int>(row.cells.size()));
}

// A merged box of a form holding "label：value" on one line: the label in
// the box's first column, the value over the rest of it. A box of options
// beside its label's own box ("请假类别" | "□事假 ☑病假 …") holds no label:
// its first option, its box lost in the reading, would pass for one. Nor
// does a box of several fields ("交通费：3,200 元 住宿费：2,000 元"): its first
// label is none of the others'.
void appendTableCell(TableCell cell, std::vector<TableCell>& cells, bool labelBeside)
{
    std::optional<LabelledText> field =
        cell.colSpan >= 2 && cell.text.find('\n') == std::string::npos ? splitField(cell.text) : std::nullopt;
    if (field && ((labelBeside && (field->value.starts_with("□") || field->value.starts_with("☑"))) ||
                  holdsFurtherFields(field->value))) {
        field.reset();
    }
    if (!field || field->value.empty()) {
        cells.push_back(std::move(cell));
        return;
    }
    TableCell value = cell;
    cell.text = field->label;
    cell.colSpan = 1;
    value.text = field->value;
    value.col += 1;
    value.colSpan -= 1;
    cells.push_back(std::move(cell));
    cells.push_back(std::move(value));
}

// A line of a form's text set left of a table's row and the row it stands
// on, counted in the table's rows.
struct BesideRow {
    int row = 0;
    const FormTextRow* text = nullptr;
};

// The table with the form's text printed above it as rows before its own
// and the text below it as rows after, each line's cells from the first
// column; the lines beside its rows open them, the table's columns after
// theirs. Columns the text adds take the mean measured width.
RecognizedTable withFormRows(const RecognizedTable& table, const std::vector<const FormTextRow*>& above,
                             const std::vector<const FormTextRow*>& below, const std::vector<BesideRow>& beside = {})
{
    int shift = 0;
    for (const BesideRow& line : beside) {
        shift = std::max(shift, static_cast<int>(line.text->cells.size()));
    }
    RecognizedTable sheet;
    sheet.rows = static_cast<int>(above.size()) + std::max(table.rows, 0) + static_cast<int>(below.size());
    sheet.cols = std::max(table.cols, 0) + shift;
    sheet.planned.printSetup = table.planned.printSetup;
    sheet.cells.reserve(table.cells.size() + 4 * (above.size() + below.size()));
    for (std::size_t r = 0; r < above.size(); ++r) {
        appendRowCells(*above[r], static_cast<int>(r), sheet);
    }
    for (TableCell cell : table.cells) {
        const bool labelBeside = std::any_of(table.cells.begin(), table.cells.end(), [&](const TableCell& other) {
            return other.row == cell.row && other.col + other.colSpan == cell.col &&
                   other.text.find_first_not_of(" \t\r\n") != std::string::npos;
        });
        cell.row += static_cast<int>(above.size());
        cell.col += shift;
        appendTableCell(std::move(cell), sheet.cells, labelBeside);
    }
    for (const BesideRow& line : beside) {
        appendRowCells(*line.text, static_cast<int>(above.size()) + line.row, sheet);
    }
    const int firstBelow = static_cast<int>(above.size()) + std::max(table.rows, 0);
    for (std::size_t r = 0; r < below.size(); ++r) {
        appendRowCells(*below[r], firstBelow + static_cast<int>(r), sheet);
    }
    const auto measuredColumns = static_cast<std::size_t>(std::max(table.cols, 0));
    if (measuredColumns > 0 && table.columnWidths.size() >= measuredColumns) {
        sheet.columnWidths.assign(table.columnWidths.begin(),
                                  table.columnWidths.begin() + static_cast<std::ptrdiff_t>(measuredColumns));
        double sum = 0.0;
        int counted = 0;
        for (const double w : sheet.columnWidths) {
            if (std::isfinite(w) && w > 0.0) {
                sum += w;
                ++counted;
            }
        }
        const double mean = counted > 0 ? sum / counted : 0.0;
        sheet.columnWidths.insert(sheet.columnWidths.begin(), static_cast<std::size_t>(shift), mean);
        sheet.columnWidths.resize(static_cast<std::size_t>(sheet.cols), mean);
    }
    return sheet;
}

// A dashed or ruled line of the paper read as text ("------", "一一一一",
// "一-一-一一1"): three marks or more, every one a stroke but at most one.
bool isPrintedRule(std::string_view text)
{
    const auto [marks, others] = strokeMarks(text);
    return marks >= 3 && others <= 1 && marks > others;
}

// The share of the text rows' pitch under which a blank row lying between
// two inked rows is the paper between two printed lines, not a row: the
// cell detector gives a photographed slip's line gaps rows of their own (a
// third to a half of the pitch), while an empty row of an invoice's items
// is a row's height (nine tenths and more).
constexpr double kLineGapPitch = 0.6;

// The median distance from each row holding text to the next one down,
// from the rows' heights (one each); 0 with fewer than two such rows.
double textRowPitch(const std::vector<double>& heights, const std::vector<bool>& blank)
{
    std::vector<double> steps;
    double top = 0.0;
    std::optional<double> last;
    for (std::size_t r = 0; r < heights.size(); ++r) {
        if (!blank[r]) {
            if (last) {
                steps.push_back(top - *last);
            }
            last = top;
        }
        top += heights[r];
    }
    if (steps.empty()) {
        return 0.0;
    }
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// The table without the rows marked in `dropped` (one flag a row): each
// kept row takes its new index, a cell keeps the kept rows of its span and
// goes with none left.
RecognizedTable withoutRows(RecognizedTable table, const std::vector<bool>& dropped)
{
    const auto rows = static_cast<std::size_t>(table.rows);
    if (std::none_of(dropped.begin(), dropped.end(), [](bool d) { return d; })) {
        return table;
    }
    std::vector<int> index(rows + 1, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        index[r + 1] = index[r] + (dropped[r] ? 0 : 1);
    }
    std::vector<TableCell> kept;
    for (TableCell cell : table.cells) {
        const int top = std::clamp(cell.row, 0, table.rows);
        const int bottom = std::clamp(cell.row + std::max(cell.rowSpan, 1), 0, table.rows);
        const int span = index[static_cast<std::size_t>(bottom)] - index[static_cast<std::size_t>(top)];
        if (span <= 0) {
            continue;
        }
        cell.row = index[static_cast<std::size_t>(top)];
        cell.rowSpan = span;
        kept.push_back(std::move(cell));
    }
    table.cells = std::move(kept);
    if (table.rowHeights.size() == rows) {
        std::vector<double> heights;
        for (std::size_t r = 0; r < rows; ++r) {
            if (!dropped[r]) {
                heights.push_back(table.rowHeights[r]);
            }
        }
        table.rowHeights = std::move(heights);
    }
    table.rows = index[rows];
    return table;
}

// The table without the paper's rules its cells read as text (on a row
// holding one, what is left of it in the row's other cells too). A row that
// held only a rule leaves the table, and so do the blank rows at its top or
// bottom where such a rule stood (the dashed lines over a slip's heads and
// under its items), and a blank row alone between two inked rows (text or
// a rule) that is lower than kLineGapPitch of the text rows' pitch: the
// cell detector's row for the paper between two printed lines. Other blank
// rows are the document's own and stay.
RecognizedTable withoutPrintedRules(RecognizedTable table)
{
    if (table.rows <= 0) {
        return table;
    }
    const auto rows = static_cast<std::size_t>(table.rows);
    std::vector<bool> ruled(rows, false);
    for (const TableCell& cell : table.cells) {
        if (cell.row >= 0 && cell.row < table.rows && !cell.text.empty() && isPrintedRule(cell.text)) {
            ruled[static_cast<std::size_t>(cell.row)] = true;
        }
    }
    for (TableCell& cell : table.cells) {
        const bool onRuledRow = cell.row >= 0 && cell.row < table.rows && ruled[static_cast<std::size_t>(cell.row)];
        if (isPrintedRule(cell.text) || (onRuledRow && strokeMarks(cell.text).second == 0)) {
            cell.text.clear();
        }
    }
    std::vector<bool> blank(rows, true);
    for (const TableCell& cell : table.cells) {
        if (cell.text.empty()) {
            continue;
        }
        for (int r = std::max(cell.row, 0); r < std::min(cell.row + std::max(cell.rowSpan, 1), table.rows); ++r) {
            blank[static_cast<std::size_t>(r)] = false;
        }
    }
    std::vector<bool> dropped(rows, false);
    for (std::size_t r = 0; r < rows; ++r) {
        dropped[r] = ruled[r] && blank[r];
    }
    // A blank run at either edge goes where a rule stood in it.
    const auto anyRuled = [&](std::size_t from, std::size_t to) {
        return std::any_of(ruled.begin() + static_cast<std::ptrdiff_t>(from),
                           ruled.begin() + static_cast<std::ptrdiff_t>(to), [](bool r) { return r; });
    };
    std::size_t top = 0;
    while (top < rows && blank[top]) {
        ++top;
    }
    std::size_t bottom = rows;
    while (bottom > top && blank[bottom - 1]) {
        --bottom;
    }
    if (top < rows && anyRuled(0, top)) {
        std::fill(dropped.begin(), dropped.begin() + static_cast<std::ptrdiff_t>(top), true);
    }
    if (top < rows && anyRuled(bottom, rows)) {
        std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(bottom), dropped.end(), true);
    }
    if (table.rowHeights.size() == rows) {
        const double pitch = textRowPitch(table.rowHeights, blank);
        const auto inked = [&](std::size_t r) { return !blank[r] || ruled[r]; };
        for (std::size_t r = 1; r + 1 < rows; ++r) {
            if (blank[r] && !ruled[r] && inked(r - 1) && inked(r + 1) &&
                table.rowHeights[r] < kLineGapPitch * pitch) {
                dropped[r] = true;
            }
        }
    }
    if (std::all_of(dropped.begin(), dropped.end(), [](bool d) { return d; })) {
        return table;
    }
    return withoutRows(std::move(table), dropped);
}

// The sheets of one page: one per usable table, the form's text outside
// the tables joined to them in reading order (above the first table, else
// after the last table that starts above it); a form without a table gets a
// sheet of its text alone.
void planPage(const PageAnalysis& page, WorkbookPlan& plan, int& sheetNumber)
{
    std::vector<RecognizedTable> cleaned;
    cleaned.reserve(page.tables.size());
    for (const RecognizedTable& table : page.tables) {
        if (table.rows >= 1 && table.cols >= 1) {
            cleaned.push_back(withoutPrintedRules(table));
        }
    }
    std::vector<const RecognizedTable*> tables;
    for (const RecognizedTable& table : cleaned) {
        tables.push_back(&table);
    }
    std::vector<FormTextRow> rows = formTextRows(page);
    std::erase_if(rows, [](const FormTextRow& row) {
        const auto rule = [](const std::string& cell) { return isPrintedRule(cell); };
        return std::any_of(row.cells.begin(), row.cells.end(), rule) &&
               std::all_of(row.cells.begin(), row.cells.end(),
                           [&](const std::string& cell) { return cell.empty() || rule(cell); });
    });
    if (rows.empty()) {
        for (const RecognizedTable* table : tables) {
            plan.push_back(sheetOf(*table, ++sheetNumber));
        }
        return;
    }
    if (tables.empty()) {
        std::vector<const FormTextRow*> all;
        for (const FormTextRow& row : rows) {
            all.push_back(&row);
        }
        plan.push_back(sheetOf(withFormRows(RecognizedTable{}, all, {}), ++sheetNumber));
        return;
    }
    std::vector<const FormTextRow*> above;
    std::vector<std::vector<const FormTextRow*>> below(tables.size());
    std::vector<std::vector<BesideRow>> beside(tables.size());
    for (const FormTextRow& row : rows) {
        const double middle = (row.top + row.bottom) / 2;
        const double centre = (row.left + row.right) / 2;
        // A label set just left of a table's row, on its height (a claim
        // form's "Policy number" before its boxes, a character a box),
        // opens that row, once a row.
        const auto besideRow = [&](std::size_t t) {
            const RecognizedTable& table = *tables[t];
            const Box box = table.cells.empty() ? Box{} : cellsBox(table);
            const double gap = box.x - row.right;
            if (table.turn != 0.0 || !hasSize(box) || gap < 0.0 || gap > kMostGapBeside * (row.bottom - row.top)) {
                return -1;
            }
            for (const TableCell& cell : table.cells) {
                if (cell.rowSpan == 1 && cell.bbox.y <= middle && middle <= cell.bbox.y + cell.bbox.height) {
                    const bool taken = std::any_of(beside[t].begin(), beside[t].end(),
                                                   [&](const BesideRow& line) { return line.row == cell.row; });
                    return taken ? -1 : cell.row;
                }
            }
            return -1;
        };
        bool placed = false;
        for (std::size_t t = 0; t < tables.size() && !placed; ++t) {
            if (const int r = besideRow(t); r >= 0) {
                beside[t].push_back({r, &row});
                placed = true;
            }
        }
        if (placed) {
            continue;
        }
        std::size_t after = tables.size();
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const RecognizedTable& table = *tables[t];
            if (table.turn != 0.0 && !table.cells.empty() ? belowTurnedCellsTop(table, centre, middle)
                                                          : cellsBox(table).y <= middle) {
                after = t;
            }
        }
        if (after == tables.size()) {
            above.push_back(&row);
        } else {
            below[after].push_back(&row);
        }
    }
    for (std::size_t t = 0; t < tables.size(); ++t) {
        plan.push_back(sheetOf(
            withFormRows(*tables[t], t == 0 ? above : std::vector<const FormTextRow*>{}, below[t], beside[t]),
            ++sheetNumber));
    }
}

} // namespace

Status planWorkbook(const DocumentAnalysis& document, WorkbookPlan* plan)
{
    if (plan == nullptr) {
        return {1, "workbook plan output is null"};
    }
    plan->clear();
    int sheetNumber = 0;
    for (const PageAnalysis& page : document.pages) {
        planPage(page, *plan, sheetNumber);
    }
    if (plan->empty()) {
        return {1, "未识别到可导出的 Excel 表格内容"};
    }
    return {};
}

} // namespace doc::convert
