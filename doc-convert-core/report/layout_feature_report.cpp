/*
 * Writes a JSON report that sets the layout of a source analysis beside that of a planned one. For
 * each page the given extractor computes features, and the writers merge them with the page's own
 * paragraphs, tables, visual objects and footer rows. The nested writers share one stream, whose
 * number format is set once at the top, and each object closes when its JsonMembers leaves scope.
 * The text is built in memory and handed on for writing at the end.
 */
#include "doc-convert-core/report/layout_feature_report.h"

#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/page_feature_extraction.h"
#include "doc-convert-core/report/json_text.h"
#include "doc-convert-core/report/report_files.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

namespace doc::convert {

// Breaks are added only once some text exists, so leading empty lines vanish while later ones
// stay: "", "a", "b" gives "a\nb", but "a", "", "b" gives "a\n\nb".
std::string paragraphText(const Paragraph& paragraph)
{
    std::string text;
    for (const OcrLine& line : paragraph.lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line.text;
    }
    return text;
}

namespace {

using Members = JsonMembers;

void writeMargins(std::ostream& out, const MarginsPx& margins)
{
    Members m(out);
    m.number("topPx", margins.topPx);
    m.number("rightPx", margins.rightPx);
    m.number("bottomPx", margins.bottomPx);
    m.number("leftPx", margins.leftPx);
}

// The type picks the format: integral sizes print as whole numbers, others in the stream's fixed
// format, such as 1700 against 612.000. Width and height must have the same type for the template
// to be deduced.
template <typename Number>
void writeSize(std::ostream& out, Number width, Number height)
{
    Members m(out);
    if constexpr (std::is_integral_v<Number>) {
        m.integer("width", width);
        m.integer("height", height);
    } else {
        m.number("width", width);
        m.number("height", height);
    }
}

// "[\n" + entries on their own lines at eight spaces + "\n      ]".
template <typename Items, typename WriteItem>
void writeMultiLineList(std::ostream& out, const Items& items, WriteItem writeItem)
{
    // writeItem receives the position and the item and must write exactly one JSON value to this
    // same stream. An empty list leaves only white space between the brackets, which is still
    // valid JSON.
    out << "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out << ",\n";
        }
        out << "        ";
        writeItem(i, items[i]);
    }
    out << "\n      ]";
}

double plannedFontSize(const Paragraph& paragraph)
{
    double size = paragraph.style.fontSizePt;
    for (const OcrLine& line : paragraph.lines) {
        for (const OcrWord& word : line.words) {
            // Words without a positive size are passed over, so if no word has one, the
            // paragraph's own size stands.
            if (word.style.fontSizePt > 0.0) {
                size = std::max(size, word.style.fontSizePt);
            }
        }
    }
    return size;
}

