/*
 * Reads barcodes from a QImage by running a series of attempts and stopping at the first that
 * finds anything: the grey image, a contrast-equalised copy, then a doubled copy. Each attempt
 * goes through singleRead, which tries dark-on-light first and then an inverted copy. Within a
 * read, linear symbols are found one by one on a working copy that is painted over after each
 * find, while matrix symbols are taken in one call on the untouched image. Every find passes
 * through convertResult, and boxes from the doubled copy are scaled back, so callers get
 * coordinates of the image they passed in.
 */
#include "doc-recognition/barcode/zxing_wrapper.h"

#include <QImage>
#include <QtMath>

// The installed library hands out UTF-8 text only with this switch.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Images smaller than this on either side are also read at double size.
constexpr int kEnlargeBelowSide = 1200;

// Wraps the QImage's pixels without copying, so the QImage must outlive the Mat. The const_cast is
// only there because cv::Mat takes a non-const pointer; callers use the result as input and must
// not write through it. The stride is passed because QImage pads its rows.
cv::Mat wrapGrey(const QImage& grey)
{
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                   static_cast<size_t>(grey.bytesPerLine()));
}

QImage toGreyImage(const cv::Mat& mat)
{
    QImage image(mat.cols, mat.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < mat.rows; ++y) {
        // Copied row by row because the strides can differ: QImage aligns rows to 4 bytes, so a
        // 101-pixel row takes 104 bytes there but may take 101 in the Mat.
        std::memcpy(image.scanLine(y), mat.ptr<uchar>(y), static_cast<size_t>(mat.cols));
    }
    return image;
}

ZxingWrapper::BarcodeResult convertResult(const ZXing::Result& result)
{
    const auto& position = result.position();
    const ZXing::PointI corners[4] = {position.topLeft(), position.topRight(), position.bottomRight(),
                                      position.bottomLeft()};
    // A rotated symbol's top-left corner need not have the smallest x or y, so the upright box is
    // taken over all four corners. Corners (10,20), (50,10), (60,40), (20,50) give x 10, y 10,
    // width 50, height 40.
    int minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const ZXing::PointI& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    ZxingWrapper::BarcodeResult item;
    item.text = QString::fromStdString(result.text());
    item.format = ZxingWrapper::formatName(static_cast<int>(result.format()));
    item.boundingBox = QRectF(minX, minY, maxX - minX, maxY - minY);
    return item;
}

ZXing::Results readView(const QImage& grey, const ZXing::DecodeHints& hints)
{
    // The view only points at the image's pixels, so the image has to stay alive and unchanged
    // until ReadBarcodes returns.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    return ZXing::ReadBarcodes(view, hints);
}

ZXing::DecodeHints readerHints(ZXing::BarcodeFormats formats)
{
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    return hints;
}

