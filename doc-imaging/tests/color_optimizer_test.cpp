/*
 * Exercises the page colour modes, the single adjustments and the combined one, first on
 * ColorOptimizer directly and then through applyColorAdjustTool, which takes a tool name and a
 * parameter map. Small synthetic images make the expected pixels computable by hand. Many checks
 * rely on QImage equality, which covers size and format as well as pixels. Where a result may come
 * back in another format it is converted first, since otherwise a "not equal" check would pass on
 * the format alone.
 */
#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/tools/color_adjust_tool.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/tool_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <limits>

#include <opencv2/imgproc.hpp>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Builds an image one row high with one pixel per value, so pixel(i, 0) is the i-th value. ARGB32
// stores alpha unpremultiplied, which lets the tests read a qRgba alpha and its colours back
// exactly; qRgb gives alpha 255.
QImage pixels(std::initializer_list<QRgb> values)
{
    QImage image(int(values.size()), 1, QImage::Format_ARGB32);
    int x = 0;
    for (QRgb v : values) {
        image.setPixel(x++, 0, v);
    }
    return image;
}

// Each channel follows a different gradient, so hue, saturation and brightness all vary over the
// page and an adjustment has something to change. Values wrap at 256: with a width of 300, red
// starts again from 0 at x = 128.
QImage colourful(int width = 120, int height = 80)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 2) % 256, (y * 3) % 256, (x + y) % 256));
        }
    }
    return image;
}

// Counts pixels whose grey value is strictly below the limit. The conversion to Grayscale8 gives
// one byte per pixel, so a scan line can be indexed by x whatever the input format.
int darkPixels(const QImage& image, int below = 128)
{
    int count = 0;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            count += line[x] < below ? 1 : 0;
        }
    }
    return count;
}

// Black strokes on white, for the text weight.
QImage strokes()
{
    // The two bars are 9 pixels thick and cross, covering 1440 + 720 - 81 = 2079 black pixels.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 20, 160, 9, Qt::black);
    painter.fillRect(50, 10, 9, 80, Qt::black);
    return image;
}

} // namespace

