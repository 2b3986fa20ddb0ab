#pragma once

#include "doc-convert-core/core/page_image.h"

#include <QImage>

namespace doc::ppstructure {

// The image as a conversion page of RGB24 pixels: an RGB888 copy that the
// page holds a share of, so the page and its copies stay valid on their own.
// Only the pixels, the pixel size and the format are set; the page's index,
// resolution, size in points and source are the caller's.
doc::convert::PageImage rgbPageImage(const QImage& image);

} // namespace doc::ppstructure