// Values go out as they are, without being recalculated. Counts use integer so that they carry no
// decimals, and a measurement that is not finite becomes null.
void writeParagraphFeatures(std::ostream& out, const ParagraphFeatures& f)
{
    Members m(out);
    m.number("medianLineHeightPx", f.medianLineHeightPx);
    m.number("medianInkHeightPx", f.medianInkHeightPx);
    m.number("rawFontEvidencePt", f.rawFontEvidencePt);
    m.number("fontEvidenceConfidence", f.fontEvidenceConfidence);
    m.number("sourceHeightFontPt", f.sourceHeightFontPt);
    m.number("sourceWidthFontPt", f.sourceWidthFontPt);
    m.number("sourceMinWidthFontPt", f.sourceMinWidthFontPt);
    m.number("sourceMaxWidthFontPt", f.sourceMaxWidthFontPt);
    m.number("longestSourceLineWidthPx", f.longestSourceLineWidthPx);
    m.integer("sourceWidthEvidenceCount", f.sourceWidthEvidenceCount);
    m.number("sourceLineSpacingPx", f.sourceLineSpacingPx);
    m.number("sourceWordLineBoxPx", f.sourceWordLineBoxPx);
    m.number("medianLineTopStepPx", f.medianLineTopStepPx);
    m.integer("lineSpacingEvidenceCount", f.lineSpacingEvidenceCount);
    m.number("lineSpacingEvidenceConfidence", f.lineSpacingEvidenceConfidence);
    m.number("inferredLineSpacingPx", f.inferredLineSpacingPx);
    m.number("inferredLineSpacingMultiple", f.inferredLineSpacingMultiple);
    m.number("rawGapBeforePx", f.rawGapBeforePx);
    m.number("rawGapAfterPx", f.rawGapAfterPx);
    m.integer("estimatedBlankLinesBefore", f.estimatedBlankLinesBefore);
    m.integer("estimatedBlankLinesAfter", f.estimatedBlankLinesAfter);
    m.number("inferredFontSizePt", f.inferredFontSizePt);
    m.number("firstLineLeftPx", f.firstLineLeftPx);
    m.number("continuationLineLeftPx", f.continuationLineLeftPx);
    m.number("inferredLeftIndentPx", f.inferredLeftIndentPx);
    m.number("inferredFirstLineIndentPx", f.inferredFirstLineIndentPx);
    m.number("inferredHangingIndentPx", f.inferredHangingIndentPx);
    m.text("alignmentHint", horizontalAlignmentName(f.alignmentHint));
    m.number("alignmentConfidence", f.alignmentConfidence);
}

// `index` must be the paragraph's position in the page's list, since it is both reported and used
// to look up the features.
void writeParagraph(std::ostream& out, std::size_t index, const Paragraph& paragraph,
                    const PageLayoutFeatures& features)
{
    Members m(out);
    m.integer("index", static_cast<long long>(index));
    m.text("role", textRoleName(paragraph.role));
    m.number("roleConfidence", paragraph.roleConfidence);
    m.text("roleEvidence", paragraph.roleEvidence);
    m.text("text", paragraphText(paragraph));
    writeJsonBox(m.key("bbox"), paragraph.bbox);
    // This is the same stream as `out`. The array brackets and commas are written by hand because
    // JsonMembers covers objects only.
    std::ostream& lines = m.key("lines");
    lines << '[';
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        const OcrLine& line = paragraph.lines[i];
        if (i > 0) {
            lines << ',';
        }
        // Destroyed at the end of each pass, so the line's closing brace is out before the next
        // comma or the closing bracket.
        Members l(lines);
        l.integer("index", static_cast<long long>(i));
        l.text("text", line.text);
        writeJsonBox(l.key("bbox"), {line.x, line.y, line.width, line.height});
    }
    lines << ']';
    {
        // The enclosing block ends this object before the next key is written; without it,
        // "features" would end up inside "planned".
        Members p(m.key("planned"));
        p.text("alignment", horizontalAlignmentName(paragraph.alignment));
        p.number("fontSizePt", plannedFontSize(paragraph));
        p.number("lineSpacingPx", paragraph.lineSpacingPx);
        p.number("spaceBeforePx", paragraph.spaceBeforePx);
        p.number("spaceAfterPx", paragraph.spaceAfterPx);
        p.number("leftIndentPx", paragraph.leftIndentPx);
        p.number("firstLineIndentPx", paragraph.firstLineIndentPx);
        p.number("hangingIndentPx", paragraph.hangingIndentPx);
    }
    // When the lookup finds nothing the key is left out altogether, so a reader must treat
    // "features" as optional.
    if (const ParagraphFeatures* f = features.findParagraph(index)) {
        writeParagraphFeatures(m.key("features"), *f);
    }
}

