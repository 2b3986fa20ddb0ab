#include "doc-convert-core/ocr/form_rules.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

TextRegion region(double x, double y, double width, double height)
{
    TextRegion r = testing::boxRegion(x, y, width, height);
    r.score = 0.8;
    return r;
}

// Glyph-like marks 20 high along a row from x0 to x1 (8 wide, 4 apart).
void glyphs(cv::Mat& page, int x0, int x1, int top, const cv::Scalar& ink)
{
    for (int x = x0; x + 8 <= x1; x += 12) {
        cv::rectangle(page, cv::Rect(x, top, 8, 20), ink, cv::FILLED);
    }
}

TEST(FormRulesTest, RegionsArePartedAtTheRulesThatCrossThem)
{
    const cv::Scalar brown(150, 90, 40);
    const cv::Scalar black(20, 20, 20);
    struct Case {
        const char* label;
        void (*draw)(cv::Mat&, const cv::Scalar&, const cv::Scalar&);
        TextRegion found;
        std::vector<std::pair<int, int>> parts; // left and right of each part
    };
    // The region the detector found runs from 40 to 400 over a line whose ink
    // is rows 50 to 70.
    const Case cases[] = {
        {"a label's character, the column's rule and the box's line",
         [](cv::Mat& p, const cv::Scalar& rule, const cv::Scalar& ink) {
             glyphs(p, 44, 64, 50, ink);
             cv::rectangle(p, cv::Rect(80, 0, 2, 200), rule, cv::FILLED);
             glyphs(p, 100, 396, 50, ink);
         },
         region(40, 44, 360, 32), {{41, 67}, {97, 399}}},
        {"two rules: a line item's columns",
         [](cv::Mat& p, const cv::Scalar& rule, const cv::Scalar& ink) {
             glyphs(p, 44, 150, 50, ink);
             cv::rectangle(p, cv::Rect(160, 20, 1, 120), rule, cv::FILLED);
             glyphs(p, 170, 250, 50, ink);
             cv::rectangle(p, cv::Rect(260, 0, 2, 120), rule, cv::FILLED);
             glyphs(p, 270, 396, 50, ink);
         },
         region(40, 44, 360, 32), {{41, 151}, {167, 253}, {267, 389}}},
        {"a scan's grey hairline, lighter than the type",
         [](cv::Mat& p, const cv::Scalar&, const cv::Scalar& ink) {
             glyphs(p, 44, 64, 50, ink);
             cv::rectangle(p, cv::Rect(80, 30, 2, 170), cv::Scalar(190, 190, 190), cv::FILLED);
             glyphs(p, 100, 396, 50, ink);
         },
         region(40, 44, 360, 32), {{41, 67}, {97, 399}}},
        {"a rule at the region's edge leaves no part of its own",
         [](cv::Mat& p, const cv::Scalar& rule, const cv::Scalar& ink) {
             cv::rectangle(p, cv::Rect(42, 0, 2, 200), rule, cv::FILLED);
             glyphs(p, 56, 396, 50, ink);
         },
         region(40, 44, 360, 32), {{53, 391}}},
        {"a stroke as high as the region is a glyph's",
         [](cv::Mat& p, const cv::Scalar&, const cv::Scalar& ink) {
             glyphs(p, 44, 396, 50, ink);
             cv::rectangle(p, cv::Rect(200, 44, 3, 32), ink, cv::FILLED);
         },
         region(40, 44, 360, 32), {{40, 400}}},
        {"figures set one under another",
         [](cv::Mat& p, const cv::Scalar&, const cv::Scalar& ink) {
             for (const int top : {10, 50, 90}) {
                 glyphs(p, 44, 396, top, ink);
                 cv::rectangle(p, cv::Rect(200, top - 2, 3, 26), ink, cv::FILLED);
             }
         },
         region(40, 44, 360, 32), {{40, 400}}},
        {"a glyph's stroke over a rule that starts at the row's foot",
         [](cv::Mat& p, const cv::Scalar& rule, const cv::Scalar& ink) {
             glyphs(p, 44, 396, 50, ink);
             cv::rectangle(p, cv::Rect(200, 47, 3, 25), ink, cv::FILLED);
             cv::rectangle(p, cv::Rect(0, 77, 420, 1), rule, cv::FILLED);
             cv::rectangle(p, cv::Rect(200, 77, 3, 123), rule, cv::FILLED);
         },
         region(40, 44, 360, 32), {{40, 400}}},
        {"a line set tight under a frame's foot, a letter's stroke under a rule down",
         [](cv::Mat& p, const cv::Scalar& rule, const cv::Scalar& ink) {
             glyphs(p, 44, 396, 50, ink);
             cv::rectangle(p, cv::Rect(0, 42, 420, 2), rule, cv::FILLED);
             cv::rectangle(p, cv::Rect(200, 0, 2, 44), rule, cv::FILLED);
             cv::rectangle(p, cv::Rect(200, 44, 3, 28), ink, cv::FILLED);
         },
         region(40, 44, 360, 32), {{40, 400}}},
        {"a shadow's edge",
         [](cv::Mat& p, const cv::Scalar&, const cv::Scalar& ink) {
             glyphs(p, 44, 396, 50, ink);
             cv::rectangle(p, cv::Rect(220, 0, 200, 200), cv::Scalar(90, 90, 90), cv::FILLED);
         },
         region(40, 44, 360, 32), {{40, 400}}},
    };
    for (const Case& c : cases) {
        cv::Mat page(200, 420, CV_8UC3, cv::Scalar(255, 255, 255));
        c.draw(page, brown, black);
        const std::vector<TextRegion> parts = partTextRegionsAtRules(page, {c.found});
        ASSERT_EQ(parts.size(), c.parts.size()) << c.label;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].x, c.parts[i].first) << c.label << ", part " << i;
            EXPECT_EQ(parts[i].x + parts[i].width, c.parts[i].second) << c.label << ", part " << i;
            if (c.parts.size() > 1) {
                // Cut to the part's own ink, 20 rows and 3 of paper either side
                // (as are its columns).
                EXPECT_EQ(parts[i].y, 47) << c.label;
                EXPECT_EQ(parts[i].height, 26) << c.label;
                EXPECT_EQ(parts[i].quad[2].x, parts[i].x + parts[i].width) << c.label;
            }
        }
    }

    // A turned region is left as found.
    cv::Mat page(200, 420, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::rectangle(page, cv::Rect(80, 0, 2, 200), brown, cv::FILLED);
    TextRegion turned = region(40, 44, 360, 32);
    turned.quad[1].y += 40;
    turned.quad[2].y += 40;
    const std::vector<TextRegion> kept = partTextRegionsAtRules(page, {turned});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().quad[1].y, turned.quad[1].y);
}

