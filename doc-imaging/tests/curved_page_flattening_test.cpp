// Generated curved pages and spreads with known geometry go through the
// whole classical path: mask -> boundary fit -> curved unwarp.

#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-imaging/unwarp/page_unwarp.h"

#include <gtest/gtest.h>

#include <QLineF>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

doc::vision::PageInstance instanceOf(const QImage& mask, float score = 0.95f)
{
    MaskFileSegmenter segmenter({mask}, {score});
    return segmenter.segment(mask, nullptr).pages.value(0);
}

// Mean ruling spread of a flattened page, measured where each ruling should
// lie once the page is flat.
double meanOutputSpread(const QImage& page, const PageTexture& texture, double* worst)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    const double scaleY = double(rgb.height()) / texture.image.height();
    const double spacing = (texture.rulingRows.value(1) - texture.rulingRows.value(0)) * scaleY;
    double sum = 0.0;
    int count = 0;
    *worst = 0.0;
    for (double row : texture.rulingRows) {
        const double spread = traceSpread(rulingTrace(rgb, row * scaleY, spacing / 3.0, rgb.width() / 10,
                                                      rgb.width() * 9 / 10));
        if (std::isfinite(spread)) {
            sum += spread;
            *worst = std::max(*worst, spread);
            ++count;
        }
    }
    EXPECT_GE(count, texture.rulingRows.size() * 3 / 4) << "rulings lost in the flattened page";
    return count > 0 ? sum / count : 1e9;
}

double meanInputSpread(const CurvedSurface& surface, const PageTexture& texture)
{
    double sum = 0.0;
    for (double row : texture.rulingRows) {
        sum += surface.rowSpread(row);
    }
    return sum / texture.rulingRows.size();
}

double meanBorderBrightness(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            if (x < 3 || y < 3 || x >= grey.width() - 3 || y >= grey.height() - 3) {
                sum += grey.pixelColor(x, y).red();
                ++count;
            }
        }
    }
    return sum / count;
}

TEST(CurvedPageFlattening, MaskedCurvedPageComesOutFlatWithItsCornersOnTheTruth)
{
    const BookScene scene = makeCurvedPageScene(QSize(1600, 1200));
    const CurvedSurface& surface = scene.surfaces[0];

    const SinglePageBoundaryFit fit = fitSinglePageBoundary(instanceOf(scene.masks[0]), scene.photo.size(), {});
    ASSERT_TRUE(fit.error.isEmpty()) << fit.error.toStdString();
    const QPolygonF truth = surface.corners();
    const DocumentUnwarpBoundary& boundary = fit.region.boundary;
    const QPointF found[] = {boundary.top.first(), boundary.top.last(), boundary.bottom.last(), boundary.bottom.first()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(QLineF(found[i], truth[i]).length(), 4.0) << "corner " << i;
    }
    // The fitted top edge follows the bow, not the chord between corners.
    const QPointF topMiddle = boundary.top[boundary.top.size() / 2];
    EXPECT_NEAR(topMiddle.y(), surface.map(surface.flat.width() / 2, 0).y(), 4.0);

    const auto segmenter = std::make_shared<MaskFileSegmenter>(scene.masks, QList<float>{0.95f});
    const SinglePageRectificationResult result =
        SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"), segmenter)
            .rectify(scene.photo, false, nullptr);
    ASSERT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
    const RectifiedPage& page = result.pages[0];
    EXPECT_EQ(page.method, RectificationMethod::CurvedUnwarp);
    ASSERT_TRUE(page.mapping.isValid());
    EXPECT_EQ(page.mapping.sourceSize, QSizeF(scene.photo.size()));

    double worst = 0.0;
    const double output = meanOutputSpread(page.image, scene.textures[0], &worst);
    const double input = meanInputSpread(surface, scene.textures[0]);
    EXPECT_GT(input, 12.0);
    EXPECT_LT(output, input / 6.0) << "input " << input << " output " << output;
    EXPECT_LT(worst, 6.0);
    // Nothing of the desk at the border, nothing of the page cut off.
    EXPECT_GT(meanBorderBrightness(page.image), 170.0);
    EXPECT_NEAR(double(page.image.width()) / page.image.height(), surface.flat.width() / surface.flat.height(), 0.05);
}

TEST(CurvedPageFlattening, TwoPageSpreadGivesTwoEqualFlatPages)
{
    const BookScene scene = makeBookSpreadScene(QSize(1800, 1200));
    const auto segmenter = std::make_shared<MaskFileSegmenter>(scene.masks, QList<float>{0.95f, 0.96f});
    const SinglePageRectificationResult result =
        SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"), segmenter)
            .rectify(scene.photo, true, nullptr);
    ASSERT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
    ASSERT_EQ(result.pages.size(), 2);
    EXPECT_EQ(result.detectedPageCount, 2);
    EXPECT_EQ(result.pages[0].image.size(), result.pages[1].image.size());
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left page" : "right page");
        const RectifiedPage& page = result.pages[side];
        EXPECT_EQ(page.method, RectificationMethod::CurvedUnwarp);
        EXPECT_FALSE(page.mapping.isValid());
        EXPECT_EQ(page.mapping.sourceSize, QSizeF(-1, -1));
        EXPECT_GT(page.confidence, 0.5);
        EXPECT_EQ(page.confidence, result.pages[0].confidence);
        EXPECT_EQ(page.sourceOutline.size(), 220);
        // The left page's outline lies left of the right page's.
        EXPECT_LT(page.sourceOutline.boundingRect().center().x(), side == 0 ? 900 : 1800);

        double worst = 0.0;
        const double output = meanOutputSpread(page.image, scene.textures[side], &worst);
        const double input = meanInputSpread(scene.surfaces[side], scene.textures[side]);
        EXPECT_LT(output, input / 5.0) << "input " << input << " output " << output;
        EXPECT_LT(worst, 8.0);
        EXPECT_GT(meanBorderBrightness(page.image), 160.0);
    }
}

} // namespace
