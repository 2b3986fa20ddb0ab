/*
 * Checks the mask that finds red or green letterheads and red seals on a page, and the recolouring
 * built on it. buildDocHeadMask labels head ink 1 and seal ink 2, counts what it found and softens
 * the labels into a weight. recolorDocHead changes only labelled pixels and returns the input when
 * there are none. The pages come from makeOfficialDocument, which also reports where it put the
 * title, rule and seal, so counts and colours can be checked area by area. OpenCV colours are in
 * BGR order, Qt colours in RGB.
 */
#include "doc-imaging/src/opencv/doc_head_mask.h"
#include "doc-imaging/src/opencv/doc_head_recolor.h"
#include "doc-imaging/tests/official_document.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Goes by width and height, since QRect::right() is the last column inside while the end of a
// cv::Rect lies one past it.
cv::Rect cvRect(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Counts the pixels of one label inside a page rectangle. Page and mask coordinates agree only at
// scale 1, so it does not suit a mask from a reduced analysis.
int labelledIn(const DocHeadMask& mask, const QRect& r, int label)
{
    // Clipped to the mask, because OpenCV throws when a sub-matrix reaches outside its parent.
    const cv::Rect box = cvRect(r) & cv::Rect(0, 0, mask.labels.cols, mask.labels.rows);
    cv::Mat hits;
    cv::compare(mask.labels(box), label, hits, cv::CMP_EQ);
    return cv::countNonZero(hits);
}

struct InkStats {
    double value = 0;
    double saturation = 0;
    int count = 0;
};

// Mean HSV value and saturation of the pixels of `image` inside `r` that
// `inkPixels` marks (same size as the image).
InkStats inkStats(const QImage& image, const cv::Mat& inkPixels, const QRect& r)
{
    InkStats stats;
    // bottom() and right() are inside the rectangle, hence the <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (inkPixels.at<uchar>(y, x) == 0) {
                continue;
            }
            const QColor c = image.pixelColor(x, y);
            stats.value += c.value();
            stats.saturation += c.hsvSaturation();
            ++stats.count;
        }
    }
    // With no marked pixel the means stay 0 instead of becoming a division by zero, so callers
    // check count, or the mask itself, before they trust them.
    if (stats.count > 0) {
        stats.value /= stats.count;
        stats.saturation /= stats.count;
    }
    return stats;
}

TEST(DocHeadMask, FindsTheTitleTheRuleAndTheSeal)
{
    const OfficialDocument doc = makeOfficialDocument();
    const DocHeadMask mask = buildDocHeadMask(doc.image, DocHeadRecolorOptions{});
    ASSERT_FALSE(mask.labels.empty());
    EXPECT_EQ(mask.scale, 1.0);
    EXPECT_EQ(mask.region, doc.image.rect());
    EXPECT_EQ(mask.headLineCount, 1);
    EXPECT_EQ(mask.sealCount, 1);
    // "GOV OFFICE NOTICE": 15 letters, each its own component.
    EXPECT_GE(mask.headComponentCount, 12);
    // The bounds leave room for a few letters that are missed or run together, but none for extra
    // components.
    EXPECT_LE(mask.headComponentCount, 15);

    // Letters fill only part of their box, so a sixth is enough, while the solid rule must be
    // covered to nine tenths.
    EXPECT_GT(labelledIn(mask, doc.title, 1), doc.title.width() * doc.title.height() / 6);
    EXPECT_GT(labelledIn(mask, doc.rule, 1), doc.rule.width() * doc.rule.height() * 9 / 10);
    EXPECT_GT(labelledIn(mask, doc.seal, 2), 1000);
    // The seal is red as well, yet none of it may be taken for head ink.
    EXPECT_EQ(labelledIn(mask, doc.seal, 1), 0);
    // Black body text is never labelled.
    const QRect body(150, 430, 940, 900);
    EXPECT_EQ(labelledIn(mask, body, 1) + labelledIn(mask, body, 2), 0);

    // The weight is the labelled set, softened, and 0 outside it.
    cv::Mat outside;
    cv::compare(mask.labels, 0, outside, cv::CMP_EQ);
    EXPECT_EQ(cv::countNonZero(mask.weight & outside), 0);
    // No weight lies outside the labels, so equal counts mean that both cover exactly the same
    // pixels: softening never brings a labelled pixel down to 0.
    EXPECT_EQ(cv::countNonZero(mask.weight), cv::countNonZero(mask.labels));
}

