// A purchase order's lines set under one rule alone, drawn under their head
// across every column: the layout's table region took in the quantities,
// prices and totals only, and the lines' numbers, part numbers and
// descriptions were read as loose text after the table.

#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/tests/rendered_pages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

constexpr double kOrderDpi = 200.0;

LayoutRegion orderRegion(const char* type, double x, double y, double width, double height)
{
    LayoutRegion region;
    region.type = type;
    region.bbox = {x * kOrderDpi, y * kOrderDpi, width * kOrderDpi, height * kOrderDpi};
    return region;
}

// The order's lines at 200 dpi (places in inches): the head, the rule under
// it from 0.5 to 6.5 inches, five lines 0.18 inch apart. The description
// beside the figures is a paragraph instead when `paragraphBeside`, under
// its heading and the same rule, its lines 0.25 inch apart: off the rows.
PageImage drawnOrder(bool paragraphBeside)
{
    testing::ensureGuiApplication();
    QImage image(static_cast<int>(7.0 * kOrderDpi), static_cast<int>(3.0 * kOrderDpi), QImage::Format_RGB888);
    image.fill(QColor(250, 250, 248));
    QPainter painter(&image);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(static_cast<int>(10.0 * kOrderDpi / 72.0 + 0.5));
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 25));
    const auto text = [&](const char* line, double x, double baseline) {
        painter.drawText(QPointF(x * kOrderDpi, baseline * kOrderDpi), QString::fromUtf8(line));
    };
    const std::vector<std::vector<const char*>> lines{{"Line", "Part no.", "Description", "Qty", "Price", "Total"},
                                                      {"1", "BRG-6204", "Ball bearing", "200", "2.85", "570.00"},
                                                      {"2", "SEA-0412", "Oil seal", "150", "1.40", "210.00"},
                                                      {"3", "BLT-M8-30", "Hex bolt", "1000", "0.09", "90.00"},
                                                      {"4", "GRS-EP2", "Grease EP2", "24", "6.20", "148.80"},
                                                      {"5", "VBT-A42", "V-belt A42", "30", "4.75", "142.50"}};
    const double columns[] = {0.5, 1.0, 2.0, 4.4, 5.3, 6.0};
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const double baseline = 0.6 + (r == 0 ? 0.0 : 0.1 + 0.18 * static_cast<double>(r));
        for (std::size_t c = paragraphBeside ? 3 : 0; c < lines[r].size(); ++c) {
            text(lines[r][c], columns[c], baseline);
        }
    }
    if (paragraphBeside) {
        text("Conditions", 0.5, 0.6);
        for (int k = 0; k < 4; ++k) {
            text("Goods are carried at the buyer's own risk", 0.5, 0.78 + 0.25 * k);
        }
    }
    painter.fillRect(QRectF(0.5 * kOrderDpi, 0.66 * kOrderDpi, 6.0 * kOrderDpi, 0.015 * kOrderDpi), QColor(25, 25, 25));
    painter.end();
    return testing::pageFromImage(image, kOrderDpi);
}

TEST(HeadRuleTablesTest, ATablesRegionOverSomeColumnsTakesInItsHeadRulesLength)
{
    struct Case {
        const char* name;
        bool paragraphBeside;
        double left; // the table region's left side after, in inches
        std::size_t regions;
    };
    for (const Case& c : {Case{"the order's own columns beside", false, 0.5, 1u},
                          Case{"a paragraph beside, off the rows", true, 4.3, 2u}}) {
        SCOPED_TRACE(c.name);
        // The layout's table over the figures, and the rest as text.
        std::vector<LayoutRegion> regions{orderRegion("text", 0.48, 0.45, 3.6, 1.55),
                                          orderRegion("table", 4.3, 0.45, 2.25, 1.55)};
        takeInRuledTables(drawnOrder(c.paragraphBeside), regions);
        ASSERT_EQ(regions.size(), c.regions);
        const auto table = std::find_if(regions.begin(), regions.end(),
                                        [](const LayoutRegion& region) { return region.type == "table"; });
        ASSERT_NE(table, regions.end());
        EXPECT_NEAR(table->bbox.x / kOrderDpi, c.left, 0.03);
        EXPECT_NEAR((table->bbox.x + table->bbox.width) / kOrderDpi, 6.55, 0.03);
    }
}

} // namespace
} // namespace doc::convert
