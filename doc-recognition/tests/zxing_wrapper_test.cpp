/*
 * Draws barcodes at known places on painted canvases, reads them back through ZxingWrapper and
 * compares text, format name, count and box with what was drawn. The first group covers plain
 * round trips, rotation, inversion, format options, repeated symbols and noise. The second builds
 * faint or tiny codes that the plain pass misses, and reads each with the retries off and on, so a
 * success can be credited to the retry. The canvas helpers take the symbol's position and an
 * optional angle, from which the expected centres and sizes follow.
 */
#include "doc-recognition/barcode/zxing_wrapper.h"

#include "doc-recognition/tests/barcode_test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

using barcode_testing::onCanvas;
using barcode_testing::symbolImage;

// One symbology to draw and read back. Width and height are the size asked of the writer; the test
// measures the image it gets.
struct RoundTrip {
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    ZXing::BarcodeFormat format;
    std::string text;
    int width;
    int height;
    QString expectedFormat;
};

class ZxingRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ZxingRoundTripTest, ReadsBackTextFormatAndBox)
{
    const RoundTrip& c = GetParam();
    // Everything below uses the returned image's own size, so the box checks hold even where it
    // differs from the size asked for.
    const QImage symbol = symbolImage(c.format, c.text, c.width, c.height);
    const int left = 120;
    const int top = 90;
    // The extra 300 by 200 pixels leave margins of 120 left, 180 right, 90 above and 110 below,
    // the clear space a reader needs around a symbol.
    const QImage canvas = onCanvas(symbol, symbol.width() + 300, symbol.height() + 200, left, top);

    const QList<ZxingWrapper::BarcodeResult> results = ZxingWrapper().readBarcodes(canvas);
    ASSERT_EQ(results.size(), 1) << c.label;
    EXPECT_EQ(results.first().text, QString::fromStdString(c.text));
    EXPECT_EQ(results.first().format, c.expectedFormat);
    const QRectF box = results.first().boundingBox;
    const QRectF drawn(left, top, symbol.width(), symbol.height());
    // Linear codes report a scan line, two-dimensional codes their corners.
    EXPECT_TRUE(drawn.adjusted(-4, -4, 4, 4).contains(box)) << c.label;
    // Width alone has a lower bound, since the box of a linear code may be as flat as the scan
    // line it came from. A symbol 380 wide must report more than 228.
    EXPECT_GT(box.width(), 0.6 * drawn.width()) << c.label;
}

// The QR text mixes ASCII and Chinese to check that UTF-8 survives the trip. The EAN-13 digits
// need a valid check digit: the weighted sum of the first twelve is 83, so the last must be 7.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, ZxingRoundTripTest,
    ::testing::Values(RoundTrip{"qr", ZXing::BarcodeFormat::QRCode, "https://example.com/发票?id=42", 300, 300,
                                QStringLiteral("QR Code")},
                      RoundTrip{"ean13", ZXing::BarcodeFormat::EAN13, "5901234123457", 380, 120,
                                QStringLiteral("EAN-13")},
                      RoundTrip{"code128", ZXing::BarcodeFormat::Code128, "VELLUMO-128-x", 460, 120,
                                QStringLiteral("Code 128")},
                      RoundTrip{"datamatrix", ZXing::BarcodeFormat::DataMatrix, "DM 2024 06", 240, 240,
                                QStringLiteral("Data Matrix")},
                      RoundTrip{"pdf417", ZXing::BarcodeFormat::PDF417, "PDF417 payload 123", 560, 200,
                                QStringLiteral("PDF417")}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.label); });

TEST(ZxingWrapperTest, RotatedAndInvertedQrCodes)
{
    const QImage symbol = symbolImage(ZXing::BarcodeFormat::QRCode, "rotated payload", 240, 240);
    // A 240-pixel symbol placed at 230 has its centre at 350, the middle of the 700-pixel canvas,
    // and turning it about that point leaves the centre where it was.
    const QImage rotated = onCanvas(symbol, 700, 700, 230, 230, 30.0);
    QList<ZxingWrapper::BarcodeResult> results = ZxingWrapper().readBarcodes(rotated);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().text, QStringLiteral("rotated payload"));
    // A symbol turned by 30 degrees spans about (cos + sin) times its side.
    EXPECT_NEAR(results.first().boundingBox.center().x(), 350, 10);
    // For 30 degrees the factor is 0.866 + 0.5 = 1.366, or about 328 pixels. A box that ignored
    // the rotation would be about 240 wide and miss the bound of 288.
    EXPECT_GT(results.first().boundingBox.width(), 1.2 * 240);

    // The canvas is black too, so the clear space around the light symbol is inverted along with
    // it.
    const QImage inverted =
        onCanvas(symbolImage(ZXing::BarcodeFormat::QRCode, "light on dark", 240, 240, Qt::white, Qt::black), 500,
                 500, 130, 130, 0.0, Qt::black);
    results = ZxingWrapper().readBarcodes(inverted);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().text, QStringLiteral("light on dark"));
    EXPECT_EQ(results.first().format, QStringLiteral("QR Code"));
}

