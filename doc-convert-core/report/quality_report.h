#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/planning/word_flow_validation.h"
#include "doc-convert-core/report/visual_comparison.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace doc::convert {

// Which rendered output the report judges; other values are written "unknown".
enum class QualityReportTarget : int {
    Docx = 0,
    Xlsx = 1,
};

// Pages rendered from the written output, one per page in order.
struct RenderedPageSet {
    std::vector<PageImage> pages;
    std::string renderer;
    double minimumVisualSimilarity = 0.0;
};

// One entry of the visual gate's page list.
struct PageVisualComparison {
    int pageIndex = 0;
    PageImageComparison comparison;
    std::vector<std::string> failures;
};

// Word flow validation of layout planning, run for the flow layout gate.
using WordFlowValidator = std::function<WordFlowValidation(const DocumentAnalysis&)>;

// Writes the ".quality_report.json" report of a rendered DOCX or XLSX: what
// the analysis holds, its recognition confidence, and the structure, flow,
// table structure, visual object, visual and commercial gates. A failing
// gate is reported in the file, not as an error; the visual gate shows as
// not evaluated. Without a flow validator nothing is written (code 1).
Status buildQualityReport(const DocumentAnalysis& analysis, QualityReportTarget target,
                          const AnalyzeOptions& options, const std::filesystem::path& outputPath,
                          const WordFlowValidator& validateFlow);

// The same with the pages rendered from the output compared against each
// page's kept image; a null set leaves the visual gate not evaluated.
Status buildQualityReport(const DocumentAnalysis& analysis, QualityReportTarget target,
                          const AnalyzeOptions& options, const std::filesystem::path& outputPath,
                          const WordFlowValidator& validateFlow, const RenderedPageSet* renderedPages);

// The report with layout planning's own Word flow validation as its flow
// layout gate.
Status buildQualityReport(const DocumentAnalysis& analysis, QualityReportTarget target,
                          const AnalyzeOptions& options, const std::filesystem::path& outputPath,
                          const RenderedPageSet* renderedPages = nullptr);

} // namespace doc::convert
