#include "doc-convert-core/table/ruled_cell_grid.h"
#include "doc-convert-core/table/table_cell_detector_path.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::convert {
namespace {

// Four columns 150 pixels wide: a head row, four item rows 40 high and a
// totals row, in a frame with column rules and rules under the head and over
// the totals (an invoice's line items); `everyRow` rules the items apart too.
cv::Mat lineItems(bool everyRow)
{
    cv::Mat rgb(260, 600, CV_8UC3, cv::Scalar(250, 250, 250));
    const cv::Scalar ink(30, 30, 30);
    cv::rectangle(rgb, cv::Point(10, 10), cv::Point(590, 250), ink, 2);
    for (const int y : {50, 210}) {
        cv::line(rgb, cv::Point(10, y), cv::Point(590, y), ink, 2);
    }
    if (everyRow) {
        for (const int y : {90, 130, 170}) {
            cv::line(rgb, cv::Point(10, y), cv::Point(590, y), ink, 2);
        }
    }
    for (const int x : {160, 310, 460}) {
        cv::line(rgb, cv::Point(x, 10), cv::Point(x, 250), ink, 2);
    }
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column) {
            cv::rectangle(rgb, cv::Rect(25 + 150 * column, 24 + 40 * row, 60, 12), ink, cv::FILLED);
        }
    }
    return rgb;
}

// The detector's cells: one a column in each of the six rows.
std::vector<Box> rowCells()
{
    std::vector<Box> cells;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column) {
            cells.push_back({10.0 + 150 * column, 10.0 + 40 * row, 150, 40});
        }
    }
    return cells;
}

// Rows the rules leave out are the detector's to give, not one cell a column
// spanning the items: the rules' cells are read only where the detector
// stacks no rows inside two of them or more.
TEST(RuledCellGridTest, RowsWithoutRulesAreLeftToTheDetector)
{
    struct Case {
        const char* name;
        bool everyRow;
        std::vector<Box> detected;
        std::size_t cells; // 0: the detector's path reads the table
    };
    std::vector<Box> figureSplit = rowCells();
    figureSplit[5] = {160, 50, 100, 40}; // a figure split from its cell, side by side
    figureSplit.push_back({260, 50, 50, 40});
    std::vector<Box> oneWrapped = rowCells();
    oneWrapped[5] = {160, 50, 150, 20}; // one cell's two lines given apart
    oneWrapped.push_back({160, 70, 150, 20});
    const std::vector<Case> cases = {
        {"items unruled between column rules", false, rowCells(), 0},
        {"every row ruled", true, rowCells(), 24},
        {"every row ruled, a figure split from its cell", true, figureSplit, 24},
        {"every row ruled, one cell's lines given apart", true, oneWrapped, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Box> cells = ruledGridCells(tableRulingOf(lineItems(c.everyRow)), 0, 0, c.detected);
        EXPECT_EQ(cells.size(), c.cells);
    }
    // The items' rows given as one box a column, as the rules make them: the
    // rules' twelve cells.
    std::vector<Box> joined;
    for (int column = 0; column < 4; ++column) {
        joined.push_back({10.0 + 150 * column, 10, 150, 40});
        joined.push_back({10.0 + 150 * column, 50, 150, 160});
        joined.push_back({10.0 + 150 * column, 210, 150, 40});
    }
    EXPECT_EQ(ruledGridCells(tableRulingOf(lineItems(false)), 0, 0, joined).size(), 12u);

    // The items' column rules broken over most of their rows (a photograph's
    // blur): one cell across the items, the detector's rows stacked in it,
    // is rows the rules leave out all the same.
    cv::Mat open = lineItems(false);
    cv::rectangle(open, cv::Rect(150, 80, 320, 100), cv::Scalar(250, 250, 250), cv::FILLED);
    for (int row = 1; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            cv::rectangle(open, cv::Rect(25 + 150 * column, 24 + 40 * row, 60, 12), cv::Scalar(30, 30, 30), cv::FILLED);
        }
    }
    EXPECT_EQ(ruledGridCells(tableRulingOf(open), 0, 0, rowCells()).size(), 0u);
}

