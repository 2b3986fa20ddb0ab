// What the installed recogniser reads of a form: the buyer's box of a
// generated VAT invoice (models/business/fixtures.py), brown labels and
// rules, "购买方" and "密码区" set a character a line down their columns, at
// 200 and 300 dpi across the invoice's whole width, as a page shows it; and
// the signature row under the box with the seal stamped over "销售方：（章）",
// and that row photographed, and scanned, on a form printed in the seal's red,
// and scanned in grey, and photographed with the label half read; two line
// items, one with a quantity of a single digit; the items of a photographed
// invoice, a whole invoice scanned at 150 dpi, and the cipher lines of a
// photographed one and its seller's box under the total; the signature
// row of an invoice an office suite set, and the note's label of an
// expense claim.
#include "doc-convert-core/converter/ocr_stage.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/ocr/seal_ink.h"
#include "doc-convert-core/table/table_cell_text.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {
namespace {

// The installed engine, its models loaded on first use.
CoreOnnxOcrEngine& installedEngine()
{
    Status init;
    CoreOnnxOcrEngine& engine = testing::installedEngine<CoreOnnxOcrEngine>(&init);
    EXPECT_EQ(init.code, 0) << init.message;
    return engine;
}

// A fixture's pixels, R, G, B; empty when it cannot be read.
cv::Mat fixtureRgb(const std::string& name)
{
    const cv::Mat bgr = cv::imread(testing::testDataPath(name).string(), cv::IMREAD_COLOR);
    EXPECT_FALSE(bgr.empty()) << name;
    cv::Mat rgb;
    if (!bgr.empty()) {
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    }
    return rgb;
}

// The lines the installed engine reads of a fixture, labelled 300 dpi as the
// editor labels every picture unless another resolution is given.
std::vector<OcrLine> readFixture(const char* name, double dpi = 300.0)
{
    CoreOnnxOcrEngine& engine = installedEngine();
    const cv::Mat rgb = fixtureRgb(name);
    if (rgb.empty() || !engine.isReady()) {
        return {};
    }
    std::vector<OcrLine> lines;
    const Status status = engine.recognize(testing::rasterPage(rgb, dpi), &lines);
    EXPECT_EQ(status.code, 0) << status.message;
    return lines;
}

long countStarting(const std::vector<OcrLine>& lines, const std::string& prefix)
{
    return std::count_if(lines.begin(), lines.end(), [&](const OcrLine& l) { return l.text.rfind(prefix, 0) == 0; });
}

class InvoiceBoxTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Sizes, InvoiceBoxTest, ::testing::Values("invoice_buyer_200.png", "invoice_buyer_300.png"));

TEST_P(InvoiceBoxTest, LabelsDownTheColumnsAndTheBrownFieldsReadAsTheyArePrinted)
{
    const std::vector<OcrLine> lines = readFixture(GetParam());
    ASSERT_FALSE(lines.empty());

    // The label was read as the first character of the box's lines
    // ("购」名称：…", "方「开户行及账号：…区…"), the column's rules as characters.
    EXPECT_EQ(lines.front().text, "购买方") << "the box's label, first in reading order";
    EXPECT_TRUE(isGlyphColumn(lines.front()));
    EXPECT_EQ(countStarting(lines, "密码区"), 1);
    for (const char* field : {"名称：宁波嘉禾印务有限责任公司", "纳税人识别号：91Y7EYAXH2385CF23P",
                              "地址、电话：昆明市鼓楼区人民路28号", "开户行及账号：兴业银行成都支行9359648272373266"}) {
        EXPECT_EQ(countStarting(lines, field), 1) << field;
    }
    for (const OcrLine& line : lines) {
        for (const char* rule : {"丨", "「", "」"}) {
            EXPECT_EQ(line.text.find(rule), std::string::npos) << line.text;
        }
    }
}

class InvoiceSealTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Inks, InvoiceSealTest,
                         ::testing::Values("invoice_seal_brown_300.png", "invoice_seal_red_200.png"));

TEST_P(InvoiceSealTest, TheSealsNumberStaysOutOfTheLabelItIsStampedOn)
{
    const std::vector<OcrLine> lines = readFixture(GetParam());
    ASSERT_FALSE(lines.empty());
    // The seal's number lies on the label's line and was read into it
    // ("销售方5EDP", "销售00P章7"); the label is the form's own ink, brown
    // or as red as the seal, and must stay.
    const auto label = std::find_if(lines.begin(), lines.end(),
                                     [](const OcrLine& l) { return l.text.find("销售方") != std::string::npos; });
    ASSERT_NE(label, lines.end());
    const std::string read = label->text.substr(label->text.find("销售方"));
    EXPECT_NE(read.find("章"), std::string::npos) << label->text;
    EXPECT_FALSE(std::any_of(read.begin(), read.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        << label->text;
    for (const char* field : {"收款人", "复核", "开票人"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const OcrLine& l) { return l.text.find(field) != std::string::npos; }))
            << field;
    }
}

