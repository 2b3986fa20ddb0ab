#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/recognized_table.h"

#include <vector>

namespace doc::convert {

// Readable and dark pixels of a cell's border ring.
struct BorderSamples {
    int readable = 0;
    std::vector<RgbPixel> dark;
};

// Reads one ring pixel: an unreadable pixel is not counted; a readable one
// counts, and joins the dark samples when its whole-number luma is below 170.
void sampleBorderPixel(const PageImage& page, int px, int py, BorderSamples& samples);

// The colour and weight of the ruling around a cell box, from a two-pixel
// ring along the inside of the box; a grey hairline when the ring shows none.
CellBorder estimateCellBorder(const PageImage& page, const Box& box);

} // namespace doc::convert
