#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/ocr/ocr_engine.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace doc::convert {

// Removes the lines whose index drop() names, keeping the rest in order and
// each line's region beside it. drop(i) sees line i where it was read.
template <typename Drop>
void dropLinesIf(std::vector<OcrLine>& lines, std::vector<std::size_t>* regionOf, Drop drop)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (drop(i)) {
            continue;
        }
        if (kept != i) {
            lines[kept] = std::move(lines[i]);
            if (regionOf != nullptr) {
                (*regionOf)[kept] = (*regionOf)[i];
            }
        }
        ++kept;
    }
    lines.resize(kept);
    if (regionOf != nullptr) {
        regionOf->resize(kept);
    }
}

// Page boxes read again, each as one line on a margin of paper and put on
// its box; none when the engine reads no single lines, which leaves the
// readings as they are.
std::vector<OcrLine> readBoxesAsLines(const PageImage& page, IOcrEngine& ocr, const std::vector<Box>& boxes);

// Two regions whose boxes meet inside a printed line (a title's box over
// the top of the field beside it, a block that starts inside a label) each
// read their share of it, and a share cut through its letters reads wrong
// ("卅崇日期" for the foot of "开票日期", "识别号" for "纳税人识别号").
// Readings of two regions, one at least reaching its crop's side where they
// meet, that lie on one line (side by side on its rows) or on one band of
// its height (one over the other, the two as high as a line together) are
// read again as one line from the page, and that reading stands for both
// when it is no less sure than the doubtful of them. So are two readings
// whose crops overlap on one line, reading the ink they share twice (half
// the shorter one's width or more), when the reading keeps the spaces
// between Latin words either piece holds.
void readCutLinesWhole(const PageImage& page, IOcrEngine& ocr, std::vector<OcrLine>& lines,
                       std::vector<std::size_t>& regionOf, std::vector<double>& cutOff, std::vector<Box>& crops);

// A region whose box stops inside a printed line (a table box reaching up
// over a field's lower half) gives the detector only the line's upper or
// lower part. The text often still reads, but its box is a fraction of the
// line's height, off its neighbours' row, so the field parts from its label.
// Such a line's ink runs on past the crop's side, where a line of the
// region's own meets the line gap; it is read again from the page down to
// where that ink stops, and the new reading stands when it is no less sure.
// So is a line whose end a region's side cut (the last "0" of an amount
// read "C"), out to where the cut letter stops.
void readLinesCutByTheirCrop(const PageImage& page, IOcrEngine& ocr, std::vector<OcrLine>& lines,
                             std::vector<double>& cutOff, const std::vector<Box>& crops);

} // namespace doc::convert