// A label printed a character a line down a column, found as one tall box,
// comes back as its characters, top to bottom; a character of strokes
// apart ("二") stays one box, and the foot of the character over the
// column that the box's edge took in is none of them. A column whose ink runs on, and a box not
// tall for its width, are kept as found.
TEST(FormRulesTest, AColumnOfCharactersIsCutIntoThem)
{
    const cv::Scalar brown(60, 53, 203);
    struct Case {
        const char* label;
        std::vector<std::pair<int, int>> strokes;  // rows of ink, 30 wide
        TextRegion found;
        std::vector<std::pair<int, int>> rows;     // rows of each character's ink
    };
    const std::vector<Case> cases = {
        {"three characters a character apart", {{100, 130}, {160, 190}, {220, 250}}, region(50, 96, 40, 158),
         {{100, 130}, {160, 190}, {220, 250}}},
        {"a character of two strokes", {{100, 108}, {122, 130}, {160, 190}}, region(50, 96, 40, 104),
         {{100, 130}, {160, 190}}},
        {"two characters set close, as an office suite sets a cell's label", {{100, 130}, {140, 170}},
         region(53, 94, 34, 80), {{100, 130}, {140, 170}}},
        // The box's paper round them wider than the gap from the first to the
        // dot over the second ("备注" down a note's cell).
        {"two characters set close, the second's dot apart, in a box with paper round them",
         {{100, 130}, {141, 146}, {148, 168}}, region(51, 96, 37, 76), {{100, 130}, {141, 168}}},
        {"the foot of the character over the column at the box's top", {{96, 99}, {130, 160}, {190, 220}},
         region(50, 96, 40, 128), {{130, 160}, {190, 220}}},
        {"a thin stroke of its own at the box's top", {{96, 112}, {124, 130}, {160, 190}}, region(50, 96, 40, 104),
         {{96, 130}, {160, 190}}},
        // Each character's top within a character's height of the last's.
        {"three characters set tight, as a form's line spacing sets them", {{100, 130}, {133, 163}, {166, 196}},
         region(50, 96, 40, 104), {{100, 130}, {133, 163}, {166, 196}}},
        {"two characters in a box under twice as tall as wide", {{100, 130}, {134, 164}}, region(50, 97, 42, 70),
         {{100, 130}, {134, 164}}},
        {"a figure's bar and bowl apart in a box under twice as tall as wide", {{100, 106}, {118, 148}},
         region(50, 96, 42, 66), {}},
        {"ink running down the column", {{100, 250}}, region(50, 96, 40, 158), {}},
        {"a box as wide as a line", {{100, 130}, {160, 190}}, region(50, 96, 200, 98), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cv::Mat page(320, 400, CV_8UC3, cv::Scalar(255, 255, 255));
        for (const auto& [top, bottom] : c.strokes) {
            cv::rectangle(page, cv::Rect(55, top, 30, bottom - top), brown, cv::FILLED);
        }
        const std::vector<TextRegion> out = splitColumnsIntoCharacters(page, {c.found});
        if (c.rows.empty()) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_DOUBLE_EQ(out[0].y, c.found.y);
            EXPECT_DOUBLE_EQ(out[0].height, c.found.height);
            continue;
        }
        ASSERT_EQ(out.size(), c.rows.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_LE(out[i].y, c.rows[i].first);
            EXPECT_GE(out[i].y, c.rows[i].first - 6);
            EXPECT_GE(out[i].y + out[i].height, c.rows[i].second);
            EXPECT_LE(out[i].y + out[i].height, c.rows[i].second + 6);
            EXPECT_NEAR(out[i].x, 55.0, 6.0);
            EXPECT_EQ(out[i].score, c.found.score);
        }
    }
}

