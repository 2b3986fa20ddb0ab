#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/ocr/ocr_recognition.h"
#include "doc-convert-core/ocr/seal_ink.h"
#include "doc-convert-core/ocr/text_detector.h"

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace doc::convert {

// Whether a line's region runs out of a seal's ring: part of it lies within
// the ring and a corner well past it (a form's label the stamp was set on,
// "销售方：（章）"), where a line wholly inside is the stamp's own.
bool runsOutOfSeal(const TextRegion& region, const SealRing& seal);

// Of the two readings of a line running out of `seal`'s ring, the one to
// keep: `painted` read from the page with the stamp painted out,
// `unpainted` from the page as it was (its crop `cropSize` pixels, cut from
// `region`). Painting out also takes the strokes of print as light as the
// stamp and of its hue, as a photograph's blur leaves a thin red label
// ("销售方：（）" for "销售方：（章）"); the page as it was keeps them, with the
// seal's number beside them. The reading as it was is kept when it reads
// surer and, once the letters and figures at its end within the ring that
// the painted reading lacks are left out (the seal's number), holds no more
// of them than that reading: more would be the stamp's. A painted reading
// of nothing was the stamp's ink alone, and stays.
LineRecognition chooseReadingAcrossSealEdge(LineRecognition painted, LineRecognition unpainted, cv::Size cropSize,
                                            const TextRegion& region, const SealRing& seal);

// Whether a reading ends in a run of letters and figures after other
// characters (an ideograph, a colon): the shape of a seal's number read
// onto the label it is stamped on, or of a printed number after its label.
bool endsInLettersAfterOthers(const std::string& text);

// The seal's number read at the end of a line running out of a ring stamped
// in grey (or a red one a grey scan turned grey), which no painting out
// took away ("销售方：（章）1UF0XQ2XAW9GYKA"): the letters and figures closing
// the reading, all within the ring, go when their ink is lighter than the
// line's before them by a stamp's thinness (its darkest pixels 40 levels
// lighter): print under a seal, a taxpayer's number, is as dark as its label.
// `rgb` is the page (R, G, B bytes), the reading's crop `cropSize` pixels,
// cut from `region`.
void dropGreySealNumber(const cv::Mat& rgb, cv::Size cropSize, const TextRegion& region, const SealRing& seal,
                        LineRecognition& line);

// Whether a line stops at a seal's ring: it starts outside the ring, and
// its end, or a point within a line's height past it, lies inside.
bool stopsAtSeal(const Box& line, const SealRing& seal);

// The lines that are the label stamped over by the seller's seal read
// through the stamp get the label as printed (see mendSealLabel), one word
// over the line; `rings` gives the page's seals, asked for only when a line
// is the label's first word alone.
void mendSealLabels(std::vector<OcrLine>& lines, const std::function<const std::vector<SealRing>&()>& rings);

} // namespace doc::convert
