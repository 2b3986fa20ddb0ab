#include "doc-convert-core/office/form_text_rows.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/table/turned_table.h"

#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/sheet_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace doc::convert {
namespace {

using testing::cellTexts;
using testing::line;
using testing::plannedParagraph;
using testing::sheetRows;

TEST(FormTextRowsTest, SplitsLabelsFromValues)
{
    struct Case {
        const char* text;
        bool field;
        const char* label;
        const char* value;
    };
    const Case cases[] = {
        {"发票号码：24112000000012345678", true, "发票号码", "24112000000012345678"},
        {"Invoice no: 0042", true, "Invoice no", "0042"},
        {"识别号： 91U59C4PB160KFJE6A ", true, "识别号", "91U59C4PB160KFJE6A"},
        {"开票日期：", true, "开票日期", ""},
        // The colon read twice.
        {"联系电话：: 0949-29688103", true, "联系电话", "0949-29688103"},
        {"机器编号：：341529114519", true, "机器编号", "341529114519"},
        {"（小写）¥606.86", true, "（小写）", "¥606.86"},
        {"价税合计（大写）ⓧ陆佰零陆圆捌角陆分", true, "价税合计（大写）", "ⓧ陆佰零陆圆捌角陆分"},
        // Options read with their label's colon lost.
        {"是否已婚□是 ☑否", true, "是否已婚", "□是 ☑否"},
        {"婚姻状况 ☑已婚 □未婚", true, "婚姻状况", "☑已婚 □未婚"},
        {"□同意 □不同意", false, "", ""},
        // A bracket inside a name, a note alone, a time, running text and a
        // sentence-long label are no fields.
        {"上海(中国)信息服务有限公司", false, "", ""},
        {"(详见销货清单)", false, "", ""},
        {"会议于 10:30 开始", false, "", ""},
        {"保存之前，请确认：文件已关闭", false, "", ""},
        {"本人承诺以上所填信息真实有效如有虚假愿承担相应责任：签字", false, "", ""},
        {"：", false, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<LabelledText> split = splitField(c.text);
        ASSERT_EQ(split.has_value(), c.field) << c.text;
        if (split) {
            EXPECT_EQ(split->label, c.label) << c.text;
            EXPECT_EQ(split->value, c.value) << c.text;
        }
    }
}

// A label printed a character a line down a box as the reader joins it: one
// line whose words stand one under another, 30 pixels apart.
Paragraph column(const std::vector<std::string>& glyphs, double x, double y)
{
    std::string text;
    for (const std::string& glyph : glyphs) {
        text += glyph;
    }
    Paragraph paragraph = plannedParagraph(1, {x, y, 24, 30.0 * glyphs.size() - 6}, {text});
    OcrLine& line = paragraph.lines.front();
    line.words.clear();
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        line.words.push_back(testing::plannedLine(glyphs[k], {x, y + 30.0 * k, 24, 24}, paragraph.style).words.front());
    }
    return paragraph;
}

// An invoice's page as analysis leaves it: header fields (one with its value
// read as a line apart), the parties with box labels printed one character
// a line (the buyer's read as characters apart, the seller's as one line
// running down past the box's second row), the line items' table, the total
// in words and figures and the signatures on one line, in no particular
// order.
PageAnalysis invoicePage()
{
    PageAnalysis page = testing::plannedPage(0);
    page.paragraphs = {
        line("开票日期：", 800, 160, 120),
        line("发票号码：24112000000012345678", 800, 120),
        line("2024年10月10日", 930, 161, 160),
        // The buyer's box label, one character a line.
        line("购", 100, 220, 24),
        line("买", 100, 250, 24),
        line("方", 101, 280, 24),
        line("名称：北京云帆科技有限公司", 130, 220),
        column({"销", "售", "方", "信", "息"}, 670, 220),
        line("名称：上海青禾信息服务有限公司", 700, 222),
        // Both parties' numbers read as one line, without a space between.
        line("统一社会信用代码/纳税人识别号：91110108MA01ABCD2X统一社会信用代码/纳税人识别号：91310115MA1K4XYZ7Q", 130,
             260, 1000),
        line("价税合计（大写）", 130, 600, 150),
        line("（小写）¥606.86", 800, 601, 200),
        line("陆佰零陆圆捌角陆分", 400, 599, 200),
        line("收款人：王五 复核：李四", 130, 660),
        line("开票日期：2024年10月10日机器编号：499099774421", 130, 690, 700),
    };
    // The totals' merged box holds its label and its value.
    testing::addTable(page, testing::plannedTable({120, 300, 1000, 260}, 3, 3,
                                                  {{0, 0, 1, 1, "项目名称"},
                                                   {0, 1, 1, 1, "金额"},
                                                   {0, 2, 1, 1, "税额"},
                                                   {1, 0, 1, 1, "*办公用品*打印纸"},
                                                   {1, 1, 1, 1, "250.00"},
                                                   {1, 2, 1, 1, "32.50"},
                                                   {2, 0, 1, 2, "合计金额（大写）：贰佰捌拾贰圆伍角"},
                                                   {2, 2, 1, 1, "32.50"}}));
    return page;
}

TEST(FormTextRowsTest, FormFieldsAreCellsBesideTheirLabelsAroundTheTable)
{
    DocumentAnalysis document;
    document.pages.push_back(invoicePage());
    WorkbookPlan plan;
    ASSERT_TRUE(planWorkbook(document, &plan).ok());
    ASSERT_EQ(plan.size(), 1u);
    const WorksheetPlan& sheet = plan[0];
    const std::vector<std::vector<std::string>> expected = {
        {"发票号码", "24112000000012345678"},
        {"开票日期", "2024年10月10日"},
        {"购买方", "名称", "北京云帆科技有限公司", "销售方信息", "名称", "上海青禾信息服务有限公司"},
        {"统一社会信用代码/纳税人识别号", "91110108MA01ABCD2X", "统一社会信用代码/纳税人识别号", "91310115MA1K4XYZ7Q"},
        {"项目名称", "金额", "税额"},
        {"*办公用品*打印纸", "250.00", "32.50"},
        {"合计金额（大写）", "贰佰捌拾贰圆伍角", "32.50"},
        {"价税合计（大写）", "陆佰零陆圆捌角陆分", "（小写）", "¥606.86"},
        {"收款人", "王五", "复核", "李四"},
        {"开票日期", "2024年10月10日", "机器编号", "499099774421"},
    };
    ASSERT_EQ(sheet.rows, static_cast<int>(expected.size()));
    EXPECT_EQ(sheet.cols, 6);
    ASSERT_EQ(sheet.columnWidths.size(), 6u);
    ASSERT_EQ(sheet.rowHeights.size(), expected.size());
    const auto texts = cellTexts(sheet);
    EXPECT_EQ(texts.size(), 35u);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            const auto found = texts.find({static_cast<int>(r), static_cast<int>(c)});
            ASSERT_NE(found, texts.end()) << r << "," << c;
            EXPECT_EQ(found->second, expected[r][c]) << r << "," << c;
        }
    }
}

