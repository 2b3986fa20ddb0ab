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
    std::cerr << "spread input " << input << " output " << output << " worst " << worst << "\n";
    EXPECT_LT(worst, 6.0);
    // Nothing of the desk at the border, nothing of the page cut off.
    EXPECT_GT(meanBorderBrightness(page.image), 170.0);
    EXPECT_NEAR(double(page.image.width()) / page.image.height(), surface.flat.width() / surface.flat.height(), 0.05);
}

} // namespace

namespace {
TEST(CurvedPageFlattening, DISABLED_DumpImages)
{
    const BookScene scene = makeCurvedPageScene(QSize(1600, 1200));
    scene.photo.save("/tmp/i15_curved_photo.png");
    const auto segmenter = std::make_shared<MaskFileSegmenter>(scene.masks, QList<float>{0.95f});
    const SinglePageRectificationResult result =
        SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"), segmenter).rectify(scene.photo, false, nullptr);
    result.pages[0].image.save("/tmp/i15_curved_flat.png");
    const SinglePageBoundaryFit fit = fitSinglePageBoundary(instanceOf(scene.masks[0]), scene.photo.size(), {});
    flattenPageWithBoundary(scene.photo, fit.region.boundary).save("/tmp/i15_curved_boundary_only.png");
    const BookScene spread = makeBookSpreadScene(QSize(1800, 1200));
    spread.photo.save("/tmp/i15_spread_photo.png");
    const auto seg2 = std::make_shared<MaskFileSegmenter>(spread.masks, QList<float>{0.95f, 0.95f});
    const SinglePageRectificationResult r2 =
        SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"), seg2).rectify(spread.photo, true, nullptr);
    std::cerr << "spread failure " << int(r2.failure) << " " << r2.message.toStdString() << " pages " << r2.pages.size() << "\n";
    for (int i = 0; i < r2.pages.size(); ++i) {
        r2.pages[i].image.save(QStringLiteral("/tmp/i15_spread_page%1.png").arg(i));
        std::cerr << "page " << i << " method " << int(r2.pages[i].method) << " size " << r2.pages[i].image.width() << "x" << r2.pages[i].image.height() << "\n";
    }
}
} // namespace

#include "doc-imaging/book/book_spread_fit.h"
#include "doc-imaging/book/book_rectification_engine.h"
namespace {
TEST(CurvedPageFlattening, DISABLED_DebugSpread)
{
    const BookScene spread = makeBookSpreadScene(QSize(1800, 1200));
    MaskFileSegmenter seg(spread.masks, QList<float>{0.95f, 0.95f});
    const auto segmentation = seg.segment(spread.photo, nullptr);
    const BookSpreadFit fit = fitBookSpreadGeometry(segmentation, spread.photo.size(), {});
    std::cerr << "fit error: " << fit.error.toStdString() << " spine " << fit.geometry.spine.size() << "\n";
    if (fit.error.isEmpty()) {
        UvDocBookRectificationEngine engine;
        for (int side = 0; side < 2; ++side) {
            const auto r = engine.rectify(spread.photo, fit.geometry, side);
            std::cerr << "side " << side << " failure " << int(r.failure) << " " << r.message.toStdString() << " " << r.image.width() << "x" << r.image.height() << "\n";
            r.image.save(QStringLiteral("/tmp/i15_book_side%1.png").arg(side));
        }
    }
}
}
