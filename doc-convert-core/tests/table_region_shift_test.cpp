// A table is read the same from a region box a few pixels off: the layout
// draws a table's box a little differently from one graph (or one scan) to
// the next, and a column or a row must not come and go with it.

#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/converter/table_box_fit.h"
#include "doc-convert-core/converter/table_box_edges.h"
#include "doc-convert-core/converter/uncovered_text.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/banded_table_grid.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_cell_detector_path.h"
#include "doc-convert-core/tests/drawn_invoice.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {
namespace {

// A table's size and where each of its cells lies and spans.
std::string gridText(const RecognizedTable& table)
{
    std::string text = std::to_string(table.rows) + "x" + std::to_string(table.cols) + ":";
    for (const TableCell& cell : table.cells) {
        text += " " + std::to_string(cell.row) + "," + std::to_string(cell.col) + "/" + std::to_string(cell.rowSpan) +
                "x" + std::to_string(cell.colSpan);
    }
    return text;
}

// The tables read from `box` as the layout's only region, as the table
// stage reads them, after the program's own adjustments of a table region
// when `adjusted`.
std::vector<RecognizedTable> readTables(CoreOnnxTableRecognizer& recognizer, const PageImage& page, const Box& box,
                                        bool adjusted)
{
    LayoutRegion region;
    region.type = "table";
    region.confidence = 0.6;
    region.bbox = box;
    std::vector<LayoutRegion> regions{region};
    if (adjusted) {
        const std::vector<Box> frames = takeInRuledTables(page, regions);
        widenTablesOverCutInk(page, regions, frames);
        keepTablesOffCutLines(page, regions);
        fitUnruledTablesToTheirRows(page, regions, frames);
    }
    std::vector<RecognizedTable> tables;
    EXPECT_EQ(recognizer.recognize(page, regions, nullptr, &tables).code, 0);
    return tables;
}

// The one table's grid read that way.
std::string readGrid(CoreOnnxTableRecognizer& recognizer, const PageImage& page, const Box& box, bool adjusted)
{
    const std::vector<RecognizedTable> tables = readTables(recognizer, page, box, adjusted);
    return tables.size() == 1 ? gridText(tables[0]) : std::to_string(tables.size()) + " tables";
}

// A sheet `width` by `height` inches at `dpi`, drawn on by `draw` turned by
// `degrees` round its middle, as a page.
PageImage turnedSheet(double width, double height, double dpi, const QColor& paper, double degrees,
                      const std::function<void(QPainter&)>& draw)
{
    testing::ensureGuiApplication();
    QImage image(static_cast<int>(width * dpi), static_cast<int>(height * dpi), QImage::Format_RGB888);
    image.fill(paper);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        painter.rotate(degrees);
        painter.translate(-image.width() / 2.0, -image.height() / 2.0);
        draw(painter);
    }
    return testing::pageFromImage(image, dpi);
}

// Moves and growths of a region box, in pixels: left, top, right, bottom.
constexpr int kShifts[][4] = {{-1, 0, 0, 0}, {3, 2, 0, 0},  {0, -5, 0, 3}, {-8, 0, 8, 0},
                              {0, 0, -6, 0}, {0, 0, 5, 8}, {8, 8, -8, -8}, {-4, -8, 4, 8}};

Box shifted(const Box& box, const int (&by)[4])
{
    return {box.x + by[0], box.y + by[1], box.width - by[0] + by[2], box.height - by[1] + by[3]};
}

std::string shiftName(const int (&by)[4])
{
    return std::to_string(by[0]) + " " + std::to_string(by[1]) + " " + std::to_string(by[2]) + " " +
           std::to_string(by[3]);
}

// A test image as an RGB page, read grey unless `grey` is false; empty
// when it cannot be read.
PageImage fixturePage(const std::string& name, double dpi, bool grey = true)
{
    const cv::Mat read =
        cv::imread(testing::testDataPath(name).string(), grey ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR);
    if (read.empty()) {
        return {};
    }
    cv::Mat rgb;
    cv::cvtColor(read, rgb, grey ? cv::COLOR_GRAY2RGB : cv::COLOR_BGR2RGB);
    PageImage page = testing::rasterPage(rgb, dpi);
    page.ownedPixels.assign(page.pixels, page.pixels + page.pixelBytes);
    page.pixels = nullptr;
    page.pixelBytes = 0;
    return page;
}

// The grid read from `box` on a grey test image, as `check` wants it, and
// the same grid from each box `moves` makes of it.
template <std::size_t N>
void expectTheSameGridFromMovedBoxes(const std::string& image, double dpi, const Box& box, const int (&moves)[N][4],
                                     bool adjusted, const std::function<void(const std::string&)>& check)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const PageImage page = fixturePage(image, dpi);
    ASSERT_GT(page.width, 0);
    const std::string expected = readGrid(recognizer, page, box, adjusted);
    check(expected);
    for (const auto& by : moves) {
        SCOPED_TRACE(shiftName(by));
        EXPECT_EQ(readGrid(recognizer, page, shifted(box, by), adjusted), expected);
    }
}

// A drawn till slip (unruled, 300 dpi) from its line over the dashed rule
// to its total under the other, read from the box the layout drew around
// the items and from that box moved or grown by one to eight pixels: the
// same five rows of four cells. The quantities' narrow column was lost
// whenever the detector gave it no box, the dashed rules' ink passing for
// text in the gutters, and a strip along a dashed rule the box took in
// was read as a row.
TEST(TableRegionShiftTest, TillSlipItemsReadTheSameFromABoxAFewPixelsOff)
{
    expectTheSameGridFromMovedBoxes("till_slip_items_300.png", 300.0, {0, 88, 916, 270}, kShifts, false,
                                    [](const std::string& grid) {
                                        EXPECT_EQ(grid.substr(0, 4), "5x4:");
                                        EXPECT_EQ(grid.find("x2"), std::string::npos) << grid;
                                    });
}

// The invoice's line items from a box over the grid moved or grown by up
// to eight pixels, and from one whose top reaches up over the foot of the
// parties' labels printed one character a line in the box above: always
// the grid's five rows of six cells, no row of the labels' last characters
// over the head.
TEST(TableRegionShiftTest, InvoiceItemsReadTheSameFromABoxAFewPixelsOff)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    testing::forEachDrawnInvoice({testing::kInvoiceInks[1]}, [&](const testing::DrawnInvoice& invoice, double dpi) {
        const Box box{invoice.tableX, invoice.tableY, invoice.tableWidth, invoice.tableHeight};
        const std::string expected = readGrid(recognizer, invoice.image, box, true);
        ASSERT_EQ(expected.substr(0, 4), "5x6:");
        for (const auto& by : kShifts) {
            SCOPED_TRACE(shiftName(by));
            EXPECT_EQ(readGrid(recognizer, invoice.image, shifted(box, by), true), expected);
        }
        for (const double reach : {0.06, 0.12}) {
            SCOPED_TRACE("top " + std::to_string(reach) + " in over the labels");
            const Box over{box.x, box.y - reach * dpi, box.width, box.height + reach * dpi};
            EXPECT_EQ(readGrid(recognizer, invoice.image, over, true), expected);
        }
    });
}

// An office invoice's items (set by a word processor at 200 dpi), ruled
// only under their head, with the subtotal lines set right under the last
// item no further below it than the items stand apart, read from boxes that
// run up to 30 pixels past the text on any side (the first two as two
// layout graphs drew them): always the head and six items, the subtotal no
// row, and the grid read from the box round the ink alone. The subtotal
// came in as a row, and the description's last words went to a column of
// their own, as soon as the box took in more paper.
TEST(TableRegionShiftTest, UnruledItemsReadTheSameFromABoxGrownOverTheSubtotal)
{
    // Left, top, right, bottom moves of the box round the items' ink (head
    // to last item; the subtotal starts 8 pixels under it).
    constexpr int kGrown[][4] = {{0, -26, 14, 23},    {2, -15, 26, 26},   {-25, -25, 25, 25},
                                 {-10, -10, 30, 30}, {-30, -15, 10, 25}, {-4, -4, 4, 4}};
    expectTheSameGridFromMovedBoxes("office_invoice_items_200.png", 200.0, {158, 92, 1416, 261}, kGrown, true,
                                    [](const std::string& grid) { EXPECT_EQ(grid.substr(0, 2), "7x") << grid; });
}