// A photograph at 200 dpi of an invoice printed in red: its label is as
// light as the seal and of its hue, and painting the seal out took most of
// it and left pieces of the seal's words. The label was read with the seal
// number's remains ("销售方e" and "6s"), "发票专用章" as "联线用". What lies
// over the seal is read as the seal's words, the label or not at all; the
// seal's number, painted out, is none of it.
TEST(InvoiceSealTest, WhatPaintingOutARedSealLeftOfItsLabelAndWordsIsReadWithTheSealInPlace)
{
    const std::vector<OcrLine> lines = readFixture("invoice_seal_photo_200.jpg");
    ASSERT_FALSE(lines.empty());
    const cv::Mat rgb = fixtureRgb("invoice_seal_photo_200.jpg");
    const std::vector<SealRing> seals = findSealRings(rgb, 300.0);
    ASSERT_EQ(seals.size(), 1u);
    const SealRing& seal = seals.front();
    const std::string ownWords = "深圳众合建筑工程股份有限公司发票专用章销售方：（章）";
    long inside = 0;
    for (const OcrLine& line : lines) {
        if (line.x > seal.centreX + seal.radiusX || line.x + line.width < seal.centreX - seal.radiusX ||
            line.y > seal.centreY + seal.radiusY || line.y + line.height < seal.centreY - seal.radiusY) {
            continue;
        }
        ++inside;
        bool own = true;
        for (std::string_view rest = line.text; !rest.empty();) {
            const std::size_t length = std::min(rest.size(), utf8Length(static_cast<unsigned char>(rest.front())));
            own = own && ownWords.find(rest.substr(0, length)) != std::string::npos;
            rest.remove_prefix(length);
        }
        EXPECT_TRUE(own) << line.text;
    }
    EXPECT_GE(inside, 2);
    EXPECT_EQ(countStarting(lines, "销售方"), 2) << "the label down the box's column and the one under the seal";
}

// A scan at 200 dpi of that row on a form printed in the seal's red, the
// label's "（章）" within the ring: painting out the seal took the label's
// strokes there, and it was read "销售厅：（）". Read with the seal in place
// it is whole, and the seal's number beside it stays out.
TEST(InvoiceSealTest, ALabelAsRedAsTheSealIsReadWholeFromAScan)
{
    const std::vector<OcrLine> lines = readFixture("invoice_seal_scan_200.jpg");
    // The label under the seal, right of the one down the seller's box.
    const auto label = std::find_if(lines.begin(), lines.end(), [](const OcrLine& l) {
        return l.text.find("销售") != std::string::npos && l.x > 1000.0;
    });
    ASSERT_NE(label, lines.end());
    std::string read;
    for (std::string_view rest = label->text; !rest.empty();) {
        const std::size_t length = std::min(rest.size(), utf8Length(static_cast<unsigned char>(rest.front())));
        const std::string_view character = rest.substr(0, length);
        rest.remove_prefix(length);
        // Either width of the brackets and colon is the label as printed.
        read += character == "(" ? "（" : character == ")" ? "）" : character == ":" ? "：" : std::string(character);
        if (character == " ") {
            read.pop_back();
        }
    }
    EXPECT_EQ(read, "销售方：（章）") << label->text;
}

