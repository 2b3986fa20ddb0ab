/*
 * Turns planned page elements into WordprocessingML text by string concatenation; nothing is
 * parsed or checked afterwards, so the order in which pieces are appended is the element order
 * Word reads. Runs are the smallest piece: paragraphs and table cells are both built from them
 * through the same line helper, and tables assemble their rows from cell properties plus cell
 * content. The section builders share the helpers for footer reference and page geometry and
 * differ in how they treat section type, margins and columns. The functions keep no state between
 * calls, and their results depend only on their arguments.
 */
#include "doc-convert-core/office/docx_elements.h"

#include "doc-convert-core/office/docx_units.h"
#include "doc-convert-core/office/package_writer.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace doc::convert {

namespace {

// WordprocessingML calls justified text "both".
const char* alignmentWord(int alignment)
{
    // Only the justified case needs its own word here; the other alignments go through the shared
    // name function.
    return alignment == AlignJustified ? "both" : horizontalAlignmentName(alignment);
}

const char* borderStyleWord(int style)
{
    // Style 0 becomes "nil", which draws no line. A style without its own case falls back to a
    // single line, so an unknown value still gives valid XML.
    switch (style) {
    case 0:
        return "nil";
    case 2:
        return "dashed";
    default:
        return "single";
    }
}

// An attribute with a number: ` name="value"`.
void appendNumberAttribute(std::string& out, const char* name, int64_t value)
{
    // The leading space lets calls be chained directly after an element name or another attribute.
    // The caller opens and closes the element.
    out += ' ';
    out += name;
    out += "=\"";
    appendDecimal(out, value);
    out += '"';
}

void appendLineRuns(std::string& out, const OcrLine& line)
{
    // Words are joined with nothing between them, so a space between two words has to be part of
    // their text.
    for (const OcrWord& word : line.words) {
        out += buildDocxRunXml(word.text, word.style);
    }
}

bool containsAny(const std::string& text, std::initializer_list<const char*> pieces)
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [&text](const char* piece) { return text.find(piece) != std::string::npos; });
}

// Word shows Latin letters in w:ascii / w:hAnsi and CJK in w:eastAsia. A CJK
// face's Latin glyphs look foreign in a document, so a CJK family keeps the
// CJK slot and Latin text gets the usual face of the same kind: serif for Song,
// Kai, FangSong and Ming faces, sans for the rest. A Latin family is kept.
std::string latinFaceFor(const std::string& family)
{
    std::string lower = family;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of a UTF-8 name would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A byte with its high bit set means the name is not plain ASCII, for example a font name
    // written in Chinese characters. Such a name counts as CJK without being in the list below.
    const bool nonAscii = std::any_of(lower.begin(), lower.end(), [](char c) { return (c & 0x80) != 0; });
    const bool cjk = nonAscii || containsAny(lower, {"simsun", "simhei", "kaiti", "fangsong", "yahei", "dengxian",
                                                     "stsong", "stheiti", "stkaiti", "stfangsong", "pingfang",
                                                     "mingliu", "mincho", "ms gothic", "cjk", "noto sans sc",
                                                     "noto serif sc", "source han", "droid sans fallback",
                                                     "wenquanyi", "hiragino"});
    if (!cjk) {
        return family;
    }
    // The pieces are matched anywhere in the lowercased name. "SimSun" contains "sun" and gives
    // Times New Roman, while "SimHei" contains none of the pieces and gives Arial.
    const bool serif = containsAny(lower, {"sun", "song", "kai", "fang", "ming", "serif", "宋", "楷", "仿", "明"});
    return serif ? "Times New Roman" : "Arial";
}

bool hasPositiveMargin(const MarginsPx& m)
{
    // One positive side is enough. The callers then write all four sides, so the remaining ones
    // are set explicitly as well.
    return m.topPx > 0.0 || m.rightPx > 0.0 || m.bottomPx > 0.0 || m.leftPx > 0.0;
}

