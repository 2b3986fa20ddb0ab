#pragma once

namespace doc::convert {

// Four lengths around a box, in page pixels.
struct MarginsPx {
    double topPx = 0.0;
    double rightPx = 0.0;
    double bottomPx = 0.0;
    double leftPx = 0.0;
};

// Print settings of the worksheet made from a table; layout planning fills it.
struct SheetPrintSetup {
    bool enabled = false;
    bool landscape = false;
    bool fitToPage = false;
    int fitToWidth = 1;
    int fitToHeight = 1;
    int paperSize = 9; // A4
    struct MarginsIn {
        double top = 0.25;
        double right = 0.25;
        double bottom = 0.25;
        double left = 0.25;
        double header = 0.0;
        double footer = 0.0;
    } marginsIn;
};

// How layout planning writes a recognised table; recognition only creates it.
struct TableLayoutPlan {
    bool fixedLayout = false;
    bool exactRowHeights = false;
    double widthPx = 0.0;
    double leftIndentPx = 0.0;
    double spaceBeforePx = 0.0;
    double spaceAfterPx = 0.0;
    MarginsPx cellMarginsPx;
    double sourceConfidence = 0.0;
    SheetPrintSetup printSetup;
};

} // namespace doc::convert
