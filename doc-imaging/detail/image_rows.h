#pragma once

#include <QImage>

namespace doc::imaging::detail {

// Rows of an image that parallel workers write. The one bits() call here
// detaches the image before the workers start: a non-const scanLine() in
// each worker would detach (and bump the detach counter of) the shared
// image from every thread at once.
class ImageRows {
public:
    explicit ImageRows(QImage& image)
        : bits_(image.bits())
        , stride_(image.bytesPerLine())
    {
    }

    uchar* operator[](int y) const { return bits_ + qsizetype(y) * stride_; }

    template <typename Pixel>
    Pixel* as(int y) const
    {
        return reinterpret_cast<Pixel*>((*this)[y]);
    }

private:
    uchar* bits_;
    qsizetype stride_;
};

} // namespace doc::imaging::detail