// tableFeatures may be null, in which case the cell is written without a "features" member.
void writeCell(std::ostream& out, const TableCell& cell, const TableFeatures* tableFeatures)
{
    Members m(out);
    m.integer("row", cell.row);
    m.integer("col", cell.col);
    m.integer("rowSpan", cell.rowSpan);
    m.integer("colSpan", cell.colSpan);
    m.text("text", cell.text);
    writeJsonBox(m.key("bbox"), cell.bbox);
    m.text("alignment", horizontalAlignmentName(cell.alignment));
    m.text("verticalAlignment", verticalAlignmentName(cell.verticalAlignment));
    m.number("lineSpacingPx", cell.lineSpacingPx);
    writeMargins(m.key("marginsPx"), cell.marginsPx);
    // Cells are matched by row and column, not by their place in the list, so the order of
    // table.cells does not matter here.
    const TableCellFeatures* f = tableFeatures != nullptr ? tableFeatures->findCell(cell.row, cell.col) : nullptr;
    if (f != nullptr) {
        // Declared inside the branch, so it closes before the cell's own object does.
        Members c(m.key("features"));
        writeJsonBox(c.key("textBox"), f->textBox);
        c.number("medianLineHeightPx", f->medianLineHeightPx);
        c.number("medianLineTopStepPx", f->medianLineTopStepPx);
        c.integer("lineSpacingEvidenceCount", f->lineSpacingEvidenceCount);
        c.number("lineSpacingEvidenceConfidence", f->lineSpacingEvidenceConfidence);
        c.number("textHeightRatio", f->textHeightRatio);
        c.number("topGapPx", f->topGapPx);
        c.number("bottomGapPx", f->bottomGapPx);
        c.text("verticalAlignmentHint", verticalAlignmentName(f->verticalAlignmentHint));
        c.number("verticalAlignmentConfidence", f->verticalAlignmentConfidence);
    }
}

// `index` is the table's position in the page's list and selects its features, which are then
// shared by its cells.
void writeTable(std::ostream& out, std::size_t index, const RecognizedTable& table, const PageLayoutFeatures& features)
{
    Members m(out);
    m.integer("index", static_cast<long long>(index));
    m.integer("rows", table.rows);
    m.integer("cols", table.cols);
    writeJsonBox(m.key("bbox"), table.bbox);
    {
        Members p(m.key("planned"));
        p.flag("fixedLayout", table.planned.fixedLayout);
        p.flag("exactRowHeights", table.planned.exactRowHeights);
        p.number("widthPx", table.planned.widthPx);
        p.number("leftIndentPx", table.planned.leftIndentPx);
        p.number("spaceBeforePx", table.planned.spaceBeforePx);
        p.number("spaceAfterPx", table.planned.spaceAfterPx);
        // These sizes come from the table itself, not from table.planned. The same key names
        // appear again under "features" with the extractor's values, so the two sets can be
        // compared.
        writeJsonNumberArray(p.key("columnWidthsPx"), table.columnWidths);
        writeJsonNumberArray(p.key("rowHeightsPx"), table.rowHeights);
    }
    // The pointer is kept beyond the table's own "features" because each cell needs it; null
    // leaves them out for the table and its cells alike.
    const TableFeatures* tableFeatures = features.findTable(index);
    if (tableFeatures != nullptr) {
        Members f(m.key("features"));
        writeJsonNumberArray(f.key("columnWidthsPx"), tableFeatures->columnWidthsPx);
        writeJsonNumberArray(f.key("rowHeightsPx"), tableFeatures->rowHeightsPx);
    }
    std::ostream& cells = m.key("cells");
    cells << '[';
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
        if (i > 0) {
            cells << ',';
        }
        writeCell(cells, table.cells[i], tableFeatures);
    }
    cells << ']';
}

