#include "doc-app/capture/live_barcode_reading.h"
#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-recognition/tests/barcode_test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using barcode_testing::symbolImage;

struct Placed {
    ZXing::BarcodeFormat format;
    std::string text;
    QRect where;
};

// A light desk with symbols drawn where the cases say, module edges kept sharp.
QImage desk(const QSize& size, const QList<Placed>& symbols, QColor dark = Qt::black, QColor light = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(light);
    QPainter painter(&image);
    for (const Placed& symbol : symbols) {
        painter.drawImage(symbol.where, symbolImage(symbol.format, symbol.text, symbol.where.width(),
                                                    symbol.where.height(), dark, light));
    }
    return image;
}

QStringList texts(const QList<CaptureBarcode>& codes)
{
    QStringList list;
    for (const CaptureBarcode& code : codes) {
        list.append(code.text);
    }
    return list;
}

CaptureBarcode shownCode(const QString& text, const QString& format, const QRectF& box)
{
    return CaptureBarcode{text, format, box.x(), box.y(), box.width(), box.height()};
}

LiveBarcodeTaskResult read(const QImage& frame, const QList<CaptureBarcode>& shown = {}, bool enhanced = false)
{
    LiveBarcodeTaskOptions options;
    options.enhanced = enhanced;
    return readLiveBarcodes(frame, options, shown, ZxingWrapper());
}

// A frame larger than the working copy is read on the copy, and what it
// finds comes back in the frame's own pixels, sorted by symbology, text and
// position (rows within 8 pixels read left to right).
TEST(LiveBarcodeReading, CodesComeBackInFramePixelsSortedBySymbologyTextAndPlace)
{
    const QRect big(1400, 900, 400, 400);
    const QImage frame = desk(QSize(2560, 1920), {{ZXing::BarcodeFormat::QRCode, "ZULU", big},
                                                   {ZXing::BarcodeFormat::QRCode, "ALPHA", {200, 1300, 400, 400}},
                                                   {ZXing::BarcodeFormat::Code128, "LINE-7", {200, 200, 900, 200}}});
    const LiveBarcodeTaskResult result = read(frame);
    EXPECT_EQ(result.frameSize, frame.size());
    ASSERT_EQ(texts(result.codes), (QStringList{"LINE-7", "ALPHA", "ZULU"}));
    const CaptureBarcode& zulu = result.codes.at(2);
    EXPECT_EQ(zulu.format, QStringLiteral("QR Code"));
    EXPECT_NEAR(zulu.x, big.x(), 8);
    EXPECT_NEAR(zulu.y, big.y(), 8);
    EXPECT_NEAR(zulu.width, big.width(), 12);
    EXPECT_NEAR(zulu.height, big.height(), 12);

    // The same code twice: the upper one first, or the left one when their
    // tops are within 8 pixels.
    struct Case {
        QPoint first;
        QPoint second;
        QPoint leading;
    };
    for (const Case& c : {Case{{900, 700}, {200, 100}, {200, 100}}, Case{{900, 100}, {200, 106}, {200, 106}},
                          Case{{200, 140}, {900, 100}, {900, 100}}}) {
        const QImage twice = desk(QSize(1200, 900), {{ZXing::BarcodeFormat::QRCode, "TWIN", {c.first, QSize(200, 200)}},
                                                     {ZXing::BarcodeFormat::QRCode, "TWIN", {c.second, QSize(200, 200)}}});
        const LiveBarcodeTaskResult found = read(twice);
        ASSERT_EQ(found.codes.size(), 2) << c.second.y();
        EXPECT_NEAR(found.codes.first().x, c.leading.x(), 6) << c.second.y();
        EXPECT_NEAR(found.codes.first().y, c.leading.y(), 6) << c.second.y();
        LiveBarcodeList list;
        list.merge(found.codes);
        ASSERT_EQ(list.codes().size(), 1);
        EXPECT_NEAR(list.codes().first().x, c.leading.x(), 6) << c.second.y();
    }
}

// A code the smaller copy cannot resolve is still read while it is shown:
// the reading looks again where it was, in the full frame; the same text
// read as another symbology keeps the name shown first.
TEST(LiveBarcodeReading, ShownCodesAreLookedForAgainInTheFullFrame)
{
    const QRect small(2700, 1900, 75, 75);
    const QImage frame = desk(QSize(4000, 3000), {{ZXing::BarcodeFormat::QRCode, "TINY", small}});
    ASSERT_TRUE(read(frame).codes.isEmpty()) << "the fixture must be too small for the working copy";

    const CaptureBarcode before = shownCode("TINY", "QR Code", QRectF(small).translated(-20, 10));
    const LiveBarcodeTaskResult again = read(frame, {before});
    ASSERT_EQ(again.codes.size(), 1);
    EXPECT_EQ(again.codes.first().format, QStringLiteral("QR Code"));
    EXPECT_NEAR(again.codes.first().x, small.x(), 8);
    EXPECT_NEAR(again.codes.first().y, small.y(), 8);

    // Gone from where it was shown, or shown with no area: not found.
    EXPECT_TRUE(read(frame, {shownCode("TINY", "QR Code", QRectF(600, 600, 75, 75))}).codes.isEmpty());
    EXPECT_TRUE(read(frame, {shownCode("TINY", "QR Code", QRectF(small.x(), small.y(), 0, 75))}).codes.isEmpty());

    const QImage plain = desk(QSize(1200, 900), {{ZXing::BarcodeFormat::QRCode, "RENAMED", {100, 100, 300, 300}}});
    const LiveBarcodeTaskResult renamed = read(plain, {shownCode("RENAMED", "Aztec", QRectF(0, 0, 10, 10))});
    ASSERT_EQ(renamed.codes.size(), 1);
    EXPECT_EQ(renamed.codes.first().format, QStringLiteral("Aztec"));
}

