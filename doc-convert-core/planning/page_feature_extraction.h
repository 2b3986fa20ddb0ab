#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/planning/page_layout_features.h"

namespace doc::convert {

// Measures one analysed page for layout planning: content boxes, margins,
// body font and line pitch, the flow of paragraphs and tables with the gaps
// between them, and per paragraph, table and cell what the source shows.
// With ink evidence the page's kept raster is read through an ink mask.
// Never changes the page; always returns a complete record.
PageLayoutFeatures extractPageLayoutFeatures(const PageFeatureOptions& options, const PageAnalysis& page);

} // namespace doc::convert
