#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

class PdfiumWrapper;

namespace doc::fileio {

// A scanned PDF page drawn small straight from its JPEG: decoded at about
// the size asked (the codec skips most of the work for a reduced size), and
// outside the process-wide PDFium lock, so tiles of a long scanned document
// fill in while PDFium renders the page on screen. Only a page that is one
// plain JPEG picture filling it qualifies (see PdfiumWrapper::pagePicture
// and isPlainImageStream); anything else gives a null image and is
// rendered as usual. The page fits inside `box` keeping its aspect ratio.
QImage readPagePictureThumbnail(const QString& path, int pageIndex, const QSize& box);

// True when `data` is, byte for byte, the data of an image stream in the
// PDF at `path` whose dictionary asks for nothing a plain decode of the
// data leaves out: no /Decode, /Mask, /SMask, /ImageMask, optional content
// or colour transform override. PDFium does not show these entries, so the
// stream's dictionary is read from the file itself (a stream's dictionary
// is never compressed). Unknown or unreadable counts as not plain.
bool isPlainImageStream(const QString& path, const QByteArray& data);

// A scanned page as it is: the picture's JPEG bytes and their full decode,
// for a writer that keeps the page's picture unchanged. The same pages
// qualify as for readPagePictureThumbnail, except turned ones (/Rotate).
struct PdfPageScan {
    QByteArray jpeg;
    QImage image;
    // Points.
    QSizeF pageSize;
};

std::optional<PdfPageScan> readPageScan(PdfiumWrapper& pdf, const QString& path, int pageIndex);

} // namespace doc::fileio
