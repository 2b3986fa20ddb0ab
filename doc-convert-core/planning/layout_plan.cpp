/*
 * Turns the integer alignments of the plan records into report words; a value outside the enum,
 * such as 7 or -1, reaches the default branch of its switch.
 */
#include "doc-convert-core/planning/layout_plan.h"

namespace doc::convert {

const char* horizontalAlignmentName(int alignment)
{
    switch (alignment) {
    case AlignCenter:
        return "center";
    case AlignRight:
        return "right";
    case AlignJustified:
        return "justified";
    default:
        return "left";
    }
}

const char* verticalAlignmentName(int alignment)
{
    switch (alignment) {
    case AlignMiddle:
        return "center";
    case AlignBottom:
        return "bottom";
    default:
        return "top";
    }
}

} // namespace doc::convert