// Paints a found linear symbol white and returns the area painted. The
// library reports a linear symbol as the scan line that crossed it; every dark
// bar on that line is followed as a whole (connected dark pixels), so bars that
// lean in a tilted photo go as well as upright ones.
QRect maskLinearSymbol(QImage& grey, const QRectF& box)
{
    // The longer side tells which way the scan line runs. From here on, from, to and i are x
    // positions for a horizontal line and y positions for a vertical one.
    const bool horizontal = box.width() >= box.height();
    const QRect imageRect = grey.rect();
    // Clamped into the image because centre, from and to are used below as unchecked pixel
    // indexes.
    const QPoint centre(std::clamp(qRound(box.center().x()), 0, imageRect.right()),
                        std::clamp(qRound(box.center().y()), 0, imageRect.bottom()));
    const int from = std::clamp(qFloor(horizontal ? box.left() : box.top()), 0,
                                horizontal ? imageRect.right() : imageRect.bottom());
    const int to = std::clamp(qCeil(horizontal ? box.right() : box.bottom()), from,
                              horizontal ? imageRect.right() : imageRect.bottom());

    // The band around the scan line always goes, so the next read moves on.
    constexpr int kPad = 3;
    QRect painted = (horizontal ? QRect(QPoint(from, qFloor(box.top())), QPoint(to, qCeil(box.bottom())))
                                : QRect(QPoint(qFloor(box.left()), from), QPoint(qCeil(box.right()), to)))
                        .adjusted(-kPad, -kPad, kPad, kPad) &
                    imageRect;

    // Bars may lean past the ends of the scan line by a share of its length.
    const int slack = (to - from) / 4 + kPad;
    const QRect window = (horizontal ? QRect(QPoint(from - slack, 0), QPoint(to + slack, imageRect.bottom()))
                                     : QRect(QPoint(0, from - slack), QPoint(imageRect.right(), to + slack))) &
                         imageRect;
    // The non-const bits() detaches the image from any copy that shares its pixels, so painting
    // here leaves the caller's original as it was. The Mat is a window onto that buffer, and
    // writes to it land in grey.
    cv::Mat pixels = cv::Mat(grey.height(), grey.width(), CV_8UC1, grey.bits(),
                             static_cast<size_t>(grey.bytesPerLine()))(
        cv::Rect(window.x(), window.y(), window.width(), window.height()));

    const auto scanValue = [&](int i) {
        return horizontal ? pixels.at<uchar>(centre.y() - window.y(), i - window.x())
                          : pixels.at<uchar>(i - window.y(), centre.x() - window.x());
    };
    int darkest = 255, lightest = 0;
    for (int i = from; i <= to; ++i) {
        darkest = std::min<int>(darkest, scanValue(i)), lightest = std::max<int>(lightest, scanValue(i));
    }
    // With fewer than 16 grey levels between darkest and lightest there is no usable split into
    // bars and gaps, so only the band is painted. Otherwise the midpoint decides: 40 and 200 give
    // 120, and pixels of 120 or less count as dark.
    if (lightest - darkest >= 16) {
        cv::Mat dark;
        cv::threshold(pixels, dark, (darkest + lightest) / 2, 255, cv::THRESH_BINARY_INV);
        cv::Mat labels;
        const int count = cv::connectedComponents(dark, labels, 8, CV_32S);
        std::vector<uchar> onScanLine(static_cast<size_t>(count), 0);
        for (int i = from; i <= to; ++i) {
            const int label = horizontal ? labels.at<int>(centre.y() - window.y(), i - window.x())
                                         : labels.at<int>(i - window.y(), centre.x() - window.x());
            // Label 0 is the background, which the line also crosses between bars. It must stay
            // unmarked, or everything light in the window would be counted as part of the symbol.
            onScanLine[static_cast<size_t>(label)] = label != 0 ? 1 : 0;
        }
        // Starts inside out, with left at the right edge and top at the bottom edge, so that the
        // first marked pixel sets real bounds.
        int left = window.right(), top = window.bottom(), right = window.left(), bottom = window.top();
        for (int y = 0; y < labels.rows; ++y) {
            const int* row = labels.ptr<int>(y);
            uchar* out = pixels.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x) {
                if (onScanLine[static_cast<size_t>(row[x])] != 0) {
                    out[x] = 255;
                    left = std::min(left, x + window.x()), right = std::max(right, x + window.x());
                    top = std::min(top, y + window.y()), bottom = std::max(bottom, y + window.y());
                }
            }
        }
        if (left <= right && top <= bottom) {
            painted |= QRect(QPoint(left, top), QPoint(right, bottom));
        }
    }

    // Fills the whole rectangle, not just the bars, so digits or specks between and beside them go
    // too. The returned area is therefore exactly what was turned white.
    for (int y = painted.top(); y <= painted.bottom(); ++y) {
        std::memset(grey.scanLine(y) + painted.left(), 255, static_cast<size_t>(painted.width()));
    }
    return painted;
}