TEST(DocHeadRecolor, HeadInkDarkerAndMoreSaturatedTheRestUntouched)
{
    OfficialDocumentOptions options;
    // Value 225 and saturation (225 − 140) / 225 × 255 = 96 leave room for ink to become both
    // darker and stronger.
    options.headInk = cv::Scalar(150, 140, 225); // a faded red, as light prints scan
    options.sealInk = cv::Scalar(155, 140, 228);
    const OfficialDocument doc = makeOfficialDocument(options);
    DocHeadRecolorOptions recolor;
    const DocHeadRecolorResult result = recolorDocHead(doc.image, recolor);
    ASSERT_FALSE(result.image.isNull());
    EXPECT_EQ(result.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(result.headLineCount, 1);
    EXPECT_EQ(result.sealCount, 1);
    EXPECT_GE(result.headComponentCount, 12);

    // Built from the same page and options as the recolouring, so its labels can be held against
    // the pixels that changed.
    const DocHeadMask mask = buildDocHeadMask(doc.image, recolor);
    cv::Mat changed = differenceMask(doc.image, result.image);
    // Every changed pixel is labelled; unlabelled pixels are bit-identical.
    cv::Mat unlabelled;
    cv::compare(mask.labels, 0, unlabelled, cv::CMP_EQ);
    EXPECT_EQ(cv::countNonZero(changed & unlabelled), 0);

    for (const QRect& area : {doc.title, doc.rule, doc.seal}) {
        // Both means are taken over the same changed pixels. Choosing ink separately in each image
        // would compare different sets and shift the result.
        const InkStats before = inkStats(doc.image, changed, area);
        const InkStats after = inkStats(result.image, changed, area);
        // Without enough changed pixels the comparisons below would rest on empty or chance means.
        ASSERT_GT(before.count, 100);
        EXPECT_LT(after.value, before.value - 5);
        EXPECT_GT(after.saturation, before.saturation + 15);
    }

    // A second run gives the same image, which also shows that the first did not alter the source
    // page.
    EXPECT_EQ(recolorDocHead(doc.image, recolor).image, result.image);
}

TEST(InkColorMasks, LooseAndStrictTests)
{
    struct Case {
        QColor colour;
        int headKind;
        bool loose;
        bool strict;
    };
    // Kind 0 looks for red, kind 1 for green. In each case strict implies loose. The two pale
    // colours both have a saturation of 30 / 200 × 255 = 38, which is enough for loose only.
    const Case cases[] = {
        {QColor(200, 30, 30), 0, true, true},    // print red
        {QColor(200, 170, 170), 0, true, false}, // pale pink: too little saturation for strict
        {QColor(30, 4, 4), 0, false, false},     // too dark
        {QColor(128, 128, 128), 0, false, false},
        {QColor(40, 150, 60), 0, false, false},  // green is not red
        {QColor(40, 150, 60), 1, true, true},
        {QColor(170, 200, 178), 1, true, false}, // pale green
        {QColor(200, 30, 30), 1, false, false},
        {QColor(40, 60, 200), 1, false, false},  // blue is not green
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString() + " kind " + std::to_string(c.headKind));
        // Nine RGB888 pixels take 27 bytes, which QImage pads to 28, so the conversion has to
        // respect the row stride. The pixel tested is the centre one, well away from the borders.
        QImage image(9, 9, QImage::Format_RGB888);
        image.fill(c.colour);
        cv::Mat loose;
        cv::Mat strict;
        inkColorMasks(CvEngine::qImageToMat(image), c.headKind, loose, strict);
        ASSERT_EQ(loose.type(), CV_8UC1);
        EXPECT_EQ(loose.at<uchar>(4, 4), c.loose ? 255 : 0);
        EXPECT_EQ(strict.at<uchar>(4, 4), c.strict ? 255 : 0);
    }
}

