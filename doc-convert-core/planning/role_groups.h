#pragma once

#include "doc-convert-core/layout/text_role.h"

namespace doc::convert {

// Groups of paragraph roles that planning treats alike. Negative and
// unlisted values count as unknown wherever unknown is named.

inline bool hasRole(int role, TextRole wanted)
{
    return role == static_cast<int>(wanted);
}

// Running text: unknown, body and list items.
inline bool isBodyTextRole(int role)
{
    return hasRole(role, TextRole::unknown) || hasRole(role, TextRole::body) || hasRole(role, TextRole::list_item);
}

inline bool isBodyOrCaptionRole(int role)
{
    return isBodyTextRole(role) || hasRole(role, TextRole::caption);
}

inline bool isFooterOrPageNumberRole(int role)
{
    return hasRole(role, TextRole::footer) || hasRole(role, TextRole::page_number);
}

// Headers, footers and page numbers: page furniture outside the body flow.
inline bool isPageFurnitureRole(int role)
{
    return hasRole(role, TextRole::header) || isFooterOrPageNumberRole(role);
}

inline bool isHeadingRole(int role)
{
    return hasRole(role, TextRole::title) || hasRole(role, TextRole::section_heading);
}

} // namespace doc::convert