// The row of an electronic invoice scanned at 200 dpi, its seal in grey:
// no red is left to paint out, and the seal's number, on the label's line
// and lighter than it, was read into it ("销售方：（章5HFE749WFK9410").
TEST(InvoiceSealTest, TheNumberOfASealScannedGreyStaysOutOfItsLabel)
{
    const std::vector<OcrLine> lines = readFixture("invoice_seal_grey_200.jpg");
    const auto label = std::find_if(lines.begin(), lines.end(), [](const OcrLine& l) {
        return l.text.find("销售方") != std::string::npos && l.x > 1000.0;
    });
    ASSERT_NE(label, lines.end());
    EXPECT_NE(label->text.find("章"), std::string::npos) << label->text;
    EXPECT_FALSE(std::any_of(label->text.begin(), label->text.end(),
                             [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        << label->text;
}

// The row of an electronic invoice photographed at 200 dpi: the stamp over
// the label's "（章）" left "销售方：" read, the line stopping at the ring.
TEST(InvoiceSealTest, TheLabelTheStampLeftHalfReadIsThePrintedOne)
{
    const std::vector<OcrLine> lines = readFixture("invoice_seal_stamped_200.jpg");
    const auto label = std::find_if(lines.begin(), lines.end(), [](const OcrLine& l) {
        return l.text.find("销售方") != std::string::npos && l.x > 1000.0;
    });
    ASSERT_NE(label, lines.end());
    EXPECT_EQ(label->text, "销售方：（章）");
    EXPECT_EQ(countStarting(lines, "销售方：（章）"), 1);
}

// The converter paints a page's red seals out before it cuts its regions,
// and its crop of the label holds part of the ring only: on the photographed
// row printed in the seal's red, painting out took the label's "：（章）",
// and the crop read "销售方". Told the ring and given the crop as it was,
// the engine reads the label as it reads it on the whole row.
TEST(InvoiceSealTest, ACropWhoseSealsThePagePaintedOutIsReadWithTheSealInPlace)
{
    const char* const fixture = "invoice_seal_photo_200.jpg";
    const std::vector<OcrLine> row = readFixture(fixture);
    const auto whole = std::find_if(row.begin(), row.end(), [](const OcrLine& l) {
        return l.text.find("销售") != std::string::npos && l.x > 1000.0;
    });
    ASSERT_NE(whole, row.end());
    ASSERT_EQ(whole->text, "销售方：（章）");
    const cv::Mat rgb = fixtureRgb(fixture);
    const std::vector<SealRing> seals = findSealRings(rgb, 300.0);
    ASSERT_EQ(seals.size(), 1u);
    cv::Mat painted = rgb.clone();
    eraseSealInk(painted, seals);
    const cv::Rect box = cv::Rect(static_cast<int>(whole->x) - 8, static_cast<int>(whole->y) - 8,
                                  static_cast<int>(whole->width) + 16, static_cast<int>(whole->height) + 16) &
                         cv::Rect(0, 0, rgb.cols, rgb.rows);
    const cv::Mat asWas = rgb(box).clone();
    const cv::Mat cut = painted(box).clone();
    RasterSeals known;
    known.rings = {{seals[0].centreX - box.x, seals[0].centreY - box.y, seals[0].radiusX, seals[0].radiusY}};
    known.asWas = testing::rasterPage(asWas, 300.0);
    const PageImage crop = testing::rasterPage(cut, 300.0);
    CoreOnnxOcrEngine& engine = installedEngine();
    std::vector<std::vector<OcrLine>> plain;
    std::vector<std::vector<OcrLine>> told;
    ASSERT_TRUE(engine.recognizeEach({crop}, &plain, nullptr).ok());
    ASSERT_TRUE(engine.recognizeEachUnsealed({crop}, {known}, &told, nullptr).ok());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(countStarting(plain[0], "销售方：（章）"), 0) << "painted out, the label is not read whole";
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].size(), 1u);
    EXPECT_EQ(told[0][0].text, "销售方：（章）");
    // A list of seals that is not one a raster is refused.
    EXPECT_FALSE(engine.recognizeEachUnsealed({crop, crop}, {known}, &told, nullptr).ok());
}

// The cipher lines of a photographed paper invoice at 200 dpi, small type
// set wide apart, read as the converter reads a text region the layout
// found over them and their box's label: the crop, larger to the detector
// than on the whole page, had its lines broken into pieces and only three
// pieces of figures were read. Each of the four lines is read whole.
TEST(InvoiceCipherTest, TheCipherLinesOfAPhotographedInvoiceAreReadFromTheirRegionsCrop)
{
    CoreOnnxOcrEngine& engine = installedEngine();
    const cv::Mat rgb = fixtureRgb("invoice_cipher_photo_200.jpg");
    ASSERT_TRUE(engine.isReady() && !rgb.empty());
    LayoutRegion region;
    region.type = "text";
    region.bbox = {110.0, 50.0, 791.0, 167.0};
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(testing::rasterPage(rgb, 200.0), {region}, false, engine, lines, nullptr).code, 0);
    const auto cipher = [](const OcrLine& line) {
        const std::size_t marks = static_cast<std::size_t>(std::count_if(
            line.text.begin(), line.text.end(), [](char c) { return std::string_view("+-*/<>").find(c) != std::string_view::npos; }));
        return line.text.size() >= 50 && marks >= 10;
    };
    std::string read;
    for (const OcrLine& line : lines) {
        read += line.text + "|";
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), cipher), 4) << read;
    EXPECT_EQ(countStarting(lines, "密码区"), 1) << read;
}

