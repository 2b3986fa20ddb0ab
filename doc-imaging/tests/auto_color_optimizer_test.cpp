/*
 * Runs autoOptimizeColors and enhanceColors on generated pages and on small images with known
 * pixels. For the first, referenceOptimize recomputes the whole result, and the two may differ by
 * one level in a few values. For the second, toneEntry works out the output level expected from a
 * black point and a high point. The other tests cover null, tiny and single-colour pages, repeated
 * calls, and what becomes of format, resolution, colour space and alpha.
 */
#include "doc-imaging/cv_engine.h"
#include "doc-imaging/src/opencv/auto_color_optimizer.h"
#include "doc-imaging/tests/official_document.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

QImage filled(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(color);
    return image;
}

cv::Mat bgrOf(const QImage& image)
{
    return CvEngine::qImageToMat(image);
}

// The algorithm step by step with whole-image OpenCV operations, as a
// second opinion on the kernel's fused row passes.
cv::Mat referenceOptimize(const cv::Mat& input)
{
    std::vector<double> histogram(766, 0.0);
    for (int y = 0; y < input.rows; ++y) {
        for (int x = 0; x < input.cols; ++x) {
            const cv::Vec3b p = input.at<cv::Vec3b>(y, x);
            histogram[size_t(p[0] + p[1] + p[2])] += 1.0;
        }
    }
    const float wanted = float(input.cols) * (float(input.rows) * 0.05f);
    double counted = 0.0;
    int threshold = 0;
    for (int v = 765; v >= 0; --v) {
        counted += histogram[size_t(v)];
        // The bin that crosses the limit is counted whole, so counted equals the number of pixels
        // at or above threshold. The next loop sums exactly those pixels, which makes sum /
        // counted a true mean per channel.
        if (counted > wanted) {
            threshold = v;
            break;
        }
    }
    cv::Vec3d sum(0, 0, 0);
    for (int y = 0; y < input.rows; ++y) {
        for (int x = 0; x < input.cols; ++x) {
            const cv::Vec3b p = input.at<cv::Vec3b>(y, x);
            if (p[0] + p[1] + p[2] >= threshold) {
                sum += cv::Vec3d(p[0], p[1], p[2]);
            }
        }
    }
    cv::Mat work = input.clone();
    for (int y = 0; y < work.rows; ++y) {
        for (int x = 0; x < work.cols; ++x) {
            cv::Vec3b& p = work.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                // A channel that is 0 throughout the bright group, such as green on a pure red
                // page, has no mean to divide by and stays as it is.
                const double mean = sum[c] / counted;
                if (mean > 0) {
                    // Moves the channel's mean to 250 and cuts the fraction. With a mean of 192, a
                    // value of 100 gives 130.2 and is stored as 130, while 200 gives 260.4 and is
                    // held at 255.
                    p[c] = uchar(std::min(255, int(double(float(p[c]) * 250.0f) / mean)));
                }
            }
        }
    }
    // One minimum and one maximum are taken over the three channels together, so the stretch keeps
    // equal B, G and R values equal.
    cv::normalize(work, work, 0, 255, cv::NORM_MINMAX);
    cv::Mat hsv;
    cv::cvtColor(work, hsv, cv::COLOR_BGR2HSV);
    std::vector<cv::Mat> planes;
    cv::split(hsv, planes);
    cv::Mat vf;
    planes[2].convertTo(vf, CV_32F);
    cv::Mat small;
    // Whole division: 517 x 733 becomes 25 x 36. Both sides of the input must be at least 20, or
    // the target size is empty and resize fails.
    cv::resize(vf, small, cv::Size(vf.cols / 20, vf.rows / 20), 0, 0, cv::INTER_LINEAR);
    cv::Mat holed = small.clone();
    // Zeroes one pixel in nine. Even the smallest window below, 7 x 7, covers one of these zeros
    // wherever it lies, also when cut at the image edge, so the eroded envelope is 0 throughout.
    // Dilation still finds the bright values in between.
    for (int y = 0; y < holed.rows; y += 3) {
        for (int x = 0; x < holed.cols; x += 3) {
            holed.at<float>(y, x) = 0.0f;
        }
    }
    const auto envelope = [](const cv::Mat& source, bool dilate) {
        cv::Mat sum = cv::Mat::zeros(source.size(), CV_32F);
        for (int size : {19, 13, 7}) {
            cv::Mat pass;
            const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
            dilate ? cv::dilate(source, pass, k) : cv::erode(source, pass, k);
            sum += pass;
        }
        cv::Mat out;
        cv::blur(sum * (1.0 / 3.0), out, cv::Size(13, 13));
        return out;
    };
    // Root mean square distance from the reference over a 13 x 13 window. The floor of 60 limits
    // the gains derived from it to 45 / 60 = 0.75 and 15 / 60 = 0.25, so noise in flat areas is
    // not blown up.
    const auto deviation = [](const cv::Mat& source, const cv::Mat& reference) {
        cv::Mat squared;
        cv::pow(source - reference, 2.0, squared);
        cv::Mat blurred;
        cv::blur(squared, blurred, cv::Size(13, 13));
        cv::Mat out;
        cv::pow(cv::abs(blurred), 0.5, out);
        return cv::Mat(cv::max(out, 60.0));
    };
    cv::Mat dark = envelope(holed, false);
    cv::Mat bright = envelope(holed, true);
    cv::Mat spreadDark = deviation(small, dark);
    cv::Mat spreadBright = deviation(small, bright);
    for (cv::Mat* m : {&dark, &bright, &spreadDark, &spreadBright}) {
        cv::resize(*m, *m, vf.size(), 0, 0, cv::INTER_LINEAR);
    }
    cv::Mat gainDark;
    cv::Mat gainBright;
    cv::divide(45.0, spreadDark + 1e-7, gainDark);
    cv::divide(15.0, spreadBright + 1e-7, gainBright);
    // With dark 0, bright 230, gainDark 0.225 and gainBright 0.25, a paper value of 200 gives 200
    // + 3 * (45 - 7.5) = 312.5, and a text value of 40 gives 40 + 3 * (9 - 47.5) = -75.5: the two
    // part to opposite ends of the range.
    cv::Mat out = vf + 3 * ((vf - dark).mul(gainDark) - (bright - vf).mul(gainBright));
    // Clipping has to come before the stretch, or a few extreme values would set its range and
    // squeeze the rest together.
    out = cv::min(out, 255.0);
    out = cv::max(out, 0.0);
    cv::normalize(out, out, 0, 255, cv::NORM_MINMAX);
    out.convertTo(planes[2], CV_8U);
    // Takes a faint remaining tint out of the paper. The subtraction stops at 0, so grey pixels do
    // not wrap round to a strong saturation.
    cv::subtract(planes[1], cv::Scalar(20), planes[1]);
    cv::merge(planes, hsv);
    cv::Mat result;
    cv::cvtColor(hsv, result, cv::COLOR_HSV2BGR);
    return result;
}

