/*
 * Runs the page utility tools by their string id and parameter map, and also calls the helpers
 * behind them directly. In this interface a null image from blank detection means the page is to
 * be removed, while a page that cannot be processed comes back as it was. The unwarp checks need
 * no model for the most part: they hand-build a rectification result and look at the image and the
 * text entries that makeDocumentUnwarpToolResult derives from it. The model root checks touch a
 * real folder shared between processes and must clean up after themselves.
 */
#include "doc-imaging/tools/page_utility_tool.h"

#include "doc-imaging/tests/tool_fixtures.h"
#include "doc-recognition/models/model_directory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The page count follows the list given here; a test that needs another count overwrites it on the
// returned value.
SinglePageRectificationResult resultWith(SinglePageRectificationFailure failure, QList<RectifiedPage> pages)
{
    SinglePageRectificationResult r;
    r.failure = failure;
    r.pages = std::move(pages);
    r.detectedPageCount = int(r.pages.size());
    return r;
}

RectifiedPage page(const QImage& image, RectificationMethod method)
{
    RectifiedPage p;
    p.image = image;
    p.method = method;
    return p;
}

} // namespace

TEST(PageUtilityToolTest, FamilyMembership)
{
    for (const char* id : {"document-unwarp", "blank-detect", "rename", "combine-pages"}) {
        EXPECT_TRUE(isPageUtilityTool(QLatin1String(id)));
    }
    // Ids are matched with case, so a capital letter makes this one unknown.
    EXPECT_FALSE(isPageUtilityTool(QStringLiteral("Rename")));
    EXPECT_TRUE(applyPageUtilityTool(QStringLiteral("rename"), QImage(), {}).isNull());
    const QImage image = solid(10, 10, Qt::red);
    // Renaming does not touch pixels: the image passes through and unknown parameters are ignored.
    EXPECT_EQ(applyPageUtilityTool(QStringLiteral("rename"), image, {{"anything", 1}}), image);
}

