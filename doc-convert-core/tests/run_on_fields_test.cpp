#include "doc-convert-core/ocr/run_on_fields.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A crop of a row of characters 20 high, one a glyph 18 wide at each
// left edge given, and the reading of it: each character emitted at the
// output step nearest its glyph's middle.
struct Row {
    cv::Mat crop;
    LineRecognition line;
};

// `tensorWidth`: the crop read in a batch of lines that wide (0: alone).
Row rowOf(const std::string& text, const std::vector<int>& lefts, int tensorWidth = 0)
{
    Row row;
    row.crop = cv::Mat(28, lefts.back() + 40, CV_8UC3, cv::Scalar(250, 250, 250));
    row.line.text = text;
    row.line.timeSteps = tensorWidth > 0 ? tensorWidth / 8 : 160;
    row.line.tensorWidth = tensorWidth;
    std::size_t at = 0;
    for (const int left : lefts) {
        // A space leaves paper.
        if (text[at] != ' ') {
            cv::rectangle(row.crop, cv::Rect(left, 4, 18, 20), cv::Scalar(30, 30, 30), cv::FILLED);
        }
        int64_t best = 0;
        for (int64_t step = 0; step < row.line.timeSteps; ++step) {
            const double middle = left + 9.0;
            if (std::abs(cropColumnOfStep(row.crop.size(), row.line, step) - middle) <
                std::abs(cropColumnOfStep(row.crop.size(), row.line, best) - middle)) {
                best = step;
            }
        }
        row.line.characters.push_back({at, best});
        at += utf8Length(static_cast<unsigned char>(text[at]));
    }
    return row;
}

// Characters 20 apart from x, `count` of them.
std::vector<int> run(int x, int count)
{
    std::vector<int> lefts;
    for (int k = 0; k < count; ++k) {
        lefts.push_back(x + 20 * k);
    }
    return lefts;
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RunOnFieldsTest, FieldsOfARowReadAsOneArePartedAtTheGapBeforeALabel)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> lefts;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"two fields a gap apart", "收款人：王丽复核：李强", joined(run(4, 6), run(160, 5)), {"收款人：王丽", "复核：李强"}},
        {"three fields", "户名：张三账号：6222币种：人民币", joined(joined(run(4, 5), run(140, 7)), run(340, 6)),
         {"户名：张三", "账号：6222", "币种：人民币"}},
        {"a gap under the text's height", "收款人：王丽复核：李强", joined(run(4, 6), run(136, 5)), {}},
        {"a label's letters set apart, before any colon", "名称：上海公司电话：1", joined(run(4, 1), run(60, 10)), {}},
        {"a gap after a colon, before its value", "日期：2026年电话：1", joined(run(4, 3), run(100, 9)), {}},
        {"a value's own gap, no label after it", "账号：62228888", joined(run(4, 7), run(180, 4)), {}},
        {"one character before the colon after the gap", "白联：存根红联：客户", joined(run(4, 6), run(160, 4)), {}},
        {"a single colon", "收款人：王丽复核李强", joined(run(4, 6), run(160, 4)), {}},
        // A label of words in Latin letters, the space between the fields
        // read in the gap.
        {"a label of words after the gap", "Origin: China Port of Loading: Ningbo",
         joined(joined(run(4, 13), {300}), run(360, 23)), {"Origin: China", "Port of Loading: Ningbo"}},
        {"words after the gap, no colon", "Address: No. 88 Jinhai Road",
         joined(joined(run(4, 15), {340}), run(400, 11)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Row row = rowOf(c.text, c.lefts);
        ASSERT_EQ(row.line.characters.size(), c.lefts.size());
        const std::vector<ReadingPart> parts = partsAtFieldGaps(row.crop, row.line);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            EXPECT_EQ(parts[k].text, c.parts[k]);
            EXPECT_LT(parts[k].from, parts[k].to);
            if (k > 0) {
                EXPECT_LE(parts[k - 1].to, parts[k].from);
            }
        }
    }
}

// A line cut with more paper round it than its batch's width was reckoned
// for (a soft scan's low line) fills only part of the batch's input: its
// characters' columns are reckoned at that width, or the gap between its
// fields is missed.
TEST(RunOnFieldsTest, FieldsReadInABatchOfWiderLinesArePartedAtTheirGap)
{
    const std::vector<int> lefts = joined(run(4, 6), run(160, 5));
    for (const int width : {0, 640, 960}) {
        SCOPED_TRACE(width);
        const Row row = rowOf("收款人：王丽复核：李强", lefts, width);
        const std::vector<ReadingPart> parts = partsAtFieldGaps(row.crop, row.line);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].text, "收款人：王丽");
        EXPECT_EQ(parts[1].text, "复核：李强");
    }
}

} // namespace
} // namespace doc::convert