TEST(ZxingWrapperTest, FormatFamiliesFollowTheOptions)
{
    const QImage qr = onCanvas(symbolImage(ZXing::BarcodeFormat::QRCode, "matrix", 200, 200), 400, 400, 100, 100);
    const QImage ean =
        onCanvas(symbolImage(ZXing::BarcodeFormat::EAN13, "5901234123457", 380, 120), 600, 300, 100, 90);
    const ZxingWrapper reader;

    // The first option admits two-dimensional codes and the second linear ones; the third allows
    // the retry passes. With both families off nothing may be found, whatever the third says.
    EXPECT_TRUE(reader.readBarcodes(qr, {false, false, true}).isEmpty());
    EXPECT_TRUE(reader.readBarcodes(ean, {false, false, true}).isEmpty());
    EXPECT_TRUE(reader.readBarcodes(qr, {false, true, true}).isEmpty());
    EXPECT_EQ(reader.readBarcodes(ean, {false, true, true}).size(), 1);
    // A clear symbol must be read by the plain pass alone, with the retries off.
    EXPECT_EQ(reader.readBarcodes(qr, {true, false, false}).size(), 1);
    EXPECT_TRUE(reader.readBarcodes(ean, {true, false, true}).isEmpty());
    // A null image gives an empty list, the same answer as a page without codes.
    EXPECT_TRUE(reader.readBarcodes(QImage()).isEmpty());
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(reader.readBarcodes(blank).isEmpty());
}

TEST(ZxingWrapperTest, RepeatedAndLargeLinearCodesAreReadSafely)
{
    // One linear code seen at two scales of a large image, and two identical
    // labels on one sheet, are both cases the installed library cannot
    // compare without aborting.
    const QImage large = onCanvas(symbolImage(ZXing::BarcodeFormat::EAN13, "5901234123457", 760, 300), 1200, 800,
                                  100, 100);
    QList<ZxingWrapper::BarcodeResult> results = ZxingWrapper().readBarcodes(large);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().text, QStringLiteral("5901234123457"));

    // The label is drawn twice and the QR code carries the same text, so results merged by text
    // alone, or by text and format, would come out short of three.
    const QImage label = symbolImage(ZXing::BarcodeFormat::Code128, "LOT-0042", 380, 120);
    const QImage qr = symbolImage(ZXing::BarcodeFormat::QRCode, "LOT-0042", 200, 200);
    QImage sheet(1000, 900, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        painter.drawImage(50, 50, label);
        painter.drawImage(500, 450, label);
        painter.drawImage(80, 600, qr);
    }
    results = ZxingWrapper().readBarcodes(sheet);
    ASSERT_EQ(results.size(), 3);
    QList<QPointF> centres;
    for (const ZxingWrapper::BarcodeResult& r : results) {
        EXPECT_EQ(r.text, QStringLiteral("LOT-0042"));
        centres.append(r.boundingBox.center());
    }
    // Checked by index, so the order counts: both labels first and the QR code last, which is also
    // top to bottom on this sheet.
    EXPECT_EQ(results[0].format, QStringLiteral("Code 128"));
    EXPECT_EQ(results[1].format, QStringLiteral("Code 128"));
    EXPECT_EQ(results[2].format, QStringLiteral("QR Code"));
    // The labels are drawn 400 pixels apart in height. A distance above 200 proves that two
    // printed labels were found, not one reported twice.
    EXPECT_GT(std::abs(centres[0].y() - centres[1].y()), 200);
}

