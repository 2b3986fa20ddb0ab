#pragma once

#include "doc-convert-core/core/document_analysis.h"

#include <optional>
#include <string>
#include <vector>

namespace doc::convert {

// A field's label, without its colon, and its value; the value is empty
// when the text is only a label (its value printed apart).
struct LabelledText {
    std::string label;
    std::string value;
};

// "label：value" or "label: value" (a colon between two digits is a time,
// not a field), else "label（note）value" as the totals of invoices print
// them. The label is short and holds no sentence punctuation, so running
// text that happens to contain a colon is no field.
std::optional<LabelledText> splitField(const std::string& text);

// Whether a field's value goes on to other fields, each label a word of its
// own after a space ("3,200 元 住宿费：2,000 元", "3,200 元 住宿费: 2,000 元").
bool holdsFurtherFields(const std::string& value);

// One printed line of a form's text outside its tables, as sheet cells:
// every field gives its label and its value in cells side by side.
struct FormTextRow {
    // Page pixels: the line's extent, to place it among the tables.
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
    std::vector<std::string> cells;
};

// The page's text outside its tables, one row per printed line (the lines
// side by side on one baseline share a row, left to right), rows top to
// bottom. Only for a page that reads as a form: enough of its lines are
// label–value fields and little of it is running text; a page of prose
// gives no rows, so its export stays the tables alone.
std::vector<FormTextRow> formTextRows(const PageAnalysis& page);

} // namespace doc::convert
