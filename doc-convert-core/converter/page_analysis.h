#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"

#include <vector>

namespace doc::convert {

class IOcrEngine;
class ILayoutDetector;
class ITableRecognizer;

// The engines of a page analysis; not owned, each may be null.
struct PageEngines {
    IOcrEngine* ocr = nullptr;
    ILayoutDetector* layout = nullptr;
    ITableRecognizer* table = nullptr;
};

// Resolves the page to A4 (portrait unless wider than tall) and derives the
// resolution from its pixels.
void resolveA4Page(PageImage& page);

// One paragraph per OCR line, in the given order: the line's words (a single
// word spanning the line when the engine gave none) carry a style sized from
// the line height, so the office writers and the Word plan check have a font
// for every run.
std::vector<Paragraph> paragraphsFromOcrLines(const std::vector<OcrLine>& lines, double dpiY);

// Analyses one page: A4 resolution, OCR of the page, then the paragraphs of
// every text region rebuilt on their own, since rebuilding over a whole
// multi-column page would cut paragraphs at the gutter. Without a layout
// detector the page is one text region.
Status analyzeOnePage(const PageImage& page, const PageEngines& engines, const AnalyzeOptions& options,
                      PageAnalysis* output);

} // namespace doc::convert