int32_t gridColumnTwips(const RecognizedTable& table, int column, double dpiX)
{
    // A column without a planned width counts as 0 instead of reading past the vector. The table
    // grid and the cell widths both use this function, so they agree on such columns.
    if (column < 0 || static_cast<std::size_t>(column) >= table.columnWidths.size()) {
        return 0;
    }
    return docxTwipsAtLeastOne(table.columnWidths[static_cast<std::size_t>(column)], dpiX);
}

// The page width and height in twips as w:pgSz writes them.
std::pair<int64_t, int64_t> pageSizeTwips(const PageAnalysis& page)
{
    // The negated comparison also catches NaN, which "<= 0.0" would let through. One unusable side
    // makes both sizes 0.
    if (!(page.widthPt > 0.0) || !(page.heightPt > 0.0)) {
        return {0, 0};
    }
    // A twip is a twentieth of a point, so a page of 612 by 792 points becomes 12240 by 15840. The
    // lower limit of 1 keeps a tiny but positive page from being rounded to 0.
    return {std::max<int64_t>(1, truncatedHalfUp(page.widthPt * 20.0)),
            std::max<int64_t>(1, truncatedHalfUp(page.heightPt * 20.0))};
}

void appendPageGeometry(std::string& out, const PageAnalysis& page, bool zeroMargins)
{
    const auto [widthTwips, heightTwips] = pageSizeTwips(page);
    out += "<w:pgSz";
    appendNumberAttribute(out, "w:w", widthTwips);
    appendNumberAttribute(out, "w:h", heightTwips);
    // The flag only adds the attribute; width and height are not swapped, so the page must already
    // carry its sizes as they appear in landscape.
    if (page.landscape) {
        out += " w:orient=\"landscape\"";
    }
    out += "/><w:pgMar";
    const MarginsPx& m = page.marginsPx;
    // Top, bottom, header and footer distances are vertical and use dpiY, left and right use dpiX.
    // Mixing them up would show only on pages whose two resolutions differ.
    appendNumberAttribute(out, "w:top", zeroMargins ? 0 : docxTwips(m.topPx, page.dpiY));
    appendNumberAttribute(out, "w:right", zeroMargins ? 0 : docxTwips(m.rightPx, page.dpiX));
    appendNumberAttribute(out, "w:bottom", zeroMargins ? 0 : docxTwips(m.bottomPx, page.dpiY));
    appendNumberAttribute(out, "w:left", zeroMargins ? 0 : docxTwips(m.leftPx, page.dpiX));
    appendNumberAttribute(out, "w:header", zeroMargins ? 0 : docxTwips(page.headerDistancePx, page.dpiY));
    appendNumberAttribute(out, "w:footer", zeroMargins ? 0 : docxTwips(page.footerDistancePx, page.dpiY));
    out += " w:gutter=\"0\"/>";
}

void appendFooterReference(std::string& out, std::string_view footerRelationshipId)
{
    // An empty id means the section names no footer. The "r:" prefix used below must be bound to
    // the relationships namespace by the document that receives this text.
    if (!footerRelationshipId.empty()) {
        out += "<w:footerReference w:type=\"default\" r:id=\"";
        out += footerRelationshipId;
        out += "\"/>";
    }
}

} // namespace

std::string buildDocxRunXml(std::string_view text, const TextStyle& font)
{
    std::string out;
    if (text.empty()) {
        return out;
    }
    out += "<w:r><w:rPr>";
    if (!font.fontFamily.empty()) {
        const std::string latin = escapeXml(latinFaceFor(font.fontFamily));
        out += "<w:rFonts w:ascii=\"" + latin + "\" w:hAnsi=\"" + latin + "\" w:eastAsia=\"" +
               escapeXml(font.fontFamily) + "\"/>";
    }
    // WordprocessingML's run property sequence: faces, weight, slant, colour, size, underline.
    if (font.bold) {
        out += "<w:b/><w:bCs/>";
    }
    if (font.italic) {
        out += "<w:i/><w:iCs/>";
    }
    if (!font.color.empty()) {
        out += "<w:color w:val=\"" + font.color + "\"/>";
    }
    if (font.fontSizePt > 0.0) {
        // w:sz counts half points, so 10.5 points is written as 21. w:szCs repeats the size for
        // complex scripts, as w:bCs and w:iCs do for weight and slant.
        const int64_t halfPoints = truncatedHalfUp(font.fontSizePt * 2.0);
        out += "<w:sz";
        appendNumberAttribute(out, "w:val", halfPoints);
        out += "/><w:szCs";
        appendNumberAttribute(out, "w:val", halfPoints);
        out += "/>";
    }
    if (font.underline) {
        out += "<w:u w:val=\"single\"/>";
    }
    // Without xml:space="preserve" Word drops spaces at the start and end of the text, and
    // neighbouring words would run together.
    out += "</w:rPr><w:t xml:space=\"preserve\">";
    out += escapeXml(text);
    out += "</w:t></w:r>";
    return out;
}

