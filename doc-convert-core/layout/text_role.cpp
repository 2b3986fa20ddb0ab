/*
 * Maps the layout detector's labels to reading roles, and role numbers to report names, through
 * fixed tables searched by exact, case-sensitive match. The label predicates are separate lists
 * from the role table, so a new label has to be entered in each one that should know it.
 */
#include "doc-convert-core/layout/text_role.h"

#include <algorithm>
#include <array>

namespace doc::convert {

const char* textRoleName(int role)
{
    // Indexed by the numeric value of TextRole, so the order must follow the enum: 7 gives
    // "page_number".
    static constexpr std::array<const char*, 9> kNames{
        "unknown", "body", "title", "section_heading", "list_item", "header", "footer", "page_number", "caption",
    };
    // Rejects negatives before the cast to an unsigned index; -1 and 9 both give "unknown".
    if (role < 0 || role >= static_cast<int>(kNames.size())) {
        return kNames[0];
    }
    return kNames[static_cast<std::size_t>(role)];
}

TextRole textRoleForLayoutLabel(std::string_view label)
{
    struct LabelRole {
        std::string_view label;
        TextRole role;
    };
    // No label here yields list_item.
    static constexpr std::array<LabelRole, 16> kRoles{{
        {"header", TextRole::header},
        {"doc_title", TextRole::title},
        {"figure_title", TextRole::caption},
        {"formula_number", TextRole::caption},
        {"vision_footnote", TextRole::caption},
        {"paragraph_title", TextRole::section_heading},
        {"footer", TextRole::footer},
        {"number", TextRole::page_number},
        {"abstract", TextRole::body},
        {"content", TextRole::body},
        {"text", TextRole::body},
        {"aside_text", TextRole::body},
        {"reference", TextRole::body},
        {"reference_content", TextRole::body},
        {"footnote", TextRole::body},
        {"vertical_text", TextRole::body},
    }};
    for (const LabelRole& entry : kRoles) {
        if (entry.label == label) {
            return entry.role;
        }
    }
    // Reached by "table", "seal" and "algorithm" alike, so unknown does not mean that a region
    // holds no text.
    return TextRole::unknown;
}

bool isTextLabel(std::string_view label)
{
    // The labels of kRoles plus "algorithm"; none of them is also in isVisualLabel's list.
    static constexpr std::array<std::string_view, 17> kLabels{
        "abstract", "algorithm",       "aside_text", "content",         "doc_title", "figure_title",
        "footer",   "footnote",        "formula_number", "header",      "number",    "paragraph_title",
        "reference", "reference_content", "text",     "vertical_text", "vision_footnote",
    };
    return std::find(kLabels.begin(), kLabels.end(), label) != kLabels.end();
}

bool isPictureLabel(std::string_view label)
{
    // These four are in isVisualLabel's list too, so a picture label is also a visual one.
    return label == "image" || label == "figure" || label == "chart" || label == "picture";
}

bool isVisualLabel(std::string_view label)
{
    static constexpr std::array<std::string_view, 10> kLabels{
        "seal",         "logo",         "image",           "chart",         "figure",
        "picture",      "header_image", "footer_image",    "display_formula", "inline_formula",
    };
    return std::find(kLabels.begin(), kLabels.end(), label) != kLabels.end();
}

} // namespace doc::convert
