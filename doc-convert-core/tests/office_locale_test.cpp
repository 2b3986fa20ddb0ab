// The office files and reports hold numbers in the C locale's form, whatever
// the user's locale says: Qt switches the process's C locale to the user's.

#include "doc-convert-core/office/word_layout_validation.h"
#include "doc-convert-core/office/xlsx_writer.h"
#include "doc-convert-core/report/layout_feature_report.h"
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/report/quality_report.h"

#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <locale>

namespace doc::convert {
namespace {

using testing::TempDir;

// Switches the C and C++ locales to German for the test, generating the
// locale into a private folder when the system has not got it.
class CommaDecimalLocale : public ::testing::Test {
protected:
    // Tries the system's own locale first and runs localedef only when that fails. use() is then
    // tried again, because LOCPATH has changed where setlocale looks.
    void SetUp() override
    {
        if (!use()) {
            const auto generated = m_dir.path() / "de_DE.UTF-8";
            const auto [status, output] = testing::runCommand("localedef -i de_DE -f UTF-8 " +
                                                              testing::shellQuoted(generated) + " 2>&1");
            // localedef can exit non-zero for mere warnings after writing the locale, so an
            // existing LC_NUMERIC counts as success too.
            if (status == 0 || std::filesystem::exists(generated / "LC_NUMERIC")) {
                // LOCPATH names the parent folder; the subfolder's name must match the locale name
                // that use() asks for.
                setenv("LOCPATH", m_dir.path().c_str(), 1);
            }
            if (!use()) {
                GTEST_SKIP() << "no de_DE.UTF-8 locale and none could be generated: " << output;
            }
        }
        // Proves the switch took effect: with a decimal point still in force, the test below could
        // pass without testing anything. A failed assertion here keeps the test body from running.
        char formatted[32];
        std::snprintf(formatted, sizeof formatted, "%.1f", 0.5);
        ASSERT_STREQ(formatted, "0,5") << "the locale does not use a decimal comma";
    }

    // The locale belongs to the whole process, so later tests would inherit the comma. GoogleTest
    // calls this after a skipped or failed SetUp too, which also undoes a switch that use() left
    // half done.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
        unsetenv("LOCPATH");
    }

    const TempDir& dir() const { return m_dir; }

private:
    // Both locales are set because printf-style formatting follows the C one, while new streams
    // follow the global C++ one. A missing locale gives a null return from the first and an
    // exception from the second.
    bool use()
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
            return false;
        }
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            return false;
        }
        return true;
    }

    TempDir m_dir;
};

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CommaDecimalLocale, NumbersKeepTheirPointInEveryFile)
{
    EXPECT_EQ(formatFixed4(0.9), "0.9000");

    // The sizes have fractions because a whole number such as 8 would look the same in both
    // locales.
    WorksheetPlan sheet;
    sheet.rows = 1;
    sheet.cols = 1;
    sheet.columnWidths = {8.5};
    sheet.rowHeights = {14.25};
    sheet.printSetup.enabled = true;
    const auto xlsx = dir().path() / "out.xlsx";
    ASSERT_TRUE(writeXlsx({sheet}, xlsx).ok());
    const std::string worksheet = testing::readZip(xlsx)->contents.at("xl/worksheets/sheet1.xml");
    EXPECT_NE(worksheet.find("width=\"8.5\""), std::string::npos) << worksheet;
    EXPECT_NE(worksheet.find("ht=\"14.25\""), std::string::npos) << worksheet;
    EXPECT_NE(worksheet.find("<pageMargins left=\"0.25\""), std::string::npos) << worksheet;

    DocumentAnalysis document = testing::reportDocument(1);
    // The grid grows to five rows while the cells stay as they were, so coverage is 4 / 5 = 0.8.
    // The failed check is written into the report; building it still returns ok.
    document.pages[0].tables[0].rows = 5; // a coverage message with numbers
    const auto quality = dir().path() / "q.json";
    ASSERT_TRUE(buildQualityReport(document, QualityReportTarget::Docx, {}, quality).ok());
    const std::string report = readText(quality);
    EXPECT_NE(report.find("cell coverage 0.8000 is below required 0.9000"), std::string::npos);
    EXPECT_NE(report.find("\"cellCoverageRatio\":0.8000,"), std::string::npos);

    const auto layout = dir().path() / "l.json";
    ASSERT_TRUE(writeLayoutFeatureReport(document, document, layout).ok());
    EXPECT_NE(readText(layout).find("\"dpiX\":150.000,"), std::string::npos);

    PageAnalysis page = testing::plannedPage(0);
    // This box spans y 200 to 230 and the next starts at 210.25 with the same left edge, so they
    // overlap by 19.75. The message gives the second box's corner.
    testing::addBody(page, testing::plannedParagraph(1, {118.5, 200, 400, 30}, {"one"}));
    testing::addBody(page, testing::plannedParagraph(1, {118.5, 210.25, 400, 30}, {"two"}));
    // The columns themselves stay apart (118 + 480 = 598, before 640), so the overlap lies in the
    // paragraphs' own boxes.
    page.wordSections = {{{118, 200, 1004, 100},
                          {{{118, 200, 480, 100}, {{FlowBlockParagraph, 0}}}, {{640, 200, 480, 100}, {{FlowBlockParagraph, 1}}}}}};
    page.positionedLayout = true;
    EXPECT_EQ(validateWordPagePlan(page, {}, false).message,
              "unresolved overlapping Word text frames at 118.500000,210.250000");
}

} // namespace
} // namespace doc::convert