// A waybill's two parties, three lines a box, over three rows of fields
// ruled a line each, as the detector gives them: a box a line. The boxes'
// lines are their own, and the rules' eight cells the table; the same lines
// stacked in the top row of four columns are items under no head, the
// detector's to give.
TEST(RuledCellGridTest, TwoPartiesBoxesOverFieldsRuledALineEachAreCells)
{
    const cv::Scalar ink(30, 30, 30);
    for (const int columns : {2, 4}) {
        SCOPED_TRACE(columns);
        const int width = 580 / columns;
        cv::Mat rgb(260, 600, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(rgb, cv::Point(10, 10), cv::Point(590, 250), ink, 2);
        for (const int y : {130, 170, 210}) {
            cv::line(rgb, cv::Point(10, y), cv::Point(590, y), ink, 2);
        }
        std::vector<Box> detected;
        for (int c = 0; c < columns; ++c) {
            const int left = 10 + width * c;
            if (c > 0) {
                cv::line(rgb, cv::Point(left, 10), cv::Point(left, 250), ink, 2);
            }
            for (const int y : {24, 64, 104, 144, 184, 224}) {
                for (int x = left + 12; x + 10 <= left + width - 20; x += 14) {
                    cv::rectangle(rgb, cv::Rect(x, y, 10, 14), ink, cv::FILLED);
                }
                detected.push_back({static_cast<double>(left), y - 12.0, static_cast<double>(width), 36});
            }
        }
        const std::vector<Box> cells = ruledGridCells(tableRulingOf(rgb), 0, 0, detected);
        EXPECT_EQ(cells.size(), columns == 2 ? 8u : 0u);
    }
}

// A party's box as an office suite sets it: a label down its left column
// and a note down its right, each one cell the height of the box, four
// fields between, each in a tall row with its text at the top. The
// detector gives each field's text a box and the paper under it another,
// and no box for the label: its cells fall short of the frame and stand
// one over another. The rules' six cells are the table; the same box
// with a field's second line of text under its first is rows the rules
// leave out, and the detector's.
TEST(RuledCellGridTest, ABoxWhoseRowsHoldTheirTextAtTheTopIsReadAsItsRulesMakeIt)
{
    const cv::Scalar ink(30, 30, 30);
    const auto text = [&](cv::Mat& rgb, int x, int y, int width) {
        for (int left = x; left + 10 <= x + width; left += 16) {
            cv::rectangle(rgb, cv::Rect(left, y, 10, 14), ink, cv::FILLED);
        }
    };
    const auto box = [&](bool secondLines) {
        cv::Mat rgb(300, 700, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(rgb, cv::Point(10, 10), cv::Point(690, 290), ink, 2);
        for (const int x : {60, 560}) {
            cv::line(rgb, cv::Point(x, 10), cv::Point(x, 290), ink, 2);
        }
        for (const int y : {80, 150, 220}) {
            cv::line(rgb, cv::Point(60, y), cv::Point(560, y), ink, 2);
        }
        for (const int y : {110, 140, 170}) {
            cv::rectangle(rgb, cv::Rect(25, y, 20, 20), ink, cv::FILLED);
        }
        text(rgb, 580, 130, 90);
        for (int row = 0; row < 4; ++row) {
            text(rgb, 75, 18 + 70 * row, 300);
            if (secondLines) {
                text(rgb, 75, 46 + 70 * row, 260);
            }
        }
        return rgb;
    };
    std::vector<Box> detected;
    for (int row = 0; row < 4; ++row) {
        detected.push_back({62, 12.0 + 70 * row, 496, 26});
        detected.push_back({62, 42.0 + 70 * row, 496, 26});
    }
    detected.push_back({562, 120, 126, 34});
    const std::vector<Box> cells = ruledGridCells(tableRulingOf(box(false)), 0, 0, detected);
    ASSERT_EQ(cells.size(), 6u);
    const auto tallest = std::max_element(cells.begin(), cells.end(), [](const Box& a, const Box& b) {
        return a.height < b.height;
    });
    EXPECT_NEAR(tallest->height, 280, 4);
    EXPECT_EQ(ruledGridCells(tableRulingOf(box(true)), 0, 0, detected).size(), 0u);
    // One line set close under the frame (the signers' under a payroll's
    // last rule), which the region took in, is the page's text: the rules'
    // cells stand. Two rows found beyond the frame are still a table the
    // rules do not frame, and so is the line beside a row the frame holds.
    std::vector<Box> beyond = detected;
    beyond.push_back({62, 292, 496, 40});
    cv::Mat taller(400, 700, CV_8UC3, cv::Scalar(250, 250, 250));
    box(false).copyTo(taller(cv::Rect(0, 0, 700, 300)));
    text(taller, 75, 306, 300);
    EXPECT_EQ(ruledGridCells(tableRulingOf(taller), 0, 0, beyond).size(), 6u);
    text(taller, 75, 350, 300);
    beyond.push_back({62, 340, 496, 40});
    EXPECT_EQ(ruledGridCells(tableRulingOf(taller), 0, 0, beyond).size(), 0u);
    beyond.pop_back();
    beyond.push_back({62, 210, 496, 100}); // from the last row down past the frame
    EXPECT_EQ(ruledGridCells(tableRulingOf(taller), 0, 0, beyond).size(), 0u);
    // Under a foot the rules down run on past (a table the crop cut), the
    // line is a row of the table beyond it.
    beyond.pop_back();
    cv::Mat open = taller.clone();
    open(cv::Rect(0, 330, 700, 70)).setTo(cv::Scalar(250, 250, 250));
    for (const int x : {10, 60, 560, 690}) {
        cv::line(open, cv::Point(x, 290), cv::Point(x, 399), ink, 2);
    }
    EXPECT_EQ(ruledGridCells(tableRulingOf(open), 0, 0, beyond).size(), 0u);
}

// What the detector gives of a bank slip's two parties: each label down its
// column in two boxes one over the other, and the three fields beside it.
std::vector<Box> partiesDetected()
{
    std::vector<Box> detected;
    for (const double x : {12.0, 342.0}) {
        detected.push_back({x, 12, 46, 100});
        detected.push_back({x, 115, 46, 110});
        for (int row = 0; row < 3; ++row) {
            detected.push_back({x + 50, 12.0 + 70 * row, 276, 66});
        }
    }
    return detected;
}

// A bank slip's parties: each a label down a column spanning its three
// fields, rules parting the fields beside it. The detector splits the label
// into two boxes one over the other. Printed a character a line down the
// cell, across the fields' rules' heights, the label is one cell; lines
// standing each in a field's row are rows whose rules are missing in that
// column, the detector's to give. The paper under a field's text, which the
// detector boxed as a row of its own running over the rule beside it, is no
// row: the rule's ink is none of the field's.
TEST(RuledCellGridTest, ALabelDownACellSpanningRowsIsOneCell)
{
    const cv::Scalar ink(30, 30, 30);
    const auto slip = [&](const std::vector<int>& labelLines) {
        cv::Mat rgb(240, 700, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(rgb, cv::Point(10, 10), cv::Point(690, 230), ink, 2);
        for (const int x : {60, 340, 390}) {
            cv::line(rgb, cv::Point(x, 10), cv::Point(x, 230), ink, 2);
        }
        for (const int y : {80, 150}) {
            cv::line(rgb, cv::Point(60, y), cv::Point(340, y), ink, 2);
            cv::line(rgb, cv::Point(390, y), cv::Point(690, y), ink, 2);
        }
        for (const int x : {25, 355}) {
            for (const int y : labelLines) {
                cv::rectangle(rgb, cv::Rect(x, y, 20, 20), ink, cv::FILLED);
            }
        }
        for (const int x : {75, 405}) {
            for (int row = 0; row < 3; ++row) {
                cv::rectangle(rgb, cv::Rect(x, 22 + 70 * row, 180, 16), ink, cv::FILLED);
            }
        }
        return rgb;
    };
    const std::vector<Box> detected = partiesDetected();
    // The detector's rows taken from the label's lines: each of the first
    // two fields split into its text and the paper under it, both boxes
    // running on over the rule beside them.
    std::vector<Box> split;
    for (const Box& box : detected) {
        if (box.x == 62.0 && box.y < 150.0) {
            split.push_back({box.x, box.y, 300, 36});
            split.push_back({box.x, box.y + 38, 300, 26});
        } else {
            split.push_back(box);
        }
    }
    struct Case {
        const char* name;
        std::vector<int> labelLines; // tops of the label's characters
        const std::vector<Box>& detected;
        std::size_t cells;
    };
    const std::vector<Case> cases = {
        {"a character a line, across the rules' heights", {72, 110, 145}, detected, 8},
        {"a line in each field's row", {25, 95, 165}, detected, 0},
        {"the fields split at the label's lines, over the rule beside", {72, 110, 145}, split, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ruledGridCells(tableRulingOf(slip(c.labelLines)), 0, 0, c.detected).size(), c.cells);
    }
}

// The slip scanned turned 0.6 of a degree, a note set close under its frame:
// the crop of its box takes in the tops of the note's first characters,
// standing over the foot's right end, and the detector makes a row of them
// under the last row's cell that spans the parties' label column. They lie
// beyond the frame's foot where it runs, no text of the last row.
TEST(RuledCellGridTest, InkUnderATurnedFramesFootIsNoneOfItsRows)
{
    const cv::Scalar ink(30, 30, 30);
    cv::Mat rgb(300, 700, CV_8UC3, cv::Scalar(250, 250, 250));
    cv::rectangle(rgb, cv::Point(10, 10), cv::Point(690, 270), ink, 2);
    cv::line(rgb, cv::Point(60, 10), cv::Point(60, 230), ink, 2);
    for (const int x : {340, 390}) {
        cv::line(rgb, cv::Point(x, 10), cv::Point(x, 270), ink, 2);
    }
    cv::line(rgb, cv::Point(10, 230), cv::Point(690, 230), ink, 2);
    for (const int y : {80, 150}) {
        cv::line(rgb, cv::Point(60, y), cv::Point(340, y), ink, 2);
        cv::line(rgb, cv::Point(390, y), cv::Point(690, y), ink, 2);
    }
    for (const int x : {25, 355}) {
        for (const int y : {72, 110, 145}) {
            cv::rectangle(rgb, cv::Rect(x, y, 20, 20), ink, cv::FILLED);
        }
    }
    for (const int x : {75, 405}) {
        for (int row = 0; row < 3; ++row) {
            cv::rectangle(rgb, cv::Rect(x, 22 + 70 * row, 180, 16), ink, cv::FILLED);
        }
    }
    cv::rectangle(rgb, cv::Rect(20, 242, 180, 16), ink, cv::FILLED);
    cv::rectangle(rgb, cv::Rect(405, 242, 180, 16), ink, cv::FILLED);
    // The note, three pixels under the foot.
    for (int left = 20; left + 14 <= 330; left += 20) {
        cv::rectangle(rgb, cv::Rect(left, 274, 14, 16), ink, cv::FILLED);
    }
    const cv::Point2f middle(350, 140);
    const cv::Mat turning = cv::getRotationMatrix2D(middle, -0.6, 1.0);
    cv::Mat turned;
    cv::warpAffine(rgb, turned, turning, rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(250, 250, 250));
    // The crop ends at the foot's lowest, its right end.
    const double footRight = turning.at<double>(1, 0) * 690 + turning.at<double>(1, 1) * 271 + turning.at<double>(1, 2);
    const cv::Mat crop = turned(cv::Rect(0, 0, 700, static_cast<int>(std::ceil(footRight)) + 1)).clone();
    std::vector<Box> detected = partiesDetected();
    detected.push_back({12, 232, 326, 30});
    detected.push_back({12, 262, 326, 12});
    detected.push_back({392, 232, 296, 36});
    EXPECT_EQ(ruledGridCells(tableRulingOf(crop), 0, 0, detected).size(), 11u);
}

// A wide claim form scanned turned 0.6 of a degree, its sides running a
// little past its foot as an office suite draws them, and the signers' line
// set close under it, which the region took in: the foot stands lower or
// higher at each side than at its middle, and where each side ends is held
// to the foot there. The frame is closed at its foot, the signers' line the
// page's text, and the rules' fifteen cells the table.
TEST(RuledCellGridTest, ATurnedFramesSidesEndAtItsFootWhereItCrossesThem)
{
    const cv::Scalar ink(30, 30, 30);
    std::vector<Box> detected;
    cv::Mat rgb(480, 2100, CV_8UC3, cv::Scalar(250, 250, 250));
    for (int row = 0; row <= 5; ++row) {
        cv::line(rgb, cv::Point(40, 40 + 70 * row), cv::Point(2040, 40 + 70 * row), ink, 2);
    }
    const int sides[] = {40, 700, 1400, 2040};
    for (const int x : sides) {
        cv::line(rgb, cv::Point(x, 40), cv::Point(x, 398), ink, 2);
    }
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
            cv::rectangle(rgb, cv::Rect(sides[column] + 20, 62 + 70 * row, 300, 20), ink, cv::FILLED);
            detected.push_back({static_cast<double>(sides[column]), 40.0 + 70 * row,
                                static_cast<double>(sides[column + 1] - sides[column]), 70});
        }
    }
    for (const int x : {40, 700, 1400}) {
        cv::rectangle(rgb, cv::Rect(x, 404, 400, 20), ink, cv::FILLED);
        detected.push_back({static_cast<double>(x), 400, 410, 28});
    }
    for (const double degrees : {0.6, -0.6}) {
        SCOPED_TRACE(degrees);
        const cv::Mat turning = cv::getRotationMatrix2D(cv::Point2f(1040, 215), degrees, 1.0);
        cv::Mat turned;
        cv::warpAffine(rgb, turned, turning, rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(250, 250, 250));
        EXPECT_EQ(ruledGridCells(tableRulingOf(turned), 0, 0, detected).size(), 15u);
    }
}

// An expense claim as an office suite sets it: its items and amounts ruled
// into six rows over the left half of the box, and beside them a note's
// label and its text, each one cell the box's height. The rules between
// the items stop at the note's column, short of half the box's width: they
// are the items' rows all the same, and the note's two cells span them. A
// line under the note's text that meets neither of its column's rules is
// no row.
TEST(RuledCellGridTest, RowsRuledOnlyBesideANoteDownTheBoxAreItsRows)
{
    const cv::Scalar ink(30, 30, 30);
    const auto text = [&](cv::Mat& rgb, int x, int y, int width) {
        for (int left = x; left + 10 <= x + width; left += 16) {
            cv::rectangle(rgb, cv::Rect(left, y, 10, 14), ink, cv::FILLED);
        }
    };
    for (const bool underline : {false, true}) {
        SCOPED_TRACE(underline ? "the note underlined" : "the note as printed");
        cv::Mat rgb(260, 600, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(rgb, cv::Point(10, 10), cv::Point(590, 250), ink, 2);
        for (const int x : {160, 280, 320}) {
            cv::line(rgb, cv::Point(x, 10), cv::Point(x, 250), ink, 2);
        }
        for (const int y : {50, 90, 130, 170, 210}) {
            cv::line(rgb, cv::Point(10, y), cv::Point(280, y), ink, 2);
        }
        std::vector<Box> detected;
        for (int row = 0; row < 6; ++row) {
            text(rgb, 25, 23 + 40 * row, 90);
            text(rgb, 200, 23 + 40 * row, 60);
            detected.push_back({12, 12.0 + 40 * row, 146, 36});
            detected.push_back({162, 12.0 + 40 * row, 116, 36});
        }
        // The label a character a line, found as two cells, and the note.
        for (const int y : {104, 136}) {
            cv::rectangle(rgb, cv::Rect(290, y, 20, 20), ink, cv::FILLED);
            detected.push_back({284, y - 4.0, 32, 28});
        }
        text(rgb, 335, 123, 220);
        detected.push_back({324, 118, 262, 24});
        if (underline) {
            cv::line(rgb, cv::Point(335, 142), cv::Point(555, 142), ink, 1);
        }
        const std::vector<Box> cells = ruledGridCells(tableRulingOf(rgb), 0, 0, detected);
        ASSERT_EQ(cells.size(), 14u);
        const long tall = std::count_if(cells.begin(), cells.end(), [](const Box& cell) {
            return cell.x > 270 && std::abs(cell.height - 240) <= 4;
        });
        EXPECT_EQ(tall, 2);
    }
}

// A form's boxes parted by rules down over their own rows only: the head
// row cut five ways, the next four, a later row three. A glyph's stroke down
// a low row, as tall as the row less the paper over and under it, parts
// nothing.
TEST(RuledCellGridTest, RulesDownOverTheirOwnRowsPartTheirBoxes)
{
    const cv::Scalar ink(30, 30, 30);
    cv::Mat rgb(300, 600, CV_8UC3, cv::Scalar(250, 250, 250));
    cv::rectangle(rgb, cv::Point(10, 10), cv::Point(590, 290), ink, 2);
    for (const int y : {50, 90, 130, 170, 210, 250}) {
        cv::line(rgb, cv::Point(10, y), cv::Point(590, y), ink, 2);
    }
    cv::line(rgb, cv::Point(120, 10), cv::Point(120, 290), ink, 2);
    const struct {
        int x, from, to;
    } parts[] = {{250, 10, 90}, {370, 10, 90}, {480, 10, 50}, {370, 170, 210}, {480, 170, 210}};
    for (const auto& part : parts) {
        cv::line(rgb, cv::Point(part.x, part.from), cv::Point(part.x, part.to), ink, 2);
    }
    std::vector<Box> detected;
    for (int row = 0; row < 7; ++row) {
        cv::rectangle(rgb, cv::Rect(30, 24 + 40 * row, 60, 12), ink, cv::FILLED);
        detected.push_back({12, 12.0 + 40 * row, 106, 36});
        detected.push_back({122, 12.0 + 40 * row, 466, 36});
    }
    // A glyph like 十 in a low row: its stroke down stops four pixels short
    // of each rule.
    cv::line(rgb, cv::Point(300, 136), cv::Point(300, 164), ink, 2);
    cv::line(rgb, cv::Point(286, 150), cv::Point(314, 150), ink, 2);
    const std::vector<Box> cells = ruledGridCells(tableRulingOf(rgb), 0, 0, detected);
    const auto inRow = [&](int top) {
        return std::count_if(cells.begin(), cells.end(),
                             [&](const Box& cell) { return std::abs(cell.y - top) <= 4 && cell.height < 60; });
    };
    EXPECT_EQ(inRow(10), 5);
    EXPECT_EQ(inRow(50), 4);
    EXPECT_EQ(inRow(130), 2);
    EXPECT_EQ(inRow(170), 4);
    EXPECT_EQ(cells.size(), 21u);
}

// A wide form ruled in hairlines a pixel thick (six columns across 2 000
// pixels, five rows), scanned turned by half a degree: each rule drifts
// five pixels over the quarter of the width the whole rules are looked for
// along, and the rows' rules were lost, so the detector's blank rows stood.
TEST(RuledCellGridTest, TheHairlinesOfAWideGridScannedTurnedHalfADegreeAreItsRules)
{
    for (const double degrees : {0.5, -0.5}) {
        SCOPED_TRACE(degrees);
        cv::Mat rgb(420, 2100, CV_8UC3, cv::Scalar(250, 250, 250));
        const cv::Scalar ink(40, 40, 40);
        std::vector<Box> detected;
        for (int row = 0; row <= 5; ++row) {
            cv::line(rgb, cv::Point(50, 60 + 60 * row), cv::Point(2050, 60 + 60 * row), ink, 1);
        }
        for (int column = 0; column <= 6; ++column) {
            const int x = 50 + 2000 * column / 6;
            cv::line(rgb, cv::Point(x, 60), cv::Point(x, 360), ink, 1);
        }
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 6; ++column) {
                const int x = 50 + 2000 * column / 6;
                for (int left = x + 20; left < x + 200; left += 16) {
                    cv::rectangle(rgb, cv::Rect(left, 78 + 60 * row, 10, 14), ink, cv::FILLED);
                }
                detected.push_back({x + 2.0, 62.0 + 60 * row, 2000.0 / 6 - 4, 56});
            }
        }
        const cv::Mat turning = cv::getRotationMatrix2D(cv::Point2f(1050, 210), degrees, 1.0);
        cv::Mat turned;
        cv::warpAffine(rgb, turned, turning, rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(250, 250, 250));
        EXPECT_EQ(ruledGridCells(tableRulingOf(turned), 0, 0, detected).size(), 30u);
    }
}

