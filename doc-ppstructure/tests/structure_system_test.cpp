/*
 * Runs whole pages through StructureSystem with a layout model whose output is fixed and an OCR
 * provider that returns prepared lines, so each expected region and string follows from numbers in
 * the test. A test creates the system, initializes it with a models root, hands it the provider
 * and calls analyzePage. Other tests cover what is left when stages are off, the layout model is
 * missing, the page is null or initialize has not run, and what the status JSON reports.
 */
#include "doc-ppstructure/ppstructure.h"
#include "doc-ppstructure/tests/ppstructure_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace doc::ppstructure {
namespace {

using testing::FakeOcrProvider;
using testing::ModelsRoot;
using testing::TinyTensor;
using testing::ocrLine;

QImage whitePage(int width, int height)
{
    // A new QImage of this kind has uninitialised pixels, so it is filled before use.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

// A constant layout model: title across the page, two columns below it, a
// seal reaching past the page and a footer, given in 800 x 800 model pixels.
void writeTwoColumnLayout(const ModelsRoot& root)
{
    // Each row of dets is a class number, a score and the corners x1, y1, x2, y2. The right column
    // is listed before the left one and the title third, so the tests can tell the model's order
    // from the reading order.
    root.writeConstantModel(QStringLiteral("layout/pp_doclayoutv3.onnx"),
                            {TinyTensor{"im_shape", {1, 2}, {}}, TinyTensor{"image", {1, 3, 800, 800}, {}},
                             TinyTensor{"scale_factor", {1, 2}, {}}},
                            {TinyTensor{"dets",
                                        {5, 6},
                                        {22, 0.9, 440, 100, 760, 600,  // right column
                                         22, 0.9, 40, 100, 360, 600,   // left column
                                         6, 0.95, 40, 20, 760, 80,     // title, whole width (doc_title)
                                         20, 0.8, 600, 600, 900, 700,  // seal, clipped at the page's edge
                                         8, 0.7, 40, 740, 760, 780}}}); // footer, whole width
}

QRectF pixels(double x1, double y1, double x2, double y2)
{
    // The tests use an 800 x 800 page, so model pixels are page pixels.
    return QRectF(x1, y1, x2 - x1, y2 - y1);
}

TEST(StructureSystemTest, ConstantLayoutGivesRegionsBlocksAndTwoColumns)
{
    ModelsRoot root;
    writeTwoColumnLayout(root);
    FakeOcrProvider provider;
    provider.lines = {ocrLine(QStringLiteral("Annual report"), 100, 30, 400, 40),
                      ocrLine(QStringLiteral("Right one."), 450, 110, 300, 30),
                      ocrLine(QStringLiteral("Left one."), 50, 110, 300, 30),
                      ocrLine(QStringLiteral("Left two."), 50, 150, 300, 30),
                      ocrLine(QStringLiteral("Page 1"), 50, 745, 100, 30)};
    auto system = StructureSystem::create(false, false, false, true, true, false);
    // The system gets a plain pointer to a local object. The provider is declared first and
    // therefore outlives the system. It may be set before initialize, as here, or after it, as in
    // the test without a layout.
    system->setOcrProvider(&provider);
    ASSERT_TRUE(system->initialize(root.path()));
    EXPECT_TRUE(system->isReady());

    const StructuredDocumentResult result = system->analyzePage(whitePage(800, 800));
    ASSERT_EQ(result.layoutRegions.size(), 5);
    ASSERT_EQ(result.structuredRegions.size(), 5);
    // Reading order: title, left column, right column, seal, footer.
    QStringList order;
    for (const PageLayoutRegion& region : result.layoutRegions) {
        order.append(region.type + QLatin1Char(':') + region.layout);
    }
    // On a width of 800 the column limits are 200, 400 and 600. The left region (40 to 360) and
    // the right one (440 to 760) are double, and so is the seal (600 to 800), which follows the
    // right region in its column. The parentheses keep the macro from splitting the list at its
    // commas.
    EXPECT_EQ(order, (QStringList{QStringLiteral("doc_title:single"), QStringLiteral("text:double"),
                                  QStringLiteral("text:double"), QStringLiteral("seal:double"),
                                  QStringLiteral("footer:single")}));
    EXPECT_EQ(result.layoutRegions[1].bbox, pixels(40, 100, 360, 600));

    // Structured regions keep the layout stage's order with the new numbers.
    const StructuredRegion& right = result.structuredRegions[0];
    EXPECT_EQ(right.readingOrder, 2);
    EXPECT_EQ(right.layout, QStringLiteral("double"));
    ASSERT_EQ(right.textBlocks.size(), 1);
    EXPECT_EQ(right.textBlocks[0].text, QStringLiteral("Right one."));
    EXPECT_EQ(result.structuredRegions[1].textBlocks.size(), 2);
    EXPECT_EQ(result.structuredRegions[2].readingOrder, 0);
    EXPECT_TRUE(result.structuredRegions[3].hasSeal);
    // The model gave 900 as the seal's right edge; the box is cut to the page, which ends at 800.
    EXPECT_EQ(result.structuredRegions[3].seal.bbox, pixels(600, 600, 800, 700));
    ASSERT_EQ(result.sealRegions.size(), 1);

    // Plain text follows the OCR stage's order: region by region as the layout stage listed them.
    EXPECT_EQ(result.fullText, QStringLiteral("Right one.\nLeft one.\nLeft two.\nAnnual report\nPage 1"));
    // Markdown follows the reading order and leaves out the footer, which plain text keeps. "Left
    // one." ends at 350, within a line height of the region's edge at 360, so "Left two." joins
    // its paragraph with no blank between.
    EXPECT_EQ(result.markdown, QStringLiteral("Annual report\n\nLeft one.Left two.\n\nRight one."));
    EXPECT_TRUE(result.html.startsWith(QStringLiteral("<html><body>\n<p>Right one.</p>")));
    // The page is read once, and the lines are then shared out among the regions.
    EXPECT_EQ(provider.recognizeCalls, 1);
}

TEST(StructureSystemTest, EmptyInputsAndSwitchedOffStages)
{
    auto system = StructureSystem::create(true, false, false, true, true, true);
    EXPECT_FALSE(system->statusJson().value(QStringLiteral("ready")).toBool());
    EXPECT_TRUE(system->analyzePage(whitePage(10, 10)).structuredRegions.isEmpty()) << "before initialize";

    ModelsRoot root;
    auto off = StructureSystem::create(false, false, false, false, false, false);
    ASSERT_TRUE(off->initialize(root.path()));
    EXPECT_FALSE(off->isReady());
    // A valid page with every switch off still gets the empty HTML frame, unlike a null page,
    // whose HTML stays empty.
    const StructuredDocumentResult nothing = off->analyzePage(whitePage(10, 10));
    EXPECT_TRUE(nothing.layoutRegions.isEmpty());
    EXPECT_TRUE(nothing.structuredRegions.isEmpty());
    EXPECT_TRUE(nothing.fullText.isEmpty());
    EXPECT_EQ(nothing.html, QStringLiteral("<html><body>\n</body></html>"));
    EXPECT_TRUE(off->analyzePage(QImage()).html.isEmpty()) << "a null page gives the empty result";
}

TEST(StructureSystemTest, WithoutLayoutTheOcrStageReadsTheWholePage)
{
    ModelsRoot root;
    FakeOcrProvider provider;
    // The lower line comes first in the provider's list, so "a" before "b" in the text proves that
    // lines are sorted from top to bottom.
    provider.lines = {ocrLine(QStringLiteral("b"), 10, 100, 50, 20), ocrLine(QStringLiteral("a"), 10, 10, 50, 20)};
    auto system = StructureSystem::create(true, false, false, true, true, true);
    ASSERT_TRUE(system->initialize(root.path()));
    // initialize succeeds without a layout model, and analyzePage still works although the system
    // does not count as ready.
    EXPECT_FALSE(system->isReady()) << "no layout model";
    system->setOcrProvider(&provider);

    const StructuredDocumentResult result = system->analyzePage(whitePage(200, 200));
    EXPECT_TRUE(result.layoutRegions.isEmpty());
    ASSERT_EQ(result.structuredRegions.size(), 1);
    EXPECT_EQ(result.structuredRegions[0].type, QStringLiteral("text"));
    EXPECT_EQ(result.structuredRegions[0].textBlocks.size(), 2);
    EXPECT_EQ(result.fullText, QStringLiteral("a\nb"));
    EXPECT_EQ(result.markdown, QStringLiteral("ab")) << "no line of the box-less fallback region counts as short";

    // A second initialize keeps the first root.
    ModelsRoot other;
    writeTwoColumnLayout(other);
    // This call returns true but changes nothing: the second root has a layout model, so a switch
    // to it would make the system ready.
    EXPECT_TRUE(system->initialize(other.path()));
    EXPECT_FALSE(system->isReady());
}

TEST(StructureSystemTest, StatusNamesEveryModel)
{
    ModelsRoot root;
    writeTwoColumnLayout(root);
    auto system = StructureSystem::create(true, false, false, true, true, true);
    ASSERT_TRUE(system->initialize(root.path()));
    const QJsonObject status = system->statusJson();
    EXPECT_EQ(status.keys(), (QStringList{QStringLiteral("capabilities"), QStringLiteral("library"),
                                          QStringLiteral("ready")}));
    EXPECT_EQ(status.value(QStringLiteral("library")).toString(), QStringLiteral("structured-core"));
    EXPECT_TRUE(status.value(QStringLiteral("ready")).toBool());
    const QJsonArray capabilities = status.value(QStringLiteral("capabilities")).toArray();
    ASSERT_EQ(capabilities.size(), 8);
    for (const QJsonValue& value : capabilities) {
        const QJsonObject capability = value.toObject();
        // Just the layout model was written to this root, so it alone may be valid. That is enough
        // for ready to be true, and the entries without a model must still carry a detail text and
        // a display name.
        const bool layout = capability.value(QStringLiteral("id")).toString() == QLatin1String("layout");
        EXPECT_EQ(capability.value(QStringLiteral("model_valid")).toBool(), layout);
        EXPECT_FALSE(capability.value(QStringLiteral("detail")).toString().isEmpty());
        EXPECT_FALSE(capability.value(QStringLiteral("display_name")).toString().isEmpty());
    }
}

} // namespace
} // namespace doc::ppstructure
