// What the installed recogniser reads of a form: the buyer's box of a
// generated VAT invoice (models/business/fixtures.py), brown labels and
// rules, "购买方" and "密码区" set a character a line down their columns, at
// 200 and 300 dpi across the invoice's whole width, as a page shows it.
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

class InvoiceBoxTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Sizes, InvoiceBoxTest, ::testing::Values("invoice_buyer_200.png", "invoice_buyer_300.png"));

TEST_P(InvoiceBoxTest, LabelsDownTheColumnsAndTheBrownFieldsReadAsTheyArePrinted)
{
    static CoreOnnxOcrEngine engine;
    if (!engine.isReady()) {
        const Status init = testing::initializeWithInstalledModels(engine);
        ASSERT_EQ(init.code, 0) << init.message;
    }
    const cv::Mat bgr = cv::imread(testing::testDataPath(GetParam()).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(bgr.empty());
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    const PageImage page = testing::rasterPage(rgb, 300.0); // as the editor labels every picture

    std::vector<OcrLine> lines;
    const Status status = engine.recognize(page, &lines);
    ASSERT_EQ(status.code, 0) << status.message;
    ASSERT_FALSE(lines.empty());

    // The label was read as the first character of the box's lines
    // ("购」名称：…", "方「开户行及账号：…区…"), the column's rules as characters.
    EXPECT_EQ(lines.front().text, "购买方") << "the box's label, first in reading order";
    EXPECT_TRUE(isGlyphColumn(lines.front()));
    const auto starting = [&](const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const OcrLine& l) { return l.text.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(starting("密码区"), 1);
    for (const char* field : {"名称：宁波嘉禾印务有限责任公司", "纳税人识别号：91Y7EYAXH2385CF23P",
                              "地址、电话：昆明市鼓楼区人民路28号", "开户行及账号：兴业银行成都支行9359648272373266"}) {
        EXPECT_EQ(starting(field), 1) << field;
    }
    for (const OcrLine& line : lines) {
        for (const char* rule : {"丨", "「", "」"}) {
            EXPECT_EQ(line.text.find(rule), std::string::npos) << line.text;
        }
    }
}

} // namespace
} // namespace doc::convert