std::string buildDocxParagraphXml(const Paragraph& paragraph, double dpiX, double dpiY)
{
    // A paragraph without lines becomes a bare element, so its spacing, indents and alignment are
    // not written.
    if (paragraph.lines.empty()) {
        return "<w:p/>";
    }
    // WordprocessingML's paragraph property sequence: tab stops, spacing, indents, alignment.
    std::string out = "<w:p><w:pPr>";
    if (!paragraph.tabStopsPx.empty()) {
        out += "<w:tabs>";
        for (const double stop : paragraph.tabStopsPx) {
            out += "<w:tab w:val=\"left\"";
            appendNumberAttribute(out, "w:pos", docxTwips(stop, dpiX));
            out += "/>";
        }
        out += "</w:tabs>";
    }
    out += "<w:spacing";
    appendNumberAttribute(out, "w:before", docxTwips(paragraph.spaceBeforePx, dpiY));
    appendNumberAttribute(out, "w:after", docxTwips(paragraph.spaceAfterPx, dpiY));
    // Without a positive line spacing both w:line and its rule are left out, and the spacing comes
    // from the document's defaults. With "exact" Word keeps the height even if a larger glyph is
    // cut off.
    if (paragraph.lineSpacingPx > 0.0) {
        appendNumberAttribute(out, "w:line", docxTwips(paragraph.lineSpacingPx, dpiY));
        out += " w:lineRule=\"exact\"";
    }
    out += "/>";
    if (paragraph.firstLineIndentPx != 0.0 || paragraph.hangingIndentPx != 0.0 || paragraph.leftIndentPx != 0.0 ||
        paragraph.rightIndentPx != 0.0) {
        out += "<w:ind";
        // First-line and hanging indents exclude each other in WordprocessingML, so the first-line
        // indent wins when both are set.
        if (paragraph.firstLineIndentPx != 0.0) {
            appendNumberAttribute(out, "w:firstLine", docxTwips(paragraph.firstLineIndentPx, dpiX));
        } else if (paragraph.hangingIndentPx != 0.0) {
            appendNumberAttribute(out, "w:hanging", docxTwips(paragraph.hangingIndentPx, dpiX));
        }
        if (paragraph.leftIndentPx != 0.0) {
            appendNumberAttribute(out, "w:left", docxTwips(paragraph.leftIndentPx, dpiX));
        }
        if (paragraph.rightIndentPx != 0.0) {
            appendNumberAttribute(out, "w:right", docxTwips(paragraph.rightIndentPx, dpiX));
        }
        out += "/>";
    }
    out += "<w:jc w:val=\"";
    out += alignmentWord(paragraph.alignment);
    out += "\"/>";
    out += "</w:pPr>";
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        // With tab stops the lines are pieces of one row, and each piece after the first starts
        // with a tab: three lines give two tabs. Otherwise a break is written only if line breaks
        // are to be kept; failing that, the runs follow each other directly and Word wraps the
        // text itself.
        if (i > 0 && !paragraph.tabStopsPx.empty()) {
            out += "<w:r><w:tab/></w:r>";
        } else if (i > 0 && paragraph.preserveLineBreaks) {
            out += "<w:r><w:br/></w:r>";
        }
        appendLineRuns(out, paragraph.lines[i]);
    }
    out += "</w:p>";
    return out;
}

