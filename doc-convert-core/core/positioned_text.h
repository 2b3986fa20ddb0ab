#pragma once

#include "doc-convert-core/core/page_image.h"

#include <string>
#include <vector>

namespace doc::convert {

enum class PositionedTextSource : int {
    ParagraphLine = 0,
    TableCellLine = 1,
    TableCellText = 2,
};

// One line of a dual-layer document's invisible text, in pixels of its page image.
struct PositionedTextLine {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double confidence = 0.0;
    PositionedTextSource source = PositionedTextSource::ParagraphLine;
};

struct PositionedTextPage {
    int pageIndex = 0;
    PageImage image;
    std::vector<PositionedTextLine> lines;
};

struct PositionedTextDocument {
    std::string id;
    std::vector<PositionedTextPage> pages;
};

} // namespace doc::convert
