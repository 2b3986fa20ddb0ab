/*
 * Runs synthetic page rasters through the page comparison, then through the gate that turns its
 * measures into a verdict and a list of failure messages. The pages are built in memory from black
 * rectangles on even paper, so ink counts and ratios can be worked out by hand. The cases go from
 * identical pages through rescaled, framed and damaged ones to rasters that cannot be compared.
 * The last test calls the mask, median and paper-white helpers directly on tiny inputs.
 */
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/report/visual_comparison.h"

#include <gtest/gtest.h>

#include <functional>

namespace doc::convert {
namespace {

// A white page with `marks` black rectangles (x, y, width, height).
struct Rect {
    int x, y, w, h;
};

// Rectangles are written without clipping, so each must lie wholly inside the page or the fill
// runs past the buffer. Rows are packed with no padding: a pixel starts at byte (y * width + x) *
// bpp.
PageImage page(int width, int height, const std::vector<Rect>& marks, uint8_t paper = 255, int format = Gray8)
{
    PageImage image;
    image.width = width;
    image.height = height;
    image.pixelFormat = format;
    const int bpp = bytesPerPixel(format);
    image.ownedPixels.assign(std::size_t(width) * height * bpp, paper);
    // The fill above also set the alpha bytes to the paper level, so they are put back to opaque;
    // grey paper of 232 would otherwise be partly transparent.
    if (format == Rgba32 || format == Bgra32) {
        for (std::size_t i = 3; i < image.ownedPixels.size(); i += 4) {
            image.ownedPixels[i] = 255;
        }
    }
    for (const Rect& r : marks) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                // At most three bytes are blackened, which leaves the alpha of a four-byte pixel
                // at 255.
                std::fill_n(image.ownedPixels.begin() + (std::size_t(y) * width + x) * bpp, std::min(bpp, 3), uint8_t(0));
            }
        }
    }
    return image;
}

// Text-like marks: short strokes on lines.
std::vector<Rect> textMarks(int scale = 1)
{
    // At scale 1 the strokes span x 20 to 244 and y 30 to 315, so they fit a 300 x 400 page and
    // stay clear of its edges. Scale 2 fits 600 x 800 in the same proportions.
    std::vector<Rect> marks;
    for (int line = 0; line < 8; ++line) {
        for (int word = 0; word < 6; ++word) {
            marks.push_back({(20 + word * 40) * scale, (30 + line * 40) * scale, 25 * scale, 6 * scale});
        }
    }
    return marks;
}

TEST(VisualComparisonTest, IdenticalPagesPass)
{
    const PageImage reference = page(300, 400, textMarks());
    const PageImageComparison c = comparePageImages(reference, reference);
    EXPECT_EQ(c.status.code, 0);
    EXPECT_DOUBLE_EQ(c.visualSimilarity, 1.0);
    EXPECT_DOUBLE_EQ(c.meanAbsoluteChannelError, 0.0);
    EXPECT_EQ(c.maxDiffComponentPixels, 0);
    EXPECT_EQ(c.comparedPixels, 120000);
    // 48 strokes of 25 x 6 pixels give 7200 ink pixels, so the count must be exact, without
    // smoothing or growth at the stroke edges.
    EXPECT_EQ(c.referenceForegroundPixels, 48 * 25 * 6);
    EXPECT_DOUBLE_EQ(c.foregroundCoverage, 1.0);
    const VisualGateEvaluation gate = evaluateVisualGate(c, {1.0});
    EXPECT_TRUE(gate.passed);
    EXPECT_TRUE(gate.failures.empty());
}

