#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/ocr/seal_ink.h"

#include <vector>

namespace doc::convert {

// One paragraph per OCR line, in line order: its role from the first layout
// region (in reading order) holding the line's centre, or body with the
// evidence "ocr_default_body"; runs from the words with the spaces their gaps
// ask for, sized and coloured from the page. A short numbered reference near
// the top centre becomes a header and a small mark right of and below every
// table a footer. Without `measureInk` the text keeps the default colour.
std::vector<Paragraph> convertOcrLinesToParagraphs(const PageImage& page, const std::vector<LayoutRegion>& regions,
                                                   const std::vector<OcrLine>& lines,
                                                   const std::vector<RecognizedTable>& tables, bool measureInk = true);

// A lone body line far below the rest of the text, near the page bottom,
// becomes a footer. In order, so a line made a footer no longer counts as
// body for the lines after it.
void markDetachedBottomFooters(std::vector<Paragraph>& paragraphs, const PageImage& page);

// What the paragraph clean-up set aside, for the page's evidence file.
struct ParagraphSideLists {
    std::vector<Paragraph> lineParagraphsBeforeCleanup;
    std::vector<Paragraph> suppressedNestedOcrNoise;
    std::vector<Paragraph> promotedPeripheralArtifacts;
};

// The page's paragraphs from its line paragraphs: lines in tables, table
// corner marks, OCR noise nested in a larger line, a cluster of weak title
// fragments above real body text and lines read off pictures are removed;
// marks beside the text are promoted out of it (as small pictures with
// extractVisuals); the rest are merged into paragraphs region by region of
// textRegions (lines outside all of them as one more region), since a merge
// over a whole multi-column page would cut paragraphs at the gutter. Figure
// fragments lying on a seal are dropped last. `sealRings` are the page's
// red seals' rings (see isParagraphCoveredByVisual).
void reconstructPageParagraphs(std::vector<Paragraph> lineParagraphs, const PageImage& page,
                               const std::vector<LayoutRegion>& textRegions, bool extractVisuals,
                               PageAnalysis& analysis, ParagraphSideLists& lists,
                               const std::vector<SealRing>& sealRings = {});

// Short marks (codes, check boxes, strokes) at the far right of a body
// paragraph of three lines or more leave it as paragraphs of their own in
// promoted, cut out as small pictures with extractVisuals; the paragraph's box
// shrinks to the lines left.
void promotePeripheralLines(std::vector<Paragraph>& paragraphs, const PageImage& page, bool extractVisuals,
                            PageAnalysis& analysis, std::vector<Paragraph>& promoted);

} // namespace doc::convert
