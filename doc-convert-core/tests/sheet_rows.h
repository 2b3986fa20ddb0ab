#pragma once

// Form text as the workbook holds it, for tests of the form rows and the
// workbook plan: a line of text set as a paragraph of its own, and a
// page's one sheet cell by cell and row by row.

#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert::testing {

inline Paragraph line(const std::string& text, double x, double y, double width = 300)
{
    return plannedParagraph(1, {x, y, width, 24}, {text});
}

inline std::map<std::pair<int, int>, std::string> cellTexts(const WorksheetPlan& sheet)
{
    std::map<std::pair<int, int>, std::string> texts;
    for (const WorksheetCellPlan& cell : sheet.cells) {
        texts.emplace(std::pair{cell.row, cell.col}, cell.text);
    }
    return texts;
}

// The page's one sheet, row by row.
inline std::vector<std::vector<std::string>> sheetRows(const PageAnalysis& page)
{
    DocumentAnalysis document;
    document.pages.push_back(page);
    WorkbookPlan plan;
    EXPECT_TRUE(planWorkbook(document, &plan).ok());
    EXPECT_EQ(plan.size(), 1u);
    if (plan.empty()) {
        return {};
    }
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(plan[0].rows));
    for (const auto& [at, text] : cellTexts(plan[0])) {
        std::vector<std::string>& row = rows.at(static_cast<std::size_t>(at.first));
        row.resize(std::max(row.size(), static_cast<std::size_t>(at.second) + 1));
        row[static_cast<std::size_t>(at.second)] = text;
    }
    return rows;
}

} // namespace doc::convert::testing
