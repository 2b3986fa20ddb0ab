// Generated curved pages and spreads with known geometry go through the
// whole classical path: mask -> boundary fit -> curved unwarp.

#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-imaging/unwarp/page_unwarp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineF>

#include <iostream>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Runs the mask through the stub segmenter, so that the boundary fit gets a page instance of the
// same kind the engine would hand it. The mask also stands in for the photo.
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
    // The ruling rows are known in texture pixels, and the flattened page may have another height,
    // so rows and spacing are scaled by the ratio of the heights.
    const double scaleY = double(rgb.height()) / texture.image.height();
    const double spacing = (texture.rulingRows.value(1) - texture.rulingRows.value(0)) * scaleY;
    double sum = 0.0;
    int count = 0;
    *worst = 0.0;
    for (double row : texture.rulingRows) {
        // The search reaches a third of the ruling spacing, so a trace cannot jump to the
        // neighbouring ruling, and it covers only the middle eight tenths of the width.
        const double spread
            = traceSpread(rulingTrace(rgb, row * scaleY, spacing / 3.0, rgb.width() / 10, rgb.width() * 9 / 10));
        // A ruling whose trace gave no finite spread is left out of the mean. Too many of these
        // fail the count below, so a page cannot look flat merely because its rulings vanished.
        if (std::isfinite(spread)) {
            sum += spread;
            *worst = std::max(*worst, spread);
            ++count;
        }
    }
    EXPECT_GE(count, texture.rulingRows.size() * 3 / 4) << "rulings lost in the flattened page";
    // With no ruling measured the result is huge, which makes the caller's upper limit fail
    // instead of dividing by zero.
    return count > 0 ? sum / count : 1e9;
}

// The spread before flattening comes from the surface's known geometry, not from pixels of the
// photograph. The texture needs at least one ruling, or the mean is not a number.
double meanInputSpread(const CurvedSurface& surface, const PageTexture& texture)
{
    double sum = 0.0;
    for (double row : texture.rulingRows) {
        sum += surface.rowSpread(row);
    }
    return sum / texture.rulingRows.size();
}

// Mean grey of the three-pixel frame that lies `inset` pixels inside the
// page's border.
double meanBorderBrightness(const QImage& page, int inset = 0)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0.0;
    int count = 0;
    // These are the end positions of the loops, not the size of the inner area. With a width of
    // 100 and an inset of 3, the frame's columns are 3 to 5 and 94 to 96.
    const int w = grey.width() - inset;
    const int h = grey.height() - inset;
    for (int y = inset; y < h; ++y) {
        for (int x = inset; x < w; ++x) {
            if (x < inset + 3 || y < inset + 3 || x >= w - 3 || y >= h - 3) {
                sum += grey.pixelColor(x, y).red();
                ++count;
            }
        }
    }
    return sum / count;
}

