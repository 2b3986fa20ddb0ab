// A form as page analysis hands it to Word planning: fields side by side
// over and under a ruled table, a label printed a character a line, a
// footer. Planned for Word, its lines become rows read top to bottom and
// left to right, which fit the one page the form was printed on.
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/word_layout_planner.h"
#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::plannedLine;
using testing::plannedStyle;

constexpr double kDpi = 200.0;
constexpr int kWidth = 2339; // A4 across at 200 dpi
constexpr int kHeight = 1654;

constexpr int kBody = static_cast<int>(TextRole::body);

Paragraph field(const std::vector<std::pair<std::string, Box>>& lines, int role = kBody, double size = 12.0)
{
    Paragraph paragraph;
    paragraph.role = role;
    paragraph.style = plannedStyle(size);
    paragraph.preserveLineBreaks = true;
    for (const auto& [text, box] : lines) {
        paragraph.lines.push_back(plannedLine(text, box, paragraph.style));
        uniteBox(paragraph.bbox, box);
    }
    return paragraph;
}

// "购买方" down a narrow box: one line of three words, one under another.
Paragraph columnLabel(double x, double top)
{
    Paragraph paragraph = field({{"购买方", {x, top, 40, 140}}});
    OcrLine& line = paragraph.lines.front();
    line.words.clear();
    const char* glyphs[] = {"购", "买", "方"};
    for (int k = 0; k < 3; ++k) {
        OcrWord word = plannedLine(glyphs[k], {x, top + 50.0 * k, 40, 40}, paragraph.style).words.front();
        line.words.push_back(word);
    }
    return paragraph;
}

PageAnalysis formPage(bool withTable)
{
    PageAnalysis page;
    page.width = kWidth;
    page.height = kHeight;
    page.widthPt = 841.89;
    page.heightPt = 595.28;
    page.dpiX = kDpi;
    page.dpiY = kDpi;
    // Stored as the analysis reads them: by their centres, not by rows.
    page.paragraphs.push_back(field({{"（小写）¥100.00", {1700, 1000, 330, 40}}}));
    page.paragraphs.push_back(field({{"发票", {950, 80, 300, 60}}}, static_cast<int>(TextRole::title), 22.0));
    page.paragraphs.push_back(field({{"号码：12345678", {1700, 90, 360, 40}}, {"日期：2024年10月10日", {1700, 150, 480, 40}}}));
    page.paragraphs.push_back(columnLabel(100, 260));
    page.paragraphs.push_back(field({{"名称：北京云帆科技有限公司", {200, 262, 560, 40}},
                                     {"税号：91110108MA01ABCD2X", {200, 362, 600, 40}}}));
    page.paragraphs.push_back(field({{"名称：上海青禾信息服务有限公司", {1300, 262, 650, 40}},
                                     {"税号：91310115MA1K4XYZ7Q", {1300, 362, 600, 40}}}));
    page.paragraphs.push_back(field({{"价税合计（大写）", {100, 1000, 330, 40}}}));
    page.paragraphs.push_back(field({{"陆佰零陆圆捌角陆分", {700, 1000, 380, 40}}}));
    page.paragraphs.push_back(field({{"开票人：王五", {150, 1560, 220, 36}}}, static_cast<int>(TextRole::footer)));
    if (withTable) {
        page.tables.push_back(testing::plannedTable({80, 460, 2180, 500}, 5, 4,
                                                    {{0, 0, 1, 1, "项目名称"}, {1, 0, 1, 1, "*信息技术服务*技术服务费"},
                                                     {1, 3, 1, 1, "6.00"}, {4, 0, 1, 1, "合计"}}));
    }
    return page;
}

std::string rowText(const Paragraph& paragraph)
{
    std::string text;
    for (const OcrLine& line : paragraph.lines) {
        text += (text.empty() ? "" : "|") + ocrLineText(line);
    }
    return text;
}

PageAnalysis plannedForWord(PageAnalysis page)
{
    DocumentAnalysis document;
    document.pages.push_back(std::move(page));
    EXPECT_TRUE(planWordLayout(document, {}, &document).ok());
    return document.pages.front();
}