// A goods list scanned turned by under a degree: a narrow numbers' column,
// every row ruled, and a remark row under the items, one cell across the
// columns. The detector's boxes of the first column run on over the paper
// left of the frame, where the frame's leaning side stands a few pixels
// past its straight box: that was ink beyond the frame, the rules' reading
// was given up, and the remark was cut into the columns over it.
TEST(RuledCellGridTest, ACellRunningPastAScansLeaningFrameIsTheFramesCell)
{
    const int columns[] = {60, 140, 380, 540, 700};
    constexpr int kItems = 7;
    const int foot = 60 + 110 * (kItems + 1);
    for (const double degrees : {0.8, -0.8}) {
        SCOPED_TRACE(degrees);
        cv::Mat rgb(foot + 80, 760, CV_8UC3, cv::Scalar(250, 250, 250));
        const cv::Scalar ink(40, 40, 40);
        std::vector<Box> detected;
        for (int row = 0; row <= kItems + 1; ++row) {
            cv::line(rgb, cv::Point(60, 60 + 110 * row), cv::Point(700, 60 + 110 * row), ink, 1);
        }
        for (const int x : columns) {
            const bool side = x == 60 || x == 700;
            cv::line(rgb, cv::Point(x, 60), cv::Point(x, side ? foot : foot - 110), ink, 1);
        }
        for (int row = 0; row < kItems; ++row) {
            for (int c = 0; c < 4; ++c) {
                cv::rectangle(rgb, cv::Rect(columns[c] + 15, 100 + 110 * row, 40, 14), ink, cv::FILLED);
                const double left = c == 0 ? 30.0 : columns[c] + 2.0;
                detected.push_back({left, 62.0 + 110 * row, columns[c + 1] - 2.0 - left, 106});
            }
        }
        cv::rectangle(rgb, cv::Rect(80, foot - 70, 400, 14), ink, cv::FILLED);
        detected.push_back({62, foot - 108.0, 636, 106});
        const cv::Mat turning = cv::getRotationMatrix2D(cv::Point2f(380, foot / 2.0F), degrees, 1.0);
        cv::Mat turned;
        cv::warpAffine(rgb, turned, turning, rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(250, 250, 250));
        const std::vector<Box> cells = ruledGridCells(tableRulingOf(turned), 0, 0, detected);
        ASSERT_FALSE(cells.empty());
        EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const Box& cell) { return cell.width > 600; }));
    }
}

