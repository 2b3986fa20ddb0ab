#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"

#include <string_view>
#include <vector>

namespace doc::convert {

// The content steps of the Word page plan check: everything the DOCX writer
// emits as footer lines, pictures, styled runs and table cells must be fully
// planned. Each returns the first problem as code 1 and changes nothing.

// Footer paragraphs sit exactly once in the footer order and in one footer row.
Status checkPlannedFooters(const PageAnalysis& page);

// Every visual object has a box and a complete image.
Status checkPlannedVisualObjects(const PageAnalysis& page);

// Every word with text has a positive size, a font family and a colour.
Status checkPlannedTextRuns(const std::vector<OcrLine>& lines, std::string_view label);

// Grids with usable widths and heights, cells inside them, planned borders.
Status checkPlannedTables(const PageAnalysis& page);

Status checkPlannedBorder(double width, std::string_view color, std::string_view label);

} // namespace doc::convert
