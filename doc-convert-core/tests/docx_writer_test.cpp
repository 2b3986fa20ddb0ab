/*
 * Runs writeDocx on synthetic documents and inspects the resulting package part by part: names,
 * relationships, WordprocessingML strings and decoded pictures. Most tests go through write(),
 * which saves to a temporary directory, reads the zip back into memory and runs the schema-order
 * checker over the document and footer parts, so a test can fail there before its own expectations
 * are reached. Tests that need several writes to one path, or the log output, call writeDocx
 * directly. Expected numbers follow from the planned geometry, in which 150 pixels make an inch,
 * so one pixel is 9.6 twips.
 */
#include "doc-convert-core/office/docx_writer.h"

#include "doc-convert-core/perf/scoped_perf_log_override.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/test_support.h"
#include "doc-convert-core/tests/wordml_order.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>

namespace doc::convert {
namespace {

using testing::TempDir;

// The package stays empty when no file was left at the output path, which is how a test tells a
// refused write from a finished one.
struct WrittenDocx {
    Status status;
    std::optional<testing::ZipEntries> package;

    // Needs a package, so callers assert on status or package first. The reference points into
    // this object and must not outlive it.
    const std::string& part(const std::string& name) const { return package->contents.at(name); }
};

WrittenDocx write(const DocumentAnalysis& document, const AnalyzeOptions& options = {})
{
    TempDir dir;
    const auto path = dir.path() / "out.docx";
    WrittenDocx written;
    written.status = writeDocx(document, path, options);
    // A failed write may leave no file, and that is not an error here; the caller judges it by the
    // status. A file that exists but cannot be read as a zip does fail the test.
    if (std::filesystem::exists(path)) {
        written.package = testing::readZip(path);
        EXPECT_TRUE(written.package.has_value()) << "libzip refused the package";
    }
    if (written.package) {
        // Every document and footer part any writer test makes follows the schema.
        for (const auto& [name, content] : written.package->contents) {
            // The prefix and suffix together pick footer1.xml, footer2.xml and so on, and pass
            // over the relationship parts, which sit under word/_rels.
            if (name == "word/document.xml" || (name.starts_with("word/footer") && name.ends_with(".xml"))) {
                for (const std::string& fault : testing::wordmlOrderFaults(content)) {
                    // Non-fatal, so one run reports each fault in each part, and write() still
                    // returns the package to the calling test.
                    ADD_FAILURE() << name << ": " << fault;
                }
            }
        }
    }
    return written;
}

// Counts matches from left to right without overlap: the search resumes after the whole match, so
// "aa" occurs twice in "aaaa". The piece must not be empty, or the search would never advance.
int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) {
        ++n;
    }
    return n;
}

// Returns the ids in the order they stand in the part. Callers compare the whole vector, so a
// changed order fails as surely as a missing id.
std::vector<std::string> relationshipIds(const std::string& rels)
{
    std::vector<std::string> ids;
    const std::regex id("Id=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(rels.begin(), rels.end(), id); it != std::sregex_iterator(); ++it) {
        // Group 1 is the value between the quotes, without the attribute name.
        ids.push_back((*it)[1]);
    }
    return ids;
}