// A wide grid of rules, every row and column ruled (eight columns 150
// pixels wide, six rows 40 high), photographed turned by under a degree:
// each side is found where its rule runs, so every slot is a cell of its
// own. Its rules lean, over the width by a third of a row: the sides were
// looked for where each rule runs at its middle, the slots at the ends ran
// together into no grid, and the rules' reading was lost.
TEST(RuledCellGridTest, TheRulesOfATurnedGridAreFollowedAsTheyLean)
{
    for (const double degrees : {0.0, 0.8, -0.8}) {
        SCOPED_TRACE(degrees);
        cv::Mat rgb(300, 1260, CV_8UC3, cv::Scalar(250, 250, 250));
        const cv::Scalar ink(30, 30, 30);
        for (int row = 0; row <= 6; ++row) {
            cv::line(rgb, cv::Point(25, 25 + 40 * row), cv::Point(1225, 25 + 40 * row), ink, 2);
        }
        std::vector<Box> detected;
        for (int column = 0; column <= 8; ++column) {
            cv::line(rgb, cv::Point(25 + 150 * column, 25), cv::Point(25 + 150 * column, 265), ink, 2);
        }
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                cv::rectangle(rgb, cv::Rect(40 + 150 * column, 39 + 40 * row, 60, 12), ink, cv::FILLED);
                detected.push_back({25.0 + 150 * column, 25.0 + 40 * row, 150, 40});
            }
        }
        const cv::Mat turning = cv::getRotationMatrix2D(cv::Point2f(630, 150), degrees, 1.0);
        cv::Mat turned;
        cv::warpAffine(rgb, turned, turning, rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(250, 250, 250));
        const std::vector<Box> cells = ruledGridCells(tableRulingOf(turned), 0, 0, detected);
        EXPECT_EQ(cells.size(), 48u);
    }
}

