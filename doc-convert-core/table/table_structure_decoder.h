#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/table/table_cell_candidate.h"
#include "doc-convert-core/table/table_structure_input.h"

#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

struct TableStructureDecoding {
    // In the order the cells were opened.
    std::vector<TableCellCandidate> cells;
    int rows = 0;
    int cols = 0;
};

// Turns the structure model's token scores [batch, T, V] and cell corner
// rows [batch, N, 8] into cells with grid positions and page boxes. Entry 0
// of the dictionary is the start token, the last entry the end token.
// Unusable inputs give no cells and zero counts.
TableStructureDecoding decodeTableStructure(const InferenceTensor& scores, const InferenceTensor& locations,
                                            const std::vector<std::string>& dictionary,
                                            const TableStructureInput& input, double originX, double originY);

// The span written between the double quotes of a span attribute token; 1
// when there is none, it is not a 32-bit number or it is below 2.
int parseTableSpanValue(std::string_view token);

} // namespace doc::convert