// Median |B - R| of the paper right of the text column.
double paperCast(const QImage& image)
{
    const cv::Mat bgr = bgrOf(image);
    const cv::Rect paper(image.width() * 9 / 10, image.height() / 4, image.width() / 12, image.height() / 2);
    std::vector<int> casts;
    for (int y = paper.y; y < paper.y + paper.height; ++y) {
        for (int x = paper.x; x < paper.x + paper.width; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            casts.push_back(std::abs(int(p[0]) - int(p[2])));
        }
    }
    std::nth_element(casts.begin(), casts.begin() + casts.size() / 2, casts.end());
    return casts[casts.size() / 2];
}

TEST(AutoOptimizeColors, BlueCastPaperTurnsNeutral)
{
    OfficialDocumentOptions options;
    options.size = cv::Size(620, 877);
    options.paper = cv::Scalar(238, 220, 192); // BGR: a blue cast
    options.noise = 2.0;
    const QImage page = makeOfficialDocument(options).image;
    // The paper is made with a cast of 238 - 192 = 46. Without a clear cast here, the limit of 3
    // on the result would prove nothing.
    ASSERT_GE(paperCast(page), 40);

    const QImage result = autoOptimizeColors(page);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_EQ(result.size(), page.size());
    EXPECT_LE(paperCast(result), 3);
    // Text stays dark.
    const cv::Mat bgr = bgrOf(result);
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    EXPECT_LT(gray.at<uchar>(int(877 * 0.24) + 3, int(620 * 0.12) + 3), 80);
}

