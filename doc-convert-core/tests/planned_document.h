/*
 * Builds document analyses in memory with fixed numbers, so tests get the same input on each run.
 * Small builders make a line, a paragraph or a table; the add functions put these on a page and
 * record the index by which it refers to them; the report builders combine both into full pages.
 * Positions are pixels on the page, counted from its top left corner. Page contents must be added
 * through the add functions, or the flow blocks and footer lists will not know of them.
 */
#pragma once

// Planned documents as layout planning hands them to the office writers: an
// A4 page at 150 dpi with margins, paragraphs whose words carry planned
// styles, tables with grid sizes and merges, footer rows and pictures.

#include "doc-convert-core/core/document_analysis.h"

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert::testing {

inline constexpr double kPageDpi = 150.0;
// A4 is 595.28 by 841.89 points; at 150 dpi, 595.28 / 72 * 150 is about 1240 and 841.89 / 72 * 150
// about 1754. The size in points set in plannedPage must change along with these.
inline constexpr int kPageWidthPx = 1240;
inline constexpr int kPageHeightPx = 1754;
// About 20 mm at 150 dpi (118 / 150 * 25.4).
inline constexpr double kMarginPx = 118.0;

inline TextStyle plannedStyle(double sizePt = 10.5, bool bold = false)
{
    return {"SimSun", sizePt, bold, false, false, "000000"};
}

// A line of one run (word) with the line's text.
inline OcrLine plannedLine(const std::string& text, const Box& box, const TextStyle& style)
{
    OcrLine line;
    line.text = text;
    line.x = box.x;
    line.y = box.y;
    line.width = box.width;
    line.height = box.height;
    // The line gets 0.95 and its word 0.93, so a test can tell which of the two was read.
    line.confidence = 0.95;
    OcrWord word;
    word.text = text;
    word.x = box.x;
    word.y = box.y;
    word.width = box.width;
    word.height = box.height;
    word.confidence = 0.93;
    word.style = style;
    line.words.push_back(word);
    return line;
}

// The lines stacked evenly in the box.
inline Paragraph plannedParagraph(int role, const Box& box, const std::vector<std::string>& lines,
                                  const TextStyle& style = plannedStyle(), int alignment = AlignLeft)
{
    Paragraph paragraph;
    paragraph.role = role;
    paragraph.roleConfidence = 0.9;
    paragraph.bbox = box;
    paragraph.style = style;
    paragraph.alignment = alignment;
    // Breaks are kept by default; a test that wants flowing text has to clear this afterwards.
    paragraph.preserveLineBreaks = true;
    paragraph.confidence = 0.9;
    // Without lines the full height is used, which avoids a division by zero. A box 96 high with
    // three lines gives a pitch of 32, with tops at 0, 32 and 64 below the box's top.
    const double pitch = lines.empty() ? box.height : box.height / double(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        paragraph.lines.push_back(plannedLine(lines[i], {box.x, box.y + pitch * double(i), box.width, pitch}, style));
    }
    paragraph.lineSpacingPx = pitch;
    paragraph.spaceAfterPx = 8.0;
    return paragraph;
}

// Positions count from 0. The defaults make a cell without a merge, and the text may hold
// newlines.
struct PlannedCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    std::string text = {};
};