TEST(ColorOptimizerTest, ModesThatKeepThePage)
{
    const ColorOptimizer optimizer;
    const QImage source = colourful();
    // 11 and -1 are cast to the enum unchecked, as a caller with a raw number might do, and must
    // also return the page as it came.
    for (int mode : {int(ColorOptimizer::FullColor), int(ColorOptimizer::NoOptimize), 11, -1}) {
        EXPECT_EQ(optimizer.optimize(source, ColorOptimizer::ColorMode(mode), QString()), source) << mode;
    }
    EXPECT_EQ(optimizer.optimize(source, ColorOptimizer::Grayscale, QString()).format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(optimizer.optimize(QImage(), ColorOptimizer::AncientBook, QString()).isNull());
}

TEST(ColorOptimizerTest, OfficialDocumentKeepsStrongRed)
{
    const QImage result = ColorOptimizer().optimize(
        pixels({qRgb(200, 100, 100), qRgb(240, 20, 20), qRgb(151, 100, 100), qRgb(150, 10, 10), qRgb(255, 255, 255)}),
        ColorOptimizer::OfficialDoc, QString());
    // Strong red gains 30 while green and blue are halved: 200, 100, 100 becomes 230, 50, 50. In
    // the next pixel 240 + 30 is capped at 255.
    EXPECT_EQ(result.pixel(0, 0), qRgb(230, 50, 50));
    EXPECT_EQ(result.pixel(1, 0), qRgb(255, 10, 10));
    // These two pixels hold the limit on the red channel: 151 is still kept as red, while 150
    // turns black even though its green and blue are far lower.
    EXPECT_EQ(result.pixel(2, 0), qRgb(181, 50, 50));
    EXPECT_EQ(result.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(4, 0), qRgb(255, 255, 255));
}

TEST(ColorOptimizerTest, AncientBookTone)
{
    const QImage result =
        ColorOptimizer().optimize(pixels({qRgb(255, 255, 255), qRgb(0, 0, 0)}), ColorOptimizer::AncientBook, QString());
    // The tone is pinned at both ends: white loses 10 of its blue, and black is lifted to a faint
    // warm brown.
    EXPECT_EQ(result.pixel(0, 0), qRgb(255, 255, 245));
    EXPECT_EQ(result.pixel(1, 0), qRgb(8, 4, 0));
}

TEST(ColorOptimizerTest, IdCardTextureWithoutPaperStillContrastsAndSharpens)
{
    // Saturated colour only: no light neutral paper to balance against.
    QImage card(100, 60, QImage::Format_RGB32);
    card.fill(QColor(40, 90, 200));
    QPainter(&card).fillRect(30, 20, 40, 20, QColor(200, 60, 40));
    const QImage result = ColorOptimizer().optimize(card, ColorOptimizer::IdCardTexture, QString());
    ASSERT_EQ(result.format(), QImage::Format_RGB888);
    // The result is RGB888 and the card RGB32, so without the conversion the images would differ
    // by format alone.
    EXPECT_NE(result.convertToFormat(QImage::Format_RGB32), card);
}

TEST(ColorOptimizerTest, HistogramPercentile)
{
    const cv::Mat white(10, 10, CV_8U, cv::Scalar(255));
    // A share of 0 is reached at level 0 at once, although no pixel has that value.
    EXPECT_EQ(detail::histogramPercentile(white, 0.0), 0);
    EXPECT_EQ(detail::histogramPercentile(white, 1.0), 255);
    cv::Mat ramp(1, 100, CV_8U);
    for (int i = 0; i < 100; ++i) {
        ramp.at<uchar>(i) = uchar(i);
    }
    // Levels 0 to 69 hold 70 of the 100 pixels, so 69 is the first level at which the running
    // count reaches 70 percent.
    EXPECT_EQ(detail::histogramPercentile(ramp, 0.7), 69);
    // The expected values follow 259 * (f + 255) / (255 * (259 - f)). For 8 that is 68117 / 64005,
    // about 1.0642; for 25 it is 72520 / 59670, about 1.2154.
    EXPECT_NEAR(detail::contrastFactor(8), 1.0642449808608703, 1e-15);
    EXPECT_NEAR(detail::contrastFactor(25), 1.215351097704039, 1e-15);
}

TEST(ColorOptimizerTest, SingleAdjustmentsUseFloatingPointFactors)
{
    const ColorOptimizer optimizer;
    const QImage source = colourful();
    // Small factors must change the page: an integer division by 50 or 100
    // would turn them into no-ops.
    EXPECT_NE(optimizer.adjustSharpness(source, 10), CvEngine::matToQImage(CvEngine::qImageToMat(source)));
    EXPECT_NE(optimizer.adjustClarity(source, 10).convertToFormat(QImage::Format_RGB32), source);
    EXPECT_NE(optimizer.adjustSaturation(source, 30).convertToFormat(QImage::Format_RGB32), source);

    // Saturation by the luma weights: grey stays grey, colour moves away.
    const QImage sat = optimizer.adjustSaturation(pixels({qRgb(128, 128, 128), qRgba(200, 100, 50, 77)}), 50);
    EXPECT_EQ(sat.pixel(0, 0), qRgb(128, 128, 128));
    const QRgb moved = sat.pixel(1, 0);
    // With luma weights 0.299, 0.587 and 0.114 this colour has a luma of about 124. More
    // saturation pushes channels away from it, so red at 200 rises and blue at 50 falls.
    EXPECT_GT(qRed(moved), 200);
    EXPECT_LT(qBlue(moved), 50);
    EXPECT_EQ(qAlpha(moved), 77);

    // Contrast keeps alpha and works around 128.
    const QImage contrasted = optimizer.adjustContrast(pixels({qRgba(128, 200, 50, 33)}), 50);
    EXPECT_EQ(qRed(contrasted.pixel(0, 0)), 128);
    EXPECT_GT(qGreen(contrasted.pixel(0, 0)), 200);
    EXPECT_LT(qBlue(contrasted.pixel(0, 0)), 50);
    EXPECT_EQ(qAlpha(contrasted.pixel(0, 0)), 33);

    // Factor 0 is an unchanged copy in the source's format.
    for (const QImage& r : {optimizer.adjustContrast(source, 0), optimizer.adjustSharpness(source, 0),
                            optimizer.adjustClarity(source, 0), optimizer.adjustSaturation(source, 0),
                            optimizer.adjustTextWeight(source, 0, 1.0)}) {
        EXPECT_EQ(r, source);
    }
}

// Batch flows send "contrast" without validation: factor 259 divided by
// zero and anything above it inverted the page.
TEST(ColorOptimizerTest, UnvalidatedContrastFactorsStayWithinTheCurve)
{
    const ColorOptimizer optimizer;
    const QImage source = colourful();
    const QImage strongest = optimizer.adjustContrast(source, 100);
    const QImage weakest = optimizer.adjustContrast(source, -100);
    // The strongest curve is that of factor 100. The tool must give the same result as the direct
    // call, since its map values arrive unchecked.
    for (int factor : {259, 260, 300, 100000, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(optimizer.adjustContrast(source, factor), strongest) << factor;
        EXPECT_EQ(applyColorAdjustTool("contrast", source, {{"factor", factor}}), strongest) << factor;
    }
    // Unclamped, the curve's multiplier would be 0 at -255, a flat grey page, and negative below
    // that, an inverted one.
    for (int factor : {-255, -259, -1000, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(optimizer.adjustContrast(source, factor), weakest) << factor;
    }
}

// The conversion to ARGB32 shares an ARGB32 source, and row workers that
// each detached that shared image wrote rows into copies they then lost, or
// into the caller's page.
TEST(ColorOptimizerTest, SingleAdjustmentsOfAnArgbPageChangeEveryRowAndNotThePage)
{
    const ColorOptimizer optimizer;
    const QImage opaque = colourful(300, 1600);
    const QImage page = opaque.convertToFormat(QImage::Format_ARGB32);
    // copy() makes a deep copy. A plain assignment would share the pixel buffer, and a stray write
    // into the page could then show up in both images and go unnoticed.
    const QImage untouched = page.copy();
    // The references come from the RGB32 page, whose conversion to ARGB32 allocates a new buffer,
    // so no sharing with the caller's image can affect them.
    const QImage contrasted = optimizer.adjustContrast(opaque, 60);
    const QImage saturated = optimizer.adjustSaturation(opaque, 60);
    // Losing rows depends on how the workers are scheduled, so a single good run would prove
    // little.
    for (int run = 0; run < 10; ++run) {
        EXPECT_EQ(optimizer.adjustContrast(page, 60), contrasted) << run;
        EXPECT_EQ(optimizer.adjustSaturation(page, 60), saturated) << run;
        EXPECT_EQ(page, untouched) << run;
    }
}

TEST(ColorOptimizerTest, TextWeightThickensAndThinsBlackStrokes)
{
    const ColorOptimizer optimizer;
    const QImage page = strokes();
    const int before = darkPixels(page);
    EXPECT_GT(darkPixels(optimizer.adjustTextWeight(page, 60, 1.0)), before);
    // Pure black ink (grey 0) thins too: the stroke edges take the grey of
    // the dilated neighbourhood instead of an undefined 0/0 quotient.
    const QImage thinner = optimizer.adjustTextWeight(page, -60, 1.0);
    EXPECT_LT(darkPixels(thinner), before);
    // Thinning must narrow the strokes, not wipe them out.
    EXPECT_GT(darkPixels(thinner), 0);
    // A factor below 20 uses a 1 x 1 kernel: nothing changes.
    EXPECT_EQ(optimizer.adjustTextWeight(page, 10, 1.0).convertToFormat(QImage::Format_RGB32), page);
    // A preview of factor 100 at a quarter scale: 0.25 × 6 + 0.5 = 2, a 3 x 3
    // kernel, the same as factor 40 at full scale.
    EXPECT_EQ(optimizer.adjustTextWeight(page, 100, 0.25), optimizer.adjustTextWeight(page, 40, 1.0));
}

TEST(ColorOptimizerTest, CombinedAdjustment)
{
    const ColorOptimizer optimizer;
    const QImage source = colourful();
    // With all four amounts at 0 the source comes back in its own format, whatever the preview
    // scale.
    EXPECT_EQ(optimizer.applyAdjustCombo(source, 0, 0, 0, 0, 0.5), source);
    // Out-of-range contrast is clamped.
    EXPECT_EQ(optimizer.applyAdjustCombo(source, 300, 0, 0, 0, 1.0), optimizer.applyAdjustCombo(source, 100, 0, 0, 0, 1.0));

    // The capture has to exist before the call whose messages it is to collect.
    LogCapture log;
    // The amounts are contrast, sharpness, clarity and saturation, logged as c, s, k and a. At
    // this preview scale sigma would be 5 * 0.05 = 0.25, which is below the floor.
    const QImage combined = optimizer.applyAdjustCombo(source, 10, 0, 20, -30, 0.05);
    EXPECT_EQ(combined.format(), QImage::Format_RGB888);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[PERF][applyAdjustCombo] START size= 120 x 80 format= QImage::Format_RGB32 c= 10 s= 0 k= 20 a= -30")));
    // Clarity alone blurs with sigma 5, scaled by the preview to its floor 0.5.
    EXPECT_TRUE(log.contains(QStringLiteral("[PERF][applyAdjustCombo] unsharp(sigma= 0.5 ):")));
    EXPECT_TRUE(log.contains(QStringLiteral("| TOTAL:")));
}

TEST(ColorAdjustToolTest, ReadsItsKeys)
{
    const QImage source = colourful();
    // A missing factor counts as 0 and leaves the page unchanged, as does a combo given only the
    // preview scale.
    EXPECT_EQ(applyColorAdjustTool("contrast", source, {}), source);
    EXPECT_EQ(applyColorAdjustTool("color-adjust-combo", source, {{"_previewScale", 0.5}}), source);
    EXPECT_EQ(applyColorAdjustTool("color", source, {{"mode", 9}}), source);
    EXPECT_EQ(applyColorAdjustTool("color", source, {{"mode", 42}}), source);
    const ColorOptimizer optimizer;
    const QImage page = strokes();
    // Without "_previewScale" the tool works at full scale; the next check shows that a given
    // scale is passed on.
    EXPECT_EQ(applyColorAdjustTool("text-weight", page, {{"factor", 40}}), optimizer.adjustTextWeight(page, 40, 1.0));
    EXPECT_EQ(applyColorAdjustTool("text-weight", page, {{"factor", 40}, {"_previewScale", 0.25}}),
              optimizer.adjustTextWeight(page, 40, 0.25));
    EXPECT_EQ(applyColorAdjustTool("saturation", source, {{"factor", 20}}), optimizer.adjustSaturation(source, 20));
    EXPECT_EQ(applyColorAdjustTool("color", source, {{"mode", 8}}),
              optimizer.optimize(source, ColorOptimizer::AncientBook, QString()));
    // Tool names are case-sensitive. An unknown name gives a null image, which callers can tell
    // apart from an unchanged page.
    EXPECT_TRUE(applyColorAdjustTool("Contrast", source, {}).isNull());
    EXPECT_TRUE(applyColorAdjustTool("contrast", QImage(), {}).isNull());
}