std::string buildDocxSpacerParagraphXml(double heightPx, double dpiY)
{
    // A resolution that is zero, negative or NaN cannot be converted, so no spacer is written.
    if (!(dpiY > 0.0)) {
        return {};
    }
    const int32_t twips = docxTwips(heightPx, dpiY);
    if (twips < 1) {
        return {};
    }
    std::string out = "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"";
    // The height comes from the exact line height of the empty paragraph, with the spacing before
    // and after set to 0 so that nothing adds to it. With 1440 twips to the inch, 30 pixels at 150
    // dpi are 288 twips.
    appendNumberAttribute(out, "w:line", twips);
    out += " w:lineRule=\"exact\"/></w:pPr></w:p>";
    return out;
}

std::string buildDocxTableBlockXml(const RecognizedTable& table, double dpiX, double dpiY)
{
    // A table in the text flow has no space before or after of its own in WordprocessingML, so the
    // gaps are made from empty paragraphs around it.
    return buildDocxSpacerParagraphXml(table.planned.spaceBeforePx, dpiY) + buildDocxTableXml(table, dpiX, dpiY) +
           buildDocxSpacerParagraphXml(table.planned.spaceAfterPx, dpiY);
}

std::string buildDocxTableXml(const RecognizedTable& table, double dpiX, double dpiY)
{
    if (table.rows < 1 || table.cols < 1) {
        return {};
    }
    const TableLayoutPlan& plan = table.planned;
    std::string out = "<w:tbl><w:tblPr><w:tblW";
    appendNumberAttribute(out, "w:w", plan.widthPx > 0.0 ? docxTwipsAtLeastOne(plan.widthPx, dpiX) : 0);
    out += " w:type=\"dxa\"/>";
    if (plan.leftIndentPx > 0.0) {
        out += "<w:tblInd";
        appendNumberAttribute(out, "w:w", docxTwips(plan.leftIndentPx, dpiX));
        out += " w:type=\"dxa\"/>";
    }
    if (plan.fixedLayout) {
        out += "<w:tblLayout w:type=\"fixed\"/>";
    }
    out += "</w:tblPr><w:tblGrid>";
    // The grid gets one entry for each column, even where the width is missing, because w:gridSpan
    // in the cells counts these entries.
    for (int c = 0; c < table.cols; ++c) {
        out += "<w:gridCol";
        appendNumberAttribute(out, "w:w", gridColumnTwips(table, c, dpiX));
        out += "/>";
    }
    out += "</w:tblGrid>";

    // The first cell in list order anchored at each slot, and the first that
    // covers it from an earlier row; -1 where there is none.
    const auto rows = static_cast<std::size_t>(table.rows);
    const auto cols = static_cast<std::size_t>(table.cols);
    std::vector<int> anchoredAt(rows * cols, -1);
    std::vector<int> coveredFromAbove(rows * cols, -1);
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
        const TableCell& cell = table.cells[i];
        // A cell anchored outside the table is left out here, which also keeps the index computed
        // below within the vectors.
        if (cell.row < 0 || cell.col < 0 || cell.row >= table.rows || cell.col >= table.cols) {
            continue;
        }
        int& anchor = anchoredAt[static_cast<std::size_t>(cell.row) * cols + static_cast<std::size_t>(cell.col)];
        if (anchor < 0) {
            anchor = static_cast<int>(i);
        }
        // The sums are made in 64 bits so that a very large span cannot overflow, then cut at the
        // table's edge. In a table of three rows, a cell at row 1 with a span of 5 ends at row 3.
        const int64_t rowEnd = std::min<int64_t>(int64_t(cell.row) + cell.rowSpan, table.rows);
        const int64_t colEnd = std::min<int64_t>(int64_t(cell.col) + cell.colSpan, table.cols);
        // The cell's own row is not marked, since the writing loop steps over its columns by the
        // column span. In a 3 by 3 table, a cell at row 0, column 1 spanning two rows and two
        // columns marks slots 4 and 5, which are columns 1 and 2 of row 1.
        for (int64_t r = cell.row + 1; r < rowEnd; ++r) {
            for (int64_t c = cell.col; c < colEnd; ++c) {
                int& cover = coveredFromAbove[static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c)];
                if (cover < 0) {
                    cover = static_cast<int>(i);
                }
            }
        }
    }

    for (int r = 0; r < table.rows; ++r) {
        out += "<w:tr><w:trPr><w:trHeight";
        const double height =
            static_cast<std::size_t>(r) < table.rowHeights.size() ? table.rowHeights[static_cast<std::size_t>(r)] : 0.0;
        appendNumberAttribute(out, "w:val", docxTwips(height, dpiY));
        // An exact height cuts off content that is too tall, while "atLeast" lets the row grow. A
        // row without a planned height gets 0.
        out += plan.exactRowHeights ? " w:hRule=\"exact\"/>" : " w:hRule=\"atLeast\"/>";
        out += "</w:trPr>";
        int c = 0;
        while (c < table.cols) {
            const std::size_t slot = static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c);
            // An anchored cell is looked up before a covering one, so where both claim a slot the
            // cell that starts there is written.
            if (anchoredAt[slot] >= 0) {
                const TableCell& cell = table.cells[static_cast<std::size_t>(anchoredAt[slot])];
                out += "<w:tc>" + buildDocxCellPropertiesXml(table, &cell, false, dpiX, dpiY) +
                       buildDocxCellContentXml(&cell, dpiY) + "</w:tc>";
                // The step is at least 1, so a span of zero or less cannot stall the loop.
                c += std::max(1, cell.colSpan);
            } else if (coveredFromAbove[slot] >= 0) {
                const TableCell& cell = table.cells[static_cast<std::size_t>(coveredFromAbove[slot])];
                // A vertical merge needs a cell in each row it passes through. Only the leftmost
                // covered column writes it, as its w:gridSpan already stands for the columns to
                // the right. In the 3 by 3 example, row 1 writes the continuation at column 1 and
                // moves on to column 3, the end of the row.
                if (cell.col == c) {
                    out += "<w:tc>" + buildDocxCellPropertiesXml(table, &cell, true, dpiX, dpiY) +
                           buildDocxCellContentXml(nullptr, dpiY) + "</w:tc>";
                    c += std::max(1, cell.colSpan);
                } else {
                    ++c;
                }
            } else {
                // A slot that no cell claims gets an empty filler cell, otherwise the cells after
                // it would slide to the left.
                out += "<w:tc>" + buildDocxCellPropertiesXml(table, nullptr, false, dpiX, dpiY) +
                       buildDocxCellContentXml(nullptr, dpiY) + "</w:tc>";
                ++c;
            }
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    return out;
}