// A box of options beside its label's own box keeps its options whole, the
// first one's box lost or read as "口" alike; a merged box holding a label
// and its options is parted as before, and one holding several fields stays
// whole: its first label is none of the others'.
TEST(FormTextRowsTest, OptionsBesideTheirLabelsBoxStayInTheirBox)
{
    PageAnalysis page = testing::plannedPage(0);
    page.paragraphs = {line("申请日期：2026年12月07日", 800, 200)};
    testing::addTable(page, testing::plannedTable({120, 300, 1000, 240}, 6, 4,
                                                  {{0, 0, 1, 1, "请假类别"},
                                                   {0, 1, 1, 3, "事假 ☑病假 □年假"},
                                                   {1, 0, 1, 1, "类别"},
                                                   {1, 1, 1, 3, "口事假☑病假□年假"},
                                                   {2, 0, 1, 4, "是否已婚□是 ☑否"},
                                                   {3, 0, 1, 1, "姓名"},
                                                   {3, 1, 1, 3, "林晓燕"},
                                                   {4, 0, 1, 4, "交通费：3,200元 住宿费：2,000元 其他：600元"},
                                                   {5, 0, 1, 4, "交通费：3,200 元 住宿费: 2,000 元"}}));
    DocumentAnalysis document;
    document.pages.push_back(page);
    WorkbookPlan plan;
    ASSERT_TRUE(planWorkbook(document, &plan).ok());
    ASSERT_EQ(plan.size(), 1u);
    const auto texts = cellTexts(plan[0]);
    // The date's row, then the table's.
    const std::map<std::pair<int, int>, std::string> expected = {
        {{1, 0}, "请假类别"}, {{1, 1}, "事假 ☑病假 □年假"}, {{2, 0}, "类别"}, {{2, 1}, "口事假☑病假□年假"},
        {{3, 0}, "是否已婚"}, {{3, 1}, "□是 ☑否"},       {{4, 0}, "姓名"}, {{4, 1}, "林晓燕"},
        {{5, 0}, "交通费：3,200元 住宿费：2,000元 其他：600元"},
        {{6, 0}, "交通费：3,200 元 住宿费: 2,000 元"}};
    for (const auto& [at, text] : expected) {
        const auto found = texts.find(at);
        ASSERT_NE(found, texts.end()) << at.first << "," << at.second;
        EXPECT_EQ(found->second, text) << at.first << "," << at.second;
    }
}