// Two more forms an office suite set (office_expense_claim.html and
// office_bank_statement.html through LibreOffice, 200 dpi), read from the
// boxes the layout drew: the expense claim's note label and note each one
// cell down its six rows of items, which are ruled only over the left half
// of the box; the statement's six columns, its debit and credit amounts
// apart, under rules over and under its head alone; an account's statement's
// income and spending columns.
TEST(TableRegionShiftTest, AnOfficeExpenseClaimAndBankStatementReadInTheirCells)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const std::string claim = readGrid(recognizer, fixturePage("office_expense_claim_200.png", 200.0),
                                       {137, 49, 1439, 651}, true);
    EXPECT_EQ(claim.substr(0, 4), "7x4:") << claim;
    EXPECT_NE(claim.find(" 0,2/6x1"), std::string::npos) << claim;
    EXPECT_NE(claim.find(" 0,3/6x1"), std::string::npos) << claim;
    const std::string statement = readGrid(recognizer, fixturePage("office_bank_statement_200.png", 200.0),
                                           {156, 64, 1421, 687}, true);
    EXPECT_EQ(statement.substr(0, 4), "9x6:") << statement;
    // An account's statement ruled under its head only
    // (office_account_statement.html): income and spending set apart under
    // their heads, each balance a space before the other party's name, the
    // totals' line in the box. The detector gave four columns, income and
    // spending one, its edges cutting the balances' words: the ink's gutters
    // its heads stand either side of are the columns, and so is the paper
    // every right-aligned balance and left-aligned name meet, under heads run
    // together ("余额对方户名"), each head a cell of its own.
    const std::string account = readGrid(recognizer, fixturePage("office_account_statement_200.png", 200.0),
                                         {36, 34, 1422, 419}, true);
    EXPECT_EQ(account.substr(0, 4), "9x6:") << account;
    EXPECT_NE(account.find(" 0,4/1x1 0,5/1x1"), std::string::npos) << account;
    // At 300 dpi the two heads leave no more than a pixel between them.
    const std::string finer = readGrid(recognizer, fixturePage("office_account_statement_300.png", 300.0),
                                       {40, 40, 2160, 670}, true);
    EXPECT_EQ(finer.substr(0, 4), "8x6:") << finer;
    EXPECT_NE(finer.find(" 0,4/1x1 0,5/1x1"), std::string::npos) << finer;
    // The same statement set in WenQuanYi Zen Hei at 10.5 pt, the heads
    // "余额对方户名" touching, no paper between them: the balances and
    // the names, every row's ends apart, are columns all the same (income
    // and spending, which no gutter parts there, stay one).
    const std::string zenhei = readGrid(recognizer, fixturePage("office_account_statement_zenhei_200.png", 200.0),
                                        {56, 51, 1422, 420}, true);
    EXPECT_EQ(zenhei.substr(0, 4), "9x5:") << zenhei;
}

// A hotel's folio and a bank's statement of account an office suite set
// (office_hotel_folio.html and office_statement_of_account.html through
// LibreOffice, 200 dpi), unruled, the guest's or the account's fields over
// the items' head as far apart as the items stand, and the layout's box
// round both. The fields are no rows of the table: the detector's columns
// cut their words ("Opening Bala" | "ance", "Arrival: 21/12/202" | "26").
// So are another folio's fields, set in columns of their own under the
// hotel's name and address the box took in too (office_folio_letterhead.html):
// they set the items' columns by theirs.
TEST(TableRegionShiftTest, FieldsOverAnUnruledTablesHeadAreNoRowsOfIt)
{
    struct Case {
        const char* image;
        Box box;              // as the layout drew it
        double fieldsBottom;  // the last field's ink
        double headTop;       // the head's ink
        double itemsBottom;   // the last item's ink
    };
    const Case cases[] = {
        {"office_hotel_folio_200.png", {60, 52, 1413, 1113}, 235, 299, 1006},
        {"office_statement_of_account_200.png", {62, 49, 1408, 933}, 160, 289, 980},
        {"office_folio_letterhead_200.png", {52, 69, 1458, 1059}, 331, 448, 980},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const PageImage page = fixturePage(c.image, 200.0);
        ASSERT_GT(page.width, 0);
        LayoutRegion region;
        region.type = "table";
        region.bbox = c.box;
        std::vector<LayoutRegion> regions{region};
        fitUnruledTablesToTheirRows(page, regions, {});
        const Box& fitted = regions.front().bbox;
        EXPECT_GT(fitted.y, c.fieldsBottom);
        EXPECT_LE(fitted.y, c.headTop);
        EXPECT_GE(fitted.y + fitted.height, c.itemsBottom);
    }
}

// The same folio's foot: the detector ran "Total Credits" and "Balance
// Due", each with its figure, into one row, and with its rows unlike the
// ink's, the ink's columns went unread: "Charges" and "Credits" were one
// column, the guest's payment among the charges. Each line of the foot is
// a row, and the head parts the two columns.
TEST(TableRegionShiftTest, AFoliosChargesAndCreditsAreColumnsApart)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const std::string folio =
        readGrid(recognizer, fixturePage("office_hotel_folio_200.png", 200.0), {60, 52, 1413, 1113}, true);
    EXPECT_EQ(folio.substr(0, 5), "11x4:") << folio;
}

// The items of the folio whose fields stand in columns of their own: the
// detector boxed a column on the paper right of the items' names, cutting
// the longest ("Room charge –" | "– Deluxe Sea View"), and one over both the
// charges and the credits, as many columns as the ink's gutters make. The
// columns are the gutters': the names whole, the charges and the credits
// apart.
//
// Its scan (the items, office_folio_items_scan_200.jpg): the detector boxed
// one word of the head alone, over the rule under it, and the head was
// dropped as a caption, the charges and the credits one column under no
// head. A line of words set far apart over that rule is the head.
TEST(TableRegionShiftTest, AFoliosItemsStandInTheColumnsTheirGuttersMake)
{
    const struct {
        const char* image;
        Box box;
        double namesFrom;
        double namesTo;
        double figuresApartFrom;
        double figuresApartTo;
        int rows;
    } cases[] = {
        {"office_folio_letterhead_200.png", {52, 69, 1458, 1059}, 335, 690, 1303, 1433, 9},
        {"office_folio_items_scan_200.jpg", {30, 40, 1430, 620}, 285, 640, 1250, 1370, 9},
    };
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const std::vector<RecognizedTable> tables = readTables(recognizer, fixturePage(c.image, 200.0), c.box, true);
        ASSERT_EQ(tables.size(), 1u);
        std::vector<double> edges;
        for (const TableCell& cell : tables[0].cells) {
            if (cell.colSpan == 1) {
                edges.push_back(cell.bbox.x);
            }
        }
        const auto edgeWithin = [&](double from, double to) {
            return std::any_of(edges.begin(), edges.end(), [&](double x) { return x > from && x < to; });
        };
        EXPECT_EQ(tables[0].rows, c.rows);
        EXPECT_EQ(tables[0].cols, 4);
        EXPECT_FALSE(edgeWithin(c.namesFrom, c.namesTo));
        EXPECT_TRUE(edgeWithin(c.figuresApartFrom, c.figuresApartTo)); // between the charges and the credits
    }
}

// A purchase order an office suite set in red rules, photographed twice
// (office_purchase_order.html, 200 dpi): its head's amount spans two
// columns over a short rule. In the detector's blank boxes under the
// items' text, the grain of paper the light's fall-off darkened, and
// pieces of column rules the photograph leant more than their masks
// follow, passed for rows the rules leave out: the detector's path read
// the order with blank rows between its items and its head's spans lost.
// The rules' cells are the table.
TEST(TableRegionShiftTest, APhotographedPurchaseOrderIsReadAsItsRulesMakeIt)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const std::pair<const char*, Box> photos[] = {{"office_purchase_order_photo_200.jpg", {17, 14, 1430, 643}},
                                                  {"office_purchase_order_photo2_200.jpg", {100, 100, 1430, 643}}};
    for (const auto& [photo, box] : photos) {
        SCOPED_TRACE(photo);
        const std::string grid = readGrid(recognizer, fixturePage(photo, 200.0, false), box, true);
        EXPECT_EQ(grid.substr(0, 4), "7x7:") << grid;
        EXPECT_NE(grid.find(" 0,0/2x1"), std::string::npos) << grid;
        EXPECT_NE(grid.find(" 0,5/1x2"), std::string::npos) << grid;
    }
}

// A leave form an office suite set (office_leave_form.html, 200 dpi), as
// printed and photographed: its labels and values boxed apart by rules down
// that part only the rows holding them, under a head row cut six ways. Only
// the rules down its whole height were columns, so the form was read in two,
// its name, department and staff number in one cell.
TEST(TableRegionShiftTest, ALeaveFormsBoxesPartedOverTheirOwnRowsAreItsCells)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const std::pair<const char*, Box> copies[] = {{"office_leave_form_200.png", {55, 23, 1423, 779}},
                                                  {"office_leave_form_photo_200.jpg", {72, 48, 1435, 788}}};
    for (const auto& [copy, box] : copies) {
        SCOPED_TRACE(copy);
        const std::string grid = readGrid(recognizer, fixturePage(copy, 200.0, false), box, true);
        EXPECT_EQ(grid.substr(0, 4), "8x6:") << grid;
        for (const char* cell : {" 0,5/1x1", " 1,3/1x3", " 2,1/1x5", " 5,1/1x2", " 5,4/1x2"}) {
            EXPECT_NE(grid.find(cell), std::string::npos) << cell << " in " << grid;
        }
    }
}

