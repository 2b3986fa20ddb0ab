/*
 * Builds recognition results by hand and checks what the converters make of them: pages with typed
 * blocks, JSON, and fields written back to the pages of a document. Small builders supply regions,
 * text lines and white images, so a test spells out just the values it depends on. The page tests
 * feed buildDocPages and look at the blocks that come out. The JSON and document tests pass the
 * raw results and the built pages side by side, because the raw results hold the content while the
 * built pages hold the page index.
 */
#include "doc-domain/document/document.h"
#include "doc-structure/runtime/structured_page_model.h"
#include "doc-structure/runtime/structured_result_json.h"
#include "doc-structure/runtime/structured_runtime.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace DocEngine {
namespace {

using doc::ppstructure::PageLayoutRegion;
using doc::ppstructure::SealRegion;
using doc::ppstructure::StructuredDocumentResult;
using doc::ppstructure::StructuredRegion;
using doc::ppstructure::TableBlock;
using doc::ppstructure::TextBlock;

// Sets three fields and leaves the others at their defaults. The JSON test relies on that: it
// expects a source_index of -1 for a region made here.
PageLayoutRegion region(const QString& type, const QRectF& box, float score = 0.5f)
{
    PageLayoutRegion r;
    r.type = type;
    r.bbox = box;
    r.score = score;
    return r;
}

// The default confidence of 0.8 differs from the 0.7 that the loose text test gives its first
// line, so that test can tell which value the joined block reports.
TextBlock text(const QString& value, const QRectF& box, float confidence = 0.8f)
{
    TextBlock t;
    t.text = value;
    t.bbox = box;
    t.confidence = confidence;
    return t;
}

// The fill is needed because QImage leaves the pixels of a newly sized image uninitialised.
QImage whitePage(int width = 400, int height = 400)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The lookup is case-sensitive: "title" gives Title, while "Title" falls to Text.
TEST(StructuredPageModel, LayoutLabelsGiveBlockKinds)
{
    const std::pair<const char*, DocBlockType> cases[] = {
        {"title", DocBlockType::Title},       {"doc_title", DocBlockType::Title},
        {"paragraph_title", DocBlockType::Title}, {"Title", DocBlockType::Text},
        {"paragraph", DocBlockType::Text},    {"table", DocBlockType::Table},
        {"chart", DocBlockType::Image},       {"footer_image", DocBlockType::Image},
        {"list", DocBlockType::List},         {"header", DocBlockType::Header},
        {"footer", DocBlockType::Footer},     {"seal", DocBlockType::Seal},
    };
    for (const auto& [label, type] : cases) {
        EXPECT_EQ(docBlockTypeForLabel(QString::fromLatin1(label)), type) << label;
    }
}

TEST(StructuredPageModel, TitleCollectsLinesAndTheTableTakesItsCells)
{
    StructuredDocumentResult result;
    result.layoutRegions = {region(QStringLiteral("doc_title"), QRectF(10, 10, 300, 40)),
                            region(QStringLiteral("table"), QRectF(10, 100, 300, 200))};
    TableBlock table;
    // Lies inside the table region: x runs from 20 to 300 within 10 to 310, y from 120 to 270
    // within 100 to 300. That is how the table finds its block.
    table.bbox = QRectF(20, 120, 280, 150);
    table.rows = 2;
    table.cols = 2;
    // The second row is one cell short of the declared 2 x 2, to show what happens to ragged rows.
    table.cells = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    table.html = QStringLiteral("<table/>");
    result.tables = {table};
    // The first two lines fall in the title box, which spans y 10 to 50; the second ends at 45.
    // The third falls inside the table, where it must stay a block of its own.
    result.textBlocks = {text(QStringLiteral("One"), QRectF(12, 12, 100, 15)),
                         text(QStringLiteral("Two"), QRectF(12, 30, 100, 15)),
                         text(QStringLiteral("In the table"), QRectF(30, 130, 50, 15))};

    const QList<DocPage> pages = buildDocPages(result, whitePage());
    ASSERT_EQ(pages.size(), 1);
    const DocPage& page = pages[0];
    EXPECT_EQ(page.pageIndex, 0);
    EXPECT_EQ(page.physicalWidth, -1.0);
    // Two region blocks and one new text block: text never joins a table.
    ASSERT_EQ(page.blocks.size(), 3);
    EXPECT_EQ(page.blocks[0].type, DocBlockType::Title);
    EXPECT_EQ(page.blocks[0].text, QStringLiteral("One\nTwo"));
    EXPECT_EQ(page.blocks[0].lines.size(), 2);
    const DocBlock& tableBlock = page.blocks[1];
    EXPECT_EQ(tableBlock.type, DocBlockType::Table);
    EXPECT_TRUE(tableBlock.lines.isEmpty());
    EXPECT_EQ(tableBlock.tableHtml, QStringLiteral("<table/>"));
    // The rows are flattened without padding: 2 + 1 = 3 cells, not 4. Index 2 is therefore the
    // first cell of the second row, at row 1, column 0.
    ASSERT_EQ(tableBlock.table.cells.size(), 3);
    EXPECT_EQ(tableBlock.table.cells[2].row, 1);
    EXPECT_EQ(tableBlock.table.cells[2].col, 0);
    EXPECT_EQ(tableBlock.table.cells[2].text, QStringLiteral("c"));
    EXPECT_EQ(tableBlock.table.cells[2].rowSpan, 1);
    // The input gives no box for single cells, so a cell carries the box of the whole table.
    EXPECT_EQ(tableBlock.table.cells[2].bbox, table.bbox);
    EXPECT_EQ(page.blocks[2].type, DocBlockType::Text);
    EXPECT_EQ(page.blocks[2].text, QStringLiteral("In the table"));
}

TEST(StructuredPageModel, LooseTextFullTextAndEmptyResults)
{
    StructuredDocumentResult loose;
    // With no layout regions, nearby lines are chained into one block. These two overlap: x 40 to
    // 50 and y 5 to 10 belong to both.
    loose.textBlocks = {text(QStringLiteral("first"), QRectF(0, 0, 50, 10), 0.7f),
                        text(QStringLiteral("second"), QRectF(40, 5, 50, 10))};
    const DocPage chained = buildDocPages(loose, whitePage()).first();
    ASSERT_EQ(chained.blocks.size(), 1);
    EXPECT_EQ(chained.blocks[0].text, QStringLiteral("first\nsecond"));
    // The block reports 0.7, neither the 0.8 of the second line nor the mean of 0.75.
    EXPECT_FLOAT_EQ(chained.blocks[0].score, 0.7f);

    // Full text without any lines still gives one block, which covers the whole 300 x 200 image
    // and has no lines.
    StructuredDocumentResult onlyText;
    onlyText.fullText = QStringLiteral("all of it");
    const DocPage whole = buildDocPages(onlyText, whitePage(300, 200)).first();
    ASSERT_EQ(whole.blocks.size(), 1);
    EXPECT_EQ(whole.blocks[0].bbox, QRectF(0, 0, 300, 200));
    EXPECT_TRUE(whole.blocks[0].lines.isEmpty());

    // A table with no layout region to hold it makes no block, yet the page itself is still
    // returned; first() needs a non-empty list.
    StructuredDocumentResult tablesOnly;
    tablesOnly.tables = {TableBlock()};
    EXPECT_TRUE(buildDocPages(tablesOnly, whitePage()).first().blocks.isEmpty());
}

TEST(StructuredPageModel, SealsAreCroppedAndCleaned)
{
    QImage image = whitePage();
    image.fill(QColor(200, 30, 30));
    StructuredDocumentResult result;
    // The first box runs past the 400-pixel page. Its start must go down to 350 to leave 50
    // pixels; rounding 350.5 up to 351 would leave 49. The second box misses the page altogether.
    result.layoutRegions = {region(QStringLiteral("seal"), QRectF(350.5, 350.5, 100, 100)),
                            region(QStringLiteral("seal"), QRectF(500, 500, 20, 20))};
    const DocPage page = buildDocPages(result, image).first();
    EXPECT_EQ(page.blocks[0].image.size(), QSize(50, 50)) << "clipped to the page";
    EXPECT_EQ(page.blocks[0].image.format(), QImage::Format_ARGB32);
    // The region keeps its block even when there is nothing to crop, so a null image has to be
    // expected in seal blocks.
    EXPECT_TRUE(page.blocks[1].image.isNull()) << "outside the page";

    // One grey value throughout: threshold 128, band 35; dark stays, light
    // goes white, between blends towards white.
    const struct {
        int grey;
        QRgb expected;
    } cases[] = {{90, qRgb(90, 90, 90)}, {170, qRgb(255, 255, 255)}, {128, qRgb(191, 191, 191)}};
    // The blend runs from 128 - 35 = 93 to 128 + 35 = 163. So 90 stays and 170 turns white, while
    // 128 is half way: 128 + (255 - 128) / 2 = 191.5, cut to 191.
    for (const auto& c : cases) {
        QImage uniform(4, 4, QImage::Format_RGB32);
        uniform.fill(qRgb(c.grey, c.grey, c.grey));
        EXPECT_EQ(enhanceSealImage(uniform).pixel(1, 1), c.expected) << c.grey;
    }
    EXPECT_TRUE(enhanceSealImage(QImage()).isNull());
}

TEST(StructuredPageModel, ResolutionFromMetadataOrPaperShape)
{
    QImage tagged = whitePage(100, 100);
    // 11811 dots per metre x 0.0254 = 299.9994 dots per inch, so the value must be rounded;
    // cutting it off would give 299.
    tagged.setDotsPerMeterX(11811);
    EXPECT_EQ(buildDocPages({}, tagged).first().dpi, 300);

    // A4 at 2480 x 3508 and Letter at 2550 x 3300 both come to 300. An invalid size gives 144. At
    // 100 x 141 the A4 width would mean about 12 dots per inch, and the answer is 96 instead. For
    // 3000 x 2000, 3000 / 8.5 = 352.9 and 2000 / 11 = 181.8 average to 267.4, hence 267.
    const std::pair<QSize, int> cases[] = {
        {QSize(2480, 3508), 300}, {QSize(), 144}, {QSize(100, 141), 96}, {QSize(2550, 3300), 300},
        {QSize(3000, 2000), 267}, // landscape: compared with portrait ratios, ends with Letter
    };
    for (const auto& [size, dpi] : cases) {
        EXPECT_EQ(estimateDpiFromPaperSize(size), dpi) << size.width() << "x" << size.height();
    }
}

TEST(StructuredResultJson, WritesEveryKeyAndOnlyPresentParts)
{
    const QJsonObject empty = doc::ppstructure::resultToJson({});
    // An empty result still writes its nine keys, with empty values, so a reader need not test for
    // them.
    EXPECT_EQ(empty.keys().size(), 9);
    EXPECT_EQ(empty.value(QStringLiteral("full_text")).toString(), QString());
    EXPECT_TRUE(empty.value(QStringLiteral("regions")).isArray());
    EXPECT_TRUE(empty.value(QStringLiteral("artifacts")).toObject().isEmpty());

    StructuredRegion plain;
    plain.type = QStringLiteral("text");
    plain.score = 0.9f;
    plain.textBlocks = {TextBlock()};
    const QJsonObject plainJson = doc::ppstructure::structuredRegionToJson(plain);
    EXPECT_FALSE(plainJson.contains(QStringLiteral("table")));
    EXPECT_FALSE(plainJson.contains(QStringLiteral("seal")));
    // The score is widened from float, and 0.9f as a double is not equal to 0.9, so the expected
    // value takes the same cast.
    EXPECT_EQ(plainJson.value(QStringLiteral("score")).toDouble(), static_cast<double>(0.9f));
    EXPECT_EQ(plainJson.value(QStringLiteral("res")).toArray().first().toObject().value(QStringLiteral("region_index")).toInt(),
              -1);

    StructuredRegion both = plain;
    // The flags say that the parts are present; the plain region above has neither set and gets
    // neither key.
    both.hasTable = true;
    both.table.cells = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    both.hasSeal = true;
    both.seal.bbox = QRectF(1, 2, 3, 4);
    const QJsonObject bothJson = doc::ppstructure::structuredRegionToJson(both);
    const QJsonArray cells = bothJson.value(QStringLiteral("table")).toObject().value(QStringLiteral("cells")).toArray();
    ASSERT_EQ(cells.size(), 2);
    // Here the cells stay nested by row, and the short row keeps its length of 1, unlike the flat
    // list in the page model.
    EXPECT_EQ(cells[1].toArray().size(), 1);
    EXPECT_EQ(bothJson.value(QStringLiteral("seal")).toObject().value(QStringLiteral("height")).toDouble(), 4.0);

    StructuredDocumentResult page;
    page.layoutRegions = {region(QStringLiteral("text"), QRectF(0, 0, 1, 1))};
    DocResult document;
    document.pages = {DocPage(), DocPage()};
    const QJsonObject documentJson = doc::structure::documentResultsToJson({page, page}, document);
    EXPECT_EQ(documentJson.value(QStringLiteral("page_count")).toInteger(), 2);
    const QJsonObject first = documentJson.value(QStringLiteral("pages")).toArray().first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("regions")).toArray().first().toObject().value(QStringLiteral("source_index")).toInt(),
              -1);
    EXPECT_EQ(doc::structure::pageResultToJson(page, {DocPage()}).value(QStringLiteral("page_count")).toInteger(), 1);
}