std::string buildDocxCellPropertiesXml(const RecognizedTable& table, const TableCell* cell, bool continuation,
                                       double dpiX, double dpiY)
{
    std::string out = "<w:tcPr>";
    // A filler cell has no span, borders or fill to take over, so only the table's default margins
    // apply.
    if (cell == nullptr) {
        if (hasPositiveMargin(table.planned.cellMarginsPx)) {
            out += buildDocxCellMarginsXml(table.planned.cellMarginsPx, dpiX, dpiY);
        }
        out += "</w:tcPr>";
        return out;
    }
    // WordprocessingML's cell property sequence: width, span, merge, borders, fill, margins, alignment.
    const int start = std::max(0, cell->col);
    int64_t width = 0;
    if (start < table.cols) {
        const int64_t end = std::min<int64_t>(int64_t(start) + std::max(1, cell->colSpan), table.cols);
        for (int64_t c = start; c < end; ++c) {
            // The width is summed from columns already converted to twips, not converted from the
            // total in pixels, so it equals the sum of the matching w:gridCol values without a
            // rounding difference.
            width += gridColumnTwips(table, static_cast<int>(c), dpiX);
        }
    }
    if (width > 0) {
        out += "<w:tcW";
        appendNumberAttribute(out, "w:w", width);
        out += " w:type=\"dxa\"/>";
    }
    if (cell->colSpan > 1) {
        out += "<w:gridSpan";
        appendNumberAttribute(out, "w:val", cell->colSpan);
        out += "/>";
    }
    // A w:vMerge without a value continues the merge begun by "restart" in the row above. The
    // continuation is built from the same cell as its start, so the column span, which Word needs
    // to match the two, stays the same, and so do borders and fill.
    if (continuation) {
        out += "<w:vMerge/>";
    } else if (cell->rowSpan > 1) {
        out += "<w:vMerge w:val=\"restart\"/>";
    }
    out += "<w:tcBorders>" + buildDocxBorderXml("top", cell->borderTop) + buildDocxBorderXml("left", cell->borderLeft) +
           buildDocxBorderXml("bottom", cell->borderBottom) + buildDocxBorderXml("right", cell->borderRight) +
           "</w:tcBorders>";
    if (!cell->fillColor.empty()) {
        // The schema requires a pattern; "clear" shows the fill alone.
        out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + cell->fillColor + "\"/>";
    }
    // The cell's own margins replace the table's as a whole, not side by side. A cell with only a
    // left margin gets 0 for the other three sides, even if the table plans more.
    if (hasPositiveMargin(cell->marginsPx)) {
        out += buildDocxCellMarginsXml(cell->marginsPx, dpiX, dpiY);
    } else if (hasPositiveMargin(table.planned.cellMarginsPx)) {
        out += buildDocxCellMarginsXml(table.planned.cellMarginsPx, dpiX, dpiY);
    }
    out += "<w:vAlign w:val=\"";
    out += verticalAlignmentName(cell->verticalAlignment);
    out += "\"/>";
    out += "</w:tcPr>";
    return out;
}

