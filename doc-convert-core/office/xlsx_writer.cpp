/*
 * Turns a workbook plan into the XML parts of an .xlsx package and hands them to the package
 * writer. Each sheet is checked first, because the code that builds its XML indexes widths,
 * heights and grid slots without further tests. A sheet that fails the check ends the run before
 * the package writer is called. Cells point into one shared style table by number, so the function
 * that picks the number and the one that lists the styles must agree on their order. Of a cell's
 * planned format only the two alignments reach the output; font and border are the same for all
 * planned cells.
 */
#include "doc-convert-core/office/xlsx_writer.h"

#include "doc-convert-core/core/number_checks.h"
#include "doc-convert-core/office/ooxml_parts.h"
#include "doc-convert-core/office/docx_units.h"
#include "doc-convert-core/office/package_writer.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace doc::convert {

namespace {

using namespace ooxml;

// A double as a default-formatted stream writes it (printf's %g with six
// significant digits), with "." whatever the locale.
void appendGeneral(std::string& out, double value)
{
    // Six significant digits with sign, point and exponent stay far below 64 characters, so the
    // conversion cannot run out of room and its error code is not read. For example, 12.3456789
    // becomes 12.3457.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    out.append(text, end);
}

// Guards the assumptions of worksheetXml and sheetMerges: a grid of at least one by one, and a
// positive, finite size for each row and column. The index counts from zero, so "sheet 0" in a
// message is the part sheet1.xml.
Status checkSheet(const WorksheetPlan& sheet, std::size_t index)
{
    const std::string label = "sheet " + decimal(static_cast<int64_t>(index));
    if (sheet.rows < 1 || sheet.cols < 1) {
        return {1, label + " has invalid planned dimensions"};
    }
    const auto cols = static_cast<std::size_t>(sheet.cols);
    const auto rows = static_cast<std::size_t>(sheet.rows);
    // A longer list passes; entries beyond the grid are neither checked nor written.
    if (sheet.columnWidths.size() < cols) {
        return {1, label + " has incomplete planned column widths"};
    }
    if (sheet.rowHeights.size() < rows) {
        return {1, label + " has incomplete planned row heights"};
    }
    if (!std::all_of(sheet.columnWidths.begin(), sheet.columnWidths.begin() + static_cast<std::ptrdiff_t>(cols),
                     positiveFinite)) {
        return {1, label + " has invalid planned column width"};
    }
    if (!std::all_of(sheet.rowHeights.begin(), sheet.rowHeights.begin() + static_cast<std::ptrdiff_t>(rows),
                     positiveFinite)) {
        return {1, label + " has invalid planned row height"};
    }
    const SheetPrintSetup& print = sheet.printSetup;
    // Print values are tested only under the conditions in which worksheetXml writes them, so a
    // disabled setup may hold any numbers.
    if (print.enabled && print.fitToPage && (print.fitToWidth < 1 || print.fitToHeight < 1)) {
        return {1, label + " has invalid XLSX print fit pages"};
    }
    if (print.enabled && print.paperSize < 1) {
        return {1, label + " has invalid XLSX paper size"};
    }
    return {};
}

// Returns a zero-based position in the cellXfs list of styleSheetXml. Positions 1 to 3 are left
// aligned, 4 to 6 centred and 7 to 9 right aligned, each group running top, center, bottom. Right
// alignment (2) with vertical center (1) gives 7 + 1 = 8. Unknown alignment values fall back to
// left and top.
int cellFormat(const WorksheetCellPlan* cell)
{
    // A grid position without a planned cell still gets the bordered left and top style, not the
    // plain style 0, so the grid lines have no gaps.
    if (cell == nullptr) {
        return 1;
    }
    const int base = cell->format.alignment == 1 ? 4 : cell->format.alignment == 2 ? 7 : 1;
    const int offset = cell->format.verticalAlignment == 1 ? 1 : cell->format.verticalAlignment == 2 ? 2 : 0;
    return base + offset;
}

// Both numbers count from one, as in the sheet itself: column 3, row 5 gives C5.
void appendCellReference(std::string& out, int64_t column, int64_t row)
{
    out += xlsxColumnName(static_cast<int>(column));
    appendDecimal(out, row);
}

// The merges of a sheet as references: each clipped to the grid, dropped
// when it shrinks to one cell or overlaps a merge kept before it.
std::vector<std::string> sheetMerges(const WorksheetPlan& sheet)
{
    std::vector<std::string> merges;
    // One flag per grid position, row by row, set once a kept merge covers it. The factors are
    // widened before multiplying so that the product is not computed in int.
    std::vector<uint8_t> merged(static_cast<std::size_t>(sheet.rows) * static_cast<std::size_t>(sheet.cols), 0);
    const auto slot = [&](int64_t r, int64_t c) -> uint8_t& {
        return merged[static_cast<std::size_t>(r) * static_cast<std::size_t>(sheet.cols) + static_cast<std::size_t>(c)];
    };
    for (const WorksheetCellPlan& cell : sheet.cells) {
        if (cell.rowSpan < 2 && cell.colSpan < 2) {
            continue;
        }
        if (cell.row < 0 || cell.col < 0 || cell.row >= sheet.rows || cell.col >= sheet.cols) {
            continue;
        }
        // The sum is taken in 64 bits so that a huge span cannot overflow before it is clipped. In
        // a 3 by 3 grid, a cell at row 1, column 1 with rowSpan 5 and colSpan 1 ends at row min(6,
        // 3) - 1 = 2, which gives B2:B3.
        const int64_t lastRow = std::min<int64_t>(int64_t(cell.row) + cell.rowSpan, sheet.rows) - 1;
        const int64_t lastCol = std::min<int64_t>(int64_t(cell.col) + cell.colSpan, sheet.cols) - 1;
        // The first two tests catch a span of zero or less in one direction beside a real span in
        // the other; the last catches a merge clipped down to its own cell.
        if (lastRow < cell.row || lastCol < cell.col || (lastRow == cell.row && lastCol == cell.col)) {
            continue;
        }
        // The whole area is tested before any of it is marked, so a rejected merge leaves no flags
        // behind to block later ones. Earlier cells in plan order win. Excel treats overlapping
        // merges as damaged content.
        bool free = true;
        for (int64_t r = cell.row; r <= lastRow && free; ++r) {
            for (int64_t c = cell.col; c <= lastCol && free; ++c) {
                free = slot(r, c) == 0;
            }
        }
        if (!free) {
            continue;
        }
        for (int64_t r = cell.row; r <= lastRow; ++r) {
            for (int64_t c = cell.col; c <= lastCol; ++c) {
                slot(r, c) = 1;
            }
        }
        std::string ref;
        appendCellReference(ref, int64_t(cell.col) + 1, int64_t(cell.row) + 1);
        ref += ':';
        appendCellReference(ref, lastCol + 1, lastRow + 1);
        merges.push_back(std::move(ref));
    }
    return merges;
}

// Expects a sheet that passed checkSheet. The elements follow the order the worksheet schema
// fixes: sheetPr, dimension, cols, sheetData, mergeCells, pageMargins, pageSetup. Moving a block
// can make the sheet unreadable to Excel.
std::string worksheetXml(const WorksheetPlan& sheet)
{
    const SheetPrintSetup& print = sheet.printSetup;
    std::string out = concat({kXmlDeclaration, "<worksheet xmlns=\"", kSpreadsheetMain, "\">"});
    // This flag switches fit-to-page on; the page counts written in pageSetup at the end take
    // effect only with it.
    if (print.enabled && print.fitToPage) {
        out += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    }
    out += "<dimension ref=\"A1:";
    appendCellReference(out, sheet.cols, sheet.rows);
    out += "\"/><cols>";
    for (int c = 1; c <= sheet.cols; ++c) {
        out += "<col min=\"";
        appendDecimal(out, c);
        out += "\" max=\"";
        appendDecimal(out, c);
        out += "\" width=\"";
        appendGeneral(out, sheet.columnWidths[static_cast<std::size_t>(c - 1)]);
        out += "\" customWidth=\"1\"/>";
    }
    out += "</cols><sheetData>";

    // The first planned cell anchored at each grid position.
    const auto cols = static_cast<std::size_t>(sheet.cols);
    // Holds pointers into sheet.cells, which stays unchanged while the rows are written. The
    // lookup lets cells come in any order in the plan, while rows and columns are written in
    // ascending order.
    std::vector<const WorksheetCellPlan*> anchored(static_cast<std::size_t>(sheet.rows) * cols, nullptr);
    for (const WorksheetCellPlan& cell : sheet.cells) {
        if (cell.row >= 0 && cell.col >= 0 && cell.row < sheet.rows && cell.col < sheet.cols) {
            const WorksheetCellPlan*& at =
                anchored[static_cast<std::size_t>(cell.row) * cols + static_cast<std::size_t>(cell.col)];
            if (at == nullptr) {
                at = &cell;
            }
        }
    }
    for (int r = 1; r <= sheet.rows; ++r) {
        out += "<row r=\"";
        appendDecimal(out, r);
        out += "\" ht=\"";
        appendGeneral(out, sheet.rowHeights[static_cast<std::size_t>(r - 1)]);
        out += "\" customHeight=\"1\">";
        for (int c = 1; c <= sheet.cols; ++c) {
            const WorksheetCellPlan* cell = anchored[static_cast<std::size_t>(r - 1) * cols + static_cast<std::size_t>(c - 1)];
            out += "<c r=\"";
            appendCellReference(out, c, r);
            out += "\" s=\"";
            appendDecimal(out, cellFormat(cell));
            // Text is stored inside the cell, so no shared string part is needed, and digits stay
            // text rather than becoming numbers. The preserve attribute keeps leading and trailing
            // spaces. Both branches begin by closing the quote of the style attribute.
            if (cell != nullptr && !cell->text.empty()) {
                out += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
                out += escapeXml(cell->text);
                out += "</t></is></c>";
            } else {
                out += "\"/>";
            }
        }
        out += "</row>";
    }
    out += "</sheetData>";

    const std::vector<std::string> merges = sheetMerges(sheet);
    // The schema does not allow an empty mergeCells element, so it is left out when no merge was
    // kept.
    if (!merges.empty()) {
        out += "<mergeCells count=\"";
        appendDecimal(out, static_cast<int64_t>(merges.size()));
        out += "\">";
        for (const std::string& ref : merges) {
            out += "<mergeCell ref=\"" + ref + "\"/>";
        }
        out += "</mergeCells>";
    }
    if (print.enabled) {
        const std::pair<const char*, double> margins[] = {
            {"left", print.marginsIn.left},     {"right", print.marginsIn.right},   {"top", print.marginsIn.top},
            {"bottom", print.marginsIn.bottom}, {"header", print.marginsIn.header}, {"footer", print.marginsIn.footer}};
        out += "<pageMargins";
        for (const auto& [name, value] : margins) {
            out += ' ';
            out += name;
            out += "=\"";
            appendGeneral(out, value);
            out += '"';
        }
        out += "/><pageSetup paperSize=\"";
        appendDecimal(out, print.paperSize);
        out += print.landscape ? "\" orientation=\"landscape\"" : "\" orientation=\"portrait\"";
        if (print.fitToPage) {
            out += " fitToWidth=\"";
            appendDecimal(out, print.fitToWidth);
            out += "\" fitToHeight=\"";
            appendDecimal(out, print.fitToHeight);
            out += '"';
        }
        out += "/>";
    }
    out += "</worksheet>";
    return out;
}

// Builds the one style table shared by the whole workbook; it does not depend on the plan.
std::string styleSheetXml()
{
    std::string out = concat({kXmlDeclaration, "<styleSheet xmlns=\"", kSpreadsheetMain, "\">"});
    out += "<fonts count=\"1\"><font><sz val=\"10.5\"/><color rgb=\"FF000000\"/>"
           "<name val=\"SimSun\"/><family val=\"2\"/></font></fonts>";
    // Spreadsheet programs reserve the first two fills for none and gray125, so both are listed
    // although the styles here use only fill 0.
    out += "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    out += "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "<border><left style=\"thin\"><color rgb=\"FF808080\"/></left>"
           "<right style=\"thin\"><color rgb=\"FF808080\"/></right>"
           "<top style=\"thin\"><color rgb=\"FF808080\"/></top>"
           "<bottom style=\"thin\"><color rgb=\"FF808080\"/></bottom>"
           "<diagonal/></border></borders>";
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    // The count is the plain default plus three horizontal times three vertical alignments: 1 + 9
    // = 10. Changing the loops or their order means changing cellFormat too.
    out += "<cellXfs count=\"10\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (const char* horizontal : {"left", "center", "right"}) {
        for (const char* vertical : {"top", "center", "bottom"}) {
            out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" "
                   "applyBorder=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\" horizontal=\"";
            out += horizontal;
            out += "\" vertical=\"";
            out += vertical;
            out += "\"/></xf>";
        }
    }
    out += "</cellXfs>";
    out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
    return out;
}

} // namespace