TEST(PageUtilityToolTest, BlankDetectStrengths)
{
    // The result stays within -50 to 50, and text that is no number or a NaN scale reads as 0. A
    // scale of 1.5 gives 29, in line with 50 * log2(1.5) = 29.2, and a threshold of 10 gives the
    // same 50 as a doubling would. When both keys are present the scale wins: 1.0 yields 0
    // although the threshold alone would yield 50.
    const struct {
        QVariantMap params;
        int strength;
    } cases[] = {
        {{{"strength", 80}}, 50},
        {{{"strength", -20}}, -20},
        {{{"strength", "many"}}, 0},
        {{{"sensitivityScale", 4.0}}, 50},
        {{{"sensitivityScale", 0.1}}, -50},
        {{{"sensitivityScale", 1.5}}, 29},
        {{{"threshold", 5}}, 0},
        {{{"threshold", 10}}, 50},
        {{{"threshold", 10}, {"sensitivityScale", 1.0}}, 0},
        {{{"sensitivityScale", qQNaN()}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readBlankDetectStrength(c.params), c.strength) << c.params.keys().join(',').toStdString();
    }
}

TEST(PageUtilityToolTest, BlankDetectRemovesOnlyOnAPositiveVerdict)
{
    const QImage white = solid(800, 1100, Qt::white);
    // Null is the verdict "blank" here, not an error; callers have to tell it apart from a page
    // that was kept.
    EXPECT_TRUE(applyPageUtilityTool(QStringLiteral("blank-detect"), white, {}).isNull());
    const QImage text = textPage(800, 1100);
    EXPECT_EQ(applyPageUtilityTool(QStringLiteral("blank-detect"), text, {}), text);
    // A page that cannot be judged is kept, never reported blank.
    const QImage tiny = solid(3, 3, Qt::white);
    EXPECT_EQ(judgeBlankPage(tiny, {}), BlankPageVerdict::Undecided);
    EXPECT_EQ(applyPageUtilityTool(QStringLiteral("blank-detect"), tiny, {}), tiny);
    EXPECT_EQ(judgeBlankPage(QImage(), {}), BlankPageVerdict::Undecided);
}

TEST(PageUtilityToolTest, CombinePages)
{
    const QImage first = solid(100, 50, Qt::red);
    const QImage second = solid(100, 80, Qt::blue);
    QVariantMap params{{"image2", second}, {"direction", "horizontal"}, {"gap", 10}};
    QImage joined = applyPageUtilityTool(QStringLiteral("combine-pages"), first, params);
    // Width is 100 + 10 + 100 = 210 and height the larger 80. The first page is centred at (80 -
    // 50) / 2 = 15, so row 14 is still white and row 15 red. Columns 100 to 109 are the gap, and
    // the second page starts at 110.
    ASSERT_EQ(joined.size(), QSize(210, 80));
    EXPECT_EQ(joined.format(), QImage::Format_ARGB32);
    EXPECT_EQ(joined.pixel(50, 14), qRgb(255, 255, 255));
    EXPECT_EQ(joined.pixel(50, 15), qRgb(255, 0, 0));
    EXPECT_EQ(joined.pixel(105, 40), qRgb(255, 255, 255));
    EXPECT_EQ(joined.pixel(110, 0), qRgb(0, 0, 255));

    // Only the exact lower-case word joins side by side; "Horizontal" stacks just like "vertical".
    // The height is 50 + 10 + 80 = 140, with the gap in rows 50 to 59.
    for (const char* direction : {"vertical", "Horizontal"}) {
        params["direction"] = direction;
        joined = applyPageUtilityTool(QStringLiteral("combine-pages"), first, params);
        ASSERT_EQ(joined.size(), QSize(100, 140)) << direction;
        EXPECT_EQ(joined.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(joined.pixel(0, 55), qRgb(255, 255, 255));
        EXPECT_EQ(joined.pixel(0, 60), qRgb(0, 0, 255));
    }
    // Without a second image there is nothing to join, and the first page is returned instead of a
    // null image.
    EXPECT_EQ(applyPageUtilityTool(QStringLiteral("combine-pages"), first, {}), first);
}

TEST(PageUtilityToolTest, CombineGapsThatCannotMakeACanvasFail)
{
    const QImage first = solid(100, 50, Qt::red);
    const QImage second = solid(100, 80, Qt::blue);
    // A negative gap overlaps the pages; one that swallows the canvas fails.
    const QImage overlapped = combinePageImages(first, {{"image2", second}, {"gap", -20}});
    EXPECT_EQ(overlapped.size(), QSize(180, 80));
    EXPECT_TRUE(combinePageImages(first, {{"image2", second}, {"gap", -200}}).isNull());
    // Gaps that would overflow the canvas size fail cleanly.
    for (int gap : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_TRUE(combinePageImages(first, {{"image2", second}, {"gap", gap}}).isNull());
        EXPECT_TRUE(combinePageImages(first, {{"image2", second}, {"gap", gap}, {"direction", "vertical"}}).isNull());
    }
}

TEST(PageUtilityToolTest, ModelRootStaysInsideTheModelsDirectory)
{
    const QString defaultRoot = cachedModelDirectory();
    ASSERT_FALSE(defaultRoot.isEmpty());
    // An accepted folder is returned in canonical form, whereas the default root is returned as it
    // was found. The two can differ when the root is reached through a symbolic link, so they are
    // compared separately.
    const QString canonicalRoot = QFileInfo(defaultRoot).canonicalFilePath();
    // The models root is shared by the test processes: only a uniquely
    // named link is added to it, and removed again.
    const QString inside = QDir(defaultRoot).filePath(QStringLiteral("ONNX"));
    ASSERT_TRUE(QFileInfo(inside).isDir());
    QTemporaryDir outside;
    const QString link =
        QDir(defaultRoot).filePath(QStringLiteral("escape-link-%1").arg(QCoreApplication::applicationPid()));
    // Clears a link left by an earlier run with the same process id, because QFile::link fails
    // when the name is taken.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(outside.path(), link));

    EXPECT_EQ(resolveToolModelRoot({}), defaultRoot);
    EXPECT_EQ(resolveToolModelRoot({{"modelRoot", "   "}}), defaultRoot);
    EXPECT_EQ(resolveToolModelRoot({{"modelRoot", inside}}), canonicalRoot + QStringLiteral("/ONNX"));
    EXPECT_EQ(resolveToolModelRoot({{"modelRoot", QStringLiteral("  %1  ").arg(defaultRoot)}}), canonicalRoot);
    // The root is refused when it lies outside, climbs out through "..", leaves through a link
    // placed inside, or does not exist. The last entry shares the root's text as a prefix but is a
    // sibling, so comparing leading characters alone would let it through. Refusal falls back to
    // the default root without an error.
    for (const QString& foreign : {outside.path(), defaultRoot + QStringLiteral("/../.."), link,
                                   QStringLiteral("/"), QStringLiteral("/no/such/folder"), defaultRoot + "x"}) {
        EXPECT_EQ(resolveToolModelRoot({{"modelRoot", foreign}}), defaultRoot) << foreign.toStdString();
    }
    // Reached even when a check after the link was made fails, since those are EXPECT and do not
    // leave the test.
    QFile::remove(link);
}

TEST(PageUtilityToolTest, UnwarpDiagnostics)
{
    const QImage source = solid(40, 30, Qt::gray);
    const QImage flat = solid(20, 10, Qt::green);
    // The diagnostics travel as text entries on the image. QImage comparison looks at pixels and
    // not at these entries, so a tagged result can still equal the plain page.
    const auto status = [](const QImage& image) { return image.text(QStringLiteral("_quillo_tool_status")); };
    const auto message = [](const QImage& image) { return image.text(QStringLiteral("_quillo_tool_message")); };

    QImage result = makeDocumentUnwarpToolResult(
        source, resultWith(SinglePageRectificationFailure::None, {page(flat, RectificationMethod::FourPointPerspective)}),
        true);
    EXPECT_EQ(result, flat);
    EXPECT_EQ(status(result), QStringLiteral("perspective"));
    EXPECT_EQ(message(result), QStringLiteral("检测到平整单页，将执行四点透视矫正"));
    EXPECT_EQ(result.text(QStringLiteral("_quillo_detected_page_count")), QStringLiteral("1"));

    result = makeDocumentUnwarpToolResult(
        source, resultWith(SinglePageRectificationFailure::None, {page(flat, RectificationMethod::CurvedUnwarp)}), true);
    EXPECT_EQ(status(result), QStringLiteral("coons-textline"));
    EXPECT_EQ(message(result), QStringLiteral("检测到曲面单页，将使用四边界与文字行自动展平"));

    SinglePageRectificationResult fallback =
        resultWith(SinglePageRectificationFailure::None, {page(flat, RectificationMethod::FourPointPerspective)});
    // A notice on a perspective result changes the status to the fallback one and replaces the
    // standard message.
    fallback.notice = QStringLiteral("曲面页仅做了透视矫正");
    result = makeDocumentUnwarpToolResult(source, fallback, true);
    EXPECT_EQ(status(result), QStringLiteral("perspective-fallback"));
    EXPECT_EQ(message(result), fallback.notice);

    SinglePageRectificationResult multiple =
        resultWith(SinglePageRectificationFailure::MultiplePages, {page(source, RectificationMethod::None)});
    // The list holds one page, the source itself, so the count set by resultWith would be 1 and
    // has to be raised by hand.
    multiple.detectedPageCount = 2;
    multiple.message = QStringLiteral("检测到多个页面");
    result = makeDocumentUnwarpToolResult(source, multiple, true);
    EXPECT_EQ(status(result), QStringLiteral("multiple"));
    EXPECT_EQ(message(result), multiple.message);
    EXPECT_EQ(result.text(QStringLiteral("_quillo_detected_page_count")), QStringLiteral("2"));

    // A success without a page cannot be reported as one.
    result = makeDocumentUnwarpToolResult(source, resultWith(SinglePageRectificationFailure::None, {}), true);
    EXPECT_EQ(result, source);
    EXPECT_EQ(status(result), QStringLiteral("unchanged"));
    EXPECT_EQ(message(result), QStringLiteral("未能安全处理当前页面，已保留完整原图"));

    // The same curved result as above, but without diagnostics: no text entry may be left on the
    // image.
    result = makeDocumentUnwarpToolResult(
        source, resultWith(SinglePageRectificationFailure::None, {page(flat, RectificationMethod::CurvedUnwarp)}), false);
    EXPECT_TRUE(result.textKeys().isEmpty());
}

// A flattened page comes back without the sliver of desk its outline took
// along two edges, in the format it came in; a page the engine kept whole
// comes back as it was.
TEST(PageUtilityToolTest, UnwarpLeavesNoDeskAlongTheFlatPagesEdges)
{
    QImage flat = solid(600, 800, QColor(236, 234, 230));
    for (int x = 0; x < 600; ++x) {
        for (int y = 0; y < 3; ++y) {
            flat.setPixelColor(x, y, QColor(139, 90, 51));
        }
    }
    // Drawn after the rows, so the corner pixel belongs to this column. Checking (0, 0) later
    // covers the place where both strips meet.
    for (int y = 0; y < 800; ++y) {
        flat.setPixelColor(0, y, QColor(40, 50, 70));
    }
    const QImage result = makeDocumentUnwarpToolResult(
        flat, resultWith(SinglePageRectificationFailure::None, {page(flat, RectificationMethod::FourPointPerspective)}),
        false);
    ASSERT_EQ(result.format(), flat.format());
    EXPECT_EQ(result.pixelColor(300, 0), QColor(236, 234, 230));
    EXPECT_EQ(result.pixelColor(0, 400), QColor(236, 234, 230));
    EXPECT_EQ(result.pixelColor(0, 0), QColor(236, 234, 230));

    SinglePageRectificationResult kept =
        resultWith(SinglePageRectificationFailure::None, {page(flat, RectificationMethod::None)});
    // The same strips are present, but for a page kept whole they are part of the original and
    // must survive.
    kept.originalKept = true;
    EXPECT_EQ(makeDocumentUnwarpToolResult(flat, kept, false), flat);
}

TEST(PageUtilityToolTest, UnwarpWithoutAPageModelKeepsThePage)
{
    // The test program's models root holds no page instance package.
    const QImage source = textPage(400, 560);
    const QImage result = applyPageUtilityTool(QStringLiteral("document-unwarp"), source,
                                               {{"_includeDiagnostics", true}});
    // Brought back to the source format first, so the comparison is about pixels and not about a
    // format the tool may have changed to.
    EXPECT_EQ(result.convertToFormat(source.format()), source);
    EXPECT_EQ(result.text(QStringLiteral("_quillo_tool_status")), QStringLiteral("unchanged"));
    EXPECT_FALSE(result.text(QStringLiteral("_quillo_tool_message")).isEmpty());
}