TEST(FormRowsTest, FieldsBecomeRowsInReadingOrderThatFitTheirPage)
{
    const PageAnalysis page = plannedForWord(formPage(true));
    std::vector<std::string> flow;
    for (const FlowBlock& block : page.flowBlocks) {
        flow.push_back(block.kind == FlowBlockTable ? "table" : rowText(page.paragraphs[block.index]));
    }
    // The label heads its box's first row, read across as one label.
    const std::vector<std::string> expected = {"发票|号码：12345678",
                                               "日期：2024年10月10日",
                                               "购买方|名称：北京云帆科技有限公司|名称：上海青禾信息服务有限公司",
                                               "税号：91110108MA01ABCD2X|税号：91310115MA1K4XYZ7Q",
                                               "table",
                                               "价税合计（大写）|陆佰零陆圆捌角陆分|（小写）¥100.00"};
    EXPECT_EQ(flow, expected);

    double height = page.marginsPx.topPx;
    for (const FlowBlock& block : page.flowBlocks) {
        if (block.kind == FlowBlockTable) {
            height += tableFlowHeight(page.tables[block.index]);
            continue;
        }
        const Paragraph& row = page.paragraphs[block.index];
        height += row.spaceBeforePx + row.lineSpacingPx;
        // Each item starts at its stop, where it was printed unless the
        // label down a column before it, set across at its characters' size,
        // runs past that, and is set no wider than the room before the next.
        ASSERT_EQ(row.tabStopsPx.size() + 1, row.lines.size()) << rowText(row);
        for (std::size_t k = 0; k < row.lines.size(); ++k) {
            const OcrLine& line = row.lines[k];
            const double x = page.marginsPx.leftPx + (k == 0 ? row.leftIndentPx : row.tabStopsPx[k - 1]);
            const bool afterColumn = k > 0 && row.lines[k - 1].words.size() > 1;
            if (afterColumn) {
                EXPECT_GE(x, line.words.front().x) << line.text;
                EXPECT_LE(x, line.words.front().x + 0.1 * kDpi) << line.text;
            } else {
                EXPECT_NEAR(x, line.words.front().x, 0.5) << line.text;
            }
            const double end = k + 1 < row.lines.size() ? page.marginsPx.leftPx + row.tabStopsPx[k]
                                                        : kWidth - page.marginsPx.rightPx;
            EXPECT_LE(textWidthPixels(ocrLineText(line), line.words.front().style.fontSizePt, kDpi), end - x)
                << line.text;
        }
    }
    // The body ends over the footer Word sets a quarter inch over the foot.
    EXPECT_LE(height, kHeight - page.footerDistancePx - 0.25 * kDpi);

    ASSERT_EQ(page.footerRows.size(), 1u);
    ASSERT_EQ(page.footerRows.front().paragraphIndexes.size(), 1u);
    EXPECT_EQ(rowText(page.paragraphs[page.footerRows.front().paragraphIndexes.front()]), "开票人：王五");
}

// Two columns of running text over a table that spans them.
PageAnalysis articlePage()
{
    PageAnalysis page = formPage(true);
    page.paragraphs.clear();
    for (const double x : {100.0, 1250.0}) {
        for (const double top : {200.0, 1000.0}) {
            std::vector<std::pair<std::string, Box>> lines;
            for (int k = 0; k < 5; ++k) {
                lines.push_back({"本季度各分公司的销售额比上年同期增长了百分之十二以上", {x, top + 48.0 * k, 1000, 40}});
            }
            page.paragraphs.push_back(field(lines));
        }
    }
    return page;
}

TEST(FormRowsTest, PagesOtherThanFormsKeepTheirParagraphs)
{
    const struct {
        const char* label;
        PageAnalysis page;
    } cases[] = {{"no table", formPage(false)}, {"an article's columns", articlePage()}};
    for (const auto& c : cases) {
        const PageAnalysis page = plannedForWord(c.page);
        EXPECT_EQ(page.paragraphs.size(), c.page.paragraphs.size()) << c.label;
        for (const Paragraph& paragraph : page.paragraphs) {
            EXPECT_TRUE(paragraph.tabStopsPx.empty()) << c.label << ": " << rowText(paragraph);
        }
    }
}

// A label printed a character a line in a box narrower than its text read
// across, even at the smallest size: the items after it wait for it to end
// instead of running past their stop, which would send the rest of the row
// to Word's next default stop. Its characters are the size of the row's
// type, not shrunk to the box nor grown to the column's height.
TEST(FormRowsTest, AnItemThatCannotShrinkToItsRoomPushesTheNextOnly)
{
    PageAnalysis source = formPage(true);
    Paragraph label = field({{"购买方信息", {100, 260, 40, 240}}});
    OcrLine& line = label.lines.front();
    line.words.clear();
    const char* glyphs[] = {"购", "买", "方", "信", "息"};
    for (int k = 0; k < 5; ++k) {
        line.words.push_back(plannedLine(glyphs[k], {100, 260 + 50.0 * k, 40, 40}, label.style).words.front());
    }
    source.paragraphs[3] = label;
    source.paragraphs[4] = field({{"名称：北京云帆科技有限公司", {160, 262, 560, 40}},
                                  {"税号：91110108MA01ABCD2X", {160, 362, 600, 40}}});
    const PageAnalysis page = plannedForWord(source);
    const Paragraph* row = nullptr;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (rowText(paragraph).rfind("购买方信息|", 0) == 0) {
            row = &paragraph;
        }
    }
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->lines.size(), 3u) << rowText(*row);
    ASSERT_EQ(row->tabStopsPx.size(), 2u);
    double reach = row->leftIndentPx;
    for (std::size_t k = 0; k < row->lines.size(); ++k) {
        const double start = k == 0 ? row->leftIndentPx : row->tabStopsPx[k - 1];
        EXPECT_GE(start + 0.5, reach) << row->lines[k].text;
        reach = start + textWidthPixels(row->lines[k].text, row->lines[k].words.front().style.fontSizePt, kDpi);
    }
    // The seller's name, far to the right, keeps its place.
    EXPECT_NEAR(page.marginsPx.leftPx + row->tabStopsPx[1], 1300.0, 0.5);
    for (const OcrWord& glyph : row->lines[0].words) {
        EXPECT_DOUBLE_EQ(glyph.style.fontSizePt, row->lines[1].words.front().style.fontSizePt) << glyph.text;
    }
}