std::string buildDocxCellContentXml(const TableCell* cell, double dpiY)
{
    std::string alignment = "<w:jc w:val=\"";
    alignment += alignmentWord(cell != nullptr ? cell->alignment : AlignLeft);
    alignment += "\"/>";
    std::string properties = "<w:pPr>";
    std::string out;
    // With a known line spacing each line becomes its own paragraph of exact height, which keeps
    // the recognized line positions. The test for lines matters because a w:tc must hold at least
    // one paragraph, and this branch would write none for an empty cell.
    if (cell != nullptr && cell->lineSpacingPx > 0.0 && !cell->lines.empty()) {
        properties += "<w:spacing w:before=\"0\" w:after=\"0\"";
        appendNumberAttribute(properties, "w:line", docxTwips(cell->lineSpacingPx, dpiY));
        properties += " w:lineRule=\"exact\"/>" + alignment + "</w:pPr>";
        for (const OcrLine& line : cell->lines) {
            out += "<w:p>" + properties;
            appendLineRuns(out, line);
            out += "</w:p>";
        }
        return out;
    }
    // The other case is a single paragraph with the lines separated by breaks. It is written even
    // for a null cell or one without lines, so the cell still has the paragraph Word requires.
    out = "<w:p>" + properties + alignment + "</w:pPr>";
    if (cell != nullptr) {
        for (std::size_t i = 0; i < cell->lines.size(); ++i) {
            if (i > 0) {
                out += "<w:r><w:br/></w:r>";
            }
            appendLineRuns(out, cell->lines[i]);
        }
    }
    out += "</w:p>";
    return out;
}

std::string buildDocxBorderXml(std::string_view side, const CellBorder& border)
{
    std::string out = "<w:";
    out += side;
    out += " w:val=\"";
    out += borderStyleWord(border.style);
    out += '"';
    // w:sz counts eighths of a point, so a line width of 1 is written as 4, which is half a point.
    // Negative widths are raised to 0.
    appendNumberAttribute(out, "w:sz", std::max<int64_t>(0, truncatedHalfUp(border.lineWidth * 4.0)));
    out += " w:color=\"" + border.color + "\"/>";
    return out;
}

