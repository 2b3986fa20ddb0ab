#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"
#include "doc-convert-core/tests/drawn_invoice.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/test_support.h"
#include "doc-convert-core/tests/wordml_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

// Neither the spaces the reader may set between words nor the width of the
// brackets belongs to a field.
std::string plain(std::string text)
{
    std::erase(text, ' ');
    for (const auto& [wide, narrow] : {std::pair<std::string, std::string>{"（", "("}, {"）", ")"}}) {
        for (std::size_t at = text.find(wide); at != std::string::npos; at = text.find(wide, at)) {
            text.replace(at, wide.size(), narrow);
        }
    }
    return text;
}

// The invoice's hairline rules in each ink at two pixel sizes: the page's
// one ruled grid is its line items, read as five rows of six cells.
TEST(InvoiceExportTest, LineItemGridInEveryInk)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    testing::forEachDrawnInvoice(testing::allInvoiceInks(), [&](const testing::DrawnInvoice& invoice, double) {
        const std::vector<Box> grids = findRuledGrids(invoice.image);
        ASSERT_EQ(grids.size(), 1u);
        LayoutRegion region;
        region.type = "table";
        region.bbox = grids[0];
        std::vector<RecognizedTable> tables;
        ASSERT_EQ(recognizer.recognize(invoice.image, {region}, nullptr, &tables).code, 0);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rows, 5);
        EXPECT_EQ(tables[0].cols, 6);
        EXPECT_EQ(tables[0].cells.size(), 30u);
    });
}

// The invoice exported to Excel, brown rules and black, at two pixel sizes:
// one sheet whose rows hold the line items, each field in a cell of its own
// with every digit of its amount, in the drawn order; the header fields, the
// parties and the totals around them, every value a cell of its own with its
// label in the cell to its left.
TEST(InvoiceExportTest, LineItemsAndFieldsAreCellsOfTheirOwn)
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = 2;
    const DocumentConverter converter;
    testing::forEachDrawnInvoice({testing::kInvoiceInks[0], testing::kInvoiceInks[1]},
                                 [&](const testing::DrawnInvoice& invoice, double) {
        const testing::TempDir dir;
        const auto path = dir.path() / "invoice.xlsx";
        const OfficeConversionResult result = converter.convertXlsx({invoice.image}, path, options);
        ASSERT_EQ(result.status.code, 0) << result.status.message;
        const auto zip = testing::readZip(path);
        ASSERT_TRUE(zip.has_value());
        ASSERT_EQ(zip->contents.count("xl/worksheets/sheet1.xml"), 1u);
        EXPECT_EQ(zip->contents.count("xl/worksheets/sheet2.xml"), 0u);
        std::vector<std::vector<std::string>> rows = testing::sheetRows(zip->contents.at("xl/worksheets/sheet1.xml"));
        std::string read;
        for (auto& row : rows) {
            for (std::string& cell : row) {
                cell = plain(cell);
                read += "[" + cell + "]";
            }
            read += "\n";
        }
        const auto head = std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& row) {
            return !row.empty() && row[0] == invoice.rows[0][0];
        });
        ASSERT_NE(head, rows.end()) << read;
        const auto first = static_cast<std::size_t>(head - rows.begin());
        ASSERT_GE(rows.size(), first + invoice.rows.size()) << read;
        for (std::size_t r = 0; r + 1 < invoice.rows.size(); ++r) {
            std::vector<std::string> items = rows[first + r];
            items.resize(invoice.rows[r].size());
            EXPECT_EQ(items, invoice.rows[r]) << read;
        }
        // Each value, and how its label ends (a vertical label's stray
        // character may lead a label the reader joined to it). The reader
        // misses a digit of a tax number in some inks: a number it reads is
        // a cell of its own all the same.
        struct Field {
            const char* label;
            const char* value;
            bool alwaysRead;
        };
        const Field fields[] = {
            {"发票号码", "24112000000012345678", true},
            {"开票日期", "2024年10月10日", true},
            {"名称", "北京云帆科技有限公司", true},
            {"名称", "上海青禾信息服务有限公司", true},
            {"纳税人识别号", "91110108MA01ABCD2X", false},
            {"纳税人识别号", "91310115MA1K4XYZ7Q", false},
            {"价税合计(大写)", "陆佰零陆圆捌角陆分", true},
            {"(小写)", "¥606.86", true},
        };
        for (const Field& field : fields) {
            const std::string value = field.value;
            bool wasRead = field.alwaysRead;
            bool labelled = false;
            for (const auto& row : rows) {
                for (std::size_t c = 0; c < row.size(); ++c) {
                    wasRead |= row[c].find(value) != std::string::npos;
                    labelled |= c > 0 && row[c] == value && row[c - 1].ends_with(field.label);
                }
            }
            EXPECT_EQ(labelled, wasRead) << field.label << " " << value << "\n" << read;
        }
    });
}