// Base 26 without a zero digit, hence the step down by one before each division. For 28, d is 27,
// which gives B and leaves 1; then d is 0, which puts A in front: AB. A column below 1 gives an
// empty name.
std::string xlsxColumnName(int column)
{
    std::string name;
    int64_t k = column;
    while (k >= 1) {
        const int64_t d = k - 1;
        name.insert(name.begin(), static_cast<char>('A' + d % 26));
        k = d / 26;
    }
    return name;
}

Status writeXlsx(const WorkbookPlan& plan, const std::filesystem::path& outputPath)
{
    const std::string sheetCount = "sheets=" + decimal(static_cast<int64_t>(plan.size()));
    PerfStage writeStage("xlsx.write", sheetCount);
    if (plan.empty()) {
        return {1, "workbook has no sheets"};
    }

    PackageFiles files;
    std::string sheetList;
    std::string workbookRelationships;
    std::string overrides;
    {
        // The inner block ends this stage once the sheets are built, so the remaining parts count
        // only towards the outer stage.
        PerfStage sheetsStage("xlsx.build_sheets", sheetCount);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const WorksheetPlan& sheet = plan[i];
            if (Status status = checkSheet(sheet, i); !status.ok()) {
                return status;
            }
            // The same one-based number ties together the part name, sheetId, relationship id and
            // content type entry of a sheet; they must stay in step for the workbook to find it.
            const std::string n = decimal(static_cast<int64_t>(i + 1));
            files["xl/worksheets/sheet" + n + ".xml"] = toBytes(worksheetXml(sheet));
            const std::string name = sheet.name.empty() ? "Table" + n : sheet.name;
            sheetList += "<sheet name=\"" + escapeXml(name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            workbookRelationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + kWorksheetType + "\" " +
                                     "Target=\"worksheets/sheet" + n + ".xml\"/>";
            overrides += "<Override PartName=\"/xl/worksheets/sheet" + n +
                         ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        }
    }
    // The styles take the id after the last sheet, so it cannot clash: three sheets use rId1 to
    // rId3 and the styles rId4.
    workbookRelationships += "<Relationship Id=\"rId" + decimal(static_cast<int64_t>(plan.size() + 1)) + "\" Type=\"" +
                             kStylesType + "\" Target=\"styles.xml\"/>";

    files["xl/styles.xml"] = toBytes(styleSheetXml());
    files["xl/workbook.xml"] = toBytes(concat({kXmlDeclaration, "<workbook xmlns=\"", kSpreadsheetMain, "\" xmlns:r=\"",
                                               kRelationshipsNs, "\"><sheets>", sheetList, "</sheets></workbook>"}));
    files["[Content_Types].xml"] = toBytes(concat(
        {contentTypesStart(),
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>",
         overrides, "</Types>"}));
    files["_rels/.rels"] = toBytes(packageRelationshipsPart("xl/workbook.xml"));
    files["xl/_rels/workbook.xml.rels"] = toBytes(relationshipsPart(workbookRelationships));
    return writePackageTimed("xlsx.write_zip_package", outputPath, files, writeStage, sheetCount);
}

} // namespace doc::convert
