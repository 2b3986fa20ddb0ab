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

// Drops second finds of one table (boxes overlapping by 82 % or more with
// nearly the same centre), keeping the larger, fuller or surer one in the
// first one's place.
void removeDuplicateTables(std::vector<RecognizedTable>& tables);

// Analyses one page into *output, which changes only on success: a null
// output, a page without size, resolution or pixels, and a cancellation
// before or after the page fail without touching it.
Status analyzeOnePage(const PageImage& page, const PageEngines& engines, const AnalyzeOptions& options,
                      PageAnalysis* output);

// The stages of one page: A4 resolution, layout, tables, visual objects,
// OCR of the text regions (of the whole page when no layout detector ran),
// the lines as paragraphs, their clean-up and merge per
// text region, and the evidence file. The first failing engine or a
// cancellation ends it with the failure in *status; the result then means
// nothing.
PageAnalysis runPagePipeline(const PageImage& page, const PageEngines& engines, const AnalyzeOptions& options,
                             Status* status);

} // namespace doc::convert
