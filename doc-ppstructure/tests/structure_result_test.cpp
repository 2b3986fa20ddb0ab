/*
 * Checks how layout regions are put in reading order, how a page result becomes Markdown, plain
 * text and HTML, and which JSON the result types give. The ordering tests change a list in place,
 * then read back its order, numbers and column labels. The rendering tests compare whole strings,
 * so any change in escaping, sorting or blank lines shows. Small builders fill the fields a test
 * needs; the rest keep defaults on which some expectations rest.
 */
#include "doc-ppstructure/structure_json.h"
#include "doc-ppstructure/structure_renderings.h"
#include "doc-ppstructure/structure_result.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace doc::ppstructure {
namespace {

PageLayoutRegion region(const char* name, double x, double y, double w, double h)
{
    PageLayoutRegion r;
    r.type = QString::fromLatin1(name);
    r.bbox = QRectF(x, y, w, h);
    return r;
}

// A block points at no layout region unless the test passes an index; -1 is also the value
// expected in its JSON.
TextBlock block(const QString& text, double x, double y, double w, double h, int order = 0, int regionIndex = -1)
{
    TextBlock b;
    b.text = text;
    b.bbox = QRectF(x, y, w, h);
    b.readingOrder = order;
    b.regionIndex = regionIndex;
    return b;
}

QString orderOf(const QList<PageLayoutRegion>& regions)
{
    QString names;
    for (const PageLayoutRegion& r : regions) {
        names += r.type;
    }
    return names;
}

// Page width 1000: left column x < 250 and right < 750; right column x > 250 and right > 500.
TEST(OrderLayoutRegionsTest, TwoColumnBandsAndSpanningRegions)
{
    // layouts has one letter for each region in the sorted order, "s" for single and "d" for
    // double, so it must be as long as order.
    struct Case {
        const char* name;
        QList<PageLayoutRegion> regions;
        const char* order;
        const char* layouts;
    };
    // In the first case C runs from 50 to 950 and fits neither column, so it is single. A (50 to
    // 450) and B (550 to 950) have the same top and form one band, read left column first, which
    // gives A, B, C and d, d, s.
    const Case cases[] = {
        {"left, right, then a wide region below",
         {region("C", 50, 900, 900, 50), region("B", 550, 100, 400, 300), region("A", 50, 100, 400, 300)},
         "ABC", "dds"},
        {"band closed by nothing: left column first",
         {region("L", 50, 100, 400, 100), region("R", 550, 100, 400, 100), region("l", 50, 300, 400, 100),
          region("r", 550, 300, 400, 100)},
         "LlRr", "dddd"},
        {"last region left of the middle joins the left column",
         {region("L", 50, 100, 400, 100), region("R", 550, 100, 400, 100), region("l", 50, 300, 400, 100)},
         "LlR", "ddd"},
        {"a title spanning the page closes the band above it",
         {region("T", 100, 10, 800, 50), region("L", 50, 100, 400, 100), region("R", 550, 100, 400, 100),
          region("W", 100, 500, 800, 50), region("l", 50, 600, 400, 100), region("r", 550, 600, 400, 100)},
         "TLRWlr", "sddsdd"},
        {"a region starting exactly at a quarter belongs to neither column",
         {region("L", 50, 100, 400, 100), region("Q", 250, 150, 300, 100), region("R", 550, 400, 400, 100)},
         "LQR", "dsd"},
        {"equal tops read left to right", {region("R", 600, 100, 300, 50), region("L", 100, 100, 300, 50)}, "LR", "dd"},
    };
    for (const Case& c : cases) {
        QList<PageLayoutRegion> regions = c.regions;
        orderLayoutRegions(regions, 1000.0);
        EXPECT_EQ(orderOf(regions), QString::fromLatin1(c.order)) << c.name;
        QString layouts;
        for (qsizetype i = 0; i < regions.size(); ++i) {
            EXPECT_EQ(regions[i].readingOrder, i) << c.name;
            layouts += regions[i].layout.left(1);
        }
        EXPECT_EQ(layouts, QString::fromLatin1(c.layouts)) << c.name;
    }
}

// A page width of 0 gives no columns to sort into: B stays before A although A lies higher, and
// the regions get numbers but no layout.
TEST(OrderLayoutRegionsTest, WithoutWidthOnlyNumbers)
{
    QList<PageLayoutRegion> regions{region("B", 0, 500, 10, 10), region("A", 0, 10, 10, 10)};
    orderLayoutRegions(regions, 0.0);
    EXPECT_EQ(orderOf(regions), QStringLiteral("BA"));
    EXPECT_EQ(regions[1].readingOrder, 1);
    EXPECT_TRUE(regions[0].layout.isEmpty());

    // One region is still classified: 600 to 900 on a width of 1000 lies in the right column, so
    // it is double with nothing beside it.
    QList<PageLayoutRegion> single{region("A", 600, 10, 300, 10)};
    orderLayoutRegions(single, 1000.0);
    EXPECT_EQ(single[0].readingOrder, 0);
    EXPECT_EQ(single[0].layout, QStringLiteral("double"));

    QList<PageLayoutRegion> empty;
    orderLayoutRegions(empty, 1000.0);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(StructureRenderingsTest, EmptyResultAndPresetFields)
{
    const StructuredDocumentResult empty;
    EXPECT_EQ(buildMarkdown(empty), QString());
    EXPECT_EQ(buildFullText(empty), QString());
    EXPECT_EQ(buildHtml(empty), QStringLiteral("<html><body>\n</body></html>"));

    // A rendering that is already filled is handed back as it is, so the block "other" must appear
    // in none of the three.
    StructuredDocumentResult preset;
    preset.markdown = QStringLiteral("md");
    preset.fullText = QStringLiteral("text");
    preset.html = QStringLiteral("<p>");
    preset.textBlocks = {block(QStringLiteral("other"), 0, 0, 10, 10)};
    EXPECT_EQ(buildMarkdown(preset), QStringLiteral("md"));
    EXPECT_EQ(buildFullText(preset), QStringLiteral("text"));
    EXPECT_EQ(buildHtml(preset), QStringLiteral("<p>"));
}

TEST(StructureRenderingsTest, MarkdownOfStructuredRegions)
{
    StructuredDocumentResult result;
    StructuredRegion title;
    title.type = QStringLiteral("title");
    title.readingOrder = 0;
    title.textBlocks = {block(QStringLiteral("A"), 0, 0, 10, 10), block(QStringLiteral("B*"), 20, 0, 10, 10)};
    StructuredRegion header;
    header.type = QStringLiteral("header");
    header.readingOrder = 1;
    header.textBlocks = {block(QStringLiteral("page 3"), 0, 0, 10, 10)};
    StructuredRegion text;
    text.type = QStringLiteral("text");
    text.readingOrder = 3;
    text.bbox = QRectF(0, 0, 500, 100);
    text.textBlocks = {block(QStringLiteral("x $5 `y`"), 0, 0, 200, 20)};
    // The second row is shorter than the first; it is written with its one cell, neither padded
    // nor followed by a separator row.
    StructuredRegion table;
    table.type = QStringLiteral("table");
    table.readingOrder = 2;
    table.hasTable = true;
    table.table.cells = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    StructuredRegion paragraphTitle;
    paragraphTitle.type = QStringLiteral("paragraph_title");
    paragraphTitle.readingOrder = 4;
    paragraphTitle.textBlocks = {block(QStringLiteral("1."), 0, 0, 10, 10), block(QStringLiteral("~Scope"), 0, 0, 10, 10)};
    result.structuredRegions = {text, header, title, table, paragraphTitle};

    // The regions are sorted by reading order and the header is dropped without leaving a blank
    // line. Title blocks are joined with a blank and get "# ", which paragraph_title does not. The
    // backslashes are doubled for C++; the text holds one before each escaped sign.
    EXPECT_EQ(buildMarkdown(result), QStringLiteral("# A B\\*\n\n| a | b |\n| c |\n\nx \\$5 \\`y\\`\n\n1. \\~Scope"));

    StructuredDocumentResult furniture;
    furniture.structuredRegions = {header};
    EXPECT_EQ(buildMarkdown(furniture), QString());
}

TEST(StructureRenderingsTest, ParagraphsOfARegion)
{
    // The box spans x 100 to 900. A line at 160 opens a paragraph and one at 100 continues it.
    // Lines are joined with nothing between them, so the blank after "One" has to come from the
    // text itself.
    const QRectF box(100, 0, 800, 400);
    // Indented first lines, following lines at the region's left edge.
    const QList<TextBlock> indented{
        block(QStringLiteral("One "), 160, 0, 700, 20), block(QStringLiteral("two."), 100, 30, 300, 20),
        block(QStringLiteral("Three "), 160, 60, 700, 20), block(QStringLiteral("four."), 100, 90, 300, 20)};
    EXPECT_EQ(joinRegionParagraphs(box, indented), QStringLiteral("One two.\n\nThree four."));

    // Flush left: a line shorter than the region less its height ends the paragraph.
    const QList<TextBlock> flush{block(QStringLiteral("a"), 100, 0, 790, 20), block(QStringLiteral("b"), 100, 30, 300, 20),
                                 block(QStringLiteral("c"), 100, 60, 790, 20)};
    // Line a ends at 890, near the edge at 900, so b joins it; b ends at 400, so c starts a new
    // paragraph. The first line gets a break too, and normalizeBlankLines is what removes such
    // leading newlines.
    EXPECT_EQ(joinRegionParagraphs(box, flush), QStringLiteral("\n\nab\n\nc"));
    EXPECT_EQ(normalizeBlankLines(QStringLiteral("\n\n\nA\n\n\n\nB\n")), QStringLiteral("A\n\nB"));
}

TEST(StructureRenderingsTest, MarkdownFromLayoutRegionsAndTables)
{
    StructuredDocumentResult result;
    result.layoutRegions = {region("text", 0, 100, 1000, 100), region("title", 0, 0, 1000, 50),
                            region("footer", 0, 900, 1000, 50)};
    result.layoutRegions[0].readingOrder = 1;
    result.layoutRegions[1].readingOrder = 0;
    result.layoutRegions[2].readingOrder = 2;
    // Region indexes point into the sorted copy: 0 title, 1 text, 2 footer.
    result.textBlocks = {block(QStringLiteral("Body*"), 0, 110, 400, 20, 1, 1),
                         block(QStringLiteral("Head*"), 0, 10, 500, 20, 0, -1),
                         block(QStringLiteral("p. 1"), 0, 910, 100, 20, 2, 2)};
    TableBlock table;
    table.html = QStringLiteral("<table><tr><td>x</td></tr></table>");
    result.tables = {table};
    // The head block has no region index, but its box lies inside the title's and it becomes the
    // heading. On this path heading text keeps its asterisk while body text is escaped. The
    // footer's "p. 1" is left out, and the table's own HTML comes last.
    EXPECT_EQ(buildMarkdown(result),
              QStringLiteral("# Head*\n\nBody\\*\n\n<table><tr><td>x</td></tr></table>"));
}

TEST(StructureRenderingsTest, PlainTextAndHtmlFollowTheTextBlocks)
{
    StructuredDocumentResult result;
    result.textBlocks = {block(QStringLiteral("second <b>"), 0, 50, 10, 10, 1),
                         block(QStringLiteral(" first & \"q\""), 0, 10, 10, 10, 0)};
    TableBlock noHtml;
    noHtml.cells = {{QStringLiteral("<x>")}};
    result.tables = {noHtml};
    // Plain text loses the leading blank and leaves out the table, while the HTML below keeps the
    // blank and builds the table from its cells.
    EXPECT_EQ(buildFullText(result), QStringLiteral("first & \"q\"\nsecond <b>"));
    EXPECT_EQ(buildHtml(result), QStringLiteral("<html><body>\n<p> first &amp; &quot;q&quot;</p>\n"
                                                "<p>second &lt;b&gt;</p>\n<table border=\"1\">\n"
                                                "<tr><td>&lt;x&gt;</td></tr>\n</table>\n</body></html>"));
}

TEST(StructureJsonTest, ElementForms)
{
    PageLayoutRegion r = region("text", 1, 2, 3, 4);
    r.score = 0.9f;
    const QJsonObject regionJson = layoutRegionToJson(r);
    EXPECT_EQ(regionJson.size(), 9);
    // The score is a float, so the JSON number is 0.9f widened to double, which differs from the
    // literal 0.9.
    EXPECT_DOUBLE_EQ(regionJson.value(QStringLiteral("score")).toDouble(), static_cast<double>(0.9f));
    EXPECT_EQ(regionJson.value(QStringLiteral("source_index")).toInt(), -1);
    EXPECT_EQ(regionJson.value(QStringLiteral("layout")).toString(), QString());

    EXPECT_EQ(textBlockToJson(block(QStringLiteral("t"), 0, 0, 1, 1)).value(QStringLiteral("region_index")).toInt(), -1);

    TableBlock table;
    table.rows = 2;
    table.cells = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    const QJsonArray cells = tableToJson(table).value(QStringLiteral("cells")).toArray();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].toArray().size(), 2);
    EXPECT_EQ(cells[1].toArray().size(), 1);
}

} // namespace
} // namespace doc::ppstructure