// A label set down a box's column, three characters ("田"-like marks 30
// across, a step of 90 apart) between the box's rules, of which the
// detector found some; the column is completed with those it missed.
TEST(FormRulesTest, ALabelsColumnTakesInTheCharactersTheDetectorMissedAtItsEnds)
{
    const cv::Scalar red(40, 40, 200);
    const int tops[] = {90, 180, 270, 360};
    const auto character = [&](cv::Mat& page, int top) {
        cv::rectangle(page, cv::Rect(60, top, 30, 30), red, 3);
        cv::line(page, {75, top}, {75, top + 29}, red, 3);
        cv::line(page, {60, top + 15}, {89, top + 15}, red, 3);
    };
    const auto found = [&](int k) {
        TextRegion r = region(57, tops[k] - 3, 36, 36);
        r.glyphStack = 0;
        return r;
    };
    struct Case {
        const char* label;
        std::vector<int> drawn;             // characters printed
        std::vector<int> detected;          // of them, found as the column
        std::vector<TextRegion> others;     // other regions found
        int ruleAcross;                     // row of a rule across the column, 0 for none
        std::vector<int> expected;          // characters in the column after
    };
    const std::vector<Case> cases = {
        {"the first missed", {0, 1, 2}, {1, 2}, {}, 0, {0, 1, 2}},
        {"the last missed", {0, 1, 2}, {0, 1}, {}, 0, {0, 1, 2}},
        // The column's last character found first: the regions grow while the
        // search past its foot still looks at it.
        {"the first and the last missed", {0, 1, 2, 3}, {2, 1}, {}, 0, {0, 1, 2, 3}},
        {"nothing printed past the ends", {1, 2}, {1, 2}, {}, 0, {1, 2}},
        {"a rule across between", {0, 1, 2}, {1, 2}, {}, 160, {1, 2}},
        {"a line's region over the place", {0, 1, 2}, {1, 2}, {region(50, 85, 300, 40)}, 0, {1, 2}},
        {"half of it found as a region", {0, 1, 2}, {1, 2}, {region(58, 88, 34, 16)}, 0, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cv::Mat page(460, 400, CV_8UC3, cv::Scalar(250, 250, 250));
        cv::rectangle(page, cv::Rect(40, 60, 70, 390), red, 2);
        for (const int k : c.drawn) {
            character(page, tops[k]);
        }
        if (c.ruleAcross > 0) {
            cv::line(page, {40, c.ruleAcross}, {110, c.ruleAcross}, red, 2);
        }
        std::vector<TextRegion> regions = c.others;
        for (const int k : c.detected) {
            regions.push_back(found(k));
        }
        completeLabelColumns(page, regions);
        std::vector<const TextRegion*> column;
        for (const TextRegion& r : regions) {
            if (r.glyphStack == 0) {
                column.push_back(&r);
            }
        }
        ASSERT_EQ(column.size(), c.expected.size());
        std::sort(column.begin(), column.end(), [](const TextRegion* a, const TextRegion* b) { return a->y < b->y; });
        for (std::size_t i = 0; i < column.size(); ++i) {
            const int top = tops[c.expected[i]];
            EXPECT_LE(column[i]->y, top);
            EXPECT_GE(column[i]->y + column[i]->height, top + 30);
            EXPECT_LE(column[i]->x, 60.0);
            EXPECT_GE(column[i]->x + column[i]->width, 90.0);
            EXPECT_LE(column[i]->height, 40.0);
        }
        // The piece of a character it took in is gone; other regions stay.
        const bool piece = std::string(c.label).starts_with("half");
        EXPECT_EQ(regions.size(), column.size() + (piece ? 0 : c.others.size()));
    }
}

// A bracket over rows 50 to 70 from x, bowing right (1) as a closing one
// does or left (-1), three pixels across at its middle.
void bracket(cv::Mat& page, int x, int bow, const cv::Scalar& ink)
{
    const int middle = bow > 0 ? x + 2 : x;
    const int ends = bow > 0 ? x : x + 2;
    cv::rectangle(page, cv::Rect(ends, 50, 1, 4), ink, cv::FILLED);
    cv::rectangle(page, cv::Rect(x + 1, 53, 1, 4), ink, cv::FILLED);
    cv::rectangle(page, cv::Rect(middle, 56, 1, 8), ink, cv::FILLED);
    cv::rectangle(page, cv::Rect(x + 1, 63, 1, 4), ink, cv::FILLED);
    cv::rectangle(page, cv::Rect(ends, 66, 1, 4), ink, cv::FILLED);
}

// A full stop's ring, 7 pixels across, from x over rows top to top + 7.
void fullStop(cv::Mat& page, int x, int top, const cv::Scalar& ink)
{
    cv::circle(page, cv::Point(x + 3, top + 3), 3, ink, 1);
}

// A bar 4 pixels thick from `x`, `width` long, its top at `top`, and a pause
// mark low in the line after it, just before a box starting at 100.
void barBeforePauseMark(cv::Mat& page, int x, int width, int top, const cv::Scalar& ink)
{
    cv::rectangle(page, cv::Rect(x, top, width, 4), ink, cv::FILLED);
    cv::rectangle(page, cv::Rect(74, 63, 6, 7), ink, cv::FILLED);
}

// A line of large type found without the bracket closing it (or opening
// it) a little apart, or without its full stop, or a heading without its
// numeral "一、"; a rule, the next word or a speck past its end is no such
// mark, nor a dash or a rule before it.
TEST(FormRulesTest, ALineTakesInABracketLeftJustPastItsEnd)
{
    const cv::Scalar black(20, 20, 20);
    struct Case {
        const char* label;
        void (*draw)(cv::Mat&, const cv::Scalar&);
        double left;
        double right;
    };
    // The region the detector found runs from 100 to 400 over ink of rows 50
    // to 70; what it grows to takes in the mark and 4 pixels of paper.
    const Case cases[] = {
        {"a closing bracket", [](cv::Mat& p, const cv::Scalar& ink) { bracket(p, 406, 1, ink); }, 100, 413},
        {"an opening bracket", [](cv::Mat& p, const cv::Scalar& ink) { bracket(p, 88, -1, ink); }, 84, 400},
        {"the next field's opening bracket", [](cv::Mat& p, const cv::Scalar& ink) { bracket(p, 406, -1, ink); },
         100, 400},
        {"a bar", [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(406, 50, 3, 20), ink, cv::FILLED); },
         100, 400},
        {"a rule going on below the line",
         [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(406, 50, 2, 150), ink, cv::FILLED); }, 100,
         400},
        {"the next word close after",
         [](cv::Mat& p, const cv::Scalar& ink) {
             bracket(p, 406, 1, ink);
             glyphs(p, 414, 440, 50, ink);
         },
         100, 400},
        {"a speck of the paper",
         [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(406, 66, 3, 3), ink, cv::FILLED); }, 100,
         400},
        {"a full stop ending the line", [](cv::Mat& p, const cv::Scalar& ink) { fullStop(p, 406, 63, ink); }, 100,
         417},
        {"a soft full stop, paper through its middle",
         [](cv::Mat& p, const cv::Scalar& ink) {
             fullStop(p, 406, 63, ink);
             cv::line(p, {409, 60}, {409, 72}, cv::Scalar(255, 255, 255), 1);
         },
         100, 417},
        {"a full stop the box's end runs through",
         [](cv::Mat& p, const cv::Scalar& ink) { fullStop(p, 398, 63, ink); }, 100, 409},
        {"a full stop before the line", [](cv::Mat& p, const cv::Scalar& ink) { fullStop(p, 88, 63, ink); }, 100,
         400},
        {"a dot high in the line", [](cv::Mat& p, const cv::Scalar& ink) { fullStop(p, 406, 50, ink); }, 100, 400},
        {"a comma past a last character the box's end runs along, under a frame's foot",
         [](cv::Mat& p, const cv::Scalar& ink) {
             cv::rectangle(p, cv::Rect(386, 50, 16, 20), ink, cv::FILLED);
             cv::rectangle(p, cv::Rect(408, 66, 6, 14), ink, cv::FILLED);
             cv::rectangle(p, cv::Rect(0, 40, 460, 2), ink, cv::FILLED);
         },
         100, 418},
        {"the numeral opening a heading",
         [](cv::Mat& p, const cv::Scalar& ink) { barBeforePauseMark(p, 40, 24, 59, ink); }, 36, 400},
        {"a dash before the line",
         [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(60, 59, 24, 4), ink, cv::FILLED); }, 100,
         400},
        {"a long rule before a pause mark",
         [](cv::Mat& p, const cv::Scalar& ink) { barBeforePauseMark(p, 4, 60, 59, ink); }, 100, 400},
        {"a bar over the line's middle before a pause mark",
         [](cv::Mat& p, const cv::Scalar& ink) { barBeforePauseMark(p, 40, 24, 48, ink); }, 100, 400},
        {"a leader of dots",
         [](cv::Mat& p, const cv::Scalar& ink) {
             for (int x = 406; x < 450; x += 10) {
                 fullStop(p, x, 63, ink);
             }
         },
         100, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cv::Mat page(200, 460, CV_8UC3, cv::Scalar(255, 255, 255));
        glyphs(page, 104, 396, 50, black);
        c.draw(page, black);
        const std::vector<TextRegion> out = takeInEndMarks(page, {region(100, 44, 300, 32)});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].x, c.left);
        EXPECT_EQ(out[0].x + out[0].width, c.right);
        EXPECT_EQ(out[0].quad[2].x, c.right);
        EXPECT_EQ(out[0].y, 44);
    }
    // A region's crop that ends just past its line's full stop.
    cv::Mat crop(200, 412, CV_8UC3, cv::Scalar(255, 255, 255));
    glyphs(crop, 104, 396, 50, black);
    fullStop(crop, 403, 63, black);
    const std::vector<TextRegion> out = takeInEndMarks(crop, {region(100, 44, 300, 32)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x + out[0].width, 412);
}