// An English invoice's items an office suite set half the page wide
// (office_english_invoice.html, 200 dpi), in a table region the layout drew
// on over the blank paper to its right: the detector's box of the filled
// head row ran to the region's side, past the rules, and the rules' reading
// was refused. The detector's path then read an empty column and blank rows
// under the items' two-line description.
TEST(TableRegionShiftTest, ANarrowTablesRegionOverBlankPaperIsReadAsItsRulesMakeIt)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const std::string grid = readGrid(recognizer, fixturePage("office_english_invoice_items_200.png", 200.0, false),
                                      {155, 18, 1280, 758}, true);
    EXPECT_EQ(grid.substr(0, 4), "8x5:") << grid;
    EXPECT_NE(grid.find(" 5,0/1x4"), std::string::npos) << grid;
}

// Office forms read as their rules make them, from the layout's region:
// - a remittance slip's three boxes, each its own table set under the last
//   (the payer's and payee's, the amount's, the banks'), where their rules
//   meet in pairs. The amount's label and its words span its two rows; its
//   digit boxes are ruled apart over those rows only, their heads over
//   their figures by a rule between the boxes alone. Each rule down ends on
//   the nearer rule of a pair, off the pair's middle; the rule between heads
//   and figures meets only those boxes' rules.
// - a bank's receipt scanned turned half a degree, its line of fields set a
//   few pixels under the table's foot: the layout's region ends two pixels
//   past the box round the turned rules, over the line's top. Read so, the
//   line was a row of the grid, the parties' labels lost their spans over
//   three rows and "记账柜员：00391" its text; the region ends at the box.
TEST(TableRegionShiftTest, OfficeFormsAreReadAsTheirRulesMakeThem)
{
    struct Case {
        const char* fixture;
        Box region;
        std::string size;
        std::vector<std::string> spans;
        std::size_t fifthRowCells; // 0: not counted
    };
    const Case cases[] = {
        {"office_remittance_300.png", {50, 55, 2145, 960}, "7x20:", {" 3,0/2x1 3,1/2x6 "}, 11},
        {"office_bank_receipt_scan_300.jpg", {38, 36, 2149, 1036}, "8x6: ", {" 0,0/3x1 ", " 0,3/3x1 "}, 0},
    };
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string grid = readGrid(recognizer, fixturePage(c.fixture, 300.0), c.region, true);
        EXPECT_EQ(grid.substr(0, c.size.size()), c.size) << grid;
        for (const std::string& span : c.spans) {
            EXPECT_NE(grid.find(span), std::string::npos) << span << " in " << grid;
        }
        if (c.fifthRowCells > 0) {
            std::size_t cells = 0;
            for (std::size_t at = grid.find(" 4,"); at != std::string::npos; at = grid.find(" 4,", at + 1)) {
                ++cells;
            }
            EXPECT_EQ(cells, c.fifthRowCells) << grid;
        }
    }
}

// The expense claim's box is a grid of its own, its short rules across its
// rows: a table region the layout drew on past the box's foot, over the
// signers' line under it (as on a scan of the claim), ends at the box, and
// the signers are read as text. Left running over them, the region's cells
// went past the rules, the rules' cells were refused, and the items were
// read with the note cut into rows.
TEST(TableRegionShiftTest, AnExpenseClaimsRegionOverItsSignersEndsAtItsBox)
{
    const PageImage page = fixturePage("office_expense_claim_200.png", 200.0);
    ASSERT_GT(page.width, 0);
    LayoutRegion region;
    region.type = "table";
    region.confidence = 0.45;
    region.bbox = {127, 44, 1458, 685};
    std::vector<LayoutRegion> regions{region};
    const std::vector<Box> frames = takeInRuledTables(page, regions);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_NEAR(regions[0].bbox.y + regions[0].bbox.height, frames[0].y + frames[0].height, 4.0);
    EXPECT_LT(regions[0].bbox.y + regions[0].bbox.height, 706.0);
}

constexpr double kItemsDpi = 150.0;
constexpr int kItemRows = 7; // a head and six items
constexpr int kItemRowHeight = 24;
constexpr int kItemsTop = 60;
constexpr int kItemsLeft = 60;

// A drawn table of three columns at 150 dpi, its even rows on a grey
// band when `striped`; as a scanner gives it back when `scanned`: letters
// blurred, the light falling off across the sheet, a little noise.
cv::Mat itemsPage(bool striped, bool scanned)
{
    cv::Mat grey(kItemsTop + kItemRows * kItemRowHeight + 60, 760, CV_8UC1, cv::Scalar(250));
    for (int row = 0; row < kItemRows; ++row) {
        const int y = kItemsTop + row * kItemRowHeight;
        if (striped && row % 2 == 1) {
            cv::rectangle(grey, cv::Rect(kItemsLeft, y, 620, kItemRowHeight), cv::Scalar(212), cv::FILLED);
        }
        const std::string n = std::to_string(row + 1);
        cv::putText(grey, row == 0 ? "Description" : "Item number " + n, {kItemsLeft + 6, y + 17},
                    cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(35), 2, cv::LINE_AA);
        cv::putText(grey, row == 0 ? "Qty" : n, {kItemsLeft + 330, y + 17}, cv::FONT_HERSHEY_SIMPLEX, 0.5,
                    cv::Scalar(35), 2, cv::LINE_AA);
        cv::putText(grey, row == 0 ? "Amount" : n + "40.00", {kItemsLeft + 530, y + 17}, cv::FONT_HERSHEY_SIMPLEX, 0.5,
                    cv::Scalar(35), 2, cv::LINE_AA);
    }
    if (scanned) {
        cv::GaussianBlur(grey, grey, cv::Size(0, 0), 1.3);
        cv::Mat light(grey.size(), CV_32F);
        for (int y = 0; y < light.rows; ++y) {
            for (int x = 0; x < light.cols; ++x) {
                light.at<float>(y, x) = 1.0f - 0.22f * static_cast<float>(x) / light.cols -
                                        0.06f * static_cast<float>(y) / light.rows;
            }
        }
        cv::Mat level;
        grey.convertTo(level, CV_32F);
        cv::Mat noise(grey.size(), CV_32F);
        cv::RNG rng(7);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, 3.0);
        level = level.mul(light) + noise;
        level.convertTo(grey, CV_8U);
    }
    cv::Mat rgb;
    cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    return rgb;
}

// An unruled table's box is drawn in to its ink, and a striped one's to its
// stripes, whatever paper the layout's box takes in round them; a scan's
// blurred letters and falling light are no stripes. They passed for a
// shaded table, and the scan's box was left as the layout drew it.
TEST(TableRegionShiftTest, TableBoxesAreDrawnInToTheirInkAndStripes)
{
    struct Case {
        const char* name;
        bool striped;
        bool scanned;
    };
    const Case cases[] = {
        {"plain paper", false, false},
        {"scanned", false, true},
        {"striped", true, false},
        {"striped and scanned", true, true},
    };
    // The layout's box, 30 pixels of paper round the table on every side.
    const Box loose{kItemsLeft - 30.0, kItemsTop - 30.0, 620 + 60.0, kItemRows * kItemRowHeight + 60.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat rgb = itemsPage(c.striped, c.scanned);
        const PageImage page = testing::rasterPage(rgb, kItemsDpi);
        LayoutRegion region;
        region.type = "table";
        region.bbox = loose;
        std::vector<LayoutRegion> regions{region};
        fitUnruledTablesToTheirRows(page, regions, {});
        const Box& box = regions[0].bbox;
        // The first letters stand 6 pixels in from the stripes' edge, the
        // head's caps 10 over its base line; a hundredth of an inch round.
        EXPECT_GE(box.x, kItemsLeft - 3);
        EXPECT_LE(box.x, kItemsLeft + 8);
        EXPECT_NEAR(box.y, kItemsTop + 7, 4);
        if (c.striped) {
            EXPECT_NEAR(box.x + box.width, kItemsLeft + 620, 6); // a blurred stripe's edge
        } else {
            EXPECT_LT(box.x + box.width, kItemsLeft + 620 - 20);
        }
        EXPECT_LT(box.height, loose.height - 40);
    }
}

