/*
 * Tests how page content is read, from package XML through OFDReader::parsePage to layers, objects
 * and the extracted text. A test writes a package into a temporary directory, opens it and checks
 * the parsed tree, often together with the warnings gathered on the way. Broken, repeated, missing
 * and extremely nested input gets as much attention as valid input, because one bad object must
 * not cost the page. The delta list parser and the character count are also called directly,
 * without a package.
 */
#include "ofd/reader/content_parser.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/ofd_text_extractor.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ofdtest;
using namespace ofd::core;
using ofd::reader::OFDReader;

namespace {

// Keeps a package on disk, its open reader and the collected warnings together for one test. dir
// is declared before reader, so it is destroyed after it. The handler captures this, so the struct
// must stay at the address where it was built.
struct OpenedPackage {
    TempDir dir;
    OFDReader reader;
    std::vector<std::string> warnings;

    explicit OpenedPackage(const Package& package)
    {
        // The handler is set before open, so warnings raised during opening are collected too.
        reader.setWarningHandler([this](const std::string& message) { warnings.push_back(message); });
        reader.open(package.writeDirectory(dir / "pkg"));
    }
};

std::string templateContent(const std::string& objects, const std::string& templates = {})
{
    return pageContent(objects, templates);
}

// Both indexes are checked by at(), which throws, but the cast is not: the caller must know that
// the object is a text object.
const TextObject& textAt(const std::vector<Layer>& layers, std::size_t layer, std::size_t object)
{
    return static_cast<const TextObject&>(*layers.at(layer).objects.at(object));
}

} // namespace

TEST(OfdContent, TemplatesWrapThePageInDrawingOrder)
{
    // The three templates are declared in the order 100, 101, 102, while the page refers to them
    // as 101, 100, 102, 999. Only the page's order may decide the outcome.
    const std::string commonData = "<ofd:TemplatePage ID=\"100\" BaseLoc=\"Tpls/back.xml\"/>"
                                   "<ofd:TemplatePage ID=\"101\" BaseLoc=\"Tpls/front.xml\"/>"
                                   "<ofd:TemplatePage ID=\"102\" BaseLoc=\"Tpls/lower.xml\"/>";
    const std::string page =
        "<ofd:Page xmlns:ofd=\"u\"><ofd:Template TemplateID=\"101\" ZOrder=\"Foreground\"/>"
        "<ofd:Template TemplateID=\"100\"/><ofd:Template TemplateID=\"102\" ZOrder=\"foreground\"/>"
        "<ofd:Template TemplateID=\"999\"/><ofd:Content><ofd:Layer ID=\"1\" Type=\"Foreground\"/>"
        "<ofd:Layer ID=\"2\" Type=\"body\"/></ofd:Content></ofd:Page>";
    Package package = documentPackage({page}, "", 210, 297, commonData);
    package.add("Doc_0/Tpls/back.xml", "<ofd:Page xmlns:ofd=\"u\"><ofd:Content><ofd:Layer ID=\"10\" Type=\"Custom\"/></ofd:Content></ofd:Page>")
        .add("Doc_0/Tpls/front.xml", "<ofd:Page xmlns:ofd=\"u\"><ofd:Content><ofd:Layer ID=\"11\"/></ofd:Content></ofd:Page>")
        .add("Doc_0/Tpls/lower.xml", "<ofd:Page xmlns:ofd=\"u\"><ofd:Content><ofd:Layer ID=\"12\"/></ofd:Content></ofd:Page>");
    OpenedPackage opened(package);
    const std::vector<Layer> layers = opened.reader.parsePage(0);
    std::vector<std::uint32_t> ids;
    for (const Layer& layer : layers)
        ids.push_back(layer.id);
    // Templates below the page come first, then the page's own layers 1 and 2, then the foreground
    // template's layer 11. Template 100 has no ZOrder and 102 spells it "foreground"; both end up
    // below, so the value is matched with its exact case and anything else counts as background.
    // Template 999 is not declared and adds nothing.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{10, 12, 1, 2, 11}));
    EXPECT_EQ(layers[0].type, LayerType::Custom);
    EXPECT_EQ(layers[2].type, LayerType::Foreground);
    // The layer type is written "body" in lower case and still gives Body.
    EXPECT_EQ(layers[3].type, LayerType::Body);
}