TEST(FormRulesTest, ARuleIsFoundBetweenTwoPiecesOfARowOnlyWhereTheFormDrewOne)
{
    // Two pieces of a row, ink rows 50 to 70, one ending at 150 and the next
    // starting at 250.
    const cv::Scalar brown(150, 90, 40);
    struct Case {
        const char* label;
        void (*draw)(cv::Mat&, const cv::Scalar&);
        bool rule;
    };
    const Case cases[] = {
        {"a box's rule going on below the row",
         [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(200, 40, 2, 160), ink, cv::FILLED); }, true},
        {"a column's rule through the row",
         [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(190, 0, 1, 200), ink, cv::FILLED); }, true},
        {"paper", [](cv::Mat&, const cv::Scalar&) {}, false},
        {"a bar as high as the row",
         [](cv::Mat& p, const cv::Scalar& ink) { cv::rectangle(p, cv::Rect(200, 48, 3, 24), ink, cv::FILLED); }, false},
        {"a dark block",
         [](cv::Mat& p, const cv::Scalar&) {
             cv::rectangle(p, cv::Rect(170, 0, 60, 200), cv::Scalar(60, 60, 60), cv::FILLED);
         }, false},
    };
    for (const Case& c : cases) {
        cv::Mat page(200, 420, CV_8UC3, cv::Scalar(255, 255, 255));
        glyphs(page, 44, 150, 50, cv::Scalar(20, 20, 20));
        glyphs(page, 250, 396, 50, cv::Scalar(20, 20, 20));
        c.draw(page, brown);
        EXPECT_EQ(ruleBetween(page, 150, 250, 47, 73), c.rule) << c.label;
    }
    EXPECT_FALSE(ruleBetween(cv::Mat(), 150, 250, 47, 73));
}

} // namespace
} // namespace doc::convert
