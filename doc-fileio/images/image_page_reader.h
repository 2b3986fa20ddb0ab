#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace doc::fileio {

// The resolution of an image page whose file records none.
constexpr int kDefaultImageDpi = 300;

// The resolution an image file records for one of its pages, in dots per
// metre on each axis; `present` false when the file records none.
struct StoredResolution {
    bool present = false;
    double dotsPerMeterX = 0.0;
    double dotsPerMeterY = 0.0;
};

// Reads the resolution from the file's own bytes: a PNG pHYs chunk in
// metres; a JPEG's JFIF density in inches or centimetres, else the EXIF
// X/YResolution; the X/YResolution tags of a TIFF page; a BMP's pixels per
// metre. An aspect ratio without a unit is no resolution, and neither is
// anything in other formats. The decoder cannot tell: it gives its 96-dpi
// default for files that record nothing.
StoredResolution readStoredResolution(QIODevice& device, int pageIndex = 0);

// One page of an image file decoded as image viewers show it.
struct ImagePage {
    QImage image; // null when the page could not be decoded
    int dpi = kDefaultImageDpi;
    QString error; // the decoder's reason when it gave one
};

// Decodes page `pageIndex` of the image file at `path`: the file's
// orientation is applied, once, and the image carries the resolution the
// file records, or 300 dpi when it records none. With maxLongEdge above 0
// a larger page is decoded scaled to fit a square of that side, its
// resolution scaled with it, so its physical size stays.
ImagePage readImagePage(const QString& path, int pageIndex, int maxLongEdge = 0);

// What a JPEG's frame header says; `size` empty when the bytes are no JPEG
// or hold no frame header before the first scan.
struct JpegFrame {
    QSize size;
    int components = 0;
    int precision = 0;
    // The start-of-frame marker: 0xC0 baseline, 0xC2 progressive, ...
    int marker = 0;
};
JpegFrame readJpegFrame(const QByteArray& jpeg);

// The bytes of the JPEG file at `path` when `image` is exactly their
// decode (no orientation applied), for a writer that stores the picture
// unchanged; empty otherwise, and for JPEGs that other formats' readers
// may show differently (anything but 8-bit grey or YCbCr, Huffman coded).
QByteArray jpegFileShowing(const QString& path, const QImage& image);

} // namespace doc::fileio