TEST(DocHeadMask, AnalysisSizeAndDegeneratePages)
{
    const OfficialDocument doc = makeOfficialDocument();
    DocHeadRecolorOptions options;
    // The page is 1240 × 1754, so a longest side of 877 gives the scale 877 / 1754 = 0.5 and
    // labels of 620 × 877.
    options.maxAnalysisSide = 877;
    const DocHeadMask reduced = buildDocHeadMask(doc.image, options);
    EXPECT_DOUBLE_EQ(reduced.scale, 0.5);
    EXPECT_EQ(reduced.labels.cols, 620);
    EXPECT_EQ(reduced.labels.rows, 877);
    EXPECT_EQ(reduced.headLineCount, 1);
    EXPECT_EQ(reduced.sealCount, 1);

    // The single pixel has a fitting red, but a dot is no letter, rule or seal. The mask still has
    // the size of the page.
    QImage dot(1, 1, QImage::Format_RGB888);
    dot.fill(QColor(200, 30, 30));
    const DocHeadMask tiny = buildDocHeadMask(dot, DocHeadRecolorOptions{});
    EXPECT_EQ(tiny.labels.size(), cv::Size(1, 1));
    EXPECT_EQ(tiny.headComponentCount + tiny.headLineCount + tiny.sealCount, 0);

    // A region wholly outside the page: nothing is analysed.
    DocHeadRecolorOptions outside;
    outside.region = QRect(5000, 5000, 100, 100);
    const DocHeadMask none = buildDocHeadMask(doc.image, outside);
    EXPECT_TRUE(none.region.isEmpty());
    // The labels exist and are all 0, while the weight stays an empty matrix, so it must not be
    // indexed before a look at the region.
    EXPECT_EQ(cv::countNonZero(none.labels), 0);
    EXPECT_TRUE(none.weight.empty());
}

TEST(DocHeadMask, SealsAreSearchedBelowTheHead)
{
    // Without a rule the seal search starts at 30 % of the height: a ring
    // higher up is not a seal (and too large for a head character).
    const auto ringAt = [](double yFraction) {
        OfficialDocumentOptions options;
        options.head = false;
        options.seal = false;
        options.bodyText = false;
        OfficialDocument doc = makeOfficialDocument(options);
        cv::Mat page = CvEngine::qImageToMat(doc.image);
        // The page is 1754 high, so the search starts near row 526. At 0.2 the centre is at 350
        // and the ring ends near 465, wholly above that row; at 0.4 it is at 701 and the ring
        // begins near 586, wholly below.
        cv::circle(page, cv::Point(600, int(1754 * yFraction)), 110, cv::Scalar(60, 50, 205), 9, cv::LINE_AA);
        return CvEngine::matToQImage(page);
    };
    EXPECT_EQ(buildDocHeadMask(ringAt(0.2), DocHeadRecolorOptions{}).sealCount, 0);
    EXPECT_EQ(buildDocHeadMask(ringAt(0.4), DocHeadRecolorOptions{}).sealCount, 1);

    // Seven good seals: the six best are labelled.
    OfficialDocumentOptions options;
    options.seal = false;
    options.bodyText = false;
    cv::Mat page = CvEngine::qImageToMat(makeOfficialDocument(options).image);
    for (int i = 0; i < 7; ++i) {
        // Four rings in the first row and three in the second. Centres are 300 apart across and
        // 400 down, and no two neighbouring radii add up to more than 233, so the rings never
        // touch and stay separate.
        cv::circle(page, cv::Point(150 + (i % 4) * 300, 700 + (i / 4) * 400), 100 + 3 * i, cv::Scalar(60, 50, 205), 8,
                   cv::LINE_AA);
    }
    const DocHeadMask seven = buildDocHeadMask(CvEngine::matToQImage(page), DocHeadRecolorOptions{});
    EXPECT_EQ(seven.sealCount, 6);
}

