#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/layout/box.h"

#include <string>
#include <vector>

namespace doc::convert {

class PerfStage;

// The vertical gutter between two text columns; all 0 when none was found.
struct ColumnSplit {
    double gutterLeftPx = 0.0;  // right edge of the left column
    double gutterRightPx = 0.0; // left edge of the right column
    double bandTopPx = 0.0;     // where both columns hold content
    double bandBottomPx = 0.0;
    bool found = false;
};

enum ColumnSide : int {
    ColumnSpanning = -1,
    ColumnLeft = 0,
    ColumnRight = 1,
};

// Left when the box ends within 2 px right of the gutter's left edge, else
// right when it starts within 2 px left of its right edge, else spanning.
int columnSide(const Box& box, const ColumnSplit& split);

// All four members finite, width and height positive.
bool isValidBox(const Box& box);

// Only tabs, line feeds, carriage returns and spaces (or nothing).
bool isBlankText(const std::string& text);

// Finds the gutter of a two-column page from its body lines and tall tables;
// "not found" for a single column or any unusable box of a counted line or
// table. Reads the page only.
ColumnSplit detectColumnSplit(const PageAnalysis& page);

// Cuts every body paragraph with lines on both sides of the gutter into a
// left and a right paragraph; a paragraph that cannot be cut stays whole.
void splitParagraphsAtGutter(PageAnalysis& page, const ColumnSplit& split);

// Cuts a line that crosses the gutter word by word; false when a word has
// no usable box or a non-blank word lies across the gutter.
bool splitLineAtGutter(const OcrLine& line, const ColumnSplit& split, OcrLine& left, OcrLine& right);

// A copy of the model paragraph holding the given lines, boxed around them.
Paragraph paragraphWithLines(const Paragraph& model, std::vector<OcrLine> lines);

// Records why a page was not taken as a Word candidate in its stage detail.
void setWordCandidateFallback(PerfStage& stage, int pageIndex, const std::string& reason);

} // namespace doc::convert
