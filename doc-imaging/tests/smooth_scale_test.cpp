#include "doc-imaging/detail/smooth_scale.h"
#include "doc-imaging/tests/realistic_scenes.h"

#include <gtest/gtest.h>

using doc::imaging::detail::smoothScaledRgb888;
using namespace doc::imaging::testing;

namespace {

// Whichever order the helper takes, its pixels are those of converting to
// RGB888 first and scaling afterwards: strong and mild reductions,
// enlargements and extreme aspect ratios, from 32-bit, 24-bit, grey and
// translucent sources.
TEST(SmoothScaledRgb888, SamePixelsAsConvertingFirst)
{
    RealisticScene scene;
    scene.imageSize = QSize(1800, 1200);
    const QImage photo = makeRealisticPhoto(rotatedRect(900, 600, 700, 900, 5.0), scene);
    QImage translucent = photo.convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(10, 10, qRgba(200, 30, 40, 90));
    const QImage sources[] = {photo.convertToFormat(QImage::Format_RGB32), photo.convertToFormat(QImage::Format_RGB888),
                              photo.convertToFormat(QImage::Format_Grayscale8), translucent};
    const QSize sizes[] = {{512, 341}, {640, 427}, {899, 599}, {1000, 700}, {2400, 1600}, {512, 1}, {1, 512}, {1, 1}};
    for (const QImage& source : sources) {
        for (const QSize& size : sizes) {
            const QImage expected = source.convertToFormat(QImage::Format_RGB888)
                                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage scaled = smoothScaledRgb888(source, size);
            EXPECT_EQ(scaled.format(), QImage::Format_RGB888);
            EXPECT_TRUE(scaled == expected) << "format " << source.format() << " to " << size.width() << "x"
                                            << size.height();
        }
    }
}

} // namespace