// A receipt's labels and values in pale red hairlines (office_receipt.html),
// photographed at 300 dpi: five rows under a narrow and a wide column, its
// rules leaning as the photograph's perspective turns them. Over the wide
// slot a rule across drifts by more than a pixel, where the sides between
// slots are looked for as the whole rules are: each is a cell, not one
// cell of all the labels and one of all the values.
TEST(RuledCellGridTest, APhotographedReceiptsLeaningHairlinesPartItsCells)
{
    cv::Mat rgb = cv::imread(testing::testDataPath("office_receipt_photo_300.jpg").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(rgb.empty());
    cv::cvtColor(rgb, rgb, cv::COLOR_BGR2RGB);
    // What the detector gave, on the page: the values' column in two cells
    // where the fields are short.
    const std::vector<Box> detected = {{223, 565, 588, 81},  {223, 646, 588, 80},  {223, 726, 588, 76},
                                       {223, 802, 588, 80},  {223, 882, 588, 77},  {811, 646, 690, 80},
                                       {811, 802, 1467, 80}, {811, 882, 1467, 77}};
    EXPECT_EQ(ruledGridCells(tableRulingOf(rgb), 177, 562, detected).size(), 10u);
}

// An order's items between column rules, under a totals row whose first
// four columns are one cell holding the total in words, its rules down
// stopping at the row: the detector gives the amount's cell of that row
// alone. The words' strokes standing by the column lines passed for rules
// down there, and the total in words was cut into three cells.
TEST(RuledCellGridTest, ATotalsWordsAcrossColumnLinesAreOneCell)
{
    cv::Mat rgb(270, 760, CV_8UC3, cv::Scalar(250, 250, 250));
    const cv::Scalar ink(30, 30, 30);
    cv::rectangle(rgb, cv::Point(10, 10), cv::Point(750, 260), ink, 2);
    for (const int y : {50, 210}) {
        cv::line(rgb, cv::Point(10, y), cv::Point(750, y), ink, 2);
    }
    for (const int x : {160, 310, 460}) {
        cv::line(rgb, cv::Point(x, 10), cv::Point(x, 210), ink, 2);
    }
    cv::line(rgb, cv::Point(610, 10), cv::Point(610, 260), ink, 2);
    std::vector<Box> detected;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            cv::rectangle(rgb, cv::Rect(25 + 150 * column, 24 + 40 * row, 60, 12), ink, cv::FILLED);
            detected.push_back({10.0 + 150 * column, 10.0 + 40 * row, 150, 40});
        }
    }
    // The words: ideographs of strokes down most of the row's height, four
    // between each two column lines, one against each line.
    for (int x = 24; x < 590; x += 18) {
        cv::rectangle(rgb, cv::Rect(x, 217, 2, 33), ink, cv::FILLED);
        cv::rectangle(rgb, cv::Rect(x + 6, 226, 8, 2), ink, cv::FILLED);
    }
    cv::rectangle(rgb, cv::Rect(630, 229, 70, 12), ink, cv::FILLED);
    detected.push_back({610, 210, 150, 50});
    Box region{0, 0, static_cast<double>(rgb.cols), static_cast<double>(rgb.rows)};
    const SnappedCellGrid grid = cellGridOfDetections(tableRulingOf(rgb), 0, 0, detected, region);
    ASSERT_EQ(grid.rows, 6);
    ASSERT_EQ(grid.cols, 5);
    const auto words = std::find_if(grid.candidates.begin(), grid.candidates.end(),
                                    [](const TableCellCandidate& cell) { return cell.row == 5 && cell.col == 0; });
    ASSERT_NE(words, grid.candidates.end());
    EXPECT_EQ(words->colSpan, 4);
}