std::string buildDocxCellMarginsXml(const MarginsPx& margins, double dpiX, double dpiY)
{
    // The sides follow the schema's order of top, left, bottom, right, which differs from the
    // order used for page margins. The type "dxa" says the values are in twips.
    std::string out = "<w:tcMar><w:top";
    appendNumberAttribute(out, "w:w", docxTwips(margins.topPx, dpiY));
    out += " w:type=\"dxa\"/><w:left";
    appendNumberAttribute(out, "w:w", docxTwips(margins.leftPx, dpiX));
    out += " w:type=\"dxa\"/><w:bottom";
    appendNumberAttribute(out, "w:w", docxTwips(margins.bottomPx, dpiY));
    out += " w:type=\"dxa\"/><w:right";
    appendNumberAttribute(out, "w:w", docxTwips(margins.rightPx, dpiX));
    out += " w:type=\"dxa\"/></w:tcMar>";
    return out;
}

std::string buildDocxSectionPropertiesXml(const PageAnalysis& page, bool zeroMargins,
                                          std::string_view footerRelationshipId, bool nextPage)
{
    std::string out = "<w:sectPr>";
    // The schema wants the footer reference first, then the section type, then page size and
    // margins. The column section below keeps the same order and puts its columns last.
    appendFooterReference(out, footerRelationshipId);
    // Without a w:type element Word treats the section as starting on a new page, so the flag only
    // makes that explicit.
    if (nextPage) {
        out += "<w:type w:val=\"nextPage\"/>";
    }
    appendPageGeometry(out, page, zeroMargins);
    out += "</w:sectPr>";
    return out;
}

std::string buildDocxColumnSectionXml(const PageAnalysis& page, std::string_view footerRelationshipId,
                                      const WordSection* section, bool continuous)
{
    std::string out = "<w:sectPr>";
    appendFooterReference(out, footerRelationshipId);
    // "continuous" starts the section on the page where the previous one ended, which lets several
    // column layouts share a page.
    out += continuous ? "<w:type w:val=\"continuous\"/>" : "<w:type w:val=\"nextPage\"/>";
    appendPageGeometry(out, page, false);
    if (section == nullptr || section->columns.size() < 2) {
        out += "<w:cols w:num=\"1\"/>";
    } else {
        const WordColumn& first = section->columns[0];
        const WordColumn& second = section->columns[1];
        const int64_t pageWidth = pageSizeTwips(page).first;
        int64_t gap = 0;
        int64_t margins = 0;
        int64_t firstWidth = 0;
        // Without a usable resolution the pixel positions cannot be converted. Gap, margins and
        // first width then stay 0, and the second column gets the whole page width.
        if (page.dpiX > 0.0) {
            const double firstRight = first.bbox.x + first.bbox.width;
            gap = docxTwips(second.bbox.x - firstRight, page.dpiX);
            margins = docxTwips(page.marginsPx.rightPx + page.marginsPx.leftPx, page.dpiX);
            // The first width runs from the left page margin, where Word starts the column, and
            // not from the left edge of the column's own box. The columns must be listed from left
            // to right for this and the gap to come out positive.
            firstWidth = docxTwips(firstRight - page.marginsPx.leftPx, page.dpiX);
        }
        // The second column takes what is left, so the parts add up exactly to the page width and
        // rounding ends up here. On a page 12240 twips wide at 100 dpi, with margins of 100
        // pixels, a first column ending at 400 and a second starting at 450, the gap is 720, the
        // margins 2880 and the first width 4320, which leaves 4320.
        const int64_t secondWidth = pageWidth - (gap + margins + firstWidth);
        // w:equalWidth="0" makes Word use the widths given here instead of dividing the space
        // evenly. The gap belongs to the first column, as w:space is the distance to the column
        // after it.
        out += "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col";
        appendNumberAttribute(out, "w:w", firstWidth);
        appendNumberAttribute(out, "w:space", gap);
        out += "/><w:col";
        appendNumberAttribute(out, "w:w", secondWidth);
        out += " w:space=\"0\"/></w:cols>";
    }
    out += "</w:sectPr>";
    return out;
}

} // namespace doc::convert
