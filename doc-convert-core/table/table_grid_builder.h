#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/table/recognized_table.h"
#include "doc-convert-core/table/table_cell_candidate.h"

#include <vector>

namespace doc::convert {

struct TableBuildResult {
    Status status;
    // Complete when the status is success, default-constructed otherwise.
    RecognizedTable table;
};

// Turns the resolved cells of a table region into the finished table: row
// heights and column widths (the given lists when they have one entry per
// row or column, else medians of the single-span cells), one cell per
// candidate with its text read by the OCR engine when one is ready, ruling
// estimated from the page, and confidences. A failing OCR engine fails the
// whole table.
TableBuildResult buildRecognizedTable(const PageImage& page, const Box& regionBox,
                                      const std::vector<TableCellCandidate>& candidates, int rows, int cols,
                                      double confidence, IOcrEngine* ocrEngine, std::vector<double>&& rowHeights,
                                      std::vector<double>&& columnWidths);

} // namespace doc::convert