// The same drawn tables through the table stage, from the layout's loose
// box and from it moved or grown by up to eight pixels: a head and six
// items in three columns every time. On a scan the detector parted the
// items' words into columns of their own, and on the striped table it read
// the stripes as rows and lost a column, each with the box's few pixels.
TEST(TableRegionShiftTest, DrawnItemsReadTheSameGridFromMovedBoxes)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const Box loose{kItemsLeft - 30.0, kItemsTop - 30.0, 620 + 60.0, kItemRows * kItemRowHeight + 60.0};
    for (const bool striped : {false, true}) {
        for (const bool scanned : {false, true}) {
            SCOPED_TRACE(std::string(striped ? "striped" : "plain") + (scanned ? ", scanned" : ""));
            const cv::Mat rgb = itemsPage(striped, scanned);
            const PageImage page = testing::rasterPage(rgb, kItemsDpi);
            const std::string expected = readGrid(recognizer, page, loose, true);
            ASSERT_EQ(expected.substr(0, 4), "7x3:");
            EXPECT_EQ(expected.find("x2"), std::string::npos) << expected;
            for (const auto& by : kShifts) {
                SCOPED_TRACE(shiftName(by));
                EXPECT_EQ(readGrid(recognizer, page, shifted(loose, by), true), expected);
            }
        }
    }
}

// A striped table whose head row is a dark band with light words centred
// over their columns, each of four ideographs a small blank apart, above
// figures set right in their columns: the gutter the figures leave runs
// under the next column's head, and its edge went into the blank between
// that head's first two ideographs, one of them then read in the cell
// beside it. Every head word lies whole in its own cell.
TEST(TableRegionShiftTest, ADarkHeadsWordsStayWholeInTheirCells)
{
    constexpr int kLeft = 20;
    constexpr int kColumn = 150;
    constexpr int kRow = 30;
    constexpr int kGlyph = 16;
    constexpr int kGap = 2;
    constexpr int kWord = 4 * kGlyph + 3 * kGap;
    cv::Mat rgb(6 * kRow + 40, kLeft + 4 * kColumn + 20, CV_8UC3, cv::Scalar(250, 250, 250));
    const auto top = [](int row) { return 20 + row * kRow; };
    cv::rectangle(rgb, cv::Rect(kLeft, top(0), 4 * kColumn, kRow), cv::Scalar(68, 114, 196), cv::FILLED);
    for (int c = 0; c < 4; ++c) {
        const int from = kLeft + c * kColumn + (kColumn - kWord) / 2;
        for (int g = 0; g < 4; ++g) {
            cv::rectangle(rgb, cv::Rect(from + g * (kGlyph + kGap), top(0) + 7, kGlyph, kGlyph),
                          cv::Scalar(255, 255, 255), cv::FILLED);
        }
    }
    for (int row = 1; row <= 5; ++row) {
        if (row % 2 == 0) {
            cv::rectangle(rgb, cv::Rect(kLeft, top(row), 4 * kColumn, kRow), cv::Scalar(221, 229, 243), cv::FILLED);
        }
        const int y = top(row) + 8;
        // A quarter's name set left, an amount, a percentage and a profit set right.
        cv::rectangle(rgb, cv::Rect(kLeft + 8, y, kWord, 14), cv::Scalar(30, 30, 30), cv::FILLED);
        constexpr std::array<std::array<int, 2>, 3> kFigures{{{1, 44}, {2, 30}, {3, 30}}};
        for (const auto& [column, width] : kFigures) {
            const int right = kLeft + (column + 1) * kColumn - 8;
            cv::rectangle(rgb, cv::Rect(right - width, y, width, 14), cv::Scalar(30, 30, 30), cv::FILLED);
        }
    }
    const std::vector<Box> cells = bandedTableCells(tableRulingOf(rgb), 0, 0);
    ASSERT_EQ(cells.size(), 24u);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const double from = kLeft + c * kColumn + (kColumn - kWord) / 2;
        EXPECT_LE(cells[c].x, from);
        EXPECT_GE(cells[c].x + cells[c].width, from + kWord);
    }
}

// A striped table whose stripe a photograph's light broke in two across
// the middle of its line reads that stripe as one row, its line whole in
// its cells, as with whole stripes.
TEST(TableRegionShiftTest, AStripeBrokenAcrossItsLineIsOneRow)
{
    constexpr int kLeft = 20;
    constexpr int kColumn = 150;
    constexpr int kRow = 30;
    const auto top = [](int row) { return 20 + row * kRow; };
    const auto cellsOf = [&](bool broken) {
        cv::Mat rgb(6 * kRow + 40, kLeft + 4 * kColumn + 20, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(rgb, cv::Rect(kLeft, top(0), 4 * kColumn, kRow), cv::Scalar(68, 114, 196), cv::FILLED);
        for (int c = 0; c < 4; ++c) {
            cv::rectangle(rgb, cv::Rect(kLeft + c * kColumn + 40, top(0) + 7, 70, 16), cv::Scalar(255, 255, 255),
                          cv::FILLED);
        }
        for (int row = 1; row <= 5; ++row) {
            if (row % 2 == 0) {
                cv::rectangle(rgb, cv::Rect(kLeft, top(row), 4 * kColumn, kRow), cv::Scalar(200, 212, 228),
                              cv::FILLED);
            }
            if (broken && row == 4) {
                cv::rectangle(rgb, cv::Rect(kLeft, top(row) + 14, 4 * kColumn, 7), cv::Scalar(250, 250, 250),
                              cv::FILLED);
            }
            // Words of three letters, each a stroked box.
            for (int c = 0; c < 4; ++c) {
                for (int g = 0; g < 3; ++g) {
                    cv::rectangle(rgb, cv::Rect(kLeft + c * kColumn + 40 + 14 * g, top(row) + 8, 11, 14),
                                  cv::Scalar(30, 30, 30), 2);
                }
            }
        }
        return bandedTableCells(tableRulingOf(rgb), 0, 0);
    };
    const std::vector<Box> whole = cellsOf(false);
    const std::vector<Box> broken = cellsOf(true);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(broken.size(), whole.size());
    for (const Box& cell : broken) {
        if (cell.y <= top(4) + 15 && cell.y + cell.height > top(4) + 15) {
            EXPECT_LE(cell.y, top(4) + 8);
            EXPECT_GE(cell.y + cell.height, top(4) + 22);
        }
    }
}

// A statement striped in a pale tint of its bank's colour (a beige whose
// grey is scarcely under the paper's, though its blue channel is well
// under) reads as its stripes make it, on a clean page and through a
// photograph's grain; the grain alone on unstriped paper is no stripes.
// The beige stripes were taken for paper and the rows ran together.
TEST(TableRegionShiftTest, StripesOfAPaleColourAreRows)
{
    constexpr int kLeft = 20;
    constexpr int kColumn = 150;
    constexpr int kRow = 30;
    constexpr int kRows = 8;
    const auto top = [](int row) { return 20 + row * kRow; };
    const auto statement = [&](bool striped, double grain) {
        cv::Mat rgb(kRows * kRow + 40, kLeft + 4 * kColumn + 20, CV_8UC3, cv::Scalar(255, 255, 255));
        for (int row = 0; row < kRows; ++row) {
            if (striped && row % 2 == 1) {
                cv::rectangle(rgb, cv::Rect(kLeft, top(row), 4 * kColumn, kRow), cv::Scalar(243, 236, 229),
                              cv::FILLED);
            }
            for (int c = 0; c < 4; ++c) {
                for (int g = 0; g < 3; ++g) {
                    cv::rectangle(rgb, cv::Rect(kLeft + c * kColumn + 40 + 14 * g, top(row) + 8, 11, 14),
                                  cv::Scalar(30, 30, 30), 2);
                }
            }
        }
        if (grain > 0.0) {
            cv::Mat noise(rgb.size(), CV_16SC3);
            cv::RNG rng(11);
            rng.fill(noise, cv::RNG::NORMAL, 0.0, grain);
            cv::Mat level;
            rgb.convertTo(level, CV_16SC3);
            level += noise;
            level.convertTo(rgb, CV_8UC3);
        }
        return rgb;
    };
    cv::Mat grey;
    cv::cvtColor(statement(true, 0.0), grey, cv::COLOR_RGB2GRAY);
    ASSERT_GT(grey.at<std::uint8_t>(top(1) + 2, kLeft + 2), 255 - 20) << "the stripe's grey is near the paper's";
    struct Case {
        const char* name;
        bool striped;
        double grain;
        std::size_t cells;
    };
    const Case cases[] = {
        {"pale stripes", true, 0.0, kRows * 4},
        {"pale stripes, grain", true, 4.0, kRows * 4},
        {"grain alone", false, 4.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Box> cells = bandedTableCells(tableRulingOf(statement(c.striped, c.grain)), 0, 0);
        ASSERT_EQ(cells.size(), c.cells);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int row = static_cast<int>(i / 4);
            EXPECT_LE(cells[i].y, top(row) + 8) << "cell " << i;
            EXPECT_GE(cells[i].y + cells[i].height, top(row) + 22) << "cell " << i;
        }
    }
}

// A wide statement in stripes at `dpi`, a rule over and under its head and
// under its last row but none down: the head and six rows in four columns,
// from 0.5 to 9 inches across and 0.6 to 2.14 down.
constexpr int kStatementRows = 7;

void drawStripedStatement(QPainter& painter, double dpi, const QColor& stripe = QColor(236, 240, 248))
{
    const double columns[] = {0.5, 2.0, 5.0, 7.0, 9.0};
    const char* rows[][4] = {{"交易日期", "对方户名", "支出", "余额"},
                             {"2026-03-01", "杭州中科信息技术有限", "5291.92", "70039.63"},
                             {"2026-09-22", "青岛长青网络科技有限", "29.95", "70009.68"},
                             {"2026-12-12", "厦门嘉禾文化传媒有限", "5234.74", "64774.94"},
                             {"2026-09-27", "青岛宏图建筑工程有限", "4112.51", "60662.43"},
                             {"2026-07-08", "武汉联创物流有限公司", "5400.35", "55262.08"},
                             {"2026-05-07", "长沙瑞丰餐饮管理有限", "4490.83", "50771.25"}};
    const double top = 0.6;
    const double pitch = 0.22;
    for (int r = 1; r < kStatementRows; r += 2) {
        painter.fillRect(QRectF(columns[0] * dpi, (top + r * pitch) * dpi, (columns[4] - columns[0]) * dpi, pitch * dpi),
                         stripe);
    }
    painter.setPen(QPen(QColor(30, 30, 30), 0.012 * dpi));
    for (const double y : {top, top + pitch, top + kStatementRows * pitch}) {
        painter.drawLine(QPointF(columns[0] * dpi, y * dpi), QPointF(columns[4] * dpi, y * dpi));
    }
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(static_cast<int>(9.0 * dpi / 72.0 + 0.5));
    painter.setFont(font);
    for (int r = 0; r < kStatementRows; ++r) {
        const double baseline = top + pitch * r + 0.15;
        for (int c = 0; c < 4; ++c) {
            painter.drawText(QPointF((columns[c] + 0.08) * dpi, baseline * dpi), QString::fromUtf8(rows[r][c]));
        }
    }
}

// The statement's sheet at `dpi` in stripes of `stripe`, turned by
// `degrees`, with `more` drawn over it.
PageImage statementSheet(double dpi, double degrees, const QColor& stripe = QColor(236, 240, 248),
                         const std::function<void(QPainter&)>& more = {})
{
    return turnedSheet(9.5, 2.6, dpi, QColor(252, 252, 250), degrees, [&](QPainter& painter) {
        drawStripedStatement(painter, dpi, stripe);
        if (more) {
            more(painter);
        }
    });
}

// A grid read with `size` rows and columns ("7x4:"), no cell spanning two.
void expectUnspannedGrid(const std::string& grid, std::string_view size)
{
    EXPECT_EQ(grid.substr(0, size.size()), size) << grid;
    EXPECT_EQ(grid.find("x2"), std::string::npos) << grid;
    EXPECT_EQ(grid.find("2x"), std::string::npos) << grid;
}

// The statement read in its rows: seven of four cells each, none spanning.
void expectStatementRows(const std::string& grid)
{
    expectUnspannedGrid(grid, "7x4:");
}

// Photographed turned by under a degree, the statement's rows drift over its
// width by most of a line's height, and read straight across they ran into
// each other (rows gained or lost, a column of its own for a stripe's end);
// its last row and closing rule, drifting into one band, were cut off as a
// line under the table. It reads in its rows, as set straight.
TEST(TableRegionShiftTest, AStripedStatementTurnedUnderADegreeReadsInItsRows)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const double dpi = 200.0;
    for (const double degrees : {0.0, 0.6, 0.8, -0.7, -0.9}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        const PageImage page = statementSheet(dpi, degrees);
        const Box box{0.4 * dpi, 0.5 * dpi, 8.7 * dpi, (kStatementRows * 0.22 + 0.2) * dpi};
        expectStatementRows(readGrid(recognizer, page, box, true));
    }
}

