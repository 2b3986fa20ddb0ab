#pragma once

namespace doc::convert {

// A cell as a recognition path found it: its box in page pixels and the grid
// slots it starts at and covers.
struct TableCellCandidate {
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double height = 1.0;
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
};

} // namespace doc::convert
