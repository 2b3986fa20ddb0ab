#pragma once

#include "doc-convert-core/converter/ink_bands.h"
#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/layout/layout_region.h"

#include <ostream>
#include <vector>

namespace doc::convert {

// What the analysis of one page saw and decided, for people inspecting a
// conversion; nothing reads it back.
struct PageEvidence {
    const PageImage* page = nullptr;
    const std::vector<LayoutRegion>* regions = nullptr;
    const std::vector<OcrLine>* ocrLines = nullptr;
    const std::vector<OcrCandidate>* candidates = nullptr;
    const std::vector<Paragraph>* paragraphsBeforeCleanup = nullptr;
    const std::vector<Paragraph>* finalParagraphs = nullptr;
    const std::vector<InkBandEvidence>* inkBands = nullptr;
    const std::vector<Paragraph>* suppressedNestedOcrNoise = nullptr;
    const std::vector<Paragraph>* promotedPeripheralArtifacts = nullptr;
};

// [paragraph,...] with role, text, box and lines, in the stream's number format.
std::ostream& writeParagraphsJson(std::ostream& out, const std::vector<Paragraph>& paragraphs);

// Writes "analysis_page_<n>.evidence.json" into the diagnostics folder when
// diagnostics are asked for and a folder is given. A file that cannot be
// written is passed over: diagnostics never fail a page.
void writePageEvidence(const AnalyzeOptions& options, const PageEvidence& evidence);

} // namespace doc::convert