// A piece of text as it is set: its left and baseline.
struct SetText {
    const char* text;
    double x;
    double baseline;
};

// The statement's dates printed over its table, inside the layout's box: a
// line over the rule over the head, no row of the table. Read as one, its
// cells cut the dates in three. So are three lines over it: an invoice's
// title in two scripts set centred over its customer's fields.
TEST(TableRegionShiftTest, TheLinesOverAStatementsFramedHeadAreNoRowsOfIt)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const double dpi = 200.0;
    const std::vector<std::vector<SetText>> cases = {
        {{"起止日期：2026-01-24 至 2026-03-23", 0.5, 0.48}},
        {{"对 账 单  STATEMENT", 3.6, 0.16},
         {"户名：杭州云帆信息科技有限公司", 0.5, 0.32},
         {"起止日期：2026-01-24 至 2026-03-23", 0.5, 0.48}},
    };
    for (const std::vector<SetText>& lines : cases) {
        SCOPED_TRACE(std::to_string(lines.size()) + " lines over the head");
        const PageImage page = statementSheet(dpi, 0.0, QColor(236, 240, 248), [&](QPainter& painter) {
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(static_cast<int>(9.0 * dpi / 72.0 + 0.5));
            painter.setFont(font);
            painter.setPen(QColor(30, 30, 30));
            for (const SetText& line : lines) {
                painter.drawText(QPointF(line.x * dpi, line.baseline * dpi), QString::fromUtf8(line.text));
            }
        });
        const double top = lines.size() > 1 ? 0.02 : 0.3;
        const Box box{0.4 * dpi, top * dpi, 8.7 * dpi, (kStatementRows * 0.22 + 0.7 - top) * dpi};
        expectStatementRows(readGrid(recognizer, page, box, true));
    }
}

// The layout's box over a statement in pink stripes stopping short of its
// last row: that row, closed by the rule under it, is the table's, and the
// statement reads in its seven rows. Left out, it was read as a line of
// text under the table, its cells run together.
TEST(TableRegionShiftTest, AStripedStatementsLastRowTheBoxStopsShortOfIsItsRow)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const double dpi = 200.0;
    const PageImage page = statementSheet(dpi, 0.0, QColor(246, 224, 226)); // a bank's pink
    const double closingRule = (0.6 + kStatementRows * 0.22) * dpi;
    LayoutRegion region;
    region.type = "table";
    region.bbox = {0.4 * dpi, 0.5 * dpi, 8.7 * dpi, (6 * 0.22 + 0.11) * dpi};
    std::vector<LayoutRegion> regions{region};
    fitUnruledTablesToTheirRows(page, regions, {});
    EXPECT_GE(regions[0].bbox.y + regions[0].bbox.height, closingRule);
    expectStatementRows(readGrid(recognizer, page, region.bbox, true));
}

// Synthetic rasters of an unruled table's text as dark bars, rows 40 high.
cv::Mat paperWithWords(int width, int height, const std::vector<std::array<int, 3>>& words)
{
    cv::Mat rgb(height, width, CV_8UC3, cv::Scalar(250, 250, 250));
    for (const auto& [x0, x1, row] : words) {
        cv::rectangle(rgb, cv::Rect(x0, 10 + 40 * row + 12, x1 - x0, 16), cv::Scalar(30, 30, 30), cv::FILLED);
    }
    return rgb;
}

void drawDashes(cv::Mat& rgb, int y, int from, int to)
{
    for (int x = from; x + 8 <= to; x += 13) {
        cv::rectangle(rgb, cv::Rect(x, y, 8, 3), cv::Scalar(30, 30, 30), cv::FILLED);
    }
}

// A till's items drawn as glyphs (stroked boxes a pitch of 16 apart): a
// head and six rows from `top`, rows 40 high, names from 20, quantities
// ending at 200, prices and amounts ending `gap` after the column before;
// row 3's name is two words. `linesOver` short lines stand over the head
// with a dashed rule under them, as a slip's date and till number do.
struct DrawnTill {
    cv::Mat rgb;
    int top = 0;
    int priceRight = 0;
    int amountRight = 0;
};

DrawnTill drawTill(int gap, int linesOver = 0)
{
    DrawnTill till;
    till.top = 10 + 40 * linesOver;
    till.priceRight = 200 + gap + 78;
    till.amountRight = till.priceRight + gap + 98;
    std::vector<std::array<int, 3>> words = {{20, 68, 0}, {184, 200, 0}, {till.priceRight - 48, till.priceRight, 0},
                                             {till.amountRight - 48, till.amountRight, 0}};
    for (int row = 1; row <= 6; ++row) {
        const int nameRight = 20 + 48 + 16 * (row % 4);
        if (row == 3) {
            words.push_back({20, 52, row});
            words.push_back({70, nameRight, row});
        } else {
            words.push_back({20, nameRight, row});
        }
        words.push_back({184, 200, row});
        words.push_back({till.priceRight - 78 + 16 * (row % 2), till.priceRight, row});
        words.push_back({till.amountRight - 98 + 16 * (row % 3), till.amountRight, row});
    }
    for (int line = 0; line < linesOver; ++line) {
        words.push_back({20, 180 - 60 * line, line - linesOver});
    }
    till.rgb = cv::Mat(till.top + 290, till.amountRight + 30, CV_8UC3, cv::Scalar(250, 250, 250));
    for (const auto& [x0, x1, row] : words) {
        for (int x = x0; x + 12 <= x1; x += 16) {
            cv::rectangle(till.rgb, cv::Rect(x, till.top + 40 * row + 12, 12, 16), cv::Scalar(30, 30, 30), 2);
        }
    }
    if (linesOver > 0) {
        drawDashes(till.rgb, till.top - 2, 5, till.rgb.cols - 5);
    }
    return till;
}