// Page-wide values come first, then the lists. The list lambdas write to `out`, which is the very
// stream m.key returns, so their output falls in the right place.
void writeFeatures(std::ostream& out, const PageAnalysis& page, const PageLayoutFeatures& f)
{
    Members m(out);
    writeJsonBox(m.key("mainContentBoxPx"), f.mainContentBoxPx);
    writeJsonBox(m.key("flowContentBoxPx"), f.flowContentBoxPx);
    writeMargins(m.key("pageMarginsPx"), f.pageMarginsPx);
    m.number("typicalLineHeightPx", f.typicalLineHeightPx);
    m.number("typicalInkHeightPx", f.typicalInkHeightPx);
    m.number("rawMainBodyFontPt", f.rawMainBodyFontPt);
    m.number("mainBodyFontPt", f.mainBodyFontPt);
    m.integer("bodyFontEvidenceCount", f.bodyFontEvidenceCount);
    m.integer("bodyInkEvidenceCount", f.bodyInkEvidenceCount);
    m.flag("bodyFontUsesInkEvidence", f.bodyFontUsesInkEvidence);
    m.number("bodyFontConfidence", f.bodyFontConfidence);
    m.number("bodyLineSpacingPx", f.bodyLineSpacingPx);
    m.number("bodyLineSpacingMultiple", f.bodyLineSpacingMultiple);
    m.number("bodyLineSpacingConfidence", f.bodyLineSpacingConfidence);
    m.flag("hasCenteredTitle", f.hasCenteredTitle);
    // The item's place in the flow is ignored: the index reported is the block's own, to be read
    // together with its kind.
    writeMultiLineList(m.key("flowBlocks"), f.flowBlocks, [&](std::size_t, const FlowBlockFeatures& block) {
        Members b(out);
        // Any kind other than a table is reported as a paragraph.
        b.text("kind", block.kind == FlowBlockTable ? "table" : "paragraph");
        b.integer("index", static_cast<long long>(block.index));
        writeJsonBox(b.key("bbox"), block.bbox);
        b.number("rawGapBeforePx", block.rawGapBeforePx);
        b.number("rawGapAfterPx", block.rawGapAfterPx);
        b.integer("estimatedBlankLinesBefore", block.estimatedBlankLinesBefore);
        b.integer("estimatedBlankLinesAfter", block.estimatedBlankLinesAfter);
    });
    // The full list is walked in order, so `i` is the paragraph's true position; filtering or
    // sorting here would attach the wrong features.
    writeMultiLineList(m.key("paragraphs"), page.paragraphs,
                       [&](std::size_t i, const Paragraph& paragraph) { writeParagraph(out, i, paragraph, f); });
    writeMultiLineList(m.key("tables"), page.tables,
                       [&](std::size_t i, const RecognizedTable& table) { writeTable(out, i, table, f); });
    writeMultiLineList(m.key("visualObjects"), page.visualObjects, [&](std::size_t i, const VisualObject& object) {
        Members v(out);
        v.integer("index", static_cast<long long>(i));
        v.text("kind", visualObjectKindName(object.kind));
        writeJsonBox(v.key("bbox"), object.bbox);
        v.integer("zOrder", object.zOrder);
        v.number("confidence", object.confidence);
        // Width and height of the object's image, which need not equal those of its bbox.
        writeSize(v.key("imageSize"), object.image.width, object.image.height);
    });
    writeMultiLineList(m.key("footerRows"), page.footerRows, [&](std::size_t i, const FooterRow& row) {
        Members r(out);
        r.integer("index", static_cast<long long>(i));
        std::ostream& indexes = r.key("paragraphIndexes");
        indexes << '[';
        for (std::size_t k = 0; k < row.paragraphIndexes.size(); ++k) {
            // The indexes are written directly to the stream as a plain array, such as [4,5].
            indexes << (k > 0 ? "," : "") << row.paragraphIndexes[k];
        }
        indexes << ']';
        writeJsonBox(r.key("bbox"), row.bbox);
        r.number("confidence", row.confidence);
        std::ostream& items = r.key("items");
        items << '[';
        for (std::size_t k = 0; k < row.items.size(); ++k) {
            if (k > 0) {
                items << ',';
            }
            // Each item is an object of its own, closed at the end of the pass and before the
            // array's bracket.
            Members item(items);
            item.integer("paragraphIndex", static_cast<long long>(row.items[k].paragraphIndex));
            item.number("tabStopPx", row.items[k].tabStopPx);
            item.text("alignment", horizontalAlignmentName(row.items[k].alignment));
        }
        items << ']';
    });
}

} // namespace