TEST(FormTextRowsTest, TextBetweenTablesFollowsTheTableAboveIt)
{
    PageAnalysis page = invoicePage();
    testing::addTable(page, testing::plannedTable({120, 740, 1000, 60}, 1, 2, {{0, 0, 1, 1, "备注"}}));
    page.paragraphs.push_back(line("开票人：王五", 130, 820));
    DocumentAnalysis document;
    document.pages.push_back(page);
    WorkbookPlan plan;
    ASSERT_TRUE(planWorkbook(document, &plan).ok());
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].rows, 10); // four rows above, three of the table, three below
    const auto second = cellTexts(plan[1]);
    ASSERT_EQ(plan[1].rows, 2);
    EXPECT_EQ(second.at({0, 0}), "备注");
    EXPECT_EQ(second.at({1, 0}), "开票人");
    EXPECT_EQ(second.at({1, 1}), "王五");
}

// The items' table read from a scan turned 2.4 degrees and put back on the
// page: the box round its turned cells reaches under its last row's left
// end, where the total in words starts. That label is the form's text; it
// went as the table's, and the row of the total lost its label.
TEST(FormTextRowsTest, TheLabelUnderATurnedTablesRaisedCornerStaysText)
{
    PageAnalysis page = invoicePage();
    turnTableBack(page.tables.front(), {620.0, 430.0}, 2.4 * CV_PI / 180.0);
    for (Paragraph& paragraph : page.paragraphs) {
        if (paragraph.lines.front().text == "价税合计（大写）") {
            paragraph = line("价税合计（大写）", 130, 548, 150);
        }
    }
    DocumentAnalysis document;
    document.pages.push_back(page);
    WorkbookPlan plan;
    ASSERT_TRUE(planWorkbook(document, &plan).ok());
    ASSERT_EQ(plan.size(), 1u);
    std::map<std::string, int> seen;
    for (const auto& [at, text] : cellTexts(plan[0])) {
        ++seen[text];
    }
    EXPECT_EQ(seen["价税合计（大写）"], 1);
    EXPECT_EQ(seen["*办公用品*打印纸"], 1);
    EXPECT_EQ(seen["250.00"], 1);
}