TEST(ZxingWrapperTest, SkewedLinearCodesAreReportedOncePerSymbol)
{
    // Camera shots are never quite square: a tilted code is found on many
    // scan rows and must still come back once per printed symbol.
    const QImage ean = symbolImage(ZXing::BarcodeFormat::EAN13, "5901234123457", 380, 120);
    const QImage largeEan = symbolImage(ZXing::BarcodeFormat::EAN13, "5901234123457", 1500, 500);
    const QImage label = symbolImage(ZXing::BarcodeFormat::Code128, "LOT-0042", 380, 120);

    QImage twoTilted(1000, 900, QImage::Format_RGB32);
    twoTilted.fill(Qt::white);
    {
        QPainter painter(&twoTilted);
        // Each label is tilted on its own 500x450 tile, and the tiles are then pasted into
        // opposite quarters of the sheet, so both keep the same tilt and do not overlap.
        painter.drawImage(0, 0, onCanvas(label, 500, 450, 60, 160, 6.0));
        painter.drawImage(500, 450, onCanvas(label, 500, 450, 60, 160, 6.0));
    }

    struct Case {
        const char* label;
        QImage image;
        int expected;
    };
    // The last two are the less obvious ones: 96 degrees is an upright code tilted by 6, and the
    // double label guards against merging separate symbols while removing repeats.
    const Case cases[] = {
        {"ean tilted 8 degrees", onCanvas(ean, 900, 600, 200, 200, 8.0), 1},
        {"ean tilted -5 degrees", onCanvas(ean, 900, 600, 200, 200, -5.0), 1},
        {"large ean tilted 3 degrees", onCanvas(largeEan, 2400, 1400, 200, 200, 3.0), 1},
        {"vertical code tilted", onCanvas(ean, 600, 900, 60, 380, 96.0), 1},
        {"two tilted labels", twoTilted, 2},
    };
    for (const Case& c : cases) {
        const QList<ZxingWrapper::BarcodeResult> results = ZxingWrapper().readBarcodes(c.image);
        EXPECT_EQ(results.size(), c.expected) << c.label;
        for (const ZxingWrapper::BarcodeResult& r : results) {
            // An unread symbol must not be reported as an entry with empty text.
            EXPECT_FALSE(r.text.isEmpty()) << c.label;
        }
    }
}

TEST(ZxingWrapperTest, NoiseIsReadWithoutFailure)
{
    // One byte per pixel, so each row can be filled directly through scanLine.
    QImage noise(640, 480, QImage::Format_Grayscale8);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        uchar* row = noise.scanLine(y);
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // Uses the top byte because the low bits of such a generator repeat after short
            // periods, which could draw regular stripes. The threshold of 128 makes black and
            // white about equally likely.
            row[x] = (state >> 24) < 128 ? 0 : 255;
        }
    }
    const ZxingWrapper reader;
    EXPECT_TRUE(reader.readBarcodes(noise).isEmpty()) << "salt and pepper is no barcode";

    // The same noise around a QR code with its quiet zone: read once.
    QImage withCode = noise.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&withCode);
        // The white patch reaches 40 pixels beyond the 200-pixel code on each side: 180 + 40 = 220
        // and 100 + 40 = 140, the point where the code is drawn.
        painter.fillRect(QRect(180, 100, 280, 280), Qt::white);
        painter.drawImage(QPoint(220, 140), symbolImage(ZXing::BarcodeFormat::QRCode, "amid noise", 200, 200));
    }
    const QList<ZxingWrapper::BarcodeResult> results = reader.readBarcodes(withCode);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().text, QStringLiteral("amid noise"));
    EXPECT_EQ(results.first().format, QStringLiteral("QR Code"));
}

TEST(ZxingWrapperTest, FormatNames)
{
    EXPECT_EQ(ZxingWrapper::formatName(static_cast<int>(ZXing::BarcodeFormat::MicroQRCode)),
              QStringLiteral("Micro QR Code"));
    EXPECT_EQ(ZxingWrapper::formatName(static_cast<int>(ZXing::BarcodeFormat::DataBarExpanded)),
              QStringLiteral("DataBar Expanded"));
    EXPECT_EQ(ZxingWrapper::formatName(static_cast<int>(ZXing::BarcodeFormat::UPCE)), QStringLiteral("UPC-E"));
    // Zero is the library's value for no format and must still give a name.
    EXPECT_EQ(ZxingWrapper::formatName(0), QStringLiteral("None"));
}

} // namespace

