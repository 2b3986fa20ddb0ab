#include "doc-convert-core/table/table_rules.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace doc::convert {
namespace {

// A photographed form at a coarse pixel, as its statistics stand: a shadow
// over a good part of the paper, deepening towards one side (the darkest
// pixels are its, not the ink's), thin hairline rules scarcely darker than
// the paper round them, and a few firmer strokes of text. The rules are
// strokes. The median of the strokes' darkness, the hairlines', passed for
// no ink at all, and the form's grid was not looked for. The shadowed
// paper alone still holds no strokes.
TEST(TableRulesTest, HairlinesOfAPhotographUnderAShadowAreStrokes)
{
    cv::Mat grey(400, 600, CV_8UC1);
    for (int x = 0; x < grey.cols; ++x) {
        const int level = x < 330 ? 205 : 170 - 20 * (x - 330) / 270;
        grey.col(x).setTo(level);
    }
    EXPECT_TRUE(findRuleStrokes(grey, 8).line.empty());
    const auto darken = [&](const cv::Rect& stroke, int by) {
        cv::Mat part = grey(stroke & cv::Rect(0, 0, grey.cols, grey.rows));
        cv::subtract(part, cv::Scalar(by), part);
    };
    for (int y = 10; y < grey.rows; y += 40) {
        darken({0, y, grey.cols, 1}, 50);
    }
    for (int x = 20; x < grey.cols; x += 100) {
        darken({x, 0, 1, grey.rows}, 50);
    }
    for (int k = 0; k < 45; ++k) {
        darken({30 + 100 * (k % 6), 18 + 40 * (k / 6), 3, 30}, 100);
    }
    const RuleStrokes strokes = findRuleStrokes(grey, 8);
    ASSERT_FALSE(strokes.line.empty());
    const RuleMasks masks = ruleMasksOf(grey, strokes, 45, 30);
    EXPECT_GE(rulePieces(masks.across).size(), 10u);
    EXPECT_GE(rulePieces(masks.down).size(), 6u);
}

} // namespace
} // namespace doc::convert