TEST(DocxWriterTest, PlannedReportBecomesAWellFormedPackageWithTextInReadingOrder)
{
    const WrittenDocx docx = write(testing::reportDocument(3));
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    ASSERT_TRUE(docx.package.has_value());
    // The names are in byte order, "[" before "_" before "w", and the comparison covers order as
    // well as content. A new part has to be inserted at its sorted place.
    const std::vector<std::string> names = {"[Content_Types].xml",
                                            "_rels/.rels",
                                            "word/_rels/document.xml.rels",
                                            "word/document.xml",
                                            "word/footer1.xml",
                                            "word/footer2.xml",
                                            "word/footer3.xml",
                                            "word/media/visual_object_1.png",
                                            "word/media/visual_object_2.png",
                                            "word/media/visual_object_3.png"};
    EXPECT_EQ(docx.package->names, names);
    for (const std::string& name : names) {
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            EXPECT_TRUE(testing::isWellFormedXml(docx.part(name))) << name;
        }
    }

    const pugi::xml_document document = testing::parseXml(docx.part("word/document.xml"));
    const pugi::xml_node body = document.child("w:document").child("w:body");
    std::vector<std::string> paragraphs;
    // Each direct child of the body gives one entry, so a whole table collapses into a single
    // string. Children without text, such as the closing section properties, are skipped and do
    // not shift the indices below.
    for (const pugi::xml_node& node : body.children()) {
        const std::string text = testing::collectText(node, "w:t");
        if (!text.empty()) {
            paragraphs.push_back(text);
        }
    }
    // Seven entries a page: title, four further blocks, the table at index 5 and the closing
    // paragraph at index 6. Index 7 is therefore the title of page 2.
    ASSERT_EQ(paragraphs.size(), 3u * 7);
    EXPECT_EQ(paragraphs[0], "Quarterly report 1");
    // The lines run together because a line break is an element of its own and adds nothing to the
    // collected text. The ampersand and angle brackets come back unescaped, which shows that the
    // writer escaped them.
    EXPECT_EQ(paragraphs[1], "Paragraph 1.1 opens the section on sales & <costs>.It continues on a second line of the "
                             "same paragraph 1.1.第 1 页的中文段落，第三行。");
    EXPECT_EQ(paragraphs[5], "Summary 1Region ANorth12.5South7.25Total19.75checked");
    EXPECT_EQ(paragraphs[6], "Closing paragraph 1 after the table.Its last line ends the body of page 1.");
    EXPECT_EQ(paragraphs[7], "Quarterly report 2");
    // Line breaks kept, sections per page, the last bare in the body.
    EXPECT_EQ(count(docx.part("word/document.xml"), "<w:br/>"), 3 * (4 * 2 + 1 + 1));
    EXPECT_EQ(count(docx.part("word/document.xml"), "<w:sectPr>"), 3);
    EXPECT_EQ(body.last_child().name(), std::string("w:sectPr"));

    // Footers: one tabbed row each, with a right tab for the page number.
    const std::string footer = docx.part("word/footer2.xml");
    // No space appears between the title and "Page 2" because the tab between them is not text;
    // the tab run is counted separately below.
    EXPECT_EQ(testing::collectText(testing::parseXml(footer), "w:t"), "Vellumo test reportPage 2");
    EXPECT_NE(footer.find("<w:tab w:val=\"right\" w:pos="), std::string::npos);
    EXPECT_EQ(count(footer, "<w:r><w:tab/></w:r>"), 1);

    const std::string types = docx.part("[Content_Types].xml");
    EXPECT_EQ(count(types, "<Default Extension=\"png\" ContentType=\"image/png\"/>"), 1);
    EXPECT_LT(types.find("Extension=\"xml\""), types.find("Extension=\"png\""));
    EXPECT_LT(types.find("footer1.xml"), types.find("footer3.xml"));
    // Ids follow the pages, with the footer before the picture on each page, rather than being
    // grouped by kind.
    EXPECT_EQ(relationshipIds(docx.part("word/_rels/document.xml.rels")),
              (std::vector<std::string>{"rFooter1", "rVisual1", "rFooter2", "rVisual2", "rFooter3", "rVisual3"}));
    EXPECT_EQ(relationshipIds(docx.part("_rels/.rels")), std::vector<std::string>{"rId1"});

    const std::string& png = docx.part("word/media/visual_object_2.png");
    // Decoding the stored bytes proves that the picture survived encoding and zipping: its size
    // and its first pixel, an opaque red, must match the source.
    const auto decoded = testing::decodePng(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 40);
    EXPECT_EQ(decoded->height, 24);
    EXPECT_EQ(std::vector<uint8_t>(decoded->rgba.begin(), decoded->rgba.begin() + 4),
              (std::vector<uint8_t>{200, 40, 40, 255}));
}