TEST(OfdContent, SelfReferencingTemplatesStopAtTheDepthAndTheBudget)
{
    // One reference to itself: eight copies, one per level. Four references
    // to itself would be 4^8 parses without the per-page budget.
    for (const auto& [references, expectedLayers] : {std::pair{1, 8}, std::pair{4, OFDReader::kTemplateParseBudget}}) {
        std::string refs;
        for (int i = 0; i < references; ++i)
            refs += "<ofd:Template TemplateID=\"7\"/>";
        // The template refers to its own ID, 7, so every parse of it asks for further parses of
        // the same file.
        const std::string self = templateContent("<ofd:TextObject ID=\"1\"><ofd:TextCode>t</ofd:TextCode></ofd:TextObject>", refs);
        Package package = documentPackage({pageContent("", "<ofd:Template TemplateID=\"7\"/>")}, "", 210, 297,
                                          "<ofd:TemplatePage ID=\"7\" BaseLoc=\"Tpls/self.xml\"/>");
        package.add("Doc_0/Tpls/self.xml", self);
        OpenedPackage opened(package);
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Layer> layers = opened.reader.parsePage(0);
        // Without a budget four references per level would grow to 65536 parses at the eighth
        // level, which the time bound would expose.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // The extra layer is the page's own. It stands last because the templates have no ZOrder
        // and so lie below it: one reference gives eight template layers and nine in all.
        EXPECT_EQ(int(layers.size()), expectedLayers + 1) << references;
        EXPECT_EQ(layers.back().id, 2u);
    }
}