TEST(StructuredResultsOnPages, EachResultReachesThePageItCameFrom)
{
    Document document;
    for (int i = 0; i < 4; ++i) {
        document.addPageSilent(Page());
    }
    // A marker on a page that gets no result: it must survive the call.
    document.page(1)->setFullText(QStringLiteral("kept"));

    StructuredDocumentResult first;
    first.fullText = QStringLiteral("page one");
    first.markdown = QStringLiteral("# page one");
    // Empty boxes will do, as the page takes over just the region types, in order, as its text
    // block list.
    first.layoutRegions = {region(QStringLiteral("title"), {}), region(QStringLiteral("table"), {})};
    TableBlock table;
    table.rows = 2;
    table.cols = 2;
    table.cells = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    first.tables = {table};
    first.sealRegions = {SealRegion()};
    StructuredDocumentResult fourth;
    fourth.fullText = QStringLiteral("page four");
    DocResult built;
    built.pages = {DocPage(), DocPage()};
    built.pages[0].pageIndex = 0;
    // Results and built pages are paired by position, and pageIndex names the target. The second
    // result thus goes to page index 3, not to index 1.
    built.pages[1].pageIndex = 3;

    doc::structure::applyResultsToDocument(&document, {first, fourth}, built, QStringLiteral("structured-core"));

    const Page* one = document.pageAt(0);
    EXPECT_EQ(one->fullText(), QStringLiteral("page one"));
    EXPECT_EQ(one->markdown(), QStringLiteral("# page one"));
    EXPECT_EQ(one->textBlocks(), (QStringList{QStringLiteral("title"), QStringLiteral("table")}));
    EXPECT_TRUE(one->hasSealRegions());
    EXPECT_TRUE(one->hasTables());
    EXPECT_TRUE(one->hasTextBlocks());
    EXPECT_EQ(one->structureSource(), QStringLiteral("structured-core"));
    ASSERT_EQ(one->tables().size(), 1);
    const QList<doc::domain::PageTableCell> cells = one->tables()[0].cells;
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[1], (doc::domain::PageTableCell{0, 1, 1, 1, QStringLiteral("b")}));
    EXPECT_EQ(cells[2], (doc::domain::PageTableCell{1, 0, 1, 1, QStringLiteral("c")}));

    EXPECT_EQ(document.pageAt(1)->fullText(), QStringLiteral("kept"));
    EXPECT_TRUE(document.pageAt(2)->structureSource().isEmpty());
    const Page* four = document.pageAt(3);
    EXPECT_EQ(four->fullText(), QStringLiteral("page four"));
    EXPECT_FALSE(four->hasTables());
    EXPECT_FALSE(four->hasTextBlocks());
    EXPECT_FALSE(four->hasSealRegions());
    EXPECT_TRUE(four->textBlocks().isEmpty());

    // A null document must be tolerated; the check is simply that the call returns.
    doc::structure::applyResultsToDocument(nullptr, {first}, built, QStringLiteral("x"));
}

} // namespace
} // namespace DocEngine
