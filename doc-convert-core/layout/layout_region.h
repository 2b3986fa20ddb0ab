#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/text_role.h"

#include <string>

namespace doc::convert {

// One labelled region of a page as the layout detector found it.
struct LayoutRegion {
    TextRole textRole = TextRole::unknown;
    // Inside the page; width and height above 1.
    Box bbox;
    // The layout label: "text", "doc_title", "table", "seal", ...
    std::string type;
    // 0-based position in reading order.
    int readingOrder = 0;
    double confidence = 0.0;
};

} // namespace doc::convert
