#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

LayoutRegion textRegion(double x, double y, double width, double height)
{
    LayoutRegion region;
    region.type = "text";
    region.bbox = {x, y, width, height};
    return region;
}

// A 200 dpi page with lines of ink, 20 px high every 40 px from y 200 to
// 600, over the spans given.
PageImage linedPage(const std::vector<std::pair<int, int>>& spans)
{
    PageImage page = testing::solidPage(1200, 900, Rgb24, 255, 255, 255, 200.0);
    for (int y = 200; y < 600; y += 40) {
        for (const auto& [left, right] : spans) {
            testing::fillRect(page, left, y, right - left, 20, 20, 20, 20);
        }
    }
    return page;
}

// Two columns of lines (x 100..500 and 560..1000, a gutter of 60 px) or one
// column of long lines, with the layout's box for one block reaching into
// the block beside it.
TEST(RegionGutterTest, ARegionReachingAcrossTheGutterIsCutBackAtIt)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> spans;
        LayoutRegion neighbour;
        LayoutRegion reaching;
        double left;
        double right;
    };
    const std::vector<std::pair<int, int>> columns = {{100, 500}, {560, 1000}};
    const std::vector<Case> cases = {
        {"right column's box takes in the left column's line ends", columns, textRegion(95, 195, 410, 390),
         textRegion(440, 195, 565, 390), 560, 1005},
        {"left column's box takes in the right column's line starts", columns, textRegion(555, 195, 450, 390),
         textRegion(95, 195, 520, 390), 95, 500},
        {"long lines: no gutter to cut at", {{100, 1000}}, textRegion(95, 195, 410, 390),
         textRegion(440, 195, 565, 390), 440, 1005},
        {"boxes side by side in different rows", columns, textRegion(95, 600, 410, 100),
         textRegion(440, 195, 565, 390), 440, 1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageImage page = linedPage(c.spans);
        std::vector<LayoutRegion> regions = {c.neighbour, c.reaching};
        trimRegionsAtGutters(page, regions, {true, true});
        EXPECT_DOUBLE_EQ(regions[1].bbox.x, c.left);
        EXPECT_DOUBLE_EQ(regions[1].bbox.x + regions[1].bbox.width, c.right);
        EXPECT_DOUBLE_EQ(regions[0].bbox.x, c.neighbour.bbox.x);
        EXPECT_DOUBLE_EQ(regions[0].bbox.width, c.neighbour.bbox.width);
    }
}

} // namespace
} // namespace doc::convert