// A till slip read as the layout groups it: the header's four short lines
// one paragraph, the totals' labels stacked in another, their amounts in a
// third, beside the items' table. Most of its lines lie in paragraphs of
// three and more, yet none runs on: it is a form, each label on its amount's
// row, not "合计实收找零" over three amounts.
TEST(FormRowsTest, AReceiptsStackedFieldsAreSetBesideTheirAmounts)
{
    PageAnalysis source = formPage(true);
    source.paragraphs.clear();
    source.paragraphs.push_back(field({{"瑞丰超市", {900, 60, 200, 40}},
                                       {"单号：8856487711", {300, 130, 420, 40}},
                                       {"日期：2026-08-01 20:18", {300, 190, 560, 40}},
                                       {"收银员：6440", {300, 250, 300, 40}}}));
    source.paragraphs.push_back(field({{"合计", {300, 1000, 80, 40}},
                                       {"实收", {300, 1060, 80, 40}},
                                       {"找零", {300, 1120, 80, 40}}}));
    source.paragraphs.push_back(field({{"129.05", {1900, 1000, 150, 40}},
                                       {"150.00", {1900, 1060, 150, 40}},
                                       {"20.95", {1925, 1120, 125, 40}}}));
    const PageAnalysis page = plannedForWord(source);
    std::vector<std::string> flow;
    for (const FlowBlock& block : page.flowBlocks) {
        flow.push_back(block.kind == FlowBlockTable ? "table" : rowText(page.paragraphs[block.index]));
    }
    const std::vector<std::string> expected = {"瑞丰超市", "单号：8856487711", "日期：2026-08-01 20:18", "收银员：6440",
                                               "table",    "合计|129.05",      "实收|150.00",            "找零|20.95"};
    EXPECT_EQ(flow, expected);
}

// A header's three fields on one row, in type of three heights, their tops
// up to six pixels apart ("Terms" with a capital over the others): read
// left to right, not by their tops.
TEST(FormRowsTest, FieldsOfOneRowInTypeOfOtherHeightsReadLeftToRight)
{
    PageAnalysis source = formPage(false);
    source.paragraphs.clear();
    const int header = static_cast<int>(TextRole::header);
    source.paragraphs.push_back(field({{"Invoice No.: CI-2026-0917", {237, 126, 451, 31}}}, header));
    source.paragraphs.push_back(field({{"Terms: FOB Ningbo", {1128, 124, 343, 41}}}, header));
    source.paragraphs.push_back(field({{"Date: 14 Dec 2026", {755, 130, 309, 28}}}, header));
    source.paragraphs.push_back(field({{"Seller: Ningbo Bright Lighting Co., Ltd.", {239, 237, 1253, 42}}}));
    const PageAnalysis page = plannedForWord(source);
    std::vector<std::string> flow;
    for (const FlowBlock& block : page.flowBlocks) {
        flow.push_back(rowText(page.paragraphs[block.index]));
    }
    ASSERT_GE(flow.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(flow.begin(), flow.begin() + 3),
              (std::vector<std::string>{"Invoice No.: CI-2026-0917", "Date: 14 Dec 2026", "Terms: FOB Ningbo"}));
}

// A declaration's label set at the middle of its two lines heads the
// first: it shares under half its height with either.
TEST(FormRowsTest, ALabelAtTheMiddleOfTwoLinesBesideItHeadsTheFirst)
{
    PageAnalysis source = formPage(true);
    source.paragraphs.clear();
    source.paragraphs.push_back(field({{"姓名：林雨桐", {100, 200, 300, 40}}}));
    source.paragraphs.push_back(field({{"性别：女", {900, 200, 200, 40}}}));
    source.paragraphs.push_back(field({{"本人承诺以上所填信息真实有效。", {300, 1000, 1200, 40}},
                                       {"签名：林雨桐", {300, 1050, 400, 40}}}));
    source.paragraphs.push_back(field({{"本人声明", {100, 1025, 160, 40}}}));
    const PageAnalysis page = plannedForWord(source);
    std::vector<std::string> flow;
    for (const FlowBlock& block : page.flowBlocks) {
        flow.push_back(block.kind == FlowBlockTable ? "table" : rowText(page.paragraphs[block.index]));
    }
    EXPECT_EQ(flow, (std::vector<std::string>{"姓名：林雨桐|性别：女", "table", "本人声明|本人承诺以上所填信息真实有效。",
                                              "签名：林雨桐"}));
}

} // namespace
} // namespace doc::convert
