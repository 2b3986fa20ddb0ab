#pragma once

#include <QImage>

namespace doc::imaging {

// White balance on the brightest 5 % of the page, a full-range stretch, the
// brightness evened out against the page's light and dark envelopes, and a
// slightly lower saturation. RGB888 with the source's resolution and colour
// space; null for a null source or when OpenCV fails.
QImage autoOptimizeColors(const QImage& source);

// Brightness tone curve: the 1st percentile of the lit pixels (at most 51)
// to black, the 95th to 242, midtones lifted. Keeps an alpha channel; a copy
// of the source when there is too little light to measure.
QImage enhanceColors(const QImage& source);

} // namespace doc::imaging