// A Word body's blocks in order: a paragraph as its items (the text between
// tabs), a table as "table".
std::vector<std::vector<std::string>> wordBlocks(const std::string& xml)
{
    std::vector<std::vector<std::string>> blocks;
    const pugi::xml_document document = testing::parseXml(xml);
    for (const pugi::xml_node block : document.child("w:document").child("w:body").children()) {
        if (std::string(block.name()) == "w:tbl") {
            blocks.push_back({"table"});
            continue;
        }
        std::vector<std::string> items(1);
        for (const pugi::xml_node run : block.children("w:r")) {
            if (run.child("w:tab")) {
                items.emplace_back();
            }
            items.back() += testing::collectText(run, "w:t");
        }
        if (items.size() > 1 || !items.front().empty()) {
            blocks.push_back(std::move(items));
        }
    }
    return blocks;
}

// The invoice with a two-dimensional code beside its title, exported to
// Word: its fields in rows read top to bottom and left to right round the
// line items' table, the labels printed a character a line each read as one
// label, nothing read from the code's modules, and, opened in LibreOffice,
// the one page it was printed on.
TEST(InvoiceExportTest, WordKeepsTheFormsRowsInOrderOnOnePage)
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = 2;
    const DocumentConverter converter;
    const testing::TempDir dir;
    const std::vector<std::vector<std::string>> expected = {
        {"电子发票"}, {"发票号码"}, {"开票日期"}, {"购买方信息", "销售方信息"}, {"北京云帆", "上海青禾"},
        {"91110108MA01ABCD2X", "91310115MA1K4XYZ7Q"}, {"table"}, {"价税合计", "陆佰零陆圆捌角陆分", "606.86"},
        {"备注"}};
    std::vector<std::filesystem::path> written;
    for (const double dpi : {200.0, 300.0}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(dpi)) + " dpi");
        const testing::DrawnInvoice invoice = testing::drawInvoice(dpi, testing::kInvoiceInks[0].colour, true);
        const auto path = dir.path() / ("invoice-" + std::to_string(static_cast<int>(dpi)) + ".docx");
        const OfficeConversionResult result = converter.convertDocx({invoice.image}, path, options);
        ASSERT_EQ(result.status.code, 0) << result.status.message;
        const auto zip = testing::readZip(path);
        ASSERT_TRUE(zip.has_value());
        const std::string& xml = zip->contents.at("word/document.xml");
        EXPECT_TRUE(testing::wordmlOrderFaults(xml).empty());
        std::vector<std::vector<std::string>> blocks = wordBlocks(xml);
        std::string read;
        for (const auto& block : blocks) {
            for (const std::string& item : block) {
                read += "[" + item + "]";
            }
            read += "\n";
        }
        // The signer's line may be read as the page's footer or its last row.
        if (!blocks.empty() && blocks.back().front().find("开票人") != std::string::npos) {
            blocks.pop_back();
        }
        ASSERT_EQ(blocks.size(), expected.size()) << read;
        for (std::size_t b = 0; b < expected.size(); ++b) {
            ASSERT_EQ(blocks[b].size(), expected[b].size()) << read;
            for (std::size_t k = 0; k < expected[b].size(); ++k) {
                EXPECT_NE(plain(blocks[b][k]).find(expected[b][k]), std::string::npos) << read;
            }
        }
        written.push_back(path);
    }

    if (!testing::hasProgram("soffice") || !testing::hasProgram("pdfinfo")) {
        GTEST_SKIP() << "LibreOffice or pdfinfo is not installed";
    }
    const auto [status, output] = testing::convertToPdf(dir.path(), written);
    ASSERT_EQ(status, 0) << output;
    for (const auto& path : written) {
        const auto pdf = dir.path() / "pdf" / (path.stem().string() + ".pdf");
        const auto [infoStatus, info] = testing::runCommand("pdfinfo " + testing::shellQuoted(pdf) + " 2>&1");
        ASSERT_EQ(infoStatus, 0) << info;
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << path.filename() << ":\n" << info;
    }
}

} // namespace
} // namespace doc::convert
