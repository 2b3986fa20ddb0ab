/*
 * Converts an image to RGB888 once and describes that buffer to the page by pointer, stride and
 * shared owner.
 */
#include "doc-ppstructure/rgb_page_image.h"

#include <memory>

namespace doc::ppstructure {

doc::convert::PageImage rgbPageImage(const QImage& image)
{
    const auto rgb = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB888));
    doc::convert::PageImage page;
    page.width = rgb->width();
    page.height = rgb->height();
    page.pixelFormat = doc::convert::Rgb24;
    // Qt pads rows to four bytes: five pixels give a stride of 16, not 15.
    page.stride = static_cast<int>(rgb->bytesPerLine());
    page.pixels = rgb->constBits();
    page.pixelBytes = static_cast<std::size_t>(rgb->sizeInBytes());
    page.pixelOwner = rgb;
    return page;
}

} // namespace doc::ppstructure
