#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/layout/box.h"

#include <cstddef>
#include <vector>

namespace doc::convert {

// The region the fragments come from; only a width of 2 or more is used,
// smaller widths mean "not given".
struct RegionSize {
    int width = 0;
    int height = 0;
};

// How a paragraph's lines sit, as the merge rules see it.
struct ParagraphGeometry {
    Box textBox;
    Box firstLineBox;
    Box lastLineBox;
    double medianLineHeight = 1.0;
    double firstLineLeft = 0.0;
    double continuationLeft = 0.0;
    // Where the body of the paragraph starts: the continuation lines' left
    // edge when the first line is indented or hanging.
    double leftEdge = 0.0;
    std::size_t lineCount = 0;
};

// Puts the paragraph fragments of one region into reading order and merges
// each into an earlier paragraph it continues; then decides per paragraph of
// two lines or more whether its lines flow or keep their breaks, and puts a
// space between Latin words that a flowing line break cut apart.
std::vector<Paragraph> reconstructParagraphs(std::vector<Paragraph> paragraphs, const RegionSize& region);

// Appends `lower`, the rest of `upper`'s paragraph held by another region,
// to `upper`: the lines flow on, a space between Latin words the break cut.
void continueParagraph(Paragraph& upper, const Paragraph& lower);

// Copies of the paragraph's lines, top to bottom then left to right.
std::vector<OcrLine> linesInReadingOrder(const Paragraph& paragraph);

// The first line's box in reading order, or the text box without a usable one.
Box firstLineBox(const Paragraph& paragraph);

ParagraphGeometry measureParagraphGeometry(const Paragraph& paragraph);

// By text box: top to bottom with a 3 px tolerance, then left to right.
bool paragraphReadingOrderLess(const Paragraph& a, const Paragraph& b);

} // namespace doc::convert