// The detector's boxes of a drawn till's head and items, at those edges.
std::vector<Box> tillBoxes(const DrawnTill& till, const std::vector<double>& edges)
{
    std::vector<Box> boxes;
    for (int row = 0; row <= 6; ++row) {
        for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
            boxes.push_back({edges[e], till.top + 40.0 * row, edges[e + 1] - edges[e], 40.0});
        }
    }
    return boxes;
}

// A till's items, a head and six rows, their figures set right a figure's
// width apart (less paper than an unruled table's gutter), read in the
// detector's four columns: the paper between the words was too narrow
// for the ink's gutters, and the quantities, prices and amounts ran into
// one cell. Where the detector parts the names at a gap one row leaves,
// the ink's columns still stand.
TEST(TableRegionShiftTest, ATillsFiguresSetCloseKeepTheirColumns)
{
    struct Case {
        const char* name;
        int gap;                    // paper between the figures' columns
        std::vector<double> detectorEdges;
        std::vector<int> columnLefts; // where each column's words start in the items
    };
    const Case cases[] = {
        {"set close, four columns found", 22, {10, 170, 211, 311, 430}, {20, 184, 222, 322}},
        {"set apart, names parted at one row's gap", 44, {10, 62, 190, 233, 355, 474}, {20, 184, 244, 366}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnTill till = drawTill(c.gap);
        Box region{0, 0, static_cast<double>(till.rgb.cols), static_cast<double>(till.rgb.rows)};
        const SnappedCellGrid grid =
            cellGridOfDetections(tableRulingOf(till.rgb), 0, 0, tillBoxes(till, c.detectorEdges), region);
        ASSERT_EQ(grid.rows, 7);
        ASSERT_EQ(grid.cols, 4);
        for (const TableCellCandidate& cell : grid.candidates) {
            if (cell.row == 0) {
                continue;
            }
            SCOPED_TRACE(cell.row * 10 + cell.col);
            const int right = cell.col == 0 ? 20 + 48 + 16 * (cell.row % 4)
                                            : std::array<int, 3>{200, till.priceRight, till.amountRight}[cell.col - 1];
            EXPECT_LE(cell.x, c.columnLefts[static_cast<std::size_t>(cell.col)]);
            EXPECT_GE(cell.x + cell.width, right - 4); // the word's last glyph ends within 4 of it
        }
    }
}

// A Hong Kong invoice's items under heads of two words each ("數量 Qty",
// "單價 Unit (HK$)"), figures set right under them, rules over and under the
// head and over the totals, at 200 dpi: four columns, each head whole over
// its column. The detector's edges ran between a head's words, and with the
// ink's gutters beside them made more columns than there are.
TEST(TableRegionShiftTest, TwoWordHeadsOverRightSetFiguresStayWhole)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const double dpi = 200.0;
    // Set as an office suite sets it, in points.
    const std::vector<SetText> words = {
        {"貨品", 56.8, 165.0},      {"Description", 79.3, 165.0}, {"數量", 244.5, 165.0},
        {"Qty", 267.0, 165.0},      {"單價", 341.3, 165.0},       {"Unit", 363.8, 165.0},
        {"(HK$)", 384.1, 165.0},    {"金額", 483.2, 165.0},       {"Amount", 505.7, 165.0},
        {"(HK$)", 541.0, 165.0},    {"變頻冷氣機", 56.8, 193.8},  {"1.5", 109.3, 193.8},
        {"匹", 124.3, 193.8},       {"3", 277.0, 193.8},          {"6,280.00", 375.2, 193.8},
        {"18,840.00", 527.1, 193.8}, {"雙門雪櫃", 56.8, 219.5},   {"420", 99.3, 219.5},
        {"公升", 116.8, 219.5},     {"1", 277.0, 219.5},          {"8,950.00", 375.2, 219.5},
        {"8,950.00", 532.1, 219.5}, {"安裝及搬運費", 56.8, 245.2}, {"4", 277.0, 245.2},
        {"450.00", 382.7, 245.2},   {"1,800.00", 532.1, 245.2},   {"舊機回收", 56.8, 270.9},
        {"2", 277.0, 270.9},        {"0.00", 392.7, 270.9},       {"0.00", 549.6, 270.9},
        {"合計", 366.6, 299.6},     {"Total", 389.1, 299.6},      {"29,590.00", 527.1, 299.6},
        {"已付訂金", 336.6, 325.3}, {"Deposit", 379.1, 325.3},    {"5,000.00", 532.1, 325.3},
    };
    const double points = dpi / 72.0;
    const PageImage page = turnedSheet(8.27, 5.0, dpi, QColor(255, 255, 255), 0.0, [&](QPainter& painter) {
        painter.setPen(QPen(QColor(0, 0, 0), 0.75 * points));
        for (const double y : {151.9, 183.6, 286.6}) {
            painter.drawLine(QPointF(56.8 * points, y * points), QPointF(567.1 * points, y * points));
        }
        QFont font;
        font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("AR PL UMing TW")});
        font.setPixelSize(static_cast<int>(10.0 * points + 0.5));
        painter.setFont(font);
        for (const SetText& word : words) {
            painter.drawText(QPointF(word.x * points, word.baseline * points), QString::fromUtf8(word.text));
        }
    });
    // The layout's box, from the rule over the head to a little past the
    // deposit's line.
    const Box box{156.0, 420.0, 1421.0, 489.0};
    const std::vector<RecognizedTable> tables = readTables(recognizer, page, box, true);
    ASSERT_EQ(tables.size(), 1u);
    const std::string grid = gridText(tables[0]);
    EXPECT_EQ(grid.find("x2"), std::string::npos) << grid;
    EXPECT_NE(grid.find("x4:"), std::string::npos) << grid;
}

// A statement's head and eight rows between rules over and under the head,
// as an office suite sets a bank statement: dates, summaries, a few
// counterparties, debit and credit amounts set right close under their
// heads, each in a few rows only (the credits' all but one in the last
// three rows), and the balance in every row. The detector took debit and
// credit for one column, and the amounts of both ran into it: the paper
// down the rows and between their heads parts them. An amount's sign set
// apart from its figures under one head is no column of its own.
TEST(TableRegionShiftTest, AStatementsDebitAndCreditUnderTheirOwnHeadsAreTwoColumns)
{
    const std::vector<int> debits = {3, 4, 5, 7};
    const std::vector<int> credits = {2, 6, 8};
    struct Case {
        const char* name;
        bool ownHeads;
        int columns;
    };
    const Case cases[] = {{"debit and credit under their own heads", true, 6},
                          {"an amount's sign set apart under one head", false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<int, 3>> words = {{30, 90, 0}, {135, 175, 0}, {250, 310, 0}, {640, 680, 0}};
        if (c.ownHeads) {
            words.push_back({400, 460, 0});
            words.push_back({500, 560, 0});
        } else {
            words.push_back({450, 510, 0});
        }
        for (int row = 1; row <= 8; ++row) {
            words.push_back({20, 100, row});
            words.push_back({130, 162 + 8 * (row % 3), row});
            if (row % 3 != 0) {
                words.push_back({220, 300 + 10 * (row % 4), row});
            }
            if (c.ownHeads) {
                const bool debit = std::find(debits.begin(), debits.end(), row) != debits.end();
                const int right = debit ? 460 : 560;
                if (debit || std::find(credits.begin(), credits.end(), row) != credits.end()) {
                    words.push_back({right - 50 - 8 * (row % 2), right, row});
                }
            } else {
                words.push_back({400, 412, row});
                words.push_back({500 + 8 * (row % 2), 560, row});
            }
            words.push_back({610 + 6 * (row % 2), 680, row});
        }
        cv::Mat rgb = paperWithWords(720, 380, words);
        cv::line(rgb, {10, 8}, {710, 8}, cv::Scalar(30, 30, 30), 2);
        cv::line(rgb, {10, 50}, {710, 50}, cv::Scalar(30, 30, 30), 1);
        std::vector<Box> boxes;
        const std::vector<double> edges{10, 120, 200, 370, 580, 700};
        for (int row = 0; row <= 8; ++row) {
            for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
                boxes.push_back({edges[e], 10.0 + 40 * row, edges[e + 1] - edges[e], 40.0});
            }
        }
        Box region{0, 0, 720, 380};
        const SnappedCellGrid grid = cellGridOfDetections(tableRulingOf(rgb), 0, 0, boxes, region);
        ASSERT_EQ(grid.rows, 9);
        ASSERT_EQ(grid.cols, c.columns);
        if (!c.ownHeads) {
            continue;
        }
        for (const TableCellCandidate& cell : grid.candidates) {
            if (cell.col == 3) {
                EXPECT_LE(cell.x, 400);
                EXPECT_GE(cell.x + cell.width, 460);
                EXPECT_LE(cell.x + cell.width, 490);
            }
            if (cell.col == 4) {
                EXPECT_GE(cell.x, 460);
                EXPECT_GE(cell.x + cell.width, 560);
            }
        }
    }
}