// Values without a case, unknown ones included, are named "figure", so a new kind needs a case
// here to be told apart.
const char* visualObjectKindName(int kind)
{
    switch (kind) {
    case VisualSeal:
        return "seal";
    case VisualSignature:
        return "signature";
    case VisualFormulaImage:
        return "formula_image";
    default:
        return "figure";
    }
}

// Writes one named member, not a complete document: the caller supplies the outer braces and the
// comma between members. The name is not escaped, and numbers take whatever format the stream has.
std::ostream& writeLayoutFeatureDocument(std::ostream& out, const DocumentAnalysis& document, std::string_view name,
                                         const PageFeatureExtractor& extractFeatures)
{
    const PageFeatureOptions options{false};
    out << "  \"" << name << "\":{\"pageCount\":" << document.pages.size() << ",\"pages\":[\n";
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        const PageAnalysis& page = document.pages[i];
        // With no extractor the page is still reported, its own data beside default-constructed
        // features. The features stay alive for the whole pass because the writers hold pointers
        // obtained from them.
        const PageLayoutFeatures features = extractFeatures ? extractFeatures(page, options) : PageLayoutFeatures{};
        if (i > 0) {
            out << ",\n";
        }
        out << "    ";
        // Compact form; the object ends with the pass, so its brace precedes the comma and line
        // break that open the next page.
        Members p(out);
        p.integer("pageIndex", page.pageIndex);
        writeSize(p.key("pixelSize"), page.width, page.height);
        writeSize(p.key("pageSizePoints"), page.widthPt, page.heightPt);
        p.number("dpiX", page.dpiX);
        p.number("dpiY", page.dpiY);
        writeFeatures(p.key("features"), page, features);
    }
    out << "\n  ]}";
    return out;
}

// Stops at the first failing step and returns its status. The same extractor serves both analyses,
// so differences between the two sections come from the analyses rather than from the method.
Status writeLayoutFeatureReport(const DocumentAnalysis& source, const DocumentAnalysis& planned,
                                const std::filesystem::path& outputPath, const PageFeatureExtractor& extractFeatures)
{
    if (outputPath.empty()) {
        return {1, "layout feature report output path is empty"};
    }
    // Done before any features are computed, so a directory that cannot be made costs no
    // extraction work.
    if (Status status = createReportDirectory(outputPath, "failed to create debug artifact directory: "); !status.ok()) {
        return status;
    }
    std::ostringstream text;
    // A new stream takes the global locale, which could write decimal commas or digit grouping and
    // so break the JSON.
    text.imbue(std::locale::classic());
    // Set before the first number because the nested writers rely on it: 12.5 is written as 12.500
    // and 0.0004 as 0.000.
    text << std::fixed << std::setprecision(3);
    text << "{\n  \"schema\":\"doc-convert-core.layout-features.v1\",\n";
    writeLayoutFeatureDocument(text, source, "source", extractFeatures);
    text << ",\n";
    writeLayoutFeatureDocument(text, planned, "planned", extractFeatures);
    text << "\n}\n";
    // The text is complete by now, so an extractor that throws leaves no half-written report
    // behind. The two messages let the caller tell a failed open from a failed write.
    return writeReportText(outputPath, text.str(), "failed to open layout feature report: ",
                           "failed to write layout feature report: ");
}

Status writeLayoutFeatureReport(const DocumentAnalysis& source, const DocumentAnalysis& planned,
                                const std::filesystem::path& outputPath)
{
    return writeLayoutFeatureReport(source, planned, outputPath,
                                    [](const PageAnalysis& page, const PageFeatureOptions& options) {
                                        // The lambda exists to swap the arguments: the extractor
                                        // type takes the page first, this function the options
                                        // first.
                                        return extractPageLayoutFeatures(options, page);
                                    });
}

} // namespace doc::convert