namespace {

// A grey canvas with the symbol's dark modules drawn `darkening` levels below
// a left-to-right gradient, the symbol scaled by `scale` with bilinear interpolation.
QImage greyCanvas(int width, int height, const std::string& text, double scale, int left, int top, int darkening,
                  bool gradient)
{
    // Asking for size 0 is meant to give the smallest image, one pixel per module. The tests count
    // on 21 modules a side without a margin, so the drawn size is 21 times the scale.
    const QImage symbol = symbolImage(ZXing::BarcodeFormat::QRCode, text, 0, 0);
    cv::Mat modules(symbol.height(), symbol.width(), CV_8UC1);
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            modules.at<uchar>(y, x) = qGray(symbol.pixel(x, y));
        }
    }
    cv::Mat scaled;
    // Bilinear scaling leaves soft module edges. At a scale of 1.5 they blur into each other,
    // which makes the tiny code hard to read.
    cv::resize(modules, scaled, cv::Size(), scale, scale, cv::INTER_LINEAR);
    QImage canvas(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* row = canvas.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The shaded background rises from 90 at the left edge to just under 190 at the right;
            // without the gradient it is plain white.
            const int background = gradient ? 90 + x * 100 / width : 255;
            int value = background;
            if (x >= left && y >= top && x < left + scaled.cols && y < top + scaled.rows) {
                // A black module takes the full darkening and a white one none. Keep the darkening
                // at 90 or less with the gradient, or the value turns negative at the left edge
                // and wraps in the cast to uchar.
                value = background - darkening * (255 - scaled.at<uchar>(y - top, x - left)) / 255;
            }
            row[x] = static_cast<uchar>(value);
        }
    }
    return canvas;
}

TEST(ZxingWrapperRetryTest, FaintCodeNeedsTheEqualisedPass)
{
    // Modules only 50 grey levels darker than a shaded background.
    const QImage faint = greyCanvas(500, 400, "faint", 9.0, 150, 100, 50, true);
    const ZxingWrapper reader;
    // With the retries off the code must be missed; otherwise the success below would say nothing
    // about the equalised pass.
    EXPECT_TRUE(reader.readBarcodes(faint, {true, true, false}).isEmpty());
    const QList<ZxingWrapper::BarcodeResult> results = reader.readBarcodes(faint);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().text, QStringLiteral("faint"));
    // The symbol is 9 * 21 = 189 pixels wide from x = 150, so its centre lies at 244.5, and at
    // 194.5 vertically.
    EXPECT_NEAR(results.first().boundingBox.center().x(), 150 + 9 * 21 / 2.0, 8);
    EXPECT_NEAR(results.first().boundingBox.center().y(), 100 + 9 * 21 / 2.0, 8);
}

TEST(ZxingWrapperRetryTest, SmallCodeIsReadEnlargedWithBoxesInImagePixels)
{
    // Modules of 1.5 pixels: only the doubled image is readable.
    const QImage small = greyCanvas(800, 600, "tiny", 1.5, 400, 300, 255, false);
    const ZxingWrapper reader;
    // Confirms that the plain pass cannot read modules this small, so the reading below has to
    // come from the enlarged image.
    EXPECT_TRUE(reader.readBarcodes(small, {true, true, false}).isEmpty());
    const QList<ZxingWrapper::BarcodeResult> results = reader.readBarcodes(small);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().text, QStringLiteral("tiny"));
    const QRectF box = results.first().boundingBox;
    // The centre is 400 + 15.75 = 415.75. A box left in the pixels of the doubled image would sit
    // near 831 and be about 63 wide.
    EXPECT_NEAR(box.center().x(), 400 + 31.5 / 2, 3);
    EXPECT_NEAR(box.center().y(), 300 + 31.5 / 2, 3);
    EXPECT_NEAR(box.width(), 31.5, 5);

    // Only images below 1200 pixels on a side are enlarged.
    EXPECT_TRUE(reader.readBarcodes(greyCanvas(1600, 1200, "tiny", 1.5, 400, 300, 255, false)).isEmpty());
    // Both large images are 1600 wide and just their heights differ, so the shorter side decides:
    // 1100 is still enlarged, while 1200 is not.
    EXPECT_EQ(reader.readBarcodes(greyCanvas(1600, 1100, "tiny", 1.5, 400, 300, 255, false)).size(), 1);
}

} // namespace
