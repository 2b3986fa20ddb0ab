#include "doc-convert-core/planning/page_layout_features.h"

#include <algorithm>

namespace doc::convert {

const TableCellFeatures* TableFeatures::findCell(int32_t row, int32_t col) const
{
    const auto it = std::find_if(cells.begin(), cells.end(),
                                 [&](const TableCellFeatures& cell) { return cell.row == row && cell.col == col; });
    return it == cells.end() ? nullptr : &*it;
}

const ParagraphFeatures* PageLayoutFeatures::findParagraph(std::size_t paragraphIndex) const
{
    const auto it = std::find_if(paragraphs.begin(), paragraphs.end(), [&](const ParagraphFeatures& paragraph) {
        return paragraph.paragraphIndex == paragraphIndex;
    });
    return it == paragraphs.end() ? nullptr : &*it;
}

const TableFeatures* PageLayoutFeatures::findTable(std::size_t tableIndex) const
{
    const auto it = std::find_if(tables.begin(), tables.end(),
                                 [&](const TableFeatures& table) { return table.tableIndex == tableIndex; });
    return it == tables.end() ? nullptr : &*it;
}

} // namespace doc::convert
