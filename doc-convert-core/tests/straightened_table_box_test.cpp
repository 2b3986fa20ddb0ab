// A photographed table turned a degree: the box cut from the layout's box on
// the straightened page lost the wedges over and under the table, and with
// them the top of the head's letters and most of the last row's, whose words
// were then lost from both Word and Excel. Under a light falling off towards
// the left, the paper there is darker than the table's ink cut.

#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/turned_table.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace doc::convert {
namespace {

constexpr double kStraightTurn = CV_PI / 180.0; // a degree
constexpr int kStraightTop = 400;               // the head's line
constexpr int kStraightPitch = 60;
constexpr int kStraightLineHeight = 34;
constexpr int kStraightLines = 6;     // the head and five items
constexpr int kStraightNoteGap = 12;  // paper between the last row and a note under it

// The straightened page: words as blocks on paper, the table's lines and a
// note under them; `dimLeft` darkens the paper towards the left, under the ink cut.
PageImage straightTablePage(bool dimLeft)
{
    cv::Mat rgb(1300, 2400, CV_8UC3, cv::Scalar(242, 242, 242));
    if (dimLeft) {
        for (int x = 0; x < 500; ++x) {
            const double level = 80.0 + 162.0 * x / 500.0;
            rgb.col(x).setTo(cv::Scalar(level, level, level));
        }
    }
    const auto words = [&](int top, int height) {
        for (int x = 100; x + 120 < 2300; x += 190) {
            cv::Mat word = rgb(cv::Rect(x, top, 120, height));
            word *= 0.15; // ink a share of the paper's light there
        }
    };
    for (int line = 0; line < kStraightLines; ++line) {
        words(kStraightTop + line * kStraightPitch, kStraightLineHeight);
    }
    const int lastFoot = kStraightTop + (kStraightLines - 1) * kStraightPitch + kStraightLineHeight;
    words(lastFoot + kStraightNoteGap, kStraightLineHeight);
    return rgbPageImage(rgb, PageImage{}, 1.0, "");
}

TEST(StraightenedTableBoxTest, TheBoxTakesInTheLinesItsCutEdgesCrossAndNoMore)
{
    // The layout's box round the table as it stood turned: as wide as the
    // table, its height the rows' and the wedges' a degree over its width,
    // less a little at the turned corners it clipped.
    const double width = 2200.0;
    const double rows = (kStraightLines - 1) * kStraightPitch + kStraightLineHeight;
    const double height = rows * std::cos(kStraightTurn) + width * std::sin(kStraightTurn) - 40.0;
    const Box box{100.0, kStraightTop + rows / 2.0 - height / 2.0, width, height};
    const double lastFoot = kStraightTop + rows;
    for (const bool dimLeft : {false, true}) {
        SCOPED_TRACE(dimLeft);
        const Box inner = straightenedBox(box, kStraightTurn);
        // The cut the fault left: the head's and the last row's letters clipped.
        ASSERT_GT(inner.y, kStraightTop + 2.0);
        ASSERT_LT(inner.y + inner.height, lastFoot - 2.0);
        const Box taken = straightenedTableBox(straightTablePage(dimLeft), box, kStraightTurn);
        EXPECT_LE(taken.y, kStraightTop);
        EXPECT_GE(taken.y + taken.height, lastFoot);
        // The note set under it after paper stays out.
        EXPECT_LT(taken.y + taken.height, lastFoot + kStraightNoteGap);
    }
}

} // namespace
} // namespace doc::convert
