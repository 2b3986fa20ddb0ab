#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/ocr/ocr_engine.h"

#include <vector>

namespace doc::convert {

// A formula the layout was unsure of, standing alone, that reads as a line
// of Chinese (a bill's title in large red type, its ends left out of the
// box) becomes text, its box grown over the rest of the line's ink: cut out
// as a picture, a title's words were lost to Excel and to a text export.
// So does one, however sure, that shares its line with text and reads with
// ideographs for two fifths of its characters or more: a form's fields
// ("填报日期：2026年12月18日") run on between two others on their line.
// An unsure one read with a date in Chinese is text, whatever else it reads,
// and so is one read as a heading in Chinese and a word of letters.
void readFormulasOfChineseAsText(const PageImage& page, IOcrEngine& ocr, std::vector<LayoutRegion>& regions);

// Picture regions (seals with extractSeals, the others with extractVisuals)
// as visual objects with their own image, a seal as its ink on
// transparency; then, with extractVisuals, weak aside-text strips at the page
// edges as small pictures. Replaces the page's visual objects.
void extractVisualObjects(const PageImage& page, const std::vector<LayoutRegion>& regions,
                          const AnalyzeOptions& options, PageAnalysis& analysis);

// Table cell lines read off a picture or a seal leave the cell, whose text is
// rebuilt from the rest; run colours are measured again from the ink so a
// picture's colour does not tint the text.
void cleanTableCellsUnderVisuals(const PageImage& page, PageAnalysis& analysis);

} // namespace doc::convert
