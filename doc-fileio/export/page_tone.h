#pragma once

#include <QImage>

namespace doc::fileio {

// How much of colour a page's pixels use, so a writer can store the page in
// the least form that keeps them: a scanned grey page stays one channel,
// a black-and-white one a bit per pixel.
enum class PageTone { Colour, Grey, BlackAndWhite };

// The tone of an opaque page; pages with an alpha channel count as colour.
// *grey (when given) receives the 8-bit grey form of a grey or
// black-and-white page.
PageTone pageToneOf(const QImage& image, QImage* grey = nullptr);

} // namespace doc::fileio
