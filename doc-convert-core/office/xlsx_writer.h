#pragma once

#include "doc-convert-core/core/status.h"
#include "doc-convert-core/office/workbook_plan.h"

#include <filesystem>
#include <string>

namespace doc::convert {

// Writes the plan as an XLSX workbook: one worksheet per sheet plan with a
// cell at every grid position, inline strings, the planned widths, heights,
// merges and page setup, a fixed style sheet of ten cell formats. Merges are
// clipped to the grid and one that would overlap an earlier one is left out,
// since a workbook with overlapping merges does not open. Nothing is written
// unless the whole plan is valid.
Status writeXlsx(const WorkbookPlan& plan, const std::filesystem::path& outputPath);

// The spreadsheet name of a 1-based column: A … Z, AA …; empty below 1.
std::string xlsxColumnName(int column);

} // namespace doc::convert