// Where each text of a page planned as one sheet lands (row, column); none
// when the page gives no single sheet.
std::map<std::string, std::pair<int, int>> placesOnItsOneSheet(const PageAnalysis& page)
{
    DocumentAnalysis document;
    document.pages.push_back(page);
    WorkbookPlan plan;
    std::map<std::string, std::pair<int, int>> at;
    EXPECT_TRUE(planWorkbook(document, &plan).ok());
    EXPECT_EQ(plan.size(), 1u);
    if (plan.size() == 1) {
        for (const auto& [where, text] : cellTexts(plan[0])) {
            at.emplace(text, where);
        }
    }
    return at;
}

// A photographed order whose items' table rises 2.4 degrees to the right:
// the box round the turned table starts higher than its cells do at the
// left, where the telephone field over it lies. The field is above the
// table, not text after it.
TEST(FormTextRowsTest, AFieldOverATurnedTablesLowerEndComesBeforeTheTable)
{
    PageAnalysis page = invoicePage();
    turnTableBack(page.tables.front(), {620.0, 430.0}, -2.4 * CV_PI / 180.0);
    ASSERT_LT(page.tables.front().bbox.y, 285.0);
    page.paragraphs.push_back(line("联系电话：0650-67597643", 130, 285));
    std::map<std::string, std::pair<int, int>> at = placesOnItsOneSheet(page);
    ASSERT_TRUE(at.contains("0650-67597643") && at.contains("项目名称"));
    EXPECT_LT(at["0650-67597643"].first, at["项目名称"].first);
    EXPECT_EQ(at["联系电话"].first, at["0650-67597643"].first);
}

// The same photographed page's signature row under the table: across the
// page its left end lies lower than its right by more than half a line, as
// the table's rows do. It stays one row, left to right.
TEST(FormTextRowsTest, ARowAcrossAnAskewPageStaysOneRow)
{
    for (const double degrees : {-2.4, 0.0}) {
        SCOPED_TRACE(degrees);
        PageAnalysis page = invoicePage();
        turnTableBack(page.tables.front(), {620.0, 430.0}, degrees * CV_PI / 180.0);
        const double rise = std::tan(degrees * CV_PI / 180.0);
        for (const auto& [text, x] : std::vector<std::pair<std::string, double>>{
                 {"送货人：王五", 130}, {"收货人（签字）：李四", 500}, {"日期：2024年10月12日", 900}}) {
            page.paragraphs.push_back(line(text, x, 740 + rise * (x + 150)));
        }
        std::map<std::string, std::pair<int, int>> at = placesOnItsOneSheet(page);
        ASSERT_TRUE(at.contains("送货人") && at.contains("收货人（签字）") && at.contains("日期"));
        EXPECT_EQ(at["送货人"].first, at["日期"].first);
        EXPECT_EQ(at["收货人（签字）"].first, at["日期"].first);
        EXPECT_LT(at["送货人"].second, at["收货人（签字）"].second);
        EXPECT_LT(at["收货人（签字）"].second, at["日期"].second);
    }
}

// The layout can take one field of a signature row for the page's footer.
// A footer sharing its row with the page's other fields is one of them; the
// page number on a row of its own stays off the sheet.
TEST(FormTextRowsTest, AFooterBesideASignatureRowsFieldsIsOneOfThem)
{
    PageAnalysis page = invoicePage();
    const auto footer = [](Paragraph paragraph) {
        paragraph.role = static_cast<int>(TextRole::footer);
        return paragraph;
    };
    page.paragraphs.push_back(footer(line("收款人：朱敏", 130, 740)));
    page.paragraphs.push_back(line("复核：何伟秀", 500, 741));
    page.paragraphs.push_back(line("开票人：李军刚", 900, 740));
    page.paragraphs.push_back(footer(line("第1页 共1页", 560, 820, 120)));
    std::map<std::string, std::pair<int, int>> at = placesOnItsOneSheet(page);
    ASSERT_TRUE(at.contains("收款人") && at.contains("朱敏") && at.contains("复核"));
    EXPECT_EQ(at["收款人"].first, at["复核"].first);
    EXPECT_LT(at["收款人"].second, at["朱敏"].second);
    EXPECT_LT(at["朱敏"].second, at["复核"].second);
    EXPECT_FALSE(at.contains("第1页 共1页"));
}

