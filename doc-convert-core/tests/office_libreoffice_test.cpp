// Opens what the office writers wrote in LibreOffice, as a user would. The
// machine may not have LibreOffice; the tests then skip.

#include "doc-convert-core/office/docx_writer.h"
#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/office/xlsx_writer.h"

#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::TempDir;

// Converts the files to PDF and returns pdftotext's text of each in the
// page's layout, so that table rows stay rows whatever the faces' widths.
std::vector<std::string> convertedTexts(const TempDir& dir, const std::vector<std::filesystem::path>& files)
{
    const auto [status, output] = testing::convertToPdf(dir.path(), files);
    EXPECT_EQ(status, 0) << output;
    std::vector<std::string> texts;
    for (const auto& file : files) {
        const auto pdf = dir.path() / "pdf" / (file.stem().string() + ".pdf");
        EXPECT_TRUE(std::filesystem::exists(pdf)) << file << ": " << output;
        const auto [textStatus, text] = testing::runCommand("pdftotext -layout " + testing::shellQuoted(pdf) + " - 2>&1");
        EXPECT_EQ(textStatus, 0) << text;
        texts.push_back(text);
    }
    return texts;
}

// Each piece must come after the one before it.
void expectInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "'" << piece << "' missing after offset " << at << " in:\n" << text;
        at = found + piece.size();
    }
}

TEST(LibreOfficeTest, WrittenDocumentAndWorkbookOpenWithTheirTextInOrder)
{
    if (!testing::hasProgram("soffice") || !testing::hasProgram("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    TempDir dir;
    DocumentAnalysis document = testing::reportDocument(2);
    document.pages[1].paragraphs[1].lines[0].words[0].text += std::string("\x01\x0B", 2); // recognised control bytes
    const auto docx = dir.path() / "report.docx";
    ASSERT_TRUE(writeDocx(document, docx, {}).ok());

    WorkbookPlan plan;
    ASSERT_TRUE(planWorkbook(testing::reportDocument(2), &plan).ok());
    plan[1].cells.push_back(plan[1].cells[0]); // a merge over the merges below it
    plan[1].cells.back().rowSpan = 3;
    const auto xlsx = dir.path() / "tables.xlsx";
    ASSERT_TRUE(writeXlsx(plan, xlsx).ok());

    const std::vector<std::string> texts = convertedTexts(dir, {docx, xlsx});
    ASSERT_EQ(texts.size(), 2u);
    expectInOrder(texts[0], {"Quarterly report 1", "Paragraph 1.1 opens the section on sales & <costs>.",
                             "It continues on a second line", "第 1 页的中文段落", "Summary 1", "North", "12.5",
                             "Region A", "South", "7.25", "Total", "19.75", "Closing paragraph 1", "Vellumo test report", "Page 1", "Quarterly report 2",
                             "Paragraph 2.1", "Page 2"});
    // Rows top to bottom; vertically centred merged cells sit between rows.
    expectInOrder(texts[1], {"Summary 1", "North", "12.5", "South", "7.25", "Total", "Summary 2", "North", "South", "Total"});
    for (const char* cell : {"Region A", "19.75", "checked"}) {
        EXPECT_NE(texts[1].find(cell), std::string::npos) << cell;
    }
}

// A footer row that starts right of the margin: Word measures a paragraph's
// tab stops from the page's margin, not from its indent, so each item must
// open where it stood on the page once LibreOffice lays the file out.
TEST(LibreOfficeTest, FooterRowItemsStandWhereTheyStoodOnThePage)
{
    if (!testing::hasProgram("soffice") || !testing::hasProgram("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    TempDir dir;
    DocumentAnalysis document;
    document.pages.push_back(testing::plannedPage(0));
    PageAnalysis& page = document.pages.back();
    testing::addBody(page, testing::plannedParagraph(1, {testing::kMarginPx, 200, 900, 40}, {"Body text"}));
    const double firstX = 300.0;
    const double secondX = 800.0;
    testing::addFooterRow(page, {testing::plannedParagraph(6, {firstX, 1640, 200, 24}, {"Alpha"}, testing::plannedStyle(9)),
                                 testing::plannedParagraph(6, {secondX, 1640, 200, 24}, {"Omega"},
                                                           testing::plannedStyle(9))});
    const auto docx = dir.path() / "footer.docx";
    ASSERT_TRUE(writeDocx(document, docx, {}).ok());
    const auto [status, output] = testing::convertToPdf(dir.path(), {docx});
    ASSERT_EQ(status, 0) << output;
    const auto [textStatus, boxes] = testing::runCommand(
        "pdftotext -bbox " + testing::shellQuoted(dir.path() / "pdf" / "footer.pdf") + " - 2>&1");
    ASSERT_EQ(textStatus, 0) << boxes;
    // The page is as wide as the planned one, so a page pixel is 72 / dpi points.
    for (const auto& [word, x] : {std::pair<std::string, double>{"Alpha", firstX}, {"Omega", secondX}}) {
        const std::size_t at = boxes.find(">" + word + "<");
        ASSERT_NE(at, std::string::npos) << boxes;
        const std::size_t open = boxes.rfind("xMin=\"", at);
        ASSERT_NE(open, std::string::npos);
        const double xMin = std::stod(boxes.substr(open + 6));
        EXPECT_NEAR(xMin, x * 72.0 / testing::kPageDpi, 4.0) << word;
    }
}

} // namespace
} // namespace doc::convert