// Equal columns and rows over the box; one line per text line of a cell.
inline RecognizedTable plannedTable(const Box& box, int rows, int cols, const std::vector<PlannedCell>& cells)
{
    // Rows and columns must be above zero, as the box is divided by both. Only the cells listed
    // are created: positions left out stay without a cell, and overlaps are not checked.
    RecognizedTable table;
    table.bbox = box;
    table.rows = rows;
    table.cols = cols;
    table.confidence = 0.82;
    const double columnWidth = box.width / cols;
    const double rowHeight = box.height / rows;
    table.columnWidths.assign(static_cast<std::size_t>(cols), columnWidth);
    table.rowHeights.assign(static_cast<std::size_t>(rows), rowHeight);
    table.planned.fixedLayout = true;
    table.planned.exactRowHeights = true;
    table.planned.widthPx = box.width;
    table.planned.cellMarginsPx = {2, 4, 2, 4};
    for (const PlannedCell& wanted : cells) {
        TableCell cell;
        cell.row = wanted.row;
        cell.col = wanted.col;
        cell.rowSpan = wanted.rowSpan;
        cell.colSpan = wanted.colSpan;
        cell.text = wanted.text;
        // A merged cell covers its whole span: with rows 40 high, a cell in row 1 with a row span
        // of 2 starts 40 below the table's top and is 80 high.
        cell.bbox = {box.x + columnWidth * wanted.col, box.y + rowHeight * wanted.row, columnWidth * wanted.colSpan,
                     rowHeight * wanted.rowSpan};
        cell.style = plannedStyle(9.0);
        cell.verticalAlignment = AlignMiddle;
        cell.confidence = 0.8;
        std::size_t start = 0;
        double y = cell.bbox.y + 4;
        // Splits at newlines. For "19.75\nchecked", 13 bytes long, the first pass ends at 5 and
        // the second at 13, which sets the start to 14 and ends the loop. A closing newline
        // therefore yields one more, empty line, and an empty text yields none.
        while (!wanted.text.empty() && start <= wanted.text.size()) {
            // Without another newline, find returns npos, and the minimum turns that into the end
            // of the text.
            const std::size_t end = std::min(wanted.text.find('\n', start), wanted.text.size());
            cell.lines.push_back(
                plannedLine(wanted.text.substr(start, end - start), {cell.bbox.x + 4, y, cell.bbox.width - 8, 20},
                            cell.style));
            y += 22;
            start = end + 1;
        }
        table.cells.push_back(cell);
    }
    return table;
}

inline PageAnalysis plannedPage(int pageIndex)
{
    PageAnalysis page;
    page.pageIndex = pageIndex;
    page.width = kPageWidthPx;
    page.height = kPageHeightPx;
    page.widthPt = 595.28;
    page.heightPt = 841.89;
    page.dpiX = kPageDpi;
    page.dpiY = kPageDpi;
    page.marginsPx = {kMarginPx, kMarginPx, kMarginPx, kMarginPx};
    // Left, top, width and height, so both margins come off each side: 1240 - 236 = 1004 and 1754
    // - 236 = 1518.
    page.contentBoxPx = {kMarginPx, kMarginPx, kPageWidthPx - 2 * kMarginPx, kPageHeightPx - 2 * kMarginPx};
    page.headerDistancePx = 60;
    page.footerDistancePx = 60;
    page.layoutScore = 0.75;
    return page;
}

inline void addBody(PageAnalysis& page, Paragraph paragraph)
{
    // The size before the paragraph is added is the index it will get; with the two lines swapped
    // the block would point one past it.
    page.flowBlocks.push_back({FlowBlockParagraph, page.paragraphs.size()});
    page.paragraphs.push_back(std::move(paragraph));
}

inline void addTable(PageAnalysis& page, RecognizedTable table)
{
    // Tables are counted in their own list, so the first table has index 0 whatever number of
    // paragraphs came before.
    page.flowBlocks.push_back({FlowBlockTable, page.tables.size()});
    page.tables.push_back(std::move(table));
}

// Footer paragraphs on one visual row, left to right.
inline void addFooterRow(PageAnalysis& page, const std::vector<Paragraph>& members)
{
    // Footer paragraphs share the page's paragraph list with the body but get no flow block, which
    // keeps them out of the body text.
    FooterRow row;
    row.confidence = 0.9;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const std::size_t index = page.paragraphs.size();
        page.paragraphs.push_back(members[k]);
        page.footerOrder.push_back(index);
        row.paragraphIndexes.push_back(index);
        const Box& box = members[k].bbox;
        // The first member sets the box, since joining with a default box could stretch it. Later
        // ones widen it, and the new box is built in full before it is assigned, so the width
        // still uses the old left edge.
        row.bbox = k == 0 ? box
                          : Box{std::min(row.bbox.x, box.x), std::min(row.bbox.y, box.y),
                                std::max(row.bbox.x + row.bbox.width, box.x + box.width) - std::min(row.bbox.x, box.x),
                                std::max(row.bbox.y + row.bbox.height, box.y + box.height) - std::min(row.bbox.y, box.y)};
        // The stop stays 0 for now: it is measured from the row's left edge, which is known only
        // after the last member.
        row.items.push_back({index, 0.0, members[k].alignment});
    }
    // A right-aligned item ends at its stop; any other starts at it.
    for (std::size_t k = 1; k < row.items.size(); ++k) {
        const Box& box = page.paragraphs[row.items[k].paragraphIndex].bbox;
        const double stop = row.items[k].alignment == AlignRight ? box.x + box.width : box.x;
        // The page number of a report ends at 1122 and the row starts at 118, giving a stop of
        // 1004. The lower limit of 1 keeps the stop positive for an item at or left of the row's
        // edge.
        row.items[k].tabStopPx = std::max(1.0, stop - row.bbox.x);
    }
    page.footerRows.push_back(row);
}