// A speck standing a little higher than the totals' row at its far end
// opens the row: the amount beside the label, lower and taller than the
// speck, stays on the label's row, and the line under them does not.
TEST(FormTextRowsTest, ASpeckOpeningARowKeepsItsLinesTogether)
{
    PageAnalysis page = testing::plannedPage(0);
    page.paragraphs = {
        plannedParagraph(1, {2752, 949, 16, 52}, {"1"}),
        plannedParagraph(1, {88, 973, 329, 48}, {"价税合计（大写）"}),
        plannedParagraph(1, {772, 978, 664, 60}, {"ⓧ壹万伍仟贰佰陆拾贰圆肆角柒分"}),
        plannedParagraph(1, {1764, 988, 349, 55}, {"（小写）￥15262.47"}),
        plannedParagraph(1, {170, 1046, 690, 59}, {"名称：重庆博远餐饮管理股份有限公司"}),
    };
    std::map<std::string, std::pair<int, int>> at = placesOnItsOneSheet(page);
    ASSERT_TRUE(at.contains("价税合计（大写）") && at.contains("ⓧ壹万伍仟贰佰陆拾贰圆肆角柒分") && at.contains("名称"));
    EXPECT_EQ(at["价税合计（大写）"].first, at["ⓧ壹万伍仟贰佰陆拾贰圆肆角柒分"].first);
    EXPECT_EQ(at["价税合计（大写）"].first, at["（小写）"].first);
    EXPECT_LT(at["价税合计（大写）"].first, at["名称"].first);
}

TEST(FormTextRowsTest, ProsePagesKeepTheirTablesAlone)
{
    // A manual's page: headings and running text with a tip and numbered
    // steps in it, beside a table.
    PageAnalysis manual = testing::reportPage(0);
    manual.tables[0].cells[0].text = "Summary: 1";
    const WorksheetPlan before = [&] {
        DocumentAnalysis document;
        document.pages.push_back(manual);
        WorkbookPlan plan;
        EXPECT_TRUE(planWorkbook(document, &plan).ok());
        return plan.at(0);
    }();
    manual.paragraphs.push_back(plannedParagraph(
        1, {118, 1300, 1000, 72}, {"提示：先保存文档再导出。", "导出时选择格式，然后按确定。", "导出完成后可以打开文件查看。"}));
    manual.paragraphs.push_back(line("步骤1：打开文件", 118, 1400));
    manual.paragraphs.push_back(line("步骤2：选择导出", 118, 1430));
    DocumentAnalysis document;
    document.pages.push_back(manual);
    WorkbookPlan plan;
    ASSERT_TRUE(planWorkbook(document, &plan).ok());
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].rows, before.rows);
    EXPECT_EQ(plan[0].cols, before.cols);
    EXPECT_EQ(plan[0].columnWidths, before.columnWidths);
    EXPECT_EQ(cellTexts(plan[0]), cellTexts(before));
    EXPECT_EQ(cellTexts(plan[0]).at({0, 0}), "Summary: 1");

    // Without a table, prose still has nothing for a sheet; a form of
    // fields alone is one sheet.
    manual.tables.clear();
    document.pages = {manual};
    EXPECT_EQ(planWorkbook(document, &plan).message, "未识别到可导出的 Excel 表格内容");
    // A reference manual's parameter list reads "name: what it is" in
    // sentences: running text still.
    PageAnalysis reference = testing::plannedPage(0);
    reference.paragraphs = {
        line("asn1_create_element", 118, 130),
        line("int asn1_create_element (asn1_node_const definitions, const char * source_name)", 118, 170, 900),
        line("definitions: pointer to the structure returned by \"parser_asn1\" function", 150, 210, 900),
        line("source_name: the name of the type of the new structure.", 150, 250, 900),
        line("element: pointer to the structure created.", 150, 290, 900),
        line("Creates a structure of type source_name. Example using \"pkix.asn\":", 118, 330, 900),
        line("Returns: ASN1_SUCCESS if creation OK, ASN1_ELEMENT_NOT_FOUND if source_name", 118, 370, 900),
        line("is not known.", 118, 410),
    };
    document.pages = {reference};
    EXPECT_EQ(planWorkbook(document, &plan).message, "未识别到可导出的 Excel 表格内容");

    PageAnalysis fields = invoicePage();
    fields.tables.clear();
    document.pages = {fields};
    ASSERT_TRUE(planWorkbook(document, &plan).ok());
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].rows, 7);
    EXPECT_EQ(cellTexts(plan[0]).at({5, 3}), "李四");
}