TEST(OfdContent, ObjectsCarryTheirAttributes)
{
    // Most attributes carry a twist on purpose: a number too many or too few, an empty value, a
    // fraction where an integer is kept, a repeated element. The expectations below pin how each
    // of them is resolved.
    const std::string objects =
        "<ofd:TextObject/>"
        "<ofd:TextObject ID=\"3\" Boundary=\"1 2 30 40\" CTM=\"1 0 0 1 10 20 30\" Font=\"5\" Size=\"\" Weight=\"700.9\""
        " Italic=\"true\" HScale=\"80\" DrawParam=\"6\" LineWidth=\"0.25\">"
        "<ofd:FillColor Value=\"255 0 0\"/><ofd:FillColor Value=\"0 0 255\"/>"
        "<ofd:CGTransform CodePosition=\"2\" CodeCount=\"2\"><ofd:Glyphs>0 57</ofd:Glyphs></ofd:CGTransform>"
        "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\"><ofd:Glyphs></ofd:Glyphs></ofd:CGTransform>"
        "<ofd:CGTransform CodePosition=\"3\"><ofd:Glyphs>9</ofd:Glyphs></ofd:CGTransform>"
        "<ofd:TextCode X=\"1.5\" Y=\"2\" DeltaX=\"g 3 1.5\">abcd</ofd:TextCode><ofd:TextCode>   </ofd:TextCode>"
        "<ofd:TextCode Y=\"7\">line</ofd:TextCode><ofd:TextCode X=\"4\">more</ofd:TextCode></ofd:TextObject>"
        "<ofd:PathObject/><ofd:PathObject Stroke=\"True\" Fill=\"1\" CTM=\"1 2 3 4 5\"><ofd:AbbreviatedData>M 0 0 L 1 1"
        "</ofd:AbbreviatedData></ofd:PathObject>"
        "<ofd:CompositeObject/><ofd:ImageObject ResourceID=\"9\"/>"
        "<ofd:PageBlock><ofd:PageBlock><ofd:TextObject><ofd:TextCode>deep</ofd:TextCode></ofd:TextObject></ofd:PageBlock></ofd:PageBlock>";
    OpenedPackage opened(documentPackage({pageContent(objects)}));
    const std::vector<Layer> layers = opened.reader.parsePage(0);
    ASSERT_EQ(layers.size(), 1u);
    const auto& list = layers[0].objects;
    // Seven elements stand at the top level, but the CompositeObject yields no entry. What remains
    // is two texts, two paths, an image and a page block, in document order.
    ASSERT_EQ(list.size(), 6u);
    std::vector<int> types;
    for (const auto& object : list)
        types.push_back(int(object->type()));
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1, 1, 2, 3}));

    // An element without attributes shows the defaults, which for text include a size of 9 and a
    // weight of 400.
    const TextObject& plain = textAt(layers, 0, 0);
    EXPECT_EQ(plain.font, 0u);
    EXPECT_EQ(plain.size, 9.0);
    EXPECT_EQ(plain.weight, 400);
    EXPECT_FALSE(plain.italic || plain.hScale || plain.fillColor || plain.ctm);

    const TextObject& text = textAt(layers, 0, 1);
    EXPECT_EQ(text.id, 3u);
    EXPECT_EQ(text.boundary.height, 40.0);
    ASSERT_TRUE(text.ctm);
    // The CTM lists seven numbers. The first six are used, so e and f are 10 and 20, and the
    // trailing 30 is ignored.
    EXPECT_EQ(text.ctm->e, 10.0);
    EXPECT_EQ(text.ctm->f, 20.0);
    // An empty Size is not the same as a missing one: it gives 0, not the default of 9.
    EXPECT_EQ(text.size, 0.0);
    // The weight 700.9 is cut to an integer, not rounded up to 701.
    EXPECT_EQ(text.weight, 700);
    EXPECT_TRUE(text.italic);
    EXPECT_EQ(text.hScale, 80.0);
    EXPECT_EQ(text.drawParam, 6u);
    EXPECT_EQ(text.lineWidth, 0.25);
    // Of two FillColor elements the last one wins. The first, 255 0 0, would leave 0 in this
    // component.
    EXPECT_EQ(text.fillColor->components[2], 255.0);
    ASSERT_EQ(text.cgTransforms.size(), 2u);
    EXPECT_EQ(text.cgTransforms[0].glyphs, (std::vector<std::uint32_t>{0, 57}));
    EXPECT_EQ(text.cgTransforms[1].codeCount, 1u);
    ASSERT_EQ(text.textCodes.size(), 4u);
    EXPECT_EQ(text.textCodes[0].x, 1.5);
    // The group "g 3 1.5" supplies three values for four characters, and the last value is
    // repeated for the fourth.
    EXPECT_EQ(text.textCodes[0].deltaX, (std::vector<double>{1.5, 1.5, 1.5, 1.5}));
    // A text code of blanks keeps its place with an empty text, so the indexes of the following
    // codes do not shift.
    EXPECT_EQ(text.textCodes[1].text, "");
    // Codes without X or Y stay at the previous code's.
    const std::vector<std::pair<double, double>> origins = {{1.5, 2}, {1.5, 2}, {1.5, 7}, {4, 7}};
    for (std::size_t i = 0; i < origins.size(); ++i)
        EXPECT_EQ(std::make_pair(text.textCodes[i].x, text.textCodes[i].y), origins[i]) << i;

    const auto& path = static_cast<const PathObject&>(*list[3]);
    // A path without attributes is stroked by default.
    EXPECT_TRUE(static_cast<const PathObject&>(*list[2]).stroke);
    // "True" with a capital letter is not accepted as true, so the attribute turns the default
    // stroke off, while Fill="1" does count as true.
    EXPECT_FALSE(path.stroke);
    EXPECT_TRUE(path.fill);
    // Five numbers are too few for a matrix. The object stays and merely has no CTM, unlike a
    // malformed Boundary, which costs the whole object.
    EXPECT_FALSE(path.ctm);
    EXPECT_EQ(path.abbreviatedData, "M 0 0 L 1 1");
    EXPECT_EQ(static_cast<const ImageObject&>(*list[4]).resourceId, 9u);

    ofd::reader::OFDTextExtractor extractor(opened.reader);
    // The blank text code is left out, the codes of one object stay separate strings, and text two
    // page blocks deep is still found.
    EXPECT_EQ(extractor.pageTexts(0), (std::vector<std::string>{"abcd", "line", "more", "deep"}));
    EXPECT_TRUE(extractor.hasText(0));
}