// The page instance network decides its masks at about 512 pixels and
// scales them up, so real masks have stair-stepped edges.
QImage coarseMask(const QImage& mask)
{
    // The fast transformation picks the nearest pixel and does not blend, so the steps stay sharp.
    // At a width of 1600 each step is about 3 pixels (1600 / 512).
    return mask.scaled(512, 384, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .scaled(mask.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

TEST(CurvedPageFlattening, MaskedCurvedPageComesOutFlatWithItsCornersOnTheTruth)
{
    for (const bool coarse : {false, true}) {
        SCOPED_TRACE(coarse ? "mask decided at 512 px" : "exact mask");
        BookScene scene = makeCurvedPageScene(QSize(1600, 1200));
        if (coarse) {
            // The coarse mask replaces the exact one in the scene, so both the direct fit and the
            // engine further down work from it.
            scene.masks[0] = coarseMask(scene.masks[0]);
        }
        const CurvedSurface& surface = scene.surfaces[0];

        const SinglePageBoundaryFit fit = fitSinglePageBoundary(instanceOf(scene.masks[0]), scene.photo.size(), {});
        // The corners are read from the ends of the boundary lists next, which must not be done on
        // empty lists, so a failed fit stops the test here.
        ASSERT_TRUE(fit.error.isEmpty()) << fit.error.toStdString();
        const QPolygonF truth = surface.corners();
        const DocumentUnwarpBoundary& boundary = fit.region.boundary;
        // The top and bottom edges both run from left to right. Reading the bottom one from its
        // end goes round the page in the order of the true corners.
        const QPointF found[]
            = {boundary.top.first(), boundary.top.last(), boundary.bottom.last(), boundary.bottom.first()};
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(QLineF(found[i], truth[i]).length(), 4.0) << "corner " << i;
        }
        // The fitted top edge follows the bow, not the chord between corners.
        const QPointF topMiddle = boundary.top[boundary.top.size() / 2];
        EXPECT_NEAR(topMiddle.y(), surface.map(surface.flat.width() / 2, 0).y(), 4.0);

        // The engine takes its masks from this stub, and the model folder it is given does not
        // exist, so the result rests on the scene's own masks.
        const auto segmenter = std::make_shared<MaskFileSegmenter>(scene.masks, QList<float>{0.95f});
        const SinglePageRectificationResult result
            = SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"), segmenter)
                  .rectify(scene.photo, false, nullptr);
        ASSERT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
        const RectifiedPage& page = result.pages[0];
        EXPECT_EQ(page.method, RectificationMethod::CurvedUnwarp);
        ASSERT_TRUE(page.mapping.isValid());
        EXPECT_EQ(page.mapping.sourceSize, QSizeF(scene.photo.size()));

        double worst = 0.0;
        const double output = meanOutputSpread(page.image, scene.textures[0], &worst);
        const double input = meanInputSpread(surface, scene.textures[0]);
        // Makes sure the scene is bent enough for the next check to mean something: an input
        // spread of 12 already demands an output below 2.
        EXPECT_GT(input, 12.0);
        EXPECT_LT(output, input / 6.0) << "input " << input << " output " << output;
        EXPECT_LT(worst, 6.0);
        // Nothing of the desk at the border (a stair-stepped mask may leave
        // a sliver of its steps' size), nothing of the page cut off.
        EXPECT_GT(meanBorderBrightness(page.image, coarse ? 3 : 0), 170.0);
        // Flat lines alone would not reveal a stretched page, so the proportions are compared with
        // those of the flat sheet.
        EXPECT_NEAR(double(page.image.width()) / page.image.height(), surface.flat.width() / surface.flat.height(),
                    0.05);
    }
}

TEST(CurvedPageFlattening, TwoPageSpreadGivesTwoEqualFlatPages)
{
    const BookScene scene = makeBookSpreadScene(QSize(1800, 1200));
    const auto segmenter = std::make_shared<MaskFileSegmenter>(scene.masks, QList<float>{0.95f, 0.96f});
    const SinglePageRectificationResult result
        = SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"), segmenter)
              .rectify(scene.photo, true, nullptr);
    ASSERT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
    ASSERT_EQ(result.pages.size(), 2);
    EXPECT_EQ(result.detectedPageCount, 2);
    // Both pages must come out at the same size, although each is flattened from its own surface.
    EXPECT_EQ(result.pages[0].image.size(), result.pages[1].image.size());
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left page" : "right page");
        const RectifiedPage& page = result.pages[side];
        EXPECT_EQ(page.method, RectificationMethod::CurvedUnwarp);
        // A page from a spread carries no usable mapping, unlike the single page above. The size
        // of (-1, -1) is what a default-constructed QSizeF holds.
        EXPECT_FALSE(page.mapping.isValid());
        EXPECT_EQ(page.mapping.sourceSize, QSizeF(-1, -1));
        EXPECT_GT(page.confidence, 0.5);
        // The masks were given different scores, 0.95 and 0.96, yet both pages must report one
        // common confidence.
        EXPECT_EQ(page.confidence, result.pages[0].confidence);
        EXPECT_EQ(page.sourceOutline.size(), 220);
        // The left page's outline lies left of the right page's.
        EXPECT_LT(page.sourceOutline.boundingRect().center().x(), side == 0 ? 900 : 1800);

        double worst = 0.0;
        // Textures and surfaces are indexed by side, so this also fails if the pages come back in
        // the wrong order and their rulings do not match.
        const double output = meanOutputSpread(page.image, scene.textures[side], &worst);
        const double input = meanInputSpread(scene.surfaces[side], scene.textures[side]);
        EXPECT_LT(output, input / 5.0) << "input " << input << " output " << output;
        EXPECT_LT(worst, 8.0);
        EXPECT_GT(meanBorderBrightness(page.image), 160.0);
    }
}

// Photographs that no test made: set QUILLO_BOOK_PHOTO_DIR to a folder of
// photographs ("name.jpg" or "name.png") each with its page masks
// ("name.mask.png" for one page, "name.mask0.png" and "name.mask1.png" for a
// spread). The flattened pages are written beside them as "name.flat0.png"...
TEST(CurvedPageFlattening, PhotographsOfAFolderAreFlattened)
{
    const QString folder = qEnvironmentVariable("QUILLO_BOOK_PHOTO_DIR");
    // An unset variable reads as an empty string, so an ordinary run skips this test.
    if (folder.isEmpty()) {
        GTEST_SKIP() << "QUILLO_BOOK_PHOTO_DIR names no folder of photographs";
    }
    const QDir dir(folder);
    int photographs = 0;
    for (const QFileInfo& file : dir.entryInfoList(
             {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        // Only the last suffix is removed: "name.mask0.png" becomes "name.mask0", which the next
        // check can still recognise.
        const QString base = file.completeBaseName();
        // Masks and the results of an earlier run lie in the same folder and match the same
        // patterns. Without this they would be taken for photographs.
        if (base.contains(QStringLiteral(".mask")) || base.contains(QStringLiteral(".flat"))) {
            continue;
        }
        QStringList masks;
        for (const QString& name : {base + QStringLiteral(".mask.png"), base + QStringLiteral(".mask0.png"),
                                    base + QStringLiteral(".mask1.png")}) {
            if (dir.exists(name)) {
                masks.append(dir.filePath(name));
            }
        }
        // A picture without a mask is passed over and not counted.
        if (masks.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(base.toStdString());
        ++photographs;
        const QImage photo(file.filePath());
        // An unreadable photograph ends the whole test, and the ones after it are not processed.
        ASSERT_FALSE(photo.isNull());
        const SinglePageRectificationResult result
            = SinglePageRectificationEngine(QStringLiteral("/nonexistent-models"),
                                            MaskFileSegmenter::fromFiles(masks, {0.95f, 0.95f}))
                  .rectify(photo, true, nullptr);
        // This does not stop the test, so any pages that did come back are still written out for a
        // look.
        EXPECT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
        for (int i = 0; i < result.pages.size(); ++i) {
            std::cout << base.toStdString() << " page " << i << ": method " << int(result.pages[i].method) << ", "
                      << result.pages[i].image.width() << " x " << result.pages[i].image.height() << std::endl;
            result.pages[i].image.save(dir.filePath(QStringLiteral("%1.flat%2.png").arg(base).arg(i)));
        }
    }
    // A folder that was named but held nothing usable must fail, not pass without having checked
    // anything.
    EXPECT_GT(photographs, 0) << "no photograph with a mask in " << folder.toStdString();
}

} // namespace