TEST(VisualComparisonTest, RenderedPagesOfOtherSizesAndPapersCompareOnTheReferenceGrid)
{
    const PageImage reference = page(300, 400, textMarks(), 255, Rgb24);
    // Rendered at double size on slightly grey paper, as BGRA.
    const PageImageComparison larger = comparePageImages(reference, page(600, 800, textMarks(2), 232, Bgra32));
    EXPECT_EQ(larger.status.code, 0);
    EXPECT_TRUE(larger.normalizedCandidateSize);
    // The count stays at 300 x 400 although the candidate has 480000 pixels, because the candidate
    // is brought to the reference size first.
    EXPECT_EQ(larger.comparedPixels, 120000);
    EXPECT_GT(larger.visualSimilarity, 0.99);
    EXPECT_GT(larger.foregroundCoverage, 0.99);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // the empty list of a passing gate.
    EXPECT_TRUE(evaluateVisualGate(larger, {0.95}).passed) << evaluateVisualGate(larger, {0.95}).failures.front();

    // A dark scan border touching the edge is not ink.
    std::vector<Rect> framed = textMarks();
    // The two 4 pixel strips meet in the corner but end well before the first stroke at x 20, y
    // 30. A frame touching a stroke would form one component with it.
    framed.push_back({0, 0, 300, 4});
    framed.push_back({0, 0, 4, 400});
    const PageImageComparison border = comparePageImages(reference, page(300, 400, framed));
    EXPECT_EQ(border.candidateForegroundPixels, border.referenceForegroundPixels);
    EXPECT_EQ(border.foregroundDiffPixels, 0);
}

TEST(VisualComparisonTest, MissingAndExtraInkFailTheGate)
{
    const PageImage reference = page(300, 400, textMarks());
    // Half the text lost and a large blot added.
    std::vector<Rect> damaged = textMarks();
    // The first 24 of 48 strokes remain, which is four of the eight lines and gives the coverage
    // of 0.5. The blot starts at y 360, below the last lost line, so it cannot count as recovered
    // text.
    damaged.resize(24);
    damaged.push_back({100, 360, 120, 30});
    const PageImageComparison c = comparePageImages(reference, page(300, 400, damaged));
    ASSERT_EQ(c.status.code, 0);
    EXPECT_NEAR(c.foregroundCoverage, 0.5, 1e-9);
    // The limits are positional: the first is the required visual similarity, the fifth the
    // required foreground coverage and the last the allowed ratio of the largest ink difference,
    // as the messages below show.
    const VisualGateEvaluation gate = evaluateVisualGate(c, {0.99, 12.0, 0.12, 0.025, 0.82, 0.55, 0.6, 0.035});
    EXPECT_FALSE(gate.passed);
    ASSERT_FALSE(gate.failures.empty());
    EXPECT_EQ(gate.failures.front(), "foreground coverage 0.5000 is below required 0.8200");
    // The ink messages come first, ending with the largest blob, then the page-wide ones.
    const auto blob = std::find(gate.failures.begin(), gate.failures.end(),
                                "largest foreground diff component ratio " +
                                    formatFixed4(c.foregroundMaxDiffComponentRatio) + " is above allowed 0.0350");
    ASSERT_NE(blob, gate.failures.end());
    // Both positions are asserted before use, since stepping past or reading the end of the list
    // would be undefined.
    ASSERT_NE(blob + 1, gate.failures.end());
    EXPECT_EQ((blob + 1)->rfind("visual similarity", 0), 0u) << *(blob + 1);
}

TEST(VisualComparisonTest, BlankPagesAndThresholdEdges)
{
    const PageImage blank = page(300, 400, {});
    const PageImageComparison bothBlank = comparePageImages(blank, blank);
    // With no ink on either page nothing can be missing, so coverage is full and not a division by
    // zero.
    EXPECT_DOUBLE_EQ(bothBlank.foregroundCoverage, 1.0);
    // 24 ink pixels in a 300 x 400 page are not enough to judge ink (32 needed).
    const PageImageComparison speck = comparePageImages(blank, page(300, 400, {{100, 100, 6, 4}}));
    EXPECT_DOUBLE_EQ(speck.foregroundCoverage, 0.0);
    EXPECT_EQ(speck.candidateForegroundPixels, 24);
    // Coverage is 0 here, yet the gate passes because the ink limits are skipped below 32 pixels.
    // The required similarity of 0.0 keeps that measure from deciding the result.
    EXPECT_TRUE(evaluateVisualGate(speck, {0.0}).passed);

    // Measures exactly at their limits pass.
    PageImageComparison limits;
    limits.visualSimilarity = 0.9;
    limits.meanAbsoluteChannelError = 12.0;
    limits.differingPixelRatio = 0.12;
    EXPECT_TRUE(evaluateVisualGate(limits, {0.9}).passed);
    limits.visualSimilarity = 0.89999;
    // The gate compares the unrounded value, while the message rounds to four decimals, so 0.89999
    // is printed as 0.9000. It is the only failure, which shows that 12.0 and 0.12 still pass at
    // their limits.
    EXPECT_EQ(evaluateVisualGate(limits, {0.9}).failures,
              std::vector<std::string>{"visual similarity 0.9000 is below required 0.9000"});
}