TEST(OfdContent, PageFailuresAndEmptyPages)
{
    // Page 0 is malformed XML, page 1 holds only a blank text, and page 2 stays listed in the
    // document while its file is taken out of the package again.
    Package package = documentPackage({"<ofd:Page><broken>", pageContent("<ofd:TextObject><ofd:TextCode> </ofd:TextCode></ofd:TextObject>"),
                                       "placeholder"});
    package.entries.pop_back();
    OpenedPackage opened(package);
    // Returns an empty string when parsing succeeds, so "" below means that nothing was thrown.
    const auto message = [&](std::size_t index) -> std::string {
        try {
            opened.reader.parsePage(index);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    };
    // rfind with position 0 tests for a prefix. The rest of the message is left open.
    EXPECT_EQ(message(0).rfind("Content.xml parse error: ", 0), 0u);
    EXPECT_EQ(message(2), "");
    EXPECT_TRUE(opened.reader.parsePage(2).empty());
    // Indexes start at 0, so with three pages 3 is the first one out of range. The missing file of
    // page 2, in contrast, just gives a page without layers.
    EXPECT_EQ(message(3), "OFDReader: page index 3 out of range (page_count=3)");
    EXPECT_FALSE(ofd::reader::OFDTextExtractor(opened.reader).hasText(1));
}

// A number that cannot be read costs its own object (or text code), never
// the page; each one is reported once, however often the page is read.
TEST(OfdContent, UnreadableObjectsAreLeftOutAndReported)
{
    // The objects under test sit on the second page, which makes the page number in the warnings
    // differ from the index given to parsePage.
    const std::string objects =
        "<ofd:TextObject ID=\"7\" Boundary=\"1 2 3\"><ofd:TextCode>lost</ofd:TextCode></ofd:TextObject>"
        "<ofd:TextObject ID=\"8\"><ofd:TextCode DeltaX=\"abc\">ab</ofd:TextCode><ofd:TextCode DeltaY=\"1e999\">cd"
        "</ofd:TextCode><ofd:TextCode X=\"1\" DeltaX=\"g 2 1\">ef</ofd:TextCode></ofd:TextObject>"
        "<ofd:PathObject Boundary=\"x\"><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject>"
        "<ofd:ImageObject ID=\"9\" ResourceID=\"3\" Boundary=\"0 0\"/>"
        "<ofd:PageBlock Boundary=\"broken\"><ofd:TextObject ID=\"10\"><ofd:TextCode>kept</ofd:TextCode></ofd:TextObject>"
        "</ofd:PageBlock>"
        "<ofd:PathObject ID=\"11\"><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject>";
    OpenedPackage opened(documentPackage({pageContent(""), pageContent(objects)}));
    const std::vector<Layer> layers = opened.reader.parsePage(1);
    ASSERT_EQ(layers.size(), 1u);
    const auto& list = layers[0].objects;
    // Six objects are written and three survive: text 8, the page block and path 11. Text 7, the
    // path without an ID and image 9 are lost to their Boundary.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->id, 8u);
    const TextObject& text = textAt(layers, 0, 0);
    // Two of the three text codes have unreadable deltas and go alone; the object keeps the third.
    ASSERT_EQ(text.textCodes.size(), 1u);
    EXPECT_EQ(text.textCodes[0].text, "ef");
    EXPECT_EQ(text.textCodes[0].deltaX, (std::vector<double>{1, 1}));
    // The unreadable Boundary of the page block neither removes the block or its child nor causes
    // a warning.
    ASSERT_EQ(list[1]->type(), GraphicType::PageBlock);
    EXPECT_EQ(static_cast<const PageBlock&>(*list[1]).children.size(), 1u);
    EXPECT_EQ(list[2]->id, 11u);

    const ofd::reader::OFDTextExtractor extractor(opened.reader);
    EXPECT_EQ(extractor.pageTexts(1), (std::vector<std::string>{"ef", "kept"}));
    EXPECT_TRUE(extractor.hasText(1));
    // By now the page has been read by parsePage and again by the extractor, yet each skip is
    // listed once. Messages count pages from 1, so index 1 reads "page 2".
    EXPECT_EQ(opened.warnings, (std::vector<std::string>{
                                   "page 2: text object 7 skipped: invalid ST_Box value: 1 2 3",
                                   "page 2: text code of text object 8 skipped: invalid stod argument",
                                   "page 2: text code of text object 8 skipped: stod argument out of range",
                                   "page 2: path object without ID skipped: invalid ST_Box value: x",
                                   "page 2: image object 9 skipped: invalid ST_Box value: 0 0",
                               }));

    // A page of endless broken objects says so a bounded number of times.
    std::string broken;
    for (int i = 1; i <= 3 * int(OFDReader::kMaxReportedSkips); ++i)
        broken += "<ofd:PathObject ID=\"" + std::to_string(i) + "\" Boundary=\"1\"/>";
    OpenedPackage flood(documentPackage({pageContent(broken)}));
    EXPECT_TRUE(flood.reader.parsePage(0).at(0).objects.empty());
    // Three times the limit of broken objects yields exactly the limit in warnings plus one
    // closing line.
    ASSERT_EQ(flood.warnings.size(), OFDReader::kMaxReportedSkips + 1);
    EXPECT_EQ(flood.warnings.back(), "further skipped objects are not reported");

    // A reason quoting a huge value is cut, never inside a character.
    std::string huge;
    for (int i = 0; i < 2000; ++i)
        huge += "中";
    OpenedPackage quoted(documentPackage({pageContent("<ofd:PathObject ID=\"1\" Boundary=\"1 " + huge + "\"/>")}));
    quoted.reader.parsePage(0);
    ASSERT_EQ(quoted.warnings.size(), 1u);
    // Each character takes three bytes, so 58 of them make 174. With the 24 bytes of "invalid
    // ST_Box value: 1 " in front the reason has 198 bytes, and one more character would bring it
    // to 201.
    const std::string expected = "page 1: path object 1 skipped: invalid ST_Box value: 1 " + huge.substr(0, 58 * 3) + "...";
    EXPECT_EQ(quoted.warnings[0], expected);
}

TEST(OfdContent, DeltaLists)
{
    struct Case {
        const char* text;
        std::size_t count;
        std::vector<double> expected;
    };
    // A group "g n v" stands for n times v, and a list that is too short is filled with its last
    // value: "0.5 g 2 1" for four characters gives 0.5, 1, 1 and one more 1. A group without a
    // value, as in "2 g 2", adds nothing, nor does a count of zero or below. Plain surplus numbers
    // are kept, so "1 2 3 4 5" stays five long for two characters.
    const std::vector<Case> cases = {
        {"1 2", 4, {1, 2, 2, 2}},
        {"g 3 1.5", 4, {1.5, 1.5, 1.5, 1.5}},
        {"0.5 g 2 1", 4, {0.5, 1, 1, 1}},
        {"2 g 2", 4, {2, 2, 2, 2}},
        {"1.5mm 2", 2, {1.5, 2}},
        {"1 2 3 4 5", 2, {1, 2, 3, 4, 5}},
        {"g 0 7 g -3 7", 3, {}},
        {"", 3, {}},
        // Repeats never go past the characters still to fill.
        {"g 2000000000 1", 3, {1, 1, 1}},
        {"4 g 2000000000 1 9", 3, {4, 1, 1, 9}},
        {"+1.25 -2", 2, {1.25, -2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ofd::reader::parseDeltaList(c.text, c.count), c.expected) << c.text;
    EXPECT_THROW(ofd::reader::parseDeltaList("abc", 2), std::invalid_argument);
    // The repeat count has to fit an int. The 2000000000 above does and is capped to the
    // characters left, whereas this one is an error.
    EXPECT_THROW(ofd::reader::parseDeltaList("g 99999999999 1", 2), std::out_of_range);
    EXPECT_THROW(ofd::reader::parseDeltaList("1e999", 2), std::out_of_range);
    // The eight bytes are one character of one byte, one of three and one of four.
    EXPECT_EQ(ofd::reader::utf8CharacterCount("a中\xF0\x9F\x98\x80"), 3u);
}

TEST(OfdContent, DeeplyNestedPageBlocksDoNotExhaustTheStack)
{
    std::string nested;
    for (int i = 0; i < 20000; ++i)
        nested += "<ofd:PageBlock>";
    nested += "<ofd:TextObject><ofd:TextCode>x</ofd:TextCode></ofd:TextObject>";
    for (int i = 0; i < 20000; ++i)
        nested += "</ofd:PageBlock>";
    OpenedPackage opened(documentPackage({pageContent(nested)}));
    const std::vector<Layer> layers = opened.reader.parsePage(0);
    ASSERT_EQ(layers.size(), 1u);
    // The text sits below 20000 blocks and is not reached, so the descent ends at some depth above
    // it. The layer itself is still returned, without an error.
    EXPECT_FALSE(ofd::reader::OFDTextExtractor(opened.reader).hasText(0));
}