TEST(DocHeadRecolor, NothingFoundGivesTheInputItself)
{
    EXPECT_TRUE(recolorDocHead(QImage(), DocHeadRecolorOptions{}).image.isNull());

    OfficialDocumentOptions options;
    options.head = false;
    options.seal = false;
    const QImage grey = makeOfficialDocument(options).image.convertToFormat(QImage::Format_Grayscale8);
    const DocHeadRecolorResult result = recolorDocHead(grey, DocHeadRecolorOptions{});
    // An equal cache key means the very same image data: no copy was made and the page was not
    // converted to another format.
    EXPECT_EQ(result.image.cacheKey(), grey.cacheKey());
    EXPECT_EQ(result.image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(result.headComponentCount + result.headLineCount + result.sealCount, 0);
}

TEST(DocHeadRecolor, OnlyTheTargetHueMatters)
{
    const OfficialDocument doc = makeOfficialDocument();
    DocHeadRecolorOptions bright;
    // Both reds have hue 0 and differ only in brightness, so equal results show that brightness
    // plays no part.
    bright.headColor = QColor(255, 0, 0);
    DocHeadRecolorOptions dark;
    dark.headColor = QColor(128, 0, 0);
    EXPECT_EQ(recolorDocHead(doc.image, bright).image, recolorDocHead(doc.image, dark).image);
    // An invalid colour takes the print red "#CC3333", whose hue is 0 too.
    EXPECT_EQ(recolorDocHead(doc.image, DocHeadRecolorOptions{}).image, recolorDocHead(doc.image, bright).image);
}

TEST(DocHeadRecolor, GreenHeadWithRedSeal)
{
    OfficialDocumentOptions options;
    // In RGB this is (90, 190, 120), whose hue is 120 + 60 × 30 / 100 = 138.
    options.headInk = cv::Scalar(120, 190, 90); // a faded green, BGR
    options.sealInk = cv::Scalar(155, 140, 228);
    const OfficialDocument doc = makeOfficialDocument(options);
    DocHeadRecolorOptions green;
    // headColor is left unset, so the hue of 120 expected below comes from the default of the
    // green kind.
    green.headKind = 1;
    const DocHeadRecolorResult result = recolorDocHead(doc.image, green);
    EXPECT_EQ(result.headLineCount, 1);
    EXPECT_EQ(result.sealCount, 1);
    const cv::Mat changed = differenceMask(doc.image, result.image);
    // Something must have changed in both areas, or the colour checks that follow would say
    // nothing about recolouring.
    ASSERT_GT(cv::countNonZero(changed(cvRect(doc.rule))), 100);
    ASSERT_GT(cv::countNonZero(changed(cvRect(doc.seal))), 100);

    // Head ink turns towards hue 120, seal ink towards the seal red.
    const QColor rule = result.image.pixelColor(doc.rule.center());
    // The ink starts at hue 138, outside 120 ± 12, so an unchanged rule would fail here.
    EXPECT_NEAR(rule.hsvHue(), 120, 12);
    EXPECT_GT(rule.green(), rule.red() + 40);
    const InkStats seal = inkStats(result.image, changed, doc.seal);
    EXPECT_GT(seal.saturation, 120);
    // Sampled just below the top edge of the seal's box, where the ring runs, and not at its
    // centre, which need not carry ink.
    const QColor sealPixel = result.image.pixelColor(doc.seal.center().x() - 0, doc.seal.top() + 6);
    EXPECT_GT(sealPixel.red(), sealPixel.green() + 60);
}

TEST(DocHeadRecolor, RegionAlphaAndMetadata)
{
    const OfficialDocument doc = makeOfficialDocument();
    QImage page = doc.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < page.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            // Keeps the three colour bytes and sets alpha to 0x80. ARGB32 is not premultiplied, so
            // the colours need no scaling to match.
            line[x] = (line[x] & 0x00FFFFFFu) | 0x80000000u;
        }
    }
    page.setDotsPerMeterX(5906);
    page.setColorSpace(QColorSpace(QColorSpace::SRgb));

    // Only the left half of the title, and a region reaching off the page.
    DocHeadRecolorOptions left;
    // The width is 300 plus the x of the title's centre. Starting at -300, the region therefore
    // ends at that centre, and a good part of it lies off the page.
    left.region = QRect(-300, doc.title.top() - 10, 300 + doc.title.center().x(), doc.title.height() + 20);
    const DocHeadRecolorResult result = recolorDocHead(page, left);
    ASSERT_FALSE(result.image.isNull());
    EXPECT_EQ(result.image.dotsPerMeterX(), 5906);
    EXPECT_EQ(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    const cv::Mat changed = differenceMask(page, result.image);
    EXPECT_GT(cv::countNonZero(changed), 100);
    cv::Mat beyond = changed.clone();
    // Clears the changes inside the region, so whatever is left lies beyond it. The region is cut
    // to the page first, since a sub-matrix may not leave its matrix; the clone keeps this from
    // writing into changed.
    beyond(cvRect(left.region.intersected(page.rect()))).setTo(0);
    EXPECT_EQ(cv::countNonZero(beyond), 0);
    // Every seventh pixel each way is enough to show that alpha is kept, in changed and unchanged
    // areas alike.
    for (int y = 0; y < page.height(); y += 7) {
        for (int x = 0; x < page.width(); x += 7) {
            ASSERT_EQ(qAlpha(result.image.pixel(x, y)), 0x80);
        }
    }
}

} // namespace