// Linear symbols one at a time: the installed library aborts the process when
// it compares two finds of the same linear code (one code seen at two scales,
// or two identical labels), so each read stops at its first symbol and the
// symbol is painted out before the next read.
QList<ZxingWrapper::BarcodeResult> readLinearSymbols(const QImage& grey)
{
    constexpr int kMaxLinearSymbols = 32;
    ZXing::DecodeHints hints = readerHints(ZXing::BarcodeFormat::LinearCodes);
    hints.setMaxNumberOfSymbols(1);

    QList<ZxingWrapper::BarcodeResult> found;
    QList<QRect> paintedAreas;
    // Shares pixels with grey until maskLinearSymbol first writes to it; grey itself is never
    // painted. Painting keeps the size, so boxes found in work are valid for grey.
    QImage work = grey;
    for (int i = 0; i < kMaxLinearSymbols; ++i) {
        const ZXing::Results results = readView(work, hints);
        const auto valid = std::find_if(results.begin(), results.end(),
                                        [](const ZXing::Result& r) { return r.isValid(); });
        if (valid == results.end()) {
            break;
        }
        const ZxingWrapper::BarcodeResult result = convertResult(*valid);
        // A symbol that painting could not remove would otherwise come back forever.
        bool seenHere = false;
        // found and paintedAreas grow together, so index k is the same symbol in both. Equal text
        // alone is not enough to stop, because two identical labels at different places are both
        // wanted. The centre test is needed as well, since QRectF::intersects is false for a box
        // of zero height or width, which a straight scan line can give.
        for (qsizetype k = 0; k < found.size() && !seenHere; ++k) {
            seenHere = found[k].text == result.text &&
                       (found[k].boundingBox.adjusted(-4, -4, 4, 4).intersects(result.boundingBox) ||
                        QRectF(paintedAreas[k]).adjusted(-4, -4, 4, 4).contains(result.boundingBox.center()));
        }
        // Ends the search instead of skipping the find: work has not changed, so another read
        // would give the same symbol again.
        if (seenHere) {
            break;
        }
        found.append(result);
        paintedAreas.append(maskLinearSymbol(work, result.boundingBox));
    }
    return found;
}

QList<ZxingWrapper::BarcodeResult> readMatrixSymbols(const QImage& grey)
{
    QList<ZxingWrapper::BarcodeResult> found;
    for (const ZXing::Result& result : readView(grey, readerHints(ZXing::BarcodeFormat::MatrixCodes))) {
        if (result.isValid()) {
            found.append(convertResult(result));
        }
    }
    return found;
}

QList<ZxingWrapper::BarcodeResult> readPlain(const QImage& grey, const ZxingWrapper::ReadOptions& options)
{
    QList<ZxingWrapper::BarcodeResult> found;
    if (options.linearCodes) {
        found = readLinearSymbols(grey);
    }
    // Matrix codes are read from grey, not from the painted copy, so masking a linear symbol
    // cannot damage a neighbouring matrix code.
    if (options.matrixCodes) {
        found += readMatrixSymbols(grey);
    }
    return found;
}

// One pass, with try-harder and try-rotate; codes printed light on dark are
// read from an inverted copy when the plain read finds nothing.
QList<ZxingWrapper::BarcodeResult> singleRead(const QImage& grey, const ZxingWrapper::ReadOptions& options)
{
    QList<ZxingWrapper::BarcodeResult> found = readPlain(grey, options);
    if (!found.isEmpty()) {
        return found;
    }
    // Reached only when the plain read is empty for every requested kind. One dark-on-light find
    // is enough for light-on-dark codes in the same image to be left out.
    QImage inverted = grey.copy();
    inverted.invertPixels();
    return readPlain(inverted, options);
}

} // namespace

ZxingWrapper::ZxingWrapper(QObject* parent)
    : QObject(parent)
{
}

QList<ZxingWrapper::BarcodeResult> ZxingWrapper::readBarcodes(const QImage& image) const
{
    return readBarcodes(image, ReadOptions{});
}

