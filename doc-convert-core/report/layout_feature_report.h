#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/planning/page_layout_features.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace doc::convert {

// Measures one page for the report (layout planning's feature extraction).
using PageFeatureExtractor = std::function<PageLayoutFeatures(const PageAnalysis&, const PageFeatureOptions&)>;

// The paragraph's line texts, one line each.
std::string paragraphText(const Paragraph& paragraph);

// Writes the ".layout_features.json" debug report: the document before
// ("source") and after ("planned") layout planning, each page with its
// records, plan values and the features measured afresh without ink
// evidence. Without an extractor the pages show unmeasured features.
Status writeLayoutFeatureReport(const DocumentAnalysis& source, const DocumentAnalysis& planned,
                                const std::filesystem::path& outputPath, const PageFeatureExtractor& extractFeatures);

// The report with the pages measured by layout planning's own extraction.
Status writeLayoutFeatureReport(const DocumentAnalysis& source, const DocumentAnalysis& planned,
                                const std::filesystem::path& outputPath);

// One document member of the report, in the stream's number format.
std::ostream& writeLayoutFeatureDocument(std::ostream& out, const DocumentAnalysis& document, std::string_view name,
                                         const PageFeatureExtractor& extractFeatures);

// "figure", "seal", "signature" or "formula_image"; other kinds read as figures.
const char* visualObjectKindName(int kind);

} // namespace doc::convert