// The pixel must hold as many bytes as the format needs, which is not checked. Rows follow each
// other without padding: 40 by 24 in three bytes makes 2880.
inline PageImage solidImage(int width, int height, int pixelFormat, std::vector<uint8_t> pixel)
{
    PageImage image;
    image.width = width;
    image.height = height;
    image.dpiX = kPageDpi;
    image.dpiY = kPageDpi;
    image.pixelFormat = pixelFormat;
    for (int i = 0; i < width * height; ++i) {
        image.ownedPixels.insert(image.ownedPixels.end(), pixel.begin(), pixel.end());
    }
    return image;
}

// A report page: a title, body paragraphs, a table with a merged header and
// a merged side cell, a picture and a footer row with the page number.
inline PageAnalysis reportPage(int pageIndex, bool withPicture = true)
{
    const int n = pageIndex + 1;
    PageAnalysis page = plannedPage(pageIndex);
    const double left = kMarginPx;
    const double width = kPageWidthPx - 2 * kMarginPx;
    addBody(page, plannedParagraph(2, {left, 130, width, 50}, {"Quarterly report " + std::to_string(n)},
                                   plannedStyle(18, true), AlignCenter));
    // The top edge of the next block. Four paragraphs move it from 200 to 680, the table ends at
    // 840, the closing paragraph runs from 880 to 944 and the picture from 980 to 1100, so nothing
    // overlaps, and the footer at 1640 stays clear.
    double y = 200;
    for (int k = 0; k < 4; ++k) {
        const std::string id = std::to_string(n) + "." + std::to_string(k + 1);
        // The text holds an ampersand and angle brackets, which a writer of XML has to escape, and
        // the third line mixes Chinese with digits.
        addBody(page, plannedParagraph(1, {left, y, width, 96},
                                       {"Paragraph " + id + " opens the section on sales & <costs>.",
                                        "It continues on a second line of the same paragraph " + id + ".",
                                        "第 " + std::to_string(n) + " 页的中文段落，第三行。"}));
        y += 120;
    }
    // Eight cells cover all twelve grid positions: the summary spans three columns, the region two
    // rows and the last cell two columns. The last cell also has two lines.
    addTable(page, plannedTable({left, y, width, 160}, 4, 3,
                                {{0, 0, 1, 3, "Summary " + std::to_string(n)},
                                 {1, 0, 2, 1, "Region A"},
                                 {1, 1, 1, 1, "North"},
                                 {1, 2, 1, 1, "12.5"},
                                 {2, 1, 1, 1, "South"},
                                 {2, 2, 1, 1, "7.25"},
                                 {3, 0, 1, 1, "Total"},
                                 {3, 1, 1, 2, "19.75\nchecked"}}));
    y += 200;
    addBody(page, plannedParagraph(1, {left, y, width, 64},
                                   {"Closing paragraph " + std::to_string(n) + " after the table.",
                                    "Its last line ends the body of page " + std::to_string(n) + "."}));
    if (withPicture) {
        VisualObject picture;
        picture.kind = VisualFigure;
        picture.bbox = {left + width - 200, y + 100, 200, 120};
        picture.image = solidImage(40, 24, Rgb24, {200, 40, 40});
        picture.zOrder = 10;
        picture.confidence = 0.8;
        // Pictures are kept apart from the flow blocks and are placed by their box alone.
        page.visualObjects.push_back(picture);
    }
    Paragraph mark = plannedParagraph(6, {left, 1640, 300, 24}, {"Vellumo test report"}, plannedStyle(9));
    Paragraph number = plannedParagraph(7, {left + width - 100, 1640, 100, 24}, {"Page " + std::to_string(n)},
                                        plannedStyle(9), AlignRight);
    // Given from left to right, as only items after the first get a tab stop.
    addFooterRow(page, {mark, number});
    return page;
}

// Page indexes start at 0 and the numbers in the texts at 1, so a page can be recognised by its
// words.
inline DocumentAnalysis reportDocument(int pages, bool withPictures = true)
{
    DocumentAnalysis document;
    document.id = "report";
    for (int i = 0; i < pages; ++i) {
        document.pages.push_back(reportPage(i, withPictures));
    }
    return document;
}

} // namespace doc::convert::testing