TEST(VisualComparisonTest, UnusableRastersAreReportedAsTheirStatus)
{
    PageImage noDpi = page(10, 10, {});
    noDpi.dpiY = 0;
    PageImage shortBuffer = page(10, 10, {});
    // A 10 x 10 grey page needs 100 bytes, so 99 is the smallest possible shortfall.
    shortBuffer.ownedPixels.resize(99);
    struct Case {
        const char* name;
        PageImage reference;
        PageImage candidate;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no dpi", page(10, 10, {}), noDpi, 1, "invalid page image"},
        {"unknown format", page(10, 10, {}), page(10, 10, {}, 255, 9), 5, "unsupported pixel format"},
        {"reference short of its last pixel", shortBuffer, page(10, 10, {}), 1,
         "image buffer does not match declared geometry"},
        {"candidate short of its last pixel", page(10, 10, {}), shortBuffer, 1,
         "image buffer does not match declared geometry"},
    };
    for (const Case& c : cases) {
        const PageImageComparison comparison = comparePageImages(c.reference, c.candidate);
        EXPECT_EQ(comparison.status.code, c.code) << c.name;
        EXPECT_EQ(comparison.status.message, c.message) << c.name;
        // The reference size is filled in even when the comparison is refused.
        EXPECT_EQ(comparison.referenceWidth, 10) << c.name;
        const VisualGateEvaluation gate = evaluateVisualGate(comparison, {});
        EXPECT_FALSE(gate.passed) << c.name;
        // The status message must be the sole failure: the gate does not go on to judge measures
        // that were never taken.
        EXPECT_EQ(gate.failures, std::vector<std::string>{c.message}) << c.name;
    }
}

TEST(VisualComparisonTest, MaskHelpers)
{
    // 5 x 4 mask: a border-touching blob (3 px) and an inner blob (2 px).
    std::vector<uint8_t> mask = {1, 1, 0, 0, 0, //
                                 0, 1, 0, 0, 0, //
                                 0, 0, 0, 1, 0, //
                                 0, 0, 0, 1, 0};
    EXPECT_EQ(largestMaskComponent(mask, 5, 4), 3);
    std::vector<uint8_t> inner = {0, 0, 0, 0, 0, //
                                  0, 1, 1, 0, 0, //
                                  0, 0, 1, 0, 0, //
                                  0, 0, 0, 0, 0};
    std::vector<uint8_t> cleared = mask;
    clearBorderConnectedForeground(cleared, 5, 4);
    // Both blobs go, because the second one reaches the bottom row at x 3.
    EXPECT_EQ(cleared, std::vector<uint8_t>(20, 0));
    cleared = inner;
    clearBorderConnectedForeground(cleared, 5, 4);
    EXPECT_EQ(cleared, inner);
    // Radius 1 grows each pixel into a 3 x 3 square, diagonals included: (1, 1) sets (0, 0).
    // Growth stops at the mask's edge.
    EXPECT_EQ(dilateMask(inner, 5, 4, 1), (std::vector<uint8_t>{1, 1, 1, 1, 0, //
                                                                1, 1, 1, 1, 0, //
                                                                1, 1, 1, 1, 0, //
                                                                0, 1, 1, 1, 0}));
    // An empty list counts as white, and an even count takes the upper middle value: 1, 2, 3, 4
    // gives 3, not 2.5.
    EXPECT_EQ(medianLevel({}), 255);
    EXPECT_EQ(medianLevel({3, 1, 2, 4}), 3);

    // The strokes cover 7200 of 120000 pixels, or 6 percent, and must not pull the estimate below
    // the paper's 240. A page of 120 is too dark to be taken as paper.
    PaperWhiteEstimate paper = estimatePaperWhite(page(300, 400, textMarks(), 240));
    EXPECT_TRUE(paper.valid);
    EXPECT_DOUBLE_EQ(paper.red, 240);
    EXPECT_FALSE(estimatePaperWhite(page(300, 400, {}, 120)).valid);
}

} // namespace
} // namespace doc::convert
