#pragma once

#include "doc-convert-core/core/document_analysis.h"

#include <string>
#include <vector>

namespace doc::convert {

// How the Word flow of one planned page fills it, and its risks.
struct WordFlowPageMetrics {
    int pageIndex = 0;
    double writableHeightPx = 0.0;
    double estimatedFlowHeightPx = 0.0;
    double capacityRatio = 0.0;
    double minBodyFontPt = 0.0;
    double maxBodyFontPt = 0.0;
    double bodyFontSpreadPt = 0.0;
    double minBodyLineSpacingMultiple = 0.0;
    double maxBodyLineSpacingMultiple = 0.0;
    double maxParagraphSpaceAfterMultiple = 0.0;
    int bodyParagraphCount = 0;
    int sourceLineWrapRiskCount = 0;
    double maxSourceLineWrapRatio = 0.0;
    bool overflowRisk = false;
    bool smallBodyFontRisk = false;
    bool fontConvergenceRisk = false;
    bool lineSpacingRisk = false;
    bool sourceLineWrapRisk = false;
};

// Whether a planned document keeps fitting its pages when Word re-flows it;
// passes when `failures` is empty.
struct WordFlowValidation {
    int pageCount = 0;
    int overflowRiskPageCount = 0;
    int smallBodyFontPageCount = 0;
    int fontConvergenceRiskPageCount = 0;
    int lineSpacingRiskPageCount = 0;
    int sourceLineWrapRiskPageCount = 0;
    double maxCapacityRatio = 0.0;
    double maxBodyFontSpreadPt = 0.0;
    double minBodyFontPt = 0.0;
    double maxParagraphSpaceAfterMultiple = 0.0;
    double maxSourceLineWrapRatio = 0.0;
    std::vector<WordFlowPageMetrics> pages;
    std::vector<std::string> failures;
};

// Estimates for every planned page how Word's flow of its paragraphs and
// tables fills the space between the planned top and bottom margins, and
// checks the body fonts, the body line pitch and whether preserved source
// lines would wrap. Positioned pages are measured frame by frame, pages
// with column sections column by column. Never fails.
WordFlowValidation validateWordFlow(const DocumentAnalysis& document);

// The flow of one page as it stands: all its paragraphs (footers and page
// numbers aside) and tables, one after another.
WordFlowPageMetrics measurePageFlow(const PageAnalysis& page);

} // namespace doc::convert
