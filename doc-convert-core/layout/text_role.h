#pragma once

#include <string_view>

namespace doc::convert {

// The reading role of a text region. Stored as an int in the analysis
// records; values outside the table read as unknown.
enum class TextRole : int {
    unknown = 0,
    body = 1,
    title = 2,
    section_heading = 3,
    list_item = 4,
    header = 5,
    footer = 6,
    page_number = 7,
    caption = 8,
};

// The role name written into reports: "body", "title", ... ; "unknown" for 0 and any unlisted value.
const char* textRoleName(int role);

// The role of a layout label ("text" is body, "doc_title" title, "table" has none, ...).
TextRole textRoleForLayoutLabel(std::string_view label);

// Labels whose regions hold text the OCR stage reads ("algorithm" included,
// although it has no role).
bool isTextLabel(std::string_view label);

// Labels of picture regions cut out as visual objects: seals, figures,
// images, charts, logos and formulas.
bool isVisualLabel(std::string_view label);

// Labels of pictures: photos, figures and charts.
bool isPictureLabel(std::string_view label);

} // namespace doc::convert
