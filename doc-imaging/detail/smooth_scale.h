#pragma once

#include <QImage>
#include <QSize>

namespace doc::imaging::detail {

// The image converted to RGB888 and scaled to the size with smooth
// filtering, the way the model inputs are prepared. Qt reduces a 24-bit
// image by way of a 32-bit copy of the whole source, which costs over a
// second on a camera photo; an opaque 32-bit source reduced to less than
// half its size on both axes gives the same pixels when it is scaled
// first and converted afterwards.
inline QImage smoothScaledRgb888(const QImage& image, const QSize& size)
{
    if (image.format() == QImage::Format_RGB32 && 2 * size.width() < image.width()
        && 2 * size.height() < image.height()) {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB888);
    }
    return image.convertToFormat(QImage::Format_RGB888).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace doc::imaging::detail