// A date set close before the next text of its row ("单据及附件共3张"), read
// as one line with it, ends its field's value; a range or a time after a
// date stays with it, its dash read as the numeral one too.
TEST(FormTextRowsTest, TextSetStraightAfterADateIsACellOfItsOwn)
{
    PageAnalysis page = testing::plannedPage(0);
    page.paragraphs = {
        line("报销部门：市场部", 177, 329, 280),
        line("填报日期：2026年07月15日单据及附件共3 张", 1299, 329, 700),
        line("起止日期：2026年02月14日至2026年06月12日", 177, 400, 700),
        line("打印时间：2026年1月5日 13:40", 177, 460, 500),
        line("对账期间：2026年10月1日－2026年12月31日", 177, 520, 700),
        line("对账期间：2026年10月1日一2026年12月31日", 177, 580, 700),
        line("签收日期：2026年12月1日一式两份", 177, 640, 700),
    };
    const std::vector<std::vector<std::string>> expected = {
        {"报销部门", "市场部", "填报日期", "2026年07月15日", "单据及附件共3 张"},
        {"起止日期", "2026年02月14日至2026年06月12日"},
        {"打印时间", "2026年1月5日 13:40"},
        {"对账期间", "2026年10月1日－2026年12月31日"},
        {"对账期间", "2026年10月1日一2026年12月31日"},
        {"签收日期", "2026年12月1日", "一式两份"},
    };
    EXPECT_EQ(sheetRows(page), expected);
}

// Fields set along one line, each label a cell before its value:
// - with wide gaps between them, their labels of several words (a packing
//   list's foot): each label opens after its gap. A single space parts no
//   label's words from the value before it.
// - an invoice list's head naming the invoice it belongs to: "…普通发票代码"
//   is one label, not a title before the code's label, and the number's
//   label read straight after the code keeps its "号".
// - a statement's title set a wide gap before its period, whose dates are
//   a field's value, not a sentence's words.
// - a label in Chinese read with a space before its colon.
// - a number's label ("No.") or a label's word in lower case ("date") set a
//   single space after the value before it, with the capitalised word
//   opening the label.
TEST(FormTextRowsTest, FieldsAlongOneLineAreCellsOfTheirOwn)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> rows;
    };
    const Case cases[] = {
        {"labels of several words after wide gaps",
         {"Country of Origin: China  Port of Loading: Ningbo  Port of Discharge: Gothenburg",
          "Vessel: MSC AURORA V.652E  Voyage No.: 652E", "Terms: 30 days  2 cartons Ref: A-7",
          "Buyer: Lindqvist Home AB Contact: Anna"},
         {{"Country of Origin", "China", "Port of Loading", "Ningbo", "Port of Discharge", "Gothenburg"},
          {"Vessel", "MSC AURORA V.652E", "Voyage No.", "652E"},
          {"Terms", "30 days  2 cartons", "Ref", "A-7"},
          {"Buyer", "Lindqvist Home AB", "Contact", "Anna"}}},
        {"an invoice list's code and number",
         {"所属增值税电子普通发票代码：033002100611号码：28417305", "开票日期：2024年10月10日机器编号：499099774421"},
         {{"所属增值税电子普通发票代码", "033002100611", "号码", "28417305"},
          {"开票日期", "2024年10月10日", "机器编号", "499099774421"}}},
        {"a title before a statement's period",
         {"Harbourline Savings Bank", "Statement of Account  Period: 01 Nov 2026 to 30 Nov 2026",
          "Account No: 0417-228190-003"},
         {{"Harbourline Savings Bank"},
          {"Statement of Account", "Period", "01 Nov 2026 to 30 Nov 2026"},
          {"Account No", "0417-228190-003"}}},
        {"a space before a label's colon",
         {"联系人：周建平 电话 :021-69571234"}, {{"联系人", "周建平", "电话", "021-69571234"}}},
        {"a label's words after a single space",
         {"Shipper: Dongguan Everbright Electronics Co., Ltd. Invoice No.: EB-26-1204", "Seal: 88 no: 4",
          "Pay period: 01/12/2026 - 31/12/2026 Pay date: 31/12/2026"},
         {{"Shipper", "Dongguan Everbright Electronics Co., Ltd.", "Invoice No.", "EB-26-1204"},
          {"Seal", "88", "no", "4"},
          {"Pay period", "01/12/2026 - 31/12/2026", "Pay date", "31/12/2026"}}},
    };
    for (const Case& c : cases) {
        PageAnalysis page = testing::plannedPage(0);
        double y = 329;
        for (const std::string& text : c.lines) {
            page.paragraphs.push_back(line(text, 177, y, 1200));
            y += 70;
        }
        EXPECT_EQ(sheetRows(page), c.rows) << c.name;
    }
}

