#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"
#include "doc-convert-core/tests/drawn_invoice.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A sheet's rows as their cells' text, by the cells' own references, so a
// blank cell keeps its column.
std::vector<std::vector<std::string>> sheetRows(const std::string& xml)
{
    std::vector<std::vector<std::string>> rows;
    const pugi::xml_document sheet = testing::parseXml(xml);
    for (const pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        std::vector<std::string> cells;
        for (const pugi::xml_node cell : row.children("c")) {
            const std::string ref = cell.attribute("r").value();
            std::size_t column = 0;
            for (std::size_t i = 0; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) {
                column = column * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
            }
            if (column == 0) {
                continue;
            }
            cells.resize(std::max(cells.size(), column));
            cells[column - 1] = testing::collectText(cell, "t");
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Spaces the reader may set between words are no part of a field.
std::string withoutSpaces(std::string text)
{
    std::erase(text, ' ');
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
// one sheet whose rows are the line items, each field in a cell of its own
// with every digit of its amount, in the drawn order.
TEST(InvoiceExportTest, LineItemsAreRowsOfTheirOwnCells)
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
        const auto rows = sheetRows(zip->contents.at("xl/worksheets/sheet1.xml"));
        std::string read;
        for (const auto& row : rows) {
            for (const std::string& cell : row) {
                read += "[" + cell + "]";
            }
            read += "\n";
        }
        ASSERT_EQ(rows.size(), invoice.rows.size()) << read;
        for (std::size_t r = 0; r + 1 < invoice.rows.size(); ++r) {
            std::vector<std::string> found;
            for (const std::string& cell : rows[r]) {
                found.push_back(withoutSpaces(cell));
            }
            EXPECT_EQ(found, invoice.rows[r]) << read;
        }
    });
}

} // namespace
} // namespace doc::convert