QList<ZxingWrapper::BarcodeResult> ZxingWrapper::readBarcodes(const QImage& image, const ReadOptions& options) const
{
    if (image.isNull()) {
        return {};
    }
    // Every helper above assumes one byte per pixel, so the conversion must come before any of
    // them is called.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull() || (!options.matrixCodes && !options.linearCodes)) {
        return {};
    }

    QList<BarcodeResult> results = singleRead(grey, options);
    if (!results.isEmpty() || !options.enhancedRetry) {
        return results;
    }

    cv::Mat equalised;
    // Equalises contrast tile by tile, which helps with uneven lighting. The size does not change,
    // so the boxes need no scaling.
    cv::createCLAHE(3.0, cv::Size(8, 8))->apply(wrapGrey(grey), equalised);
    results = singleRead(toGreyImage(equalised), options);
    if (!results.isEmpty()) {
        return results;
    }

    // Enlarging is skipped only when both sides reach the limit: 1000 x 3000 is still doubled,
    // 1200 x 1200 is not.
    if (grey.width() >= kEnlargeBelowSide && grey.height() >= kEnlargeBelowSide) {
        return results;
    }
    cv::Mat enlarged;
    // Starts again from the plain grey image, not the equalised one.
    cv::resize(wrapGrey(grey), enlarged, cv::Size(), 2.0, 2.0, cv::INTER_LINEAR);
    results = singleRead(toGreyImage(enlarged), options);
    for (BarcodeResult& result : results) {
        // box refers to the field being replaced. This works because the new rectangle is fully
        // built from the old values before it is assigned. A box at (300, 400) sized 200 x 100
        // becomes (150, 200) sized 100 x 50.
        const QRectF& box = result.boundingBox;
        result.boundingBox = QRectF(box.x() * 0.5, box.y() * 0.5, box.width() * 0.5, box.height() * 0.5);
    }
    return results;
}

// Takes an int so that the header needs no ZXing types; convertResult casts the enum to int and it
// is cast back here. Values without a case give "None".
QString ZxingWrapper::formatName(int zxingFormat)
{
    // The installed library spells some names without spaces; users see the
    // names the reader documents.
    switch (static_cast<ZXing::BarcodeFormat>(zxingFormat)) {
    case ZXing::BarcodeFormat::Aztec:
        return QStringLiteral("Aztec");
    case ZXing::BarcodeFormat::Codabar:
        return QStringLiteral("Codabar");
    case ZXing::BarcodeFormat::Code39:
        return QStringLiteral("Code 39");
    case ZXing::BarcodeFormat::Code93:
        return QStringLiteral("Code 93");
    case ZXing::BarcodeFormat::Code128:
        return QStringLiteral("Code 128");
    case ZXing::BarcodeFormat::DataBar:
        return QStringLiteral("DataBar");
    case ZXing::BarcodeFormat::DataBarExpanded:
        return QStringLiteral("DataBar Expanded");
    case ZXing::BarcodeFormat::DataMatrix:
        return QStringLiteral("Data Matrix");
    case ZXing::BarcodeFormat::EAN8:
        return QStringLiteral("EAN-8");
    case ZXing::BarcodeFormat::EAN13:
        return QStringLiteral("EAN-13");
    case ZXing::BarcodeFormat::ITF:
        return QStringLiteral("ITF");
    case ZXing::BarcodeFormat::MaxiCode:
        return QStringLiteral("MaxiCode");
    case ZXing::BarcodeFormat::PDF417:
        return QStringLiteral("PDF417");
    case ZXing::BarcodeFormat::QRCode:
        return QStringLiteral("QR Code");
    case ZXing::BarcodeFormat::UPCA:
        return QStringLiteral("UPC-A");
    case ZXing::BarcodeFormat::UPCE:
        return QStringLiteral("UPC-E");
    case ZXing::BarcodeFormat::MicroQRCode:
        return QStringLiteral("Micro QR Code");
    default:
        return QStringLiteral("None");
    }
}