// An electronic invoice's title set on the line of its number's label, read
// as one line, with the label's colon or without it and the number read
// apart (at 200 dpi): the title is a cell of its own before the label.
TEST(FormTextRowsTest, ATitleReadIntoTheLabelBesideItIsACellOfItsOwn)
{
    const std::vector<std::vector<std::string>> expected = {
        {"深圳增值税电子普通发票", "发票号码", "25851167"},
        {"开票日期", "2026年02月17日"},
    };
    for (const bool colon : {true, false}) {
        SCOPED_TRACE(colon ? "with the colon" : "the number read apart");
        PageAnalysis page = testing::plannedPage(0);
        if (colon) {
            page.paragraphs = {line("深圳增值税电子普通发票发票号码：25851167", 700, 120, 900)};
        } else {
            page.paragraphs = {line("深圳增值税电子普通发票发票号码", 700, 120, 760),
                               line("25851167", 1500, 122, 200)};
        }
        page.paragraphs.push_back(line("开票日期：2026年02月17日", 1300, 170, 400));
        EXPECT_EQ(sheetRows(page), expected);
    }
}

// A boxed application form: its fields are the cells of its table, and
// round it stand its title, one option field and a declaration. With the
// signature's label lost under a seal, the page held one field outside the
// table, and its text left the sheet as a prose page's would.
TEST(FormTextRowsTest, ABoxedFormsTextStaysRoundItsTable)
{
    PageAnalysis page = testing::plannedPage(0);
    testing::addTable(page, testing::plannedTable({230, 560, 1900, 160}, 2, 2,
                                                  {{0, 0, 1, 1, "姓名"},
                                                   {0, 1, 1, 1, "高静敏"},
                                                   {1, 0, 1, 1, "性别"},
                                                   {1, 1, 1, 1, "女"}}));
    page.paragraphs = {
        line("会员申请表", 1050, 220, 380),
        line("是否已婚：☑是 □否", 238, 1354, 443),
        line("申请人声明：", 240, 1451, 219),
        line("本人承诺以上所填信息真实有效，如有虚假愿承担相应责任。", 241, 1521, 750),
        line("林艳", 1652, 1638, 90),
    };
    const std::vector<std::vector<std::string>> expected = {
        {"会员申请表"},
        {"姓名", "高静敏"},
        {"性别", "女"},
        {"是否已婚", "☑是 □否"},
        {"申请人声明"},
        {"本人承诺以上所填信息真实有效，如有虚假愿承担相应责任。"},
        {"林艳"},
    };
    EXPECT_EQ(sheetRows(page), expected);
}

