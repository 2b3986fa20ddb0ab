/*
 * Looks up measured entries by their page or table indexes and estimates the line pitch from tops
 * of successive lines. The lookups search linearly and return pointers into the record's own
 * vectors, which hold only while those vectors stay unchanged.
 */
#include "doc-convert-core/planning/page_layout_features.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <cmath>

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

LineStepStatistics measureLineSteps(const std::vector<OcrLine>& lines, double lineHeightPx)
{
    LineStepStatistics statistics;
    // A 20 px line height keeps steps from 14.4 to 47 px. The two minimums keep the window open
    // for tiny or zero heights: height 0 gives 2 to 3 px.
    const double lo = std::max(2.0, 0.72 * lineHeightPx);
    const double hi = std::max(2.35 * lineHeightPx, lo + 1.0);
    std::vector<double> steps;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const double step = lines[i].y - lines[i - 1].y;
        if (step >= lo && step <= hi) {
            steps.push_back(step);
        }
    }
    if (steps.empty()) {
        return statistics;
    }
    statistics.count = static_cast<int32_t>(steps.size());
    statistics.medianStepPx = medianOf(steps, 0.0);
    std::vector<double> deviations;
    deviations.reserve(steps.size());
    for (const double step : steps) {
        // Relative to the median step, so large and small type are judged alike.
        deviations.push_back(std::abs(step - statistics.medianStepPx) / std::max(statistics.medianStepPx, 1.0));
    }
    const double deviation = medianOf(std::move(deviations), 0.0);
    // Four steps give full weight, and a typical deviation of 20 % takes it all away. One step
    // gives 0.25 + 0.75 x 0.25 = 0.4375; four steps with a median deviation of 10 % give 0.625.
    const double a = std::clamp(0.25 * statistics.count, 0.25, 1.0);
    const double b = std::clamp(1.0 - deviation / 0.2, 0.0, 1.0);
    statistics.confidence = std::max(0.0, std::min(1.0, 0.25 + 0.75 * a * b));
    return statistics;
}

} // namespace doc::convert