// A slip's date and till number that its table's region took in over the
// items are no rows of the items' ink grid: the detector leaves them out
// of its rows, and the grid keeps the ink's rows under them, in the ink's
// four columns where the detector parted the names in two. On a photograph
// the detector's first row takes in the till number over the heads, and
// the dashed rule between, blurred, inks a run of rows of its own, half a
// line tall: no row either.
TEST(TableRegionShiftTest, LinesOverASlipsItemsAreNoRowsOfTheirInkGrid)
{
    for (const bool photographed : {false, true}) {
        SCOPED_TRACE(photographed ? "photographed" : "scanned");
        DrawnTill till = drawTill(44, photographed ? 1 : 2);
        std::vector<Box> boxes = tillBoxes(till, {10, 62, 190, 233, 355, 474});
        if (photographed) {
            // The rule's dashes blurred to 6 pixels tall.
            for (int x = 5; x + 8 <= till.rgb.cols - 5; x += 13) {
                cv::rectangle(till.rgb, cv::Rect(x, till.top - 4, 8, 6), cv::Scalar(30, 30, 30), cv::FILLED);
            }
            const std::vector<double> edges{10, 62, 190, 233, 355, 474};
            for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
                boxes.push_back({edges[e], till.top - 40.0, edges[e + 1] - edges[e], 40.0});
            }
        }
        const Box region{0, 0, static_cast<double>(till.rgb.cols), static_cast<double>(till.rgb.rows)};
        const SnappedCellGrid detected = snapCellBoxesToGrid(boxes, region);
        const int rows = photographed ? 8 : 7;
        ASSERT_EQ(detected.rows, rows);
        ASSERT_EQ(detected.cols, 5);
        const std::vector<Box> cells = unruledInkCells(tableRulingOf(till.rgb), 0, 0, detected);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(4 * rows));
        EXPECT_GE(cells.front().y, till.top - 40.0 * (rows - 7) - 4);
        EXPECT_LE(cells[1].x, 184);
        EXPECT_GE(cells[1].x, 62 + 48);
    }
}

// A slip's date line over its items, which the detector gave boxes in the
// items' columns, runs across their first edge: its two cells there are one,
// the line read whole, where the edge cut it into "19:42:" and ":07". The
// items keep their four columns, an item's name running as far among them.
TEST(TableRegionShiftTest, ALineOverASlipsItemsRunningAcrossTheirColumnsIsOneCell)
{
    // With a rule down beside the edge in that row (a form's box between a
    // label and its value, the detector's edge a glyph off it), the two
    // cells stay apart.
    for (const bool ruled : {false, true}) {
        SCOPED_TRACE(ruled ? "a rule down beside the edge" : "no rule");
        DrawnTill till = drawTill(44, 1);
        for (int x = 180; x + 12 <= 228; x += 16) {
            cv::rectangle(till.rgb, cv::Rect(x, till.top - 40 + 12, 12, 16), cv::Scalar(30, 30, 30), 2);
        }
        for (int x = 132; x + 12 <= 180; x += 16) {
            cv::rectangle(till.rgb, cv::Rect(x, till.top + 40 * 2 + 12, 12, 16), cv::Scalar(30, 30, 30), 2);
        }
        if (ruled) {
            cv::line(till.rgb, {162, till.top - 38}, {162, till.top - 4}, cv::Scalar(30, 30, 30), 2);
        }
        const std::vector<double> edges{10, 170, 233, 355, 474};
        std::vector<Box> boxes = tillBoxes(till, edges);
        for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
            boxes.push_back({edges[e], till.top - 40.0, edges[e + 1] - edges[e], 40.0});
        }
        Box region{0, 0, static_cast<double>(till.rgb.cols), static_cast<double>(till.rgb.rows)};
        const SnappedCellGrid grid = cellGridOfDetections(tableRulingOf(till.rgb), 0, 0, boxes, region);
        ASSERT_EQ(grid.rows, 8);
        ASSERT_EQ(grid.cols, 4);
        std::vector<int> cellsInRow(8, 0);
        for (const TableCellCandidate& cell : grid.candidates) {
            ++cellsInRow[static_cast<std::size_t>(cell.row)];
        }
        EXPECT_EQ(cellsInRow, (std::vector<int>{ruled ? 4 : 3, 4, 4, 4, 4, 4, 4, 4}));
    }
}

// An invoice's "Subtotal" under its items, the detector's boxes in the
// items' columns: the word runs across the edge between the quantities and
// the prices, no item does, and its two cells there are one, its amount
// beside them a cell of its own. Where an item's quantity runs across that
// edge too, the edge is the items' and the word stays cut.
TEST(TableRegionShiftTest, AWordUnderTheItemsRunningAcrossTheirColumnsIsOneCell)
{
    for (const bool itemAcross : {false, true}) {
        SCOPED_TRACE(itemAcross ? "an item's quantity across the edge" : "no item across");
        std::vector<std::array<int, 3>> words = {{20, 100, 0}, {184, 216, 0}, {260, 340, 0}, {380, 460, 0}};
        for (int row = 1; row <= 6; ++row) {
            words.push_back({20, 116, row});
            words.push_back({200, itemAcross && row == 2 ? 252 : 216, row});
            words.push_back({292, 340, row});
            words.push_back({396, 460, row});
        }
        words.push_back({188, 284, 7}); // the word, from 188 to 282
        words.push_back({396, 460, 7});
        cv::Mat rgb(340, 480, CV_8UC3, cv::Scalar(250, 250, 250));
        for (const auto& [x0, x1, row] : words) {
            for (int x = x0; x + 12 <= x1; x += 16) {
                cv::rectangle(rgb, cv::Rect(x, 10 + 40 * row + 12, 12, 16), cv::Scalar(30, 30, 30), 2);
            }
        }
        const std::vector<double> edges{10, 170, 233, 355, 474};
        std::vector<Box> boxes;
        for (int row = 0; row <= 7; ++row) {
            for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
                boxes.push_back({edges[e], 10.0 + 40 * row, edges[e + 1] - edges[e], 40.0});
            }
        }
        Box region{0, 0, static_cast<double>(rgb.cols), static_cast<double>(rgb.rows)};
        const SnappedCellGrid grid = cellGridOfDetections(tableRulingOf(rgb), 0, 0, boxes, region);
        ASSERT_EQ(grid.rows, 8);
        ASSERT_EQ(grid.cols, 4);
        std::vector<int> cellsInRow(8, 0);
        for (const TableCellCandidate& cell : grid.candidates) {
            ++cellsInRow[static_cast<std::size_t>(cell.row)];
        }
        EXPECT_EQ(cellsInRow, (std::vector<int>{4, 4, 4, 4, 4, 4, 4, itemAcross ? 4 : 3}));
    }
}