// A payslip: its employer and period over the pay and deductions, its net
// pay and the year's figures under them, set as labels and figures with no
// colon. Its two fields are under a quarter of its lines, yet with no running
// text beside its table it is a form as one with a single field is.
TEST(FormTextRowsTest, APayslipsTextStaysRoundItsPayAndDeductions)
{
    PageAnalysis page = testing::plannedPage(0);
    testing::addTable(page, testing::plannedTable({230, 480, 1900, 300}, 2, 4,
                                                  {{0, 0, 1, 1, "Earnings"},
                                                   {0, 1, 1, 1, "Amount"},
                                                   {0, 2, 1, 1, "Deductions"},
                                                   {0, 3, 1, 1, "Amount"},
                                                   {1, 0, 1, 1, "Basic pay"},
                                                   {1, 1, 1, 1, "2,460.00"},
                                                   {1, 2, 1, 1, "Income tax"},
                                                   {1, 3, 1, 1, "318.60"}}));
    page.paragraphs = {
        line("Northgate Logistics Ltd", 233, 150, 500),
        line("Unit 7, Riverside Park, Bristol BS2 0QT", 233, 210, 700),
        line("PAYSLIP Pay period: 01/12/2026 - 31/12/2026 Pay date: 31/12/2026", 233, 300, 1500),
        line("Net pay", 233, 900, 150),
        line("2,277.96", 520, 900, 160),
        line("Paid to", 233, 950, 150),
        line("Lloyds Bank **** 4821", 520, 950, 400),
        line("Taxable pay to date 26,604.30", 233, 1000, 600),
        line("Tax paid to date 2,894.20", 233, 1050, 550),
    };
    const std::vector<std::vector<std::string>> rows = sheetRows(page);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], std::vector<std::string>{"Northgate Logistics Ltd"});
    EXPECT_EQ(rows[3].at(0), "Earnings");
    EXPECT_EQ(rows[5], (std::vector<std::string>{"Net pay", "2,277.96"}));
    EXPECT_EQ(rows[8], std::vector<std::string>{"Tax paid to date 2,894.20"});
}

// A claim form's policy number and date, a character a box: the boxes are a
// table and their labels, set just left of its rows, open them. A note set
// far left of a table's row stays a row of its own.
TEST(FormTextRowsTest, LabelsJustLeftOfATablesRowsOpenThem)
{
    std::vector<testing::PlannedCell> boxes;
    const std::string policy = "MC472091";
    const std::string date = "14122026";
    for (int c = 0; c < 8; ++c) {
        boxes.push_back({0, c, 1, 1, policy.substr(static_cast<std::size_t>(c), 1)});
        boxes.push_back({1, c, 1, 1, date.substr(static_cast<std::size_t>(c), 1)});
    }
    for (const bool far : {false, true}) {
        SCOPED_TRACE(far ? "a note far left" : "labels just left");
        PageAnalysis page = testing::plannedPage(0);
        testing::addTable(page, testing::plannedTable({400, 300, 400, 80}, 2, 8, boxes));
        page.paragraphs = {
            line("Motor Claim Form", 100, 200, 400),
            far ? line("See note 4", 100, 308, 120) : line("Policy number", 150, 308, 200),
            line("Date: 16/12/2026", 100, 500, 300),
        };
        if (!far) {
            page.paragraphs.push_back(line("Date of incident", 130, 348, 220));
        }
        std::vector<std::vector<std::string>> expected = {
            {"Motor Claim Form"},
            {"Policy number", "M", "C", "4", "7", "2", "0", "9", "1"},
            {"Date of incident", "1", "4", "1", "2", "2", "0", "2", "6"},
            {"Date", "16/12/2026"},
        };
        if (far) {
            expected = {{"Motor Claim Form"},
                        {"M", "C", "4", "7", "2", "0", "9", "1"},
                        {"1", "4", "1", "2", "2", "0", "2", "6"},
                        {"See note 4"},
                        {"Date", "16/12/2026"}};
        }
        EXPECT_EQ(sheetRows(page), expected);
    }
}

} // namespace
} // namespace doc::convert
