#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/ocr/ocr_engine.h"

#include <cstddef>
#include <vector>

namespace doc::convert {

// The lines read from the text regions' crops, in page pixels, each with
// the crop it came from and the share of its box past that crop.
struct CropLines {
    std::vector<OcrLine> lines;
    std::vector<std::size_t> cropOf;
    std::vector<double> cutOff;
};

// Rows of ink across a crop (`crops`: each crop's page box, without the
// paper round it) along which the lines read from it leave a stretch of a
// few characters unread are searched again with the crop at 0.6 of the size
// it was searched at, and what is found on them is read at full size. Shown
// a crop larger than a page at its scale, the detector breaks small type
// set with wide gaps (an invoice's cipher lines) into pieces and keeps few
// of them; smaller, the gaps close. A line found there takes the place of
// the pieces it holds whole where it reads a few characters more than they
// do; one that other lines read already cover half of is left out.
// `images` are the crops as they were read, `paper` pixels of paper round
// each.
Status readRowsTheCropsMissed(const PageImage& page, IOcrEngine& ocr, const std::vector<PageImage>& images,
                              const std::vector<Box>& crops, int paper, CropLines& read);

} // namespace doc::convert
