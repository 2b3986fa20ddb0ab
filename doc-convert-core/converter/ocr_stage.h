#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/ocr/seal_ink.h"

#include <vector>

namespace doc::convert {

class IOcrEngine;
class PageSealRings;

// Appends the candidates of a crop's recognition (none for null), moved by
// (dx, dy) from the crop into page coordinates.
void appendShiftedOcrCandidates(const std::vector<OcrCandidate>* found, double dx, double dy,
                                std::vector<OcrCandidate>& out);

// Joins the pieces of one physical line that region crops split: a label
// and its value, a closing punctuation mark, or an open-ended piece and the
// next one close beside it. Lines without a box are dropped. With the
// region each line was read from (one per line), rows of two columns side
// by side stay apart; with the page, so do pieces a rule down it parts.
void joinLineFragments(std::vector<OcrLine>& lines, double pageWidth, const std::vector<Box>& lineRegions = {},
                       const PageImage* page = nullptr);

// Drops a line whose text repeats a kept line's at nearly the same place:
// the same text read twice by overlapping regions. Two readings whose
// smaller box lies (80 %) in the other, the shorter text fitting into the
// longer with an edit in five characters (three characters at least), are
// one line too: the longer text is kept, in the earlier line's place, and
// runs on by the characters the shorter one read past its box's end.
void dropRepeatedLines(std::vector<OcrLine>& lines);

// The same for the pieces of lines before they are joined, with the region
// each was read from (one per piece, kept in step): only pieces of two
// different regions repeat each other, as one region's crop reads its ink
// once.
void dropRepeatedPieces(std::vector<OcrLine>& lines, std::vector<Box>& lineRegions);

// Drops the lines that lie inside a seal stamped in dark ink (or turned grey
// by a grey scan): the seal's own text ("发票专用章"), which is no text of the
// document and would stand among its lines. A red seal's ink is painted out
// before its page is read, and such pages are left as they are. `seals`
// are the page's seal rings when the caller has them at hand.
void dropDarkSealText(const PageImage& page, std::vector<OcrLine>& lines, PageSealRings* seals = nullptr);

// Reads the text regions one crop each (grown by 1 % of the shorter side)
// and brings the lines into page coordinates, reading order and one line
// per physical line; with wholePage, the page in one call, lines as the
// engine gives them. The first failing recognition is returned. When the
// page's red `seals` were painted out of `page`, `asWas` is the page before:
// the crops a ring reaches are read with it and the ring, as the engine
// reads a page whose seals it painted out itself.
Status recognizeTextRegions(const PageImage& page, const std::vector<LayoutRegion>& textRegions, bool wholePage,
                            IOcrEngine& ocr, std::vector<OcrLine>& lines, std::vector<OcrCandidate>* candidates,
                            const PageImage* asWas = nullptr, const std::vector<SealRing>& seals = {});

} // namespace doc::convert