TEST(AutoOptimizeColors, PagesOfOneBrightnessKeepTheirColours)
{
    // A uniform pure red page, and red beside blue (same HSV value): the
    // evened brightness map is constant and must not be stretched to black.
    QImage red = filled(300, 400, QColor(255, 0, 0));
    QImage halves = filled(300, 400, QColor(255, 0, 0));
    for (int y = 0; y < 400; ++y) {
        for (int x = 150; x < 300; ++x) {
            halves.setPixelColor(x, y, QColor(0, 0, 255));
        }
    }
    for (const QImage& page : {red, halves}) {
        const QImage result = autoOptimizeColors(page);
        ASSERT_FALSE(result.isNull());
        const QColor left = result.pixelColor(40, 200);
        EXPECT_GE(left.red(), 200);
        // By the steps of the reference, full saturation drops from 255 to 235, which lifts the
        // zero channels to about 20. The limit of 40 leaves room for that.
        EXPECT_LE(left.green(), 40);
        EXPECT_LE(left.blue(), 40);
        EXPECT_GE(left.value(), 240);
    }
    const QColor right = autoOptimizeColors(halves).pixelColor(260, 200);
    EXPECT_GE(right.blue(), 200);
    EXPECT_LE(right.red(), 40);
}

TEST(AutoOptimizeColors, FlatPageComesBackUnchanged)
{
    QImage grey = filled(64, 48, QColor(140, 130, 120), QImage::Format_ARGB32);
    grey.setDotsPerMeterX(11811);
    grey.setDotsPerMeterY(5906);
    grey.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QImage result = autoOptimizeColors(grey);
    ASSERT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_EQ(result.pixelColor(10, 10), QColor(140, 130, 120));
    EXPECT_EQ(result.dotsPerMeterX(), 11811);
    EXPECT_EQ(result.dotsPerMeterY(), 5906);
    EXPECT_EQ(result.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    // Any uniform colour without a zero channel white-balances to flat grey.
    EXPECT_EQ(autoOptimizeColors(filled(30, 30, QColor(220, 30, 30))).pixelColor(5, 5), QColor(220, 30, 30));
    EXPECT_TRUE(autoOptimizeColors(QImage()).isNull());
}

TEST(AutoOptimizeColors, AgreesWithTheWholeImageReference)
{
    // Odd sizes, so the 1/20 reduction and its way back are not exact.
    OfficialDocumentOptions options;
    options.size = cv::Size(517, 733);
    options.paper = cv::Scalar(205, 214, 226);
    options.noise = 6.0;
    const QImage page = makeOfficialDocument(options).image;
    const cv::Mat expected = referenceOptimize(bgrOf(page));
    const cv::Mat actual = bgrOf(autoOptimizeColors(page));
    ASSERT_EQ(actual.size(), expected.size());
    cv::Mat difference;
    cv::absdiff(actual, expected, difference);
    double largest = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    EXPECT_LE(largest, 1.0);
    // total() counts pixels while reshape(1) yields three values for each, so 1136 of the 1136883
    // channel values may differ, about one in a thousand.
    EXPECT_LE(cv::countNonZero(difference.reshape(1)), int(difference.total() * 3 / 1000));
}

TEST(AutoOptimizeColors, SmallPagesAndRepeatsAreStable)
{
    // Both sides are below 20, where a plain division by 20 would leave a reduced image of size 0.
    QImage tiny = filled(15, 9, QColor(230, 228, 220));
    tiny.setPixelColor(3, 3, QColor(20, 20, 20));
    const QImage once = autoOptimizeColors(tiny);
    ASSERT_EQ(once.size(), tiny.size());
    EXPECT_LT(once.pixelColor(3, 3).value(), once.pixelColor(10, 6).value());

    const QImage page = makeOfficialDocument().image;
    EXPECT_EQ(autoOptimizeColors(page), autoOptimizeColors(page));
}

// Grey pixels: V is the grey level, hue and saturation are 0.
QImage greyLevels(const std::vector<std::pair<int, int>>& levelCounts, QImage::Format format = QImage::Format_RGB888)
{
    int total = 0;
    for (const auto& [level, count] : levelCounts) {
        total += count;
    }
    QImage image(total, 1, format);
    int x = 0;
    for (const auto& [level, count] : levelCounts) {
        for (int i = 0; i < count; ++i) {
            image.setPixelColor(x++, 0, QColor(level, level, level));
        }
    }
    return image;
}

// Expected output for input level i: the range from black to hi is spread over 0 to 255, raised to
// the power 0.6 and scaled. With black 40 and hi 220, level 100 gives s = 85 and the result 125.
// Levels from hi up give 242, not 255.
int toneEntry(int i, int black, int hi)
{
    if (i <= black) {
        return 0;
    }
    const float s = i >= hi ? 255.0f : float(i - black) / float(hi - black) * 255.0f;
    return int(double(std::pow(s, 0.6f)) * 8.716449737548828);
}

TEST(EnhanceColors, ToneCurveFromThePercentiles)
{
    struct Case {
        int low;
        int mid;
        int high;
        // The black point expected for this page. It equals low at 40 but is 51 when low is 80, so
        // level 80 does not turn black: its entry is 81.
        int black;
    };
    // 1 % of the lit pixels at `low`, 94 % at `mid`, the rest at `high`:
    // the 1st percentile is `low`, the 95th `high`.
    for (const Case& c : {Case{40, 100, 220, 40}, Case{80, 150, 230, 51}}) {
        // The 50 pixels at level 12 must stay out of the percentiles. Among 1050 pixels they would
        // be 4.8 % and make 12 the 1st percentile. The four runs start at indexes 0, 50, 60 and
        // 990.
        const QImage page = greyLevels({{12, 50}, {c.low, 10}, {c.mid, 930}, {c.high, 60}});
        const QImage result = enhanceColors(page);
        ASSERT_EQ(result.format(), QImage::Format_RGB888);
        EXPECT_EQ(qRed(result.pixel(0, 0)), 0);
        EXPECT_EQ(qRed(result.pixel(50, 0)), toneEntry(c.low, c.black, c.high));
        EXPECT_EQ(qRed(result.pixel(60, 0)), toneEntry(c.mid, c.black, c.high));
        EXPECT_EQ(qRed(result.pixel(1049, 0)), 242);
    }
    EXPECT_EQ(toneEntry(40, 40, 220), 0);
}

TEST(EnhanceColors, TooLittleLightIsLeftAlone)
{
    const QImage dark = greyLevels({{10, 100}, {31, 1}});
    EXPECT_EQ(enhanceColors(dark), dark);
    const QImage uniform = greyLevels({{120, 100}});
    EXPECT_EQ(enhanceColors(uniform), uniform);
    EXPECT_TRUE(enhanceColors(QImage()).isNull());
}

TEST(EnhanceColors, AlphaResolutionAndColourSpaceSurvive)
{
    QImage page = greyLevels({{40, 10}, {100, 930}, {220, 60}}, QImage::Format_ARGB32);
    for (int x = 0; x < page.width(); x += 2) {
        page.setPixel(x, 0, (page.pixel(x, 0) & 0x00FFFFFFu) | 0x40000000u);
    }
    page.setDotsPerMeterX(3937);
    page.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage result = enhanceColors(page);
    ASSERT_EQ(result.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0x40);
    EXPECT_EQ(qAlpha(result.pixel(1, 0)), 0xFF);
    EXPECT_EQ(result.dotsPerMeterX(), 3937);
    EXPECT_EQ(result.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // The page without alpha comes back as RGB888; autoOptimizeColors
    // drops alpha.
    EXPECT_EQ(autoOptimizeColors(page).format(), QImage::Format_RGB888);
}

} // namespace
