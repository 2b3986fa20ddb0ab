#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/planning/page_layout_features.h"

namespace doc::convert {

// Writes the flowing layout plan into every page in place: margins, flow
// order, footer rows, paragraph, table and cell formatting and fonts, then
// a trailing table caption and the bottom margin are fitted. Pages are never
// rejected; code 1 "document layout output is null" for a null document.
Status planDocumentLayout(DocumentAnalysis* document);

// The page steps, in the order planning runs them; Word planning runs them
// on its candidate pages too.

// Gives every table cell and its words a font family, a usable size and a
// colour, and cells with text but no lines their lines.
void applyTableCellFontDefaults(PageAnalysis& page);
// Content box, margins, header and footer distances, orientation.
void planPageGeometry(PageAnalysis& page, const PageLayoutFeatures& features);
// The body flow from the measured flow blocks; footer paragraphs in rows.
void planFlowAndFooterRows(PageAnalysis& page, const PageLayoutFeatures& features);
// Alignment, line pitch and indents of every paragraph.
void planParagraphLayouts(PageAnalysis& page, const PageLayoutFeatures& features);
// Grid sizes, width, indent, print setup and the formatting of every cell.
void planTableLayouts(PageAnalysis& page, const PageLayoutFeatures& features);
// The gap below every flow block becomes its space after.
void applyFlowGapSpacing(PageAnalysis& page, const PageLayoutFeatures& features);
// The body size, every paragraph's size and pitch, and a cap on cell sizes.
void planPageFonts(PageAnalysis& page, const PageLayoutFeatures& features);

} // namespace doc::convert