// The detector's boxes on lineItems(false) in a crop about its frame: their
// edges between columns `off` pixels beside the rules, the outer ones at the
// crop, and the totals row given in its two figures' columns alone.
std::vector<Box> itemBoxes(const cv::Rect& crop, double off)
{
    const std::vector<double> columns = {static_cast<double>(crop.x), 160 + off, 310 + off, 460 + off,
                                         static_cast<double>(crop.br().x)};
    std::vector<Box> boxes;
    for (int row = 0; row < 6; ++row) {
        const double top = row == 0 ? crop.y : 10.0 + 40 * row;
        const double bottom = row == 5 ? crop.br().y : 50.0 + 40 * row;
        for (int column = row == 5 ? 2 : 0; column < 4; ++column) {
            boxes.push_back({columns[column], top, columns[column + 1] - columns[column], bottom - top});
        }
    }
    return boxes;
}

// An invoice's parties over its items: two boxes parted by a rule that
// stops at the items' head, over columns ruled elsewhere, each box three
// lines of a name, an address and a bank running across the columns' rules
// under them. The detector cuts each line at those columns, so three boxes
// stand one over another in each party's box; the lines are still the box's
// text, one cell, and the items' rows are the rules'. A glyph's stroke half
// a row tall where a rule does not run parts no cell: under the parties'
// rule, or in a total spanning the items' columns, under one of theirs.
TEST(RuledCellGridTest, APartysLinesAcrossTheItemsColumnsAreItsBox)
{
    const cv::Scalar ink(30, 30, 30);
    struct Case {
        const char* name;
        int columnsFoot; // where the items' column rules end
        cv::Rect stroke;
        std::size_t cells;
    };
    const Case cases[] = {
        {"the parties over the items", 370, {}, 26},
        {"a glyph's stroke under the parties' rule", 370, {329, 218, 3, 25}, 26},
        {"a glyph's stroke in the total under an item column's rule", 330, {249, 338, 3, 25}, 23},
    };
    std::vector<Box> detected;
    for (const double y : {17.0, 52.0, 87.0}) {
        for (const auto& [left, right] : {std::pair{12.0, 98.0}, {102.0, 248.0}, {252.0, 328.0}, {332.0, 448.0},
                                          {452.0, 688.0}}) {
            detected.push_back({left, y, right - left, 30});
        }
    }
    for (const double y : {132.0, 172.0, 212.0, 252.0, 292.0, 332.0}) {
        for (const auto& [left, right] : {std::pair{12.0, 98.0}, {102.0, 248.0}, {252.0, 448.0}, {452.0, 688.0}}) {
            detected.push_back({left, y, right - left, 36});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat rgb(380, 700, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(rgb, cv::Point(10, 10), cv::Point(690, 370), ink, 2);
        for (const int y : {130, 170, 210, 250, 290, 330}) {
            cv::line(rgb, cv::Point(10, y), cv::Point(690, y), ink, 2);
        }
        cv::line(rgb, cv::Point(330, 10), cv::Point(330, 130), ink, 2);
        for (const int x : {100, 250, 450}) {
            cv::line(rgb, cv::Point(x, 130), cv::Point(x, c.columnsFoot), ink, 2);
        }
        for (const int y : {24, 59, 94}) {
            for (int x = 20; x + 10 <= 320; x += 14) {
                cv::rectangle(rgb, cv::Rect(x, y, 10, 14), ink, cv::FILLED);
            }
            for (int x = 340; x + 10 <= 680; x += 14) {
                cv::rectangle(rgb, cv::Rect(x, y, 10, 14), ink, cv::FILLED);
            }
        }
        for (const int y : {144, 184, 224, 264, 304, 344}) {
            for (const int x : {20, 110, 260, 460}) {
                cv::rectangle(rgb, cv::Rect(x, y, 40, 12), ink, cv::FILLED);
            }
        }
        if (!c.stroke.empty()) {
            cv::rectangle(rgb, c.stroke, ink, cv::FILLED);
        }
        const std::vector<Box> cells = ruledGridCells(tableRulingOf(rgb), 0, 0, detected);
        ASSERT_EQ(cells.size(), c.cells);
        const auto parties = std::count_if(cells.begin(), cells.end(), [](const Box& cell) {
            return cell.y < 20 && cell.height > 100;
        });
        EXPECT_EQ(parties, 2);
    }
}

// A pixel or two of crop either way leaves the reading as it was: the
// totals row under the last inner rule stays the table's when the crop
// leaves out the frame's own rule below it, and the columns are the rules'
// wherever the detector's edges stand as the crop moves.
TEST(RuledCellGridTest, TheReadingStandsAgainstAFewPixelsOfCrop)
{
    const cv::Mat page = lineItems(false);
    for (int grow = -3; grow <= 3; ++grow) {
        SCOPED_TRACE(grow);
        const cv::Rect crop(10 - grow, 10 - grow, 581 + 2 * grow, 241 + 2 * grow);
        Box region{static_cast<double>(crop.x), static_cast<double>(crop.y), static_cast<double>(crop.width),
                   static_cast<double>(crop.height)};
        const SnappedCellGrid grid = cellGridOfDetections(tableRulingOf(page(crop).clone()), crop.x, crop.y,
                                                          itemBoxes(crop, grow % 2 == 0 ? 15.0 : -15.0), region);
        EXPECT_EQ(grid.rows, 6);
        ASSERT_EQ(grid.cols, 4);
        const std::vector<double> drawn = {150.0 + grow, 150, 150, 130.0 + grow};
        for (std::size_t column = 0; column < grid.columnWidths.size(); ++column) {
            EXPECT_NEAR(grid.columnWidths[column], drawn[column], 3.0) << "column " << column;
        }
    }
}

} // namespace
} // namespace doc::convert
