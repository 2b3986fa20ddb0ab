#include "doc-convert-core/layout/text_role.h"

#include <array>

namespace doc::convert {

const char* textRoleName(int role)
{
    static constexpr std::array<const char*, 9> kNames{
        "unknown", "body", "title", "section_heading", "list_item", "header", "footer", "page_number", "caption",
    };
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
    return TextRole::unknown;
}

} // namespace doc::convert
