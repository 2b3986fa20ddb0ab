/*
 * Small rules shared by the Word plan checks, so that they agree on what counts as footer content
 * and a usable measure, and word their failures alike.
 */
#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/number_checks.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/office/docx_units.h"

#include <cmath>
#include <string>

namespace doc::convert::wordplan {

// Footer (6) and page number (7) paragraphs are footer content.
inline bool isFooterRole(int role)
{
    return role == 6 || role == 7;
}

// Zero passes; NaN and both infinities fail.
inline bool finiteNotNegative(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

inline Status failure(std::string message)
{
    return {1, std::move(message)};
}

inline std::string pageLabel(const PageAnalysis& page)
{
    return "page " + decimal(page.pageIndex);
}

} // namespace doc::convert::wordplan