// A column of its own that the detector gave no box (its text set apart
// from both neighbours by paper) is no sliver between two boxes' edges:
// its lines stay, with dashed rules across the table or without, and its
// inked slots become its cells. A true sliver, blank through the table
// but for a dashed rule, still closes.
TEST(TableRegionShiftTest, AColumnNoBoxCoversIsNoSliver)
{
    std::vector<std::array<int, 3>> words;
    for (int row = 0; row < 3; ++row) {
        words.push_back({20, 110, row});
        words.push_back({185, 205, row}); // the quantities: one digit each
        words.push_back({300, 390, row});
    }
    std::vector<Box> detected;
    for (int row = 0; row < 3; ++row) {
        detected.push_back({10, 10.0 + 40 * row, 130, 40});
        detected.push_back({270, 10.0 + 40 * row, 140, 40});
    }
    const Box region{0, 0, 420, 150};
    for (const bool dashed : {false, true}) {
        SCOPED_TRACE(dashed ? "dashed rules over and under" : "no rules");
        cv::Mat rgb = paperWithWords(420, 150, words);
        if (dashed) {
            drawDashes(rgb, 4, 5, 415);
            drawDashes(rgb, 135, 5, 415);
        }
        const TableRuling ruling = tableRulingOf(rgb);
        const std::vector<Box> kept = withoutBlankSlivers(ruling, 0, 0, detected, region);
        ASSERT_EQ(kept.size(), detected.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_DOUBLE_EQ(kept[k].x, detected[k].x) << k;
            EXPECT_DOUBLE_EQ(kept[k].width, detected[k].width) << k;
        }
        const std::vector<Box> cells = withInkedSlotsFilled(ruling, 0, 0, kept, region);
        EXPECT_EQ(cells.size(), detected.size() + 3);
        EXPECT_EQ(snapCellBoxesToGrid(cells, region).cols, 3);
    }

    // Ink set apart there in one row of three alone (a head's word past a
    // bracket's blank) is no column: the stretch closes.
    const std::vector<std::array<int, 3>> headOnly = {{20, 110, 0}, {185, 205, 0}, {300, 390, 0}, {20, 110, 1},
                                                      {300, 390, 1}, {20, 110, 2},  {300, 390, 2}};
    const std::vector<Box> closedUp =
        withoutBlankSlivers(tableRulingOf(paperWithWords(420, 150, headOnly)), 0, 0, detected, region);
    EXPECT_EQ(snapCellBoxesToGrid(closedUp, region).cols, 2);

    // Two columns whose boxes disagree by a blank 30 pixels wide, dashes
    // running across it: the lines meet in its middle.
    cv::Mat rgb = paperWithWords(420, 150, {{20, 110, 0}, {300, 390, 0}, {20, 110, 1}, {300, 390, 1}});
    drawDashes(rgb, 4, 5, 415);
    const std::vector<Box> disagreeing = {{10, 10, 130, 40}, {170, 10, 240, 40}, {10, 50, 160, 40}, {140, 50, 270, 40}};
    const std::vector<Box> closed = withoutBlankSlivers(tableRulingOf(rgb), 0, 0, disagreeing, region);
    ASSERT_EQ(closed.size(), disagreeing.size());
    EXPECT_EQ(snapCellBoxesToGrid(closed, region).cols, 2);
}

// Boxes the detector gave a strip along the region's top or foot that
// holds no text (a dashed rule's row the region took in) go; a strip with
// text, or one a solid rule runs through, stays a row.
TEST(TableRegionShiftTest, BlankStripsAtTheEdgesAreNoRows)
{
    const std::vector<Box> rows = {{10, 30, 200, 40}, {210, 30, 200, 40}, {10, 70, 200, 40}, {210, 70, 200, 40}};
    const std::vector<Box> strips = {{150, 12, 260, 18}, {150, 112, 260, 18}};
    std::vector<Box> detected = rows;
    detected.insert(detected.end(), strips.begin(), strips.end());
    const Box region{0, 10, 420, 122};
    const std::vector<std::array<int, 3>> words = {{20, 150, 0}, {300, 390, 0}, {20, 150, 1}, {300, 390, 1}};
    // Rows of words at 30 and 70: the bars' rows are 40 high from y 10 + 12.
    cv::Mat base = paperWithWords(420, 140, {});
    for (const auto& [x0, x1, row] : words) {
        cv::rectangle(base, cv::Rect(x0, 42 + 40 * row, x1 - x0, 16), cv::Scalar(30, 30, 30), cv::FILLED);
    }
    struct Case {
        const char* name;
        std::function<void(cv::Mat&)> draw;
        std::size_t kept;
    };
    const Case cases[] = {
        {"dashed rules in the strips", [](cv::Mat& m) { drawDashes(m, 20, 5, 415); drawDashes(m, 120, 5, 415); }, 4},
        {"blank strips", [](cv::Mat&) {}, 4},
        {"text in the top strip",
         [](cv::Mat& m) { cv::rectangle(m, cv::Rect(300, 14, 90, 14), cv::Scalar(30, 30, 30), cv::FILLED); }, 5},
        {"solid rules through the strips",
         [](cv::Mat& m) {
             cv::line(m, {5, 20}, {415, 20}, cv::Scalar(30, 30, 30), 2);
             cv::line(m, {5, 120}, {415, 120}, cv::Scalar(30, 30, 30), 2);
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat rgb = base.clone();
        c.draw(rgb);
        const std::vector<Box> kept = withoutBlankEdgeRows(tableRulingOf(rgb), 0, 0, detected, region);
        EXPECT_EQ(kept.size(), c.kept);
    }
}

// A form's line items 8 inches wide between column rules, no rule between
// the rows, as a scan turned 1.6 degrees either way gives them: over the
// table's width its rows drift by more than a row is tall. Read straight
// and turned, the head and four items in six columns, each cell on its own.
// The turned ones came out with a row at every step of the drift and their
// figures cut in half.
TEST(TableRegionShiftTest, ItemsOfATurnedFormReadInTheirRows)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    const double dpi = 200.0;
    const double columns[] = {0.5, 3.0, 4.0, 5.0, 6.2, 7.4, 8.5};
    const char* rows[][6] = {{"项目名称", "数量", "单价", "金额", "税率", "税额"},
                             {"*办公用品*中性笔", "47", "82.53", "3878.91", "13%", "504.26"},
                             {"*电子计算机*笔记本", "3", "29.46", "88.38", "13%", "11.49"},
                             {"*经纪代理服务*旅游", "43", "71.04", "3054.72", "6%", "183.28"},
                             {"*电信服务*宽带费", "8", "8.46", "67.68", "9%", "6.09"}};
    const double top = 0.8;
    const double bottom = top + 0.3 + 4 * 0.25;
    for (const double degrees : {0.0, 1.6, -1.6, 0.7, -0.7}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        const PageImage page =
            turnedSheet(9.0, 3.0, dpi, QColor(250, 250, 248), degrees, [&](QPainter& painter) {
                painter.setPen(QPen(QColor(30, 30, 30), 0.01 * dpi));
                for (const double y : {top, top + 0.3, bottom}) {
                    painter.drawLine(QPointF(columns[0] * dpi, y * dpi), QPointF(columns[6] * dpi, y * dpi));
                }
                for (const double x : columns) {
                    painter.drawLine(QPointF(x * dpi, top * dpi), QPointF(x * dpi, bottom * dpi));
                }
                QFont font(QStringLiteral("Noto Sans CJK SC"));
                font.setPixelSize(static_cast<int>(9.0 * dpi / 72.0 + 0.5));
                painter.setFont(font);
                for (int r = 0; r < 5; ++r) {
                    const double baseline = r == 0 ? top + 0.2 : top + 0.3 + 0.25 * r - 0.07;
                    for (int c = 0; c < 6; ++c) {
                        painter.drawText(QPointF((columns[c] + 0.08) * dpi, baseline * dpi),
                                         QString::fromUtf8(rows[r][c]));
                    }
                }
            });
        const Box box{0.4 * dpi, 0.6 * dpi, 8.2 * dpi, (bottom - top + 0.4) * dpi};
        expectUnspannedGrid(readGrid(recognizer, page, box, true), "5x6:");
    }
}

// The drawn invoice scanned turned 2.4 degrees (1.6 on a scan already 0.8
// off): its items' grid, found from the frame's rules as the program finds
// it, is read straightened with all its five rows, the totals row's label
// and amounts in their cells. The grid's box on the turned page runs from
// its rules' ends, and cut down to what it surely covers once straightened
// it lost the totals row, whose amounts then went to the page's text.
TEST(TableRegionShiftTest, ATurnedInvoicesItemsKeepTheirTotalsRow)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(testing::initializeWithInstalledModels(recognizer).code, 0);
    CoreOnnxOcrEngine ocr;
    ASSERT_EQ(testing::initializeWithInstalledModels(ocr).code, 0);
    const double dpi = 200.0;
    const testing::DrawnInvoice invoice = testing::drawInvoice(dpi, testing::kInvoiceInks[0].colour);
    const cv::Mat drawn = copyPageRegionRgb(invoice.image, 0, 0, invoice.image.width, invoice.image.height);
    const cv::Mat turning = cv::getRotationMatrix2D(cv::Point2f(drawn.cols / 2.0f, drawn.rows / 2.0f), -2.4, 1.0);
    cv::Mat turned;
    cv::warpAffine(drawn, turned, turning, drawn.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(252, 252, 250));
    const PageImage page = rgbPageImage(turned, invoice.image, 1.0, "#turned");
    const std::vector<Box> grids = findRuledGrids(page);
    ASSERT_EQ(grids.size(), 1u);
    LayoutRegion region;
    region.type = "table";
    region.bbox = grids[0];
    std::vector<RecognizedTable> tables;
    ASSERT_EQ(recognizer.recognize(page, {region}, &ocr, &tables).code, 0);
    ASSERT_EQ(tables.size(), 1u);
    const RecognizedTable& table = tables[0];
    EXPECT_EQ(table.rows, 5) << gridText(table);
    for (const char* want : {"合计", "556.00", "50.86"}) {
        EXPECT_TRUE(std::any_of(table.cells.begin(), table.cells.end(), [&](const TableCell& cell) {
            return cell.row == table.rows - 1 && cell.text.find(want) != std::string::npos;
        })) << want << " " << gridText(table);
    }
}

} // namespace
} // namespace doc::convert
