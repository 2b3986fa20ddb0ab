/*
 * Builds the main text of a Word document from analysed pages, together with the footers, pictures
 * and relationships it refers to. buildDocxDocumentXml goes through the pages in order: it checks
 * the page plan, writes the footer, then adds the full-page picture, the visual objects, the text
 * and tables, and last the section properties. The helpers return or append pieces of XML, while
 * the files and relationships are filled in only by that function. A page's text takes one of
 * three forms: plain flow, frames at fixed places, or sections with columns. Footer and picture
 * numbers run on across pages and tie each part to its relationship id.
 */
#include "doc-convert-core/office/docx_document.h"

#include "doc-convert-core/office/docx_elements.h"
#include "doc-convert-core/office/ooxml_parts.h"
#include "doc-convert-core/office/docx_units.h"
#include "doc-convert-core/office/png_encoder.h"
#include "doc-convert-core/office/word_layout_validation.h"
#include "doc-convert-core/office/word_plan_checks.h"

#include <algorithm>
#include <string_view>

namespace doc::convert {

namespace {

using namespace ooxml;

// An exact line of 1 is a twentieth of a point, so a paragraph that only carries a break, a
// separator or pictures takes almost no room. Without the exact rule the line would grow to the
// font's height.
constexpr std::string_view kTightSpacing = "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"1\" w:lineRule=\"exact\"/>";

std::string nsDeclaration(const char* prefix, const char* uri)
{
    return std::string("xmlns:") + prefix + "=\"" + uri + "\"";
}

// The three values go into the attributes as they stand, without escaping, so they must hold no
// quotes, ampersands or angle brackets. The callers here build them from fixed text and numbers.
std::string relationshipElement(const std::string& id, const char* type, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

// Points to EMU for the full-page picture; both 0 unless both sides are positive.
std::pair<int64_t, int64_t> pageExtentEmu(const PageAnalysis& page)
{
    // Written as a negated comparison so that a NaN side also gives 0 and 0.
    if (!(page.widthPt > 0.0) || !(page.heightPt > 0.0)) {
        return {0, 0};
    }
    // A point is 12700 EMU: a page 595 pt wide gives 7556500. The floor of 1 keeps a tiny positive
    // side from becoming 0.
    const auto emu = [](double pt) { return std::max<int64_t>(1, truncatedHalfUp(pt / 72.0 * 914400.0)); };
    return {emu(page.widthPt), emu(page.heightPt)};
}

// Offsets and extents are in EMU, the offsets counted from the page's top left corner. The
// stacking value counts only for a visual object, since anchorXml writes a fixed 0 for the
// full-page picture.
struct PictureAnchor {
    bool reference = false; // the full-page picture behind the text
    int number = 0;
    uint32_t stacking = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t cx = 0;
    int64_t cy = 0;
};

// Gives a whole paragraph for the full-page picture but a bare run for a visual object, so that
// the caller can gather all objects of a page in one paragraph.
std::string anchorXml(const PictureAnchor& p)
{
    // Picture 3 gets drawing id 3 as a page picture and 1003 as a visual object.
    const int64_t drawingId = p.reference ? p.number : p.number + 1000;
    const std::string name = (p.reference ? "PageReference" : "VisualObject") + decimal(p.number);
    // This id must equal the one buildDocxDocumentXml puts into the relationships for the same
    // number, or the drawing points at no image.
    const std::string embed = (p.reference ? "rImg" : "rVisual") + decimal(p.number);
    std::string out = p.reference ? "<w:p><w:r><w:drawing>" : "<w:r><w:drawing>";
    out += "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" ";
    if (p.reference) {
        out += "simplePos=\"0\" relativeHeight=\"0\" behindDoc=\"1\" locked=\"1\" ";
    } else {
        out += "simplePos=\"0\" relativeHeight=\"" + decimal(p.stacking) + "\" behindDoc=\"0\" locked=\"0\" ";
    }
    out += "layoutInCell=\"1\" allowOverlap=\"1\" " + nsDeclaration("wp", kWordDrawing) + ">";
    out += "<wp:simplePos x=\"0\" y=\"0\"/>";
    out += "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" + decimal(p.x) + "</wp:posOffset></wp:positionH>";
    out += "<wp:positionV relativeFrom=\"page\"><wp:posOffset>" + decimal(p.y) + "</wp:posOffset></wp:positionV>";
    out += "<wp:extent cx=\"" + decimal(p.cx) + "\" cy=\"" + decimal(p.cy) + "\"/>";
    out += "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>";
    out += "<wp:docPr id=\"" + decimal(drawingId) + "\" name=\"" + name + "\"/>";
    out += "<wp:cNvGraphicFramePr/>";
    out += "<a:graphic " + nsDeclaration("a", kDrawingMain) + "><a:graphicData uri=\"" + kDrawingPicture + "\"><pic:pic " +
           nsDeclaration("pic", kDrawingPicture) + ">";
    out += "<pic:nvPicPr><pic:cNvPr id=\"" + decimal(drawingId) + "\" name=\"" + name +
           "\"/><pic:cNvPicPr/></pic:nvPicPr>";
    out += "<pic:blipFill><a:blip r:embed=\"" + embed + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>";
    out += "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + decimal(p.cx) + "\" cy=\"" + decimal(p.cy) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>";
    out += "</pic:pic></a:graphicData></a:graphic>";
    out += p.reference ? "</wp:anchor></w:drawing></w:r></w:p>" : "</wp:anchor></w:drawing></w:r>";
    return out;
}

// Appends the runs of one line of a footer item: its planned runs, or its text
// in the paragraph's style when nothing was planned.
void appendFooterLine(std::string& out, const Paragraph& paragraph, const OcrLine& line)
{
    if (line.words.empty()) {
        out += buildDocxRunXml(line.text, paragraph.style);
        return;
    }
    for (const OcrWord& run : line.words) {
        out += buildDocxRunXml(run.text, run.style);
    }
}

std::string tabbedFooterRowXml(const PageAnalysis& page, const FooterRow& row)
{
    // WordprocessingML's paragraph property sequence: tab stops, spacing, indent, alignment.
    // A stop is kept from the row's start, but Word measures tab stops from
    // the margin: each item then opens where it stood on the page.
    const double rowStartPx = row.bbox.x - page.marginsPx.leftPx;
    // A row that starts left of the margin gets no indent, but its tab stops still use the
    // negative start: with the row at 80 px, the margin at 100 and a stop 300 px into the row, the
    // stop lies at 280 px from the margin.
    const double indentPx = std::max(rowStartPx, 0.0);
    std::string out = "<w:p><w:pPr><w:tabs>";
    // The first item needs no stop, because it opens at the indent. Each later item has one stop
    // here and one tab character below, so the two loops must stay in step.
    for (std::size_t k = 1; k < row.items.size(); ++k) {
        const FooterRowItem& item = row.items[k];
        out += "<w:tab w:val=\"";
        out += item.alignment == AlignRight ? "right" : item.alignment == AlignCenter ? "center" : "left";
        out += "\" w:pos=\"";
        appendDecimal(out, docxTwips(std::max(1.0, rowStartPx + item.tabStopPx), page.dpiX));
        out += "\"/>";
    }
    out += "</w:tabs><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"";
    // The line has exactly the row's height, whatever the fonts in it, and at least one pixel's
    // worth.
    appendDecimal(out, docxTwips(std::max(row.bbox.height, 1.0), page.dpiY));
    out += "\" w:lineRule=\"exact\"/><w:ind w:left=\"";
    appendDecimal(out, docxTwips(indentPx, page.dpiX));
    out += "\"/><w:jc w:val=\"left\"/></w:pPr>";
    for (std::size_t k = 0; k < row.items.size(); ++k) {
        if (k > 0) {
            out += "<w:r><w:tab/></w:r>";
        }
        const std::size_t index = row.items[k].paragraphIndex;
        // The item's tab is already written at this point, so leaving out its text does not shift
        // the items after it to the wrong stops.
        if (index >= page.paragraphs.size()) {
            continue;
        }
        const Paragraph& paragraph = page.paragraphs[index];
        for (std::size_t l = 0; l < paragraph.lines.size(); ++l) {
            // Without preserved breaks the lines follow each other in the same paragraph and Word
            // wraps them; nothing is put between them here, not even a space.
            if (l > 0 && paragraph.preserveLineBreaks) {
                out += "<w:r><w:br/></w:r>";
            }
            appendFooterLine(out, paragraph, paragraph.lines[l]);
        }
    }
    out += "</w:p>";
    return out;
}

std::string footerXml(const PageAnalysis& page)
{
    std::string out = kXmlDeclaration;
    out += "<w:ftr " + nsDeclaration("w", kWordMain) + " " + nsDeclaration("r", kRelationshipsNs) + ">";
    // A row of one paragraph is written as an ordinary paragraph, one of two or more as a single
    // line with tab stops, and a row without paragraphs adds nothing.
    for (const FooterRow& row : page.footerRows) {
        if (row.paragraphIndexes.size() == 1) {
            if (row.paragraphIndexes.front() < page.paragraphs.size()) {
                out += buildDocxParagraphXml(page.paragraphs[row.paragraphIndexes.front()], page.dpiX, page.dpiY);
            }
        } else if (row.paragraphIndexes.size() >= 2) {
            out += tabbedFooterRowXml(page, row);
        }
    }
    out += "</w:ftr>";
    return out;
}

// Inserts `properties` right after the first `tag` of `xml`; without that tag
// the element has no properties to extend and is written as it is.
std::string withProperties(std::string xml, std::string_view tag, const std::string& properties)
{
    // Only the first tag is extended: it belongs to the outer element, while later ones may belong
    // to paragraphs or tables inside it.
    const std::size_t at = xml.find(tag);
    if (at != std::string::npos) {
        xml.insert(at + tag.size(), properties);
    }
    return xml;
}

// Places a paragraph by its box on the page instead of in the flow. The height is a minimum, so
// text that needs more room than the box makes the frame grow rather than being cut off.
std::string textFrameXml(const Paragraph& paragraph, double dpiX, double dpiY)
{
    std::string frame = "<w:framePr w:w=\"";
    appendDecimal(frame, docxTwips(paragraph.bbox.width, dpiX));
    frame += "\" w:h=\"";
    appendDecimal(frame, docxTwips(paragraph.bbox.height, dpiY));
    frame += "\" w:hRule=\"atLeast\" w:wrap=\"none\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"";
    appendDecimal(frame, docxTwips(paragraph.bbox.x, dpiX));
    frame += "\" w:y=\"";
    appendDecimal(frame, docxTwips(paragraph.bbox.y, dpiY));
    frame += "\" w:hSpace=\"0\" w:vSpace=\"0\"/>";
    return withProperties(buildDocxParagraphXml(paragraph, dpiX, dpiY), "<w:pPr>", frame);
}

// The same for a table, which gets only a position; its size comes from its own columns and rows.
std::string anchoredTableXml(const RecognizedTable& table, double dpiX, double dpiY)
{
    std::string position = "<w:tblpPr w:vertAnchor=\"page\" w:horzAnchor=\"page\" w:tblpX=\"";
    appendDecimal(position, docxTwips(table.bbox.x, dpiX));
    position += "\" w:tblpY=\"";
    appendDecimal(position, docxTwips(table.bbox.y, dpiY));
    position += "\" w:leftFromText=\"0\" w:rightFromText=\"0\" w:topFromText=\"0\" w:bottomFromText=\"0\"/>";
    return withProperties(buildDocxTableXml(table, dpiX, dpiY), "<w:tblPr>", position);
}

// Two tables set one straight after the other are one table to Word and
// LibreOffice, which join their rows (two tables read side by side and
// flowed one under the other): a paragraph of no height keeps them apart.
void separateAdjacentTables(std::string& body)
{
    constexpr std::string_view kAdjacent = "</w:tbl><w:tbl>";
    std::string separator = "</w:tbl><w:p><w:pPr>";
    separator += kTightSpacing;
    separator += "</w:pPr></w:p><w:tbl>";
    for (std::size_t at = body.find(kAdjacent); at != std::string::npos; at = body.find(kAdjacent, at)) {
        body.replace(at, kAdjacent.size(), separator);
        // The separator ends with the second table's opening tag, so the search goes on inside
        // that table and finds its end too: three tables in a row get two paragraphs.
        at += separator.size();
    }
}

// Writes the blocks in their listed order. Each index is used directly, here and in the two
// functions below, so it must lie within the page's paragraphs or tables.
void appendPlainFlow(std::string& body, const PageAnalysis& page)
{
    for (const FlowBlock& block : page.flowBlocks) {
        if (block.kind == FlowBlockParagraph) {
            body += buildDocxParagraphXml(page.paragraphs[block.index], page.dpiX, page.dpiY);
        } else {
            body += buildDocxTableBlockXml(page.tables[block.index], page.dpiX, page.dpiY);
        }
    }
}

// Sections and columns give only the order of the blocks here; where a block stands comes from its
// own box.
void appendPositionedFlow(std::string& body, const PageAnalysis& page)
{
    for (const WordSection& section : page.wordSections) {
        for (const WordColumn& column : section.columns) {
            for (const FlowBlock& block : column.flowBlocks) {
                if (block.kind == FlowBlockParagraph) {
                    body += textFrameXml(page.paragraphs[block.index], page.dpiX, page.dpiY);
                } else {
                    body += anchoredTableXml(page.tables[block.index], page.dpiX, page.dpiY);
                }
            }
        }
    }
    // One unframed paragraph closes the page's frames and placed tables, so that ordinary flow
    // follows them.
    body += "<w:p><w:pPr>";
    body += kTightSpacing;
    body += "</w:pPr></w:p>";
}

// In WordprocessingML a section's properties stand at its end. Each section but the last is closed
// here; the last one is left to buildDocxDocumentXml, which writes it with the page's end. Of
// three sections, two are closed here.
void appendColumnSections(std::string& body, const PageAnalysis& page, const std::string& footerId)
{
    const std::size_t sectionCount = page.wordSections.size();
    for (std::size_t k = 0; k < sectionCount; ++k) {
        const WordSection& section = page.wordSections[k];
        for (std::size_t c = 0; c < section.columns.size(); ++c) {
            // A break goes before each column but the first, so three columns have two breaks. The
            // font size of 2 half-points keeps the break's own run small.
            if (c > 0) {
                body += "<w:p><w:pPr>";
                body += kTightSpacing;
                body += "</w:pPr><w:r><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:br w:type=\"column\"/></w:r></w:p>";
            }
            for (const FlowBlock& block : section.columns[c].flowBlocks) {
                if (block.kind == FlowBlockParagraph) {
                    // The gap above becomes a spacer of exact height.
                    Paragraph paragraph = page.paragraphs[block.index];
                    body += buildDocxSpacerParagraphXml(paragraph.spaceBeforePx, page.dpiY);
                    // Cleared on the copy, or the gap would be counted twice: once by the spacer
                    // and once by the paragraph's own spacing.
                    paragraph.spaceBeforePx = 0.0;
                    body += buildDocxParagraphXml(paragraph, page.dpiX, page.dpiY);
                } else {
                    body += buildDocxTableBlockXml(page.tables[block.index], page.dpiX, page.dpiY);
                }
            }
        }
        if (k + 1 < sectionCount) {
            body += "<w:p><w:pPr>";
            body += kTightSpacing;
            // The last argument tells whether another section of the same page stands before this
            // one.
            body += buildDocxColumnSectionXml(page, footerId, &section, k > 0);
            body += "</w:pPr></w:p>";
        }
    }
}

} // namespace

// On failure the files and relationships may already hold entries of this page or earlier ones, so
// the caller must not use them. The footer count and the document text are set only once all pages
// have succeeded.
Status buildDocxDocumentXml(const DocumentAnalysis& document, PackageFiles& files,
                            std::vector<std::string>& relationships, int& footerCount, const AnalyzeOptions& options,
                            std::string& documentXml)
{
    const DocxWriteOptions& docx = options.docx;
    // Decided for the whole document: a single page with sections makes every page use the column
    // form of section properties, including pages that have no sections themselves.
    const bool columnSections =
        docx.editableLayer && std::any_of(document.pages.begin(), document.pages.end(),
                                          [](const PageAnalysis& page) { return !page.wordSections.empty(); });
    std::string body;
    int footerNumber = 1;
    // Page pictures and visual objects share this counter. With one of each on two pages, the page
    // pictures are 1 and 3 and the objects 2 and 4.
    int pictureNumber = 1;

    for (std::size_t pageIndex = 0; pageIndex < document.pages.size(); ++pageIndex) {
        const PageAnalysis& page = document.pages[pageIndex];
        const bool lastPage = pageIndex + 1 == document.pages.size();
        const bool referenceLayer = docx.visualReferenceLayer && page.hasFullPageReferenceImage &&
                                    isCompletePageImage(page.fullPageReferenceImage);
        if (Status status = validateWordPagePlan(page, docx, referenceLayer); !status.ok()) {
            return status;
        }

        // Stays empty without the editable layer, when no footer part exists to refer to.
        std::string footerId;
        if (docx.editableLayer) {
            const std::string number = decimal(footerNumber);
            // Relationship targets are relative to the word folder: the part word/footer1.xml is
            // named there as footer1.xml.
            files["word/footer" + number + ".xml"] = toBytes(footerXml(page));
            footerId = "rFooter" + number;
            relationships.push_back(relationshipElement(footerId, kFooterType, "footer" + number + ".xml"));
            ++footerNumber;
        }

        if (docx.visualReferenceLayer && page.hasFullPageReferenceImage) {
            // A requested but incomplete page picture stops the export instead of giving a
            // document without its background.
            if (!isCompletePageImage(page.fullPageReferenceImage)) {
                return {1, "DOCX visual reference layer requested but page image is missing"};
            }
            std::vector<uint8_t> png;
            if (Status status = encodePng(page.fullPageReferenceImage, &png); !status.ok()) {
                return status;
            }
            const std::string target = "media/page_reference_" + decimal(pictureNumber) + ".png";
            files["word/" + target] = std::move(png);
            relationships.push_back(relationshipElement("rImg" + decimal(pictureNumber), kImageType, target));
            const auto [cx, cy] = pageExtentEmu(page);
            body += anchorXml({true, pictureNumber, 0, 0, 0, cx, cy});
            ++pictureNumber;
        }

        if (docx.editableLayer) {
            std::string pictureRuns;
            for (const VisualObject& object : page.visualObjects) {
                // One object without a complete image or with an empty box fails the whole
                // document; it is not skipped.
                if (!isCompletePageImage(object.image) || object.bbox.width <= 0.0 || object.bbox.height <= 0.0) {
                    return {1, "visual object image evidence is incomplete"};
                }
                std::vector<uint8_t> png;
                if (Status status = encodePng(object.image, &png); !status.ok()) {
                    return status;
                }
                const std::string target = "media/visual_object_" + decimal(pictureNumber) + ".png";
                files["word/" + target] = std::move(png);
                relationships.push_back(relationshipElement("rVisual" + decimal(pictureNumber), kImageType, target));
                // Orders outside 0 to 1024 are pulled to the nearest end: -5 gives 251657216 and
                // 2000 gives 251658240. Objects beyond the same end therefore share one value.
                const auto stacking = static_cast<uint32_t>(251657216 + std::clamp(object.zOrder, 0, 1024));
                pictureRuns += anchorXml({false, pictureNumber, stacking, docxEmu(object.bbox.x, page.dpiX),
                                          docxEmu(object.bbox.y, page.dpiY), docxEmu(object.bbox.width, page.dpiX),
                                          docxEmu(object.bbox.height, page.dpiY)});
                ++pictureNumber;
            }
            // All objects of the page hang on one paragraph ahead of its text. They are placed
            // against the page, so this paragraph's own position does not move them.
            if (!pictureRuns.empty()) {
                body += "<w:p><w:pPr>";
                body += kTightSpacing;
                body += "</w:pPr>" + pictureRuns + "</w:p>";
            }

            if (page.wordSections.empty()) {
                appendPlainFlow(body, page);
            } else if (page.positionedLayout) {
                appendPositionedFlow(body, page);
            } else {
                appendColumnSections(body, page, footerId);
            }
        }

        std::string sectionProperties;
        if (columnSections) {
            const bool flowing = !page.positionedLayout;
            // Null for a positioned page or one without sections, which then has no columns to
            // describe.
            const WordSection* lastSection =
                !page.wordSections.empty() && flowing ? &page.wordSections.back() : nullptr;
            sectionProperties =
                buildDocxColumnSectionXml(page, footerId, lastSection, flowing && page.wordSections.size() >= 2);
        } else {
            sectionProperties = buildDocxSectionPropertiesXml(page, referenceLayer, footerId, !lastPage);
        }
        // The document's final section properties stand directly at the end of the body; those of
        // earlier pages must sit in the properties of a paragraph, which ends that page's section.
        if (lastPage) {
            body += sectionProperties;
        } else {
            body += "<w:p><w:pPr>" + sectionProperties + "</w:pPr></w:p>";
        }
    }

    // Run once over the finished body, so tables that meet are found whichever flow wrote them.
    separateAdjacentTables(body);
    // The counter holds the next free number: after three pages it is 4 and the count 3. Without
    // the editable layer the count is 0.
    footerCount = footerNumber - 1;
    documentXml = kXmlDeclaration;
    documentXml += "<w:document " + nsDeclaration("w", kWordMain) + " " + nsDeclaration("r", kRelationshipsNs) + " " +
                   nsDeclaration("wp", kWordDrawing) + "><w:body>";
    documentXml += body;
    documentXml += "</w:body></w:document>";
    return {};
}

} // namespace doc::convert