// The checker itself: it must refuse what Word repairs, or it proves nothing.
TEST(DocxWriterTest, OrderCheckerRefusesOutOfSequenceParts)
{
    // The wrapper declares both prefixes the cases use; without the one for "r", the r:id
    // attribute in the footer reference case would be unbound.
    const std::string w = "<w:document xmlns:w=\"w\" xmlns:r=\"r\"><w:body>";
    const std::string end = "</w:body></w:document>";
    const struct {
        std::string body;
        std::string fault; // empty: the part is sound
    } cases[] = {
        {"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"9\"/></w:tabs><w:spacing/><w:ind/><w:jc w:val=\"left\"/>"
         "</w:pPr><w:r><w:rPr><w:b/><w:i/><w:sz w:val=\"2\"/></w:rPr><w:tab/></w:r></w:p>",
         ""},
        {"<w:p><w:pPr><w:jc w:val=\"left\"/><w:spacing/></w:pPr></w:p>", "/w:spacing comes after a later sibling"},
        {"<w:p><w:r><w:rPr><w:sz w:val=\"2\"/><w:b/></w:rPr></w:r></w:p>", "/w:b comes after a later sibling"},
        {"<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:tcPr><w:shd w:fill=\"FF0000\"/></w:tcPr><w:p/></w:tc></w:tr>"
         "</w:tbl>",
         "/w:shd lacks w:val"},
        {"<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:tcPr><w:tcMar><w:top/><w:right/><w:bottom/></w:tcMar></w:tcPr>"
         "<w:p/></w:tc></w:tr></w:tbl>",
         "/w:bottom comes after a later sibling"},
        {"<w:sectPr><w:type/><w:footerReference w:type=\"default\" r:id=\"f\"/></w:sectPr>",
         "/w:footerReference comes after a later sibling"},
        {"<w:sectPr><w:pgSz/><w:pgSz/></w:sectPr>", "/w:pgSz occurs twice"},
        {"<w:p><w:pPr/><w:pPr/></w:p>", "/w:pPr occurs twice"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults = testing::wordmlOrderFaults(w + c.body + end);
        // The first case is the control: it holds the tabs, spacing, indent and run properties in
        // proper order, so a checker that refused everything would fail here.
        if (c.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << c.body << ": " << (faults.empty() ? "" : faults.front());
        } else {
            // Exactly one fault is wanted, so a single misplaced element must not be reported
            // again for its neighbours. The assertion also guards the front() call that follows.
            ASSERT_EQ(faults.size(), 1u) << c.body;
            // Compares the ending alone, which leaves the leading part of the message, before the
            // last element name, free to vary.
            EXPECT_TRUE(faults.front().ends_with(c.fault)) << faults.front();
        }
    }
}

// Fill, per-cell margins, italic and underline runs are in no report page.
TEST(DocxWriterTest, FilledCellsAndStyledRunsFollowTheSchema)
{
    // The explicit expectation covers the fill alone. Margins and run styles are checked by the
    // order checker inside write(), so this test depends on that call.
    DocumentAnalysis document = testing::reportDocument(1);
    PageAnalysis& page = document.pages[0];
    TableCell& cell = page.tables[0].cells[1];
    cell.fillColor = "D9E2F3";
    cell.marginsPx = {3, 6, 3, 6};
    OcrWord& run = page.paragraphs[1].lines[0].words[0];
    run.style.bold = true;
    run.style.italic = true;
    run.style.underline = true;
    const WrittenDocx docx = write(document);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    EXPECT_NE(docx.part("word/document.xml").find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/>"),
              std::string::npos);
}

// Two tables read side by side and flowed one under the other stay two:
// set straight after one another, Word and LibreOffice join their rows.
TEST(DocxWriterTest, TablesSetOneAfterAnotherStayApart)
{
    DocumentAnalysis document = testing::reportDocument(1);
    PageAnalysis& page = document.pages[0];
    // Both gaps are set to zero, so no planned spacing is left that would put something between
    // the tables. The first is cleared before the copy is made.
    page.tables[0].planned.spaceAfterPx = 0.0;
    page.tables.push_back(page.tables[0]);
    page.tables[1].planned.spaceBeforePx = 0.0;
    const auto first = std::find_if(page.flowBlocks.begin(), page.flowBlocks.end(),
                                    [](const FlowBlock& block) { return block.kind != FlowBlockParagraph; });
    ASSERT_NE(first, page.flowBlocks.end());
    // Taken as a copy, because inserting into the vector may move its elements and leave the
    // iterator dangling.
    FlowBlock second = *first;
    // Blocks refer to tables by position, so index 1 selects the table appended above.
    second.index = 1;
    page.flowBlocks.insert(first + 1, second);
    const WrittenDocx docx = write(document);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    const std::string& xml = docx.part("word/document.xml");
    EXPECT_EQ(count(xml, "<w:tbl>"), 2);
    // Any element between the two tables satisfies this; the test does not fix which one the
    // writer uses.
    EXPECT_EQ(xml.find("</w:tbl><w:tbl>"), std::string::npos);
}

TEST(DocxWriterTest, PicturesAreNumberedAcrossPagesAndKinds)
{
    DocumentAnalysis document = testing::reportDocument(3);
    for (PageAnalysis& page : document.pages) {
        page.hasFullPageReferenceImage = true;
        page.fullPageReferenceImage = testing::solidImage(62, 88, Gray8, {250});
    }
    document.pages[0].visualObjects.push_back(document.pages[0].visualObjects[0]);
    // Both stacking orders in this test are extreme, one below zero and one far above, to exercise
    // the limits of the height written for each picture.
    document.pages[0].visualObjects[1].zOrder = -5;
    document.pages[0].visualObjects[1].bbox.x = 0;
    document.pages[1].visualObjects[0].zOrder = 5000;
    document.pages[2].hasFullPageReferenceImage = false; // nothing kept: no picture, no failure
    AnalyzeOptions options;
    options.docx.visualReferenceLayer = true;
    const WrittenDocx docx = write(document, options);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    // One counter runs over reference pictures and visual objects alike: page 1 takes 1 to 3, page
    // 2 takes 4 and 5, and page 3, without a reference picture, takes 6. Footers keep their own
    // numbering by page.
    EXPECT_EQ(relationshipIds(docx.part("word/_rels/document.xml.rels")),
              (std::vector<std::string>{"rFooter1", "rImg1", "rVisual2", "rVisual3", "rFooter2", "rImg4", "rVisual5",
                                        "rFooter3", "rVisual6"}));
    const std::string xml = docx.part("word/document.xml");
    EXPECT_NE(xml.find("<wp:docPr id=\"1\" name=\"PageReference1\"/>"), std::string::npos);
    // A visual object's drawing id is its number plus 1000, so number 3 becomes 1003, while
    // reference picture 1 keeps id 1.
    EXPECT_NE(xml.find("<wp:docPr id=\"1003\" name=\"VisualObject3\"/>"), std::string::npos);
    // The two heights lie 1024 apart although the stacking orders differ by 5005, so the order is
    // not simply added to a base.
    EXPECT_NE(xml.find("relativeHeight=\"251657216\" behindDoc=\"0\""), std::string::npos); // zOrder -5
    EXPECT_NE(xml.find("relativeHeight=\"251658240\" behindDoc=\"0\""), std::string::npos); // zOrder 5000
    // A picture at the left edge of the page is expected at offset 1, not 0.
    EXPECT_NE(xml.find("<wp:positionH relativeFrom=\"page\"><wp:posOffset>1</wp:posOffset>"), std::string::npos);
    // The reference picture lies behind the text over the whole A4 page, with zero margins.
    EXPECT_NE(xml.find("behindDoc=\"1\" locked=\"1\""), std::string::npos);
    // Extents are in EMU, 12700 to a point: 595.28 by 841.89 points give 7560056 by 10692003.
    EXPECT_NE(xml.find("<wp:extent cx=\"7560056\" cy=\"10692003\"/>"), std::string::npos);
    // Two, not three: page 3 has no reference picture and keeps its own margins.
    EXPECT_EQ(count(xml, "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\""), 2);
    EXPECT_TRUE(testing::isWellFormedXml(xml));
    EXPECT_EQ(count(docx.part("[Content_Types].xml"), "Extension=\"png\""), 1);

    // The flag stays set while the pixels are gone. Unlike page 3 above, whose flag is off, this
    // is an error, and no package may be left behind.
    document.pages[1].fullPageReferenceImage.ownedPixels.clear();
    const WrittenDocx missing = write(document, options);
    EXPECT_EQ(missing.status.code, 1);
    EXPECT_EQ(missing.status.message, "DOCX visual reference layer requested but page image is missing");
    EXPECT_FALSE(missing.package.has_value());
}

TEST(DocxWriterTest, WithoutEditableContentOnlySectionsRemain)
{
    AnalyzeOptions options;
    options.docx.editableLayer = false;
    const WrittenDocx docx = write(testing::reportDocument(2), options);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    // The four parts are the content types, the package relationships, the document and its
    // relationships, which is written even when it lists nothing.
    EXPECT_EQ(docx.package->names.size(), 4u);
    EXPECT_EQ(docx.part("word/_rels/document.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");
    EXPECT_EQ(docx.part("[Content_Types].xml").find("png"), std::string::npos);
    EXPECT_EQ(docx.part("[Content_Types].xml").find("footer"), std::string::npos);
    const std::string xml = docx.part("word/document.xml");
    // A section that is not the last sits in the properties of a paragraph, here an otherwise
    // empty one; the last is a direct child of the body and carries no break type.
    EXPECT_NE(xml.find("<w:body><w:p><w:pPr><w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz"), std::string::npos);
    EXPECT_NE(xml.find("</w:sectPr></w:pPr></w:p><w:sectPr><w:pgSz"), std::string::npos);
    // The space after the tag name keeps the search from matching w:type, which does occur in this
    // document.
    EXPECT_EQ(xml.find("<w:t "), std::string::npos);
}

TEST(DocxWriterTest, TwelveFootersAreDeclaredInNumberOrder)
{
    const WrittenDocx docx = write(testing::reportDocument(12, false));
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    const std::string types = docx.part("[Content_Types].xml");
    std::size_t previous = 0;
    for (int i = 1; i <= 12; ++i) {
        // The search includes the extension and closing quote, so footer1 cannot match inside
        // footer10, footer11 or footer12.
        const std::size_t at = types.find("/word/footer" + std::to_string(i) + ".xml\"");
        ASSERT_NE(at, std::string::npos) << i;
        EXPECT_GT(at, previous) << i;
        previous = at;
    }
    const auto& names = docx.package->names;
    // Package names sort by byte, unlike the declarations above: the dot in footer1.xml sorts
    // before the digit 0, and footer10 to footer12 come ahead of footer2. The first four names are
    // the fixed parts.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.begin() + 8),
              (std::vector<std::string>{"word/footer1.xml", "word/footer10.xml", "word/footer11.xml", "word/footer12.xml"}));
}

TEST(DocxWriterTest, ColumnSectionsAndPositionedPages)
{
    DocumentAnalysis document;
    document.pages.push_back(testing::plannedPage(0));
    // This reference points into the pages vector and must not be used once another page is
    // pushed, since that may move the elements. The copy for page 2 is taken before then.
    PageAnalysis& columns = document.pages[0];
    testing::addBody(columns, testing::plannedParagraph(2, {118, 130, 1004, 50}, {"Title"}));
    testing::addBody(columns, testing::plannedParagraph(1, {118, 200, 482, 30}, {"Left"}));
    testing::addBody(columns, testing::plannedParagraph(1, {640, 200, 482, 30}, {"Right"}));
    columns.paragraphs[1].spaceBeforePx = 15;
    // Blocks name paragraphs by index, so the order of the addBody calls above matters: 0 is the
    // title, 1 the left column, 2 the right.
    WordSection title{{118, 130, 1004, 50}, {{{118, 130, 1004, 50}, {{FlowBlockParagraph, 0}}}}};
    WordSection pair{{118, 200, 1004, 400},
                     {{{118, 200, 482, 400}, {{FlowBlockParagraph, 1}}}, {{640, 200, 482, 400}, {{FlowBlockParagraph, 2}}}}};
    columns.wordSections = {title, pair};
    PageAnalysis positioned = columns;
    positioned.pageIndex = 1;
    // The copy keeps the sections of page 1, so the counts of breaks below also prove that a
    // positioned page does not write them as columns.
    positioned.positionedLayout = true;
    document.pages.push_back(positioned);
    document.pages.push_back(testing::reportPage(2, false)); // no sections of its own

    const WrittenDocx docx = write(document);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    const std::string xml = docx.part("word/document.xml");
    EXPECT_TRUE(testing::isWellFormedXml(xml));
    // Page 1: one column break, one section break (not continuous), the gap above "Left" as a spacer.
    EXPECT_EQ(count(xml, "<w:br w:type=\"column\"/>"), 1);
    EXPECT_EQ(count(xml, "<w:type w:val=\"continuous\"/>"), 1);
    // The gap of 15 pixels becomes 15 x 9.6 = 144 twips, set as the exact line height of an empty
    // paragraph; the text paragraph after it then starts with no space before.
    EXPECT_NE(xml.find("w:line=\"144\" w:lineRule=\"exact\"/></w:pPr></w:p><w:p><w:pPr><w:spacing w:before=\"0\""),
              std::string::npos);
    EXPECT_EQ(count(xml, "<w:cols w:num=\"2\" w:equalWidth=\"0\">"), 1);
    // Page 2: frames at their boxes and one closing paragraph, no breaks.
    EXPECT_EQ(count(xml, "<w:framePr "), 3);
    // The frame of "Right", from its box in pixels: x 640 gives 6144, y 200 gives 1920, width 482
    // gives 4627 (4627.2 rounded) and height 30 gives 288.
    EXPECT_NE(xml.find("<w:pPr><w:framePr w:w=\"4627\" w:h=\"288\" w:hRule=\"atLeast\" w:wrap=\"none\" "
                       "w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"6144\" w:y=\"1920\" w:hSpace=\"0\" w:vSpace=\"0\"/>"),
              std::string::npos);
    // Every page uses the column section properties: three plus one section break.
    EXPECT_EQ(count(xml, "<w:sectPr>"), 4);
    // The single-column sections are the title of page 1, the positioned page and page 3. With the
    // one two-column section they make up the four section properties.
    EXPECT_EQ(count(xml, "<w:cols w:num=\"1\"/>"), 3);
}

TEST(DocxWriterTest, AnchoredTablesOnPositionedPages)
{
    DocumentAnalysis document;
    document.pages.push_back(testing::plannedPage(0));
    PageAnalysis& page = document.pages[0];
    testing::addBody(page, testing::plannedParagraph(1, {118, 200, 482, 30}, {"Left"}));
    testing::addTable(page, testing::plannedTable({640, 200, 300, 60}, 2, 2, {{0, 0, 1, 2, "T"}}));
    page.wordSections = {{{118, 200, 1004, 400},
                          {{{118, 200, 482, 400}, {{FlowBlockParagraph, 0}}}, {{640, 200, 482, 400}, {{FlowBlockTable, 0}}}}}};
    page.positionedLayout = true;
    const WrittenDocx docx = write(document);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    // The position comes from the table's box, 640 and 200 pixels, at the same 9.6 twips a pixel.
    // The match also requires the anchor to be the first table property, directly before the
    // width.
    EXPECT_NE(docx.part("word/document.xml")
                  .find("<w:tbl><w:tblPr><w:tblpPr w:vertAnchor=\"page\" w:horzAnchor=\"page\" w:tblpX=\"6144\" "
                        "w:tblpY=\"1920\" w:leftFromText=\"0\" w:rightFromText=\"0\" w:topFromText=\"0\" "
                        "w:bottomFromText=\"0\"/><w:tblW"),
              std::string::npos);
}

TEST(DocxWriterTest, FailuresWriteNothing)
{
    TempDir dir;
    const auto path = dir.path() / "out.docx";
    DocumentAnalysis empty;
    const Status noPages = writeDocx(empty, path, {});
    EXPECT_EQ(noPages.code, 1);
    EXPECT_EQ(noPages.message, "document is empty");

    DocumentAnalysis document = testing::reportDocument(3);
    // The damage is on the last page, after two sound ones, so the failure must hold for the whole
    // document. The message counts tables within their page, hence table 0.
    document.pages[2].tables[0].rowHeights.pop_back();
    const Status badPlan = writeDocx(document, path, {});
    EXPECT_EQ(badPlan.code, 1);
    EXPECT_EQ(badPlan.message, "table 0 has incomplete planned row heights");

    // A fresh document drops the damaged row heights, so the picture format is the one thing left
    // to refuse.
    document = testing::reportDocument(1);
    document.pages[0].visualObjects[0].image.pixelFormat = 9;
    const Status badPicture = writeDocx(document, path, {});
    EXPECT_EQ(badPicture.code, 5);
    EXPECT_EQ(badPicture.message, "unsupported image pixel format");
    // One check serves all three failures above, since they share the path.
    EXPECT_FALSE(std::filesystem::exists(path));

    const Status noPath = writeDocx(testing::reportDocument(1), {}, {});
    EXPECT_EQ(noPath.message, "output path is empty");
}

TEST(DocxWriterTest, PerfStagesCarryTheirDetails)
{
    std::ostringstream captured;
    // Captures what is logged to std::clog. The old buffer has to be put back before the local
    // stream is destroyed, so the checks in between are EXPECT, not ASSERT: an early return would
    // skip the restore.
    std::streambuf* previous = std::clog.rdbuf(captured.rdbuf());
    {
        ScopedPerfLogOverride force(true, 0.0);
        TempDir dir;
        EXPECT_TRUE(writeDocx(testing::reportDocument(3, false), dir.path() / "out.docx", {}).ok());
        EXPECT_FALSE(writeDocx({}, dir.path() / "empty.docx", {}).ok());
    }
    std::clog.rdbuf(previous);
    const std::string log = captured.str();
    // Three relationships are the three footers; this document is built without pictures. The
    // seven parts below are those footers plus the four fixed parts.
    EXPECT_TRUE(std::regex_search(log, std::regex("stage=docx\\.build_document_xml elapsedMs=[0-9.]+ "
                                                  "xmlBytes=[0-9]+ relationships=3\n")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("stage=docx\\.write_zip_package elapsedMs=[0-9.]+ parts=7\n"))) << log;
    // The space after "write" keeps this pattern from matching the write_zip_package stage.
    EXPECT_TRUE(std::regex_search(log, std::regex("stage=docx\\.write elapsedMs=[0-9.]+ pages=3 parts=7\n"))) << log;
    // The refused empty document still logs its stage, but the line ends after the page count,
    // with no parts.
    EXPECT_TRUE(std::regex_search(log, std::regex("stage=docx\\.write elapsedMs=[0-9.]+ pages=0\n"))) << log;
}

// Recognition can hand over control characters; the document must stay readable.
TEST(DocxWriterTest, ControlCharactersInRecognisedTextKeepThePartReadable)
{
    DocumentAnalysis document = testing::reportDocument(1);
    OcrWord& run = document.pages[0].paragraphs[1].lines[0].words[0];
    // The literal is split because a hex escape takes as many hex digits as follow, and "fee"
    // would be read as part of it. The length of 19 counts both control characters.
    run.text = std::string("form\x0C" "feed and bell\x07", 19);
    // A font name reaches the XML by another route than the run text, so it gets a control
    // character of its own; the well-formedness check covers it.
    document.pages[0].paragraphs[1].style.fontFamily = "Sim\x01Sun";
    const WrittenDocx docx = write(document);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    EXPECT_TRUE(testing::isWellFormedXml(docx.part("word/document.xml")));
    // The control characters are dropped, not replaced by spaces: "form" and "feed" close up, and
    // nothing follows "bell".
    EXPECT_NE(docx.part("word/document.xml").find(">formfeed and bell</w:t>"), std::string::npos);
}

} // namespace
} // namespace doc::convert