// Ten small codes shown, all missed by the working copy: only the first
// eight are looked for, so one reading stays cheap.
TEST(LiveBarcodeReading, AtMostEightShownCodesAreLookedUpPerReading)
{
    QList<Placed> symbols;
    QList<CaptureBarcode> shown;
    for (int i = 0; i < 10; ++i) {
        const QRect where(200 + (i % 5) * 700, 600 + (i / 5) * 1200, 75, 75);
        const std::string text = "SMALL-" + std::to_string(i);
        symbols.append({ZXing::BarcodeFormat::QRCode, text, where});
        shown.append(shownCode(QString::fromStdString(text), "QR Code", where));
    }
    const QImage frame = desk(QSize(4000, 3000), symbols);
    ASSERT_TRUE(read(frame).codes.isEmpty());
    QStringList found = texts(read(frame, shown).codes);
    found.sort();
    EXPECT_EQ(found, (QStringList{"SMALL-0", "SMALL-1", "SMALL-2", "SMALL-3", "SMALL-4", "SMALL-5", "SMALL-6",
                                  "SMALL-7"}));
}

// A code barely resolved is read by the reader's enhanced pass only, which
// the task asks for when told to.
TEST(LiveBarcodeReading, TheEnhancedPassIsTakenOnlyWhenAsked)
{
    const QImage faint = barcode_testing::barelyResolvedQrCode("FAINT", 960, 720, 400, 250);
    EXPECT_TRUE(read(faint, {}, false).codes.isEmpty());
    EXPECT_EQ(texts(read(faint, {}, true).codes), QStringList{"FAINT"});
}

// The shown list: a code seen again takes its new place, one missed stays
// for five readings and leaves with the sixth, new ones follow in reading
// order, and only a change of keys or their order counts as a change.
TEST(LiveBarcodeList, CodesStayForFiveMissesAndNewOnesFollow)
{
    const CaptureBarcode a = shownCode("A", "QR Code", QRectF(10, 10, 50, 50));
    const CaptureBarcode b = shownCode("B", "QR Code", QRectF(100, 10, 50, 50));
    const CaptureBarcode c = shownCode("C", "Code 128", QRectF(10, 200, 150, 40));
    LiveBarcodeList list;
    EXPECT_FALSE(list.merge({})) << "nothing shown, nothing found";
    EXPECT_TRUE(list.merge({a, b}));
    EXPECT_EQ(list.keys(), (QList<QString>{liveBarcodeKey(a), liveBarcodeKey(b)}));

    CaptureBarcode movedB = b;
    movedB.x = 140;
    EXPECT_FALSE(list.merge({movedB})) << "A is kept by its miss count";
    EXPECT_EQ(texts(list.codes()), (QStringList{"A", "B"}));
    EXPECT_EQ(list.codes().at(1).x, 140);
    EXPECT_EQ(list.misses(liveBarcodeKey(a)), 1);

    EXPECT_TRUE(list.merge({c, b, c}));
    EXPECT_EQ(texts(list.codes()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(list.misses(liveBarcodeKey(a)), 2);

    for (int miss = 3; miss <= LiveBarcodeList::kMissesKept; ++miss) {
        EXPECT_FALSE(list.merge({b, c})) << miss;
    }
    EXPECT_EQ(list.misses(liveBarcodeKey(a)), LiveBarcodeList::kMissesKept);
    EXPECT_TRUE(list.merge({b, c})) << "the sixth miss removes A";
    EXPECT_EQ(texts(list.codes()), (QStringList{"B", "C"}));
    EXPECT_EQ(list.misses(liveBarcodeKey(a)), 0);

    // Seen again, a code's count starts over.
    list.merge({c});
    EXPECT_EQ(list.misses(liveBarcodeKey(b)), 1);
    list.merge({b, c});
    EXPECT_EQ(list.misses(liveBarcodeKey(b)), 0);

    // Same text, another symbology: another code.
    CaptureBarcode otherKind = b;
    otherKind.format = QStringLiteral("Aztec");
    EXPECT_TRUE(list.merge({b, c, otherKind}));
    EXPECT_EQ(list.codes().size(), 3);

    list.clear();
    EXPECT_TRUE(list.codes().isEmpty());
    EXPECT_TRUE(list.merge({a}));
}

} // namespace