// The total's row over the seller's box of that photographed invoice, read
// as the editor reads the page: a stroke of 税 stands over the box's column
// rule, which starts at the row's foot. It was taken for the rule, and the
// row read "价税" and "兑合计（大写）" (税's right half read again) while the
// top of the cut, "价税", headed the label down the column, whose characters
// were left apart.
TEST(InvoiceSellerTest, ATotalsStrokeOverTheColumnsRuleLeavesTheRowAndTheLabelWhole)
{
    const std::vector<OcrLine> lines = readFixture("invoice_seller_photo_200.jpg", 200.0);
    ASSERT_FALSE(lines.empty());
    std::string read;
    for (const OcrLine& line : lines) {
        read += line.text + "|";
    }
    EXPECT_EQ(countStarting(lines, "价税合计"), 1) << read;
    EXPECT_EQ(countStarting(lines, "销售方"), 1) << read;
}

// The signature row of an invoice set by an office suite (office_invoice.html
// through LibreOffice to PDF, its second page rendered at 300 dpi): the
// fields stand a little over a character apart, the detector found the row
// as one line, and the recogniser read it as one text, "收款人：王丽复核：李强
// 开票人：赵敏销售方：（章）", which a sheet then parts at its colons into
// "王丽复核" and "李强开票人". Each field is read as a line of its own.
TEST(OfficeInvoiceTest, TheFieldsOfARowAFewCharactersApartAreReadApart)
{
    const std::vector<OcrLine> lines = readFixture("office_invoice_signatures_300.png");
    std::vector<std::string> texts;
    for (const OcrLine& line : lines) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"收款人：王丽", "复核：李强", "开票人：赵敏", "销售方：（章）"}));
    for (std::size_t k = 1; k < lines.size(); ++k) {
        EXPECT_GT(lines[k].x, lines[k - 1].x + lines[k - 1].width) << lines[k].text;
    }
}

// The note's label of an expense claim an office suite set
// (office_expense_claim.html, 200 dpi), "备注" a character a line down the
// middle of its cell the height of six rows, read as the table reads a
// cell: the detector found the two characters as one box, a box's paper
// round them wider than the gap to the dot over "注", and "备" alone was read.
TEST(OfficeFormTest, ANotesLabelDownItsTallCellIsReadWhole)
{
    CoreOnnxOcrEngine& engine = installedEngine();
    const cv::Mat rgb = fixtureRgb("office_expense_claim_200.png");
    ASSERT_TRUE(engine.isReady() && !rgb.empty());
    TableCellText cell;
    ASSERT_EQ(recognizeTableCellText(testing::rasterPage(rgb, 200.0), {743, 55, 55, 547}, engine, cell).code, 0);
    EXPECT_EQ(cell.text, "备注");
}

TEST(InvoiceItemsTest, ASingleDigitQuantityIsRead)
{
    // Two line items; the second's quantity "1" is a stroke the detector's
    // map at a page's scale shrinks to under 3 pixels wide, and it was lost.
    const std::vector<OcrLine> lines = readFixture("invoice_items_300.png");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const OcrLine& l) { return l.text == "1"; }), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const OcrLine& l) { return l.text == "47"; }), 1);
}

// The items of a photographed invoice at 200 dpi: the blur makes the
// asterisks round each item's category small dots high in the line, and the
// recogniser read some of them as nothing ("餐饮服务餐饮费", "办公用品*中性笔").
TEST(InvoiceItemsTest, TheAsterisksRoundAnItemsCategoryAreReadInAPhoto)
{
    const std::vector<OcrLine> lines = readFixture("invoice_items_photo_200.jpg");
    ASSERT_FALSE(lines.empty());
    for (const char* name : {"*电子计算机*笔记本电脑", "*餐饮服务*餐饮费", "*办公用品*中性笔", "*印刷品*宣传册印刷"}) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const OcrLine& l) { return l.text == name; }), 1)
            << name;
    }
    // No other line of words gained one (a model number "210*285" has its own).
    for (const OcrLine& line : lines) {
        const bool words = std::any_of(line.text.begin(), line.text.end(), [](char c) { return (c & 0x80) != 0; });
        if (words && line.text.find('*') != std::string::npos) {
            EXPECT_EQ(line.text.front(), '*') << line.text;
        }
    }
}

// A whole invoice scanned at 150 dpi and read at that resolution, as an
// export reads it: the first stroke of 禾 in the head's "税额" stands apart,
// small and high, and was read as a star before it ("*税额"). Only the items'
// categories have their stars.
TEST(InvoiceItemsTest, NoStarIsReadIntoAHeadsCharacter)
{
    const std::vector<OcrLine> lines = readFixture("invoice_scan_150.jpg", 150.0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const OcrLine& l) { return l.text == "税额"; }), 1);
    for (const OcrLine& line : lines) {
        const bool words = std::any_of(line.text.begin(), line.text.end(), [](char c) { return (c & 0x80) != 0; });
        if (words && line.text.find('*') != std::string::npos) {
            EXPECT_EQ(line.text.rfind('*', 0), 0u) << line.text;
        }
    }
}

} // namespace
} // namespace doc::convert
