/*
 * Pins down the capture settings and the duplex sheet layout with worked numbers. The first group
 * checks that out-of-range or unknown input is clamped, falls back to a default or is refused, and
 * that each capture mode permits the right options. The second composes sheets from plain black
 * sides, so that positions can be read back from the pixels, and compares them with sizes derived
 * from millimetres and dpi. The tests share no state; expected sizes follow pixels = mm / 25.4 *
 * dpi, rounded.
 */
#include "doc-app/capture/capture_types.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The table fits straight lines between its ends: 11 stable frames at 0 and 3 at 100 give 7 at 50,
// and the cooldown falls 16 ms a point from 2600 to 1000. Percentages outside 0 to 100 give the
// results of the nearer end.
TEST(CaptureTypes, SensitivityDerivesThresholdsAndReadsBackWithinTwoPoints)
{
    struct Case {
        int percent;
        int stored;
        int frames;
        int cooldown;
        double change;
        double duplicate;
    };
    const Case cases[] = {
        {0, 0, 11, 2600, 19.0, 7.0},
        {50, 50, 7, 1800, 12.0, 4.5},
        {100, 100, 3, 1000, 5.0, 2.0},
        {150, 100, 3, 1000, 5.0, 2.0},
        {-20, 0, 11, 2600, 19.0, 7.0},
    };
    for (const Case& c : cases) {
        CaptureCustomSettings settings;
        setAutoCaptureSensitivity(&settings, c.percent);
        EXPECT_EQ(settings.pageTurnSensitivity, c.stored) << c.percent;
        EXPECT_EQ(settings.pageTurnStableFrames, c.frames) << c.percent;
        EXPECT_EQ(settings.pageTurnCooldownMs, c.cooldown) << c.percent;
        EXPECT_DOUBLE_EQ(settings.pageTurnChangeThreshold, c.change) << c.percent;
        EXPECT_DOUBLE_EQ(settings.pageTurnDuplicateThreshold, c.duplicate) << c.percent;
    }
    // Frames are whole numbers and take only nine values between 11 and 3, so they cannot tell
    // every percentage apart; the way back is therefore allowed two points of error.
    for (int percent = 0; percent <= 100; ++percent) {
        CaptureCustomSettings settings;
        setAutoCaptureSensitivity(&settings, percent);
        EXPECT_LE(std::abs(autoCaptureSensitivityPercent(settings) - percent), 2) << percent;
    }
    // The two values lie beyond opposite ends of their ranges: 30 frames is past the least
    // sensitive 11, 100 ms past the most sensitive 1000. The expected answer is the middle.
    CaptureCustomSettings outOfRange;
    outOfRange.pageTurnStableFrames = 30;
    outOfRange.pageTurnCooldownMs = 100;
    EXPECT_EQ(autoCaptureSensitivityPercent(outOfRange), 50);
    // A null settings pointer has to be accepted without a crash.
    setAutoCaptureSensitivity(nullptr, 50);

    // The steps change just above 25 and just above 75, so both sides of each boundary are
    // checked: 4 up to 25, 3 up to 75, then 2.
    EXPECT_EQ(autoCaptureRequiredFits(25), 4);
    EXPECT_EQ(autoCaptureRequiredFits(26), 3);
    EXPECT_EQ(autoCaptureRequiredFits(75), 3);
    EXPECT_EQ(autoCaptureRequiredFits(76), 2);
}

// Parsing ignores case and surrounding spaces, and names that are not image formats become Jpg.
// Values cast from outside the enum fall back to the jpg and high keys, while the display name of
// an unknown quality is empty.
TEST(CaptureTypes, FormatsAndQualitiesParseTolerantly)
{
    EXPECT_EQ(parseCaptureImageFormat(QStringLiteral(" TIF ")), CaptureOutputFormat::Tiff);
    for (const char* text : {"PDF", "pdf_image", "scan-ofd", ""}) {
        EXPECT_EQ(parseCaptureImageFormat(QString::fromLatin1(text)), CaptureOutputFormat::Jpg) << text;
    }
    EXPECT_EQ(captureImageFormatKey(CaptureOutputFormat::Tiff), QStringLiteral("tiff"));
    EXPECT_EQ(captureImageFormatExtension(CaptureOutputFormat::Tiff), QStringLiteral("tif"));
    EXPECT_EQ(captureImageWriterFormat(CaptureOutputFormat::Jpeg), QStringLiteral("JPEG"));
    EXPECT_EQ(captureImageFormatKey(static_cast<CaptureOutputFormat>(9)), QStringLiteral("jpg"));
    EXPECT_EQ(captureQualityKey(static_cast<CaptureQuality>(7)), QStringLiteral("high"));
    EXPECT_EQ(parseCaptureQuality(QStringLiteral("Medium ")), CaptureQuality::Medium);
    EXPECT_EQ(parseCaptureQuality(QString()), CaptureQuality::High);
    EXPECT_TRUE(captureQualityDisplayName(static_cast<CaptureQuality>(7)).isEmpty());
}

TEST(CaptureTypes, ModesAllowTheOptionsOfTheirTable)
{
    EXPECT_FALSE(isValidCaptureMode(-1));
    EXPECT_FALSE(isValidCaptureMode(6));
    EXPECT_TRUE(isBookCaptureMode(1));
    EXPECT_FALSE(isBookCaptureMode(5));
    using S = CaptureOptionSupport;
    // The selection matters for some options: in Book mode UnifySize is available with selection 0
    // but not with 3.
    const auto support = [](CaptureMode mode, CaptureOptionKind kind, int selection = 0) {
        return captureOptionSupport(static_cast<int>(mode), static_cast<int>(kind), selection);
    };
    EXPECT_EQ(support(CaptureMode::Book, CaptureOptionKind::UnifySize, 3), S::Unavailable);
    EXPECT_EQ(support(CaptureMode::Book, CaptureOptionKind::UnifySize, 0), S::Available);
    EXPECT_EQ(support(CaptureMode::Book, CaptureOptionKind::Deskew), S::Unavailable);
    EXPECT_EQ(support(CaptureMode::Duplex, CaptureOptionKind::Deskew), S::AlwaysOn);
    EXPECT_EQ(support(CaptureMode::Document, CaptureOptionKind::RemoveBorder), S::AlwaysOn);
    // Duplex composition keeps both sides and has its own paper.
    for (CaptureOptionKind kind : {CaptureOptionKind::DeleteBlank, CaptureOptionKind::UnifySize,
                                   CaptureOptionKind::ProfessionalCrop, CaptureOptionKind::PageTurnAutoCapture}) {
        EXPECT_FALSE(isCaptureOptionAllowed(static_cast<int>(CaptureMode::Duplex), static_cast<int>(kind), 0));
    }
    // Mode 42 does not exist. An unknown mode does not block everything: RemoveBorder is refused
    // while HoleFill stays allowed.
    EXPECT_FALSE(isCaptureOptionAllowed(42, static_cast<int>(CaptureOptionKind::RemoveBorder), 0));
    EXPECT_TRUE(isCaptureOptionAllowed(42, static_cast<int>(CaptureOptionKind::HoleFill), 0));
    EXPECT_TRUE(isCaptureOptionAllowed(static_cast<int>(CaptureMode::Duplex), 12, 0));
}

TEST(CaptureTypes, PapersAndThumbnailsHaveTheirPixelSizes)
{
    const int a4 = static_cast<int>(CapturePaper::A4);
    // A4 is 210 x 297 mm: 210 / 25.4 * 300 = 2480 and 297 / 25.4 * 300 = 3508. A request for 50
    // dpi gives the 72 dpi size, 595 x 842, and anything above 1200 is held there.
    EXPECT_EQ(paperPixelSize(a4, 300, QSize()), QSize(2480, 3508));
    EXPECT_EQ(paperPixelSize(a4, 50, QSize()), QSize(595, 842));
    EXPECT_EQ(paperPixelSize(a4, 5000, QSize()), paperPixelSize(a4, 1200, QSize()));
    // Custom paper has no size of its own and needs the one passed in; it is then used as pixels,
    // whatever the dpi.
    EXPECT_FALSE(paperPixelSize(static_cast<int>(CapturePaper::Custom), 300, QSize()).isValid());
    EXPECT_EQ(paperPixelSize(static_cast<int>(CapturePaper::Custom), 300, QSize(10, 20)), QSize(10, 20));
    EXPECT_FALSE(paperPixelSize(9, 300, QSize()).isValid());

    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    // The aspect ratio is kept: 4000 x 3000 shrinks by 12.5 to 320 x 240. An empty target or a
    // null photo gives a null image.
    EXPECT_EQ(scaledCaptureThumbnail(photo, captureThumbnailSize()).size(), QSize(320, 240));
    EXPECT_TRUE(scaledCaptureThumbnail(photo, QSize()).isNull());
    EXPECT_TRUE(scaledCaptureThumbnail(QImage(), QSize(10, 10)).isNull());
}

// The fraction of dark pixels of a rectangle of the sheet.
double inkShare(const QImage& sheet, const QRect& rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            dark += qGray(sheet.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return static_cast<double>(dark) / (rect.width() * rect.height());
}

TEST(DuplexSheet, BothSidesSitAtCardSizeCentredWithTheirGap)
{
    QImage side(1600, 1000, QImage::Format_RGB32);
    side.fill(Qt::black);
    DuplexSheetSettings settings;

    const QImage vertical = composeDuplexSheet(side, side, settings);
    ASSERT_EQ(vertical.size(), QSize(2480, 3508));
    // 300 dpi in dots per metre: 300 / 0.0254 = 11811.
    EXPECT_EQ(vertical.dotsPerMeterX(), 11811);
    // Sides of 1011 x 631, centred across, 72 pixels apart, the pair centred down the sheet.
    const int top = 83 + (3508 - 2 * 83 - 631 - 72 - 631) / 2;
    // This gives top = 83 + 2008 / 2 = 1087 and left = 83 + 1303 / 2 = 734. The rectangles below
    // are drawn in by 2 pixels at the edges they share with a side, so rounding or smoothing there
    // does not decide the result.
    const int left = 83 + (2480 - 2 * 83 - 1011) / 2;
    EXPECT_GT(inkShare(vertical, QRect(left + 2, top + 2, 1007, 627)), 0.99);
    EXPECT_GT(inkShare(vertical, QRect(left + 2, top + 631 + 72 + 2, 1007, 627)), 0.99);
    EXPECT_LT(inkShare(vertical, QRect(left, top + 631 + 2, 1011, 68)), 0.01);
    EXPECT_LT(inkShare(vertical, QRect(0, 0, left - 2, 3508)), 0.01);

    settings.layout = static_cast<int>(DuplexSheetLayout::Horizontal);
    const QImage horizontal = composeDuplexSheet(side, side, settings);
    EXPECT_EQ(horizontal.size(), QSize(3508, 2480));

    // The settings carry no size for custom paper, so no sheet can be composed; a missing side
    // gives a null image as well.
    settings.paper = static_cast<int>(CapturePaper::Custom);
    EXPECT_TRUE(composeDuplexSheet(side, side, settings).isNull());
    EXPECT_TRUE(composeDuplexSheet(QImage(), side, DuplexSheetSettings()).isNull());
    settings = DuplexSheetSettings();
    // An invalid fill colour falls back to white, read at a corner pixel outside both sides.
    settings.fillColor = QColor();
    EXPECT_EQ(composeDuplexSheet(side, side, settings).pixel(5, 5), qRgb(255, 255, 255));
}

TEST(DuplexSheet, PlacementFollowsCardShapeScaleAndSlot)
{
    const QRect slot(83, 83, 2314, 1631);
    // A card is 85.6 mm wide, and 85.6 / 25.4 * 300 = 1011 pixels at 100 %.
    EXPECT_EQ(idCardPlacementRect(QSize(1600, 1000), slot, 100, 300).width(), 1011);
    // A portrait side is a 54 x 85.6 mm card.
    const QRect portrait = idCardPlacementRect(QSize(1000, 1600), slot, 100, 300);
    EXPECT_EQ(portrait.height(), 1011);
    // Scales below 30 % are raised to 30, so 10 and 30 place the card alike.
    EXPECT_EQ(idCardPlacementRect(QSize(1600, 1000), slot, 10, 300), idCardPlacementRect(QSize(1600, 1000), slot, 30, 300));
    // At 200 % the card is larger than a small slot and is fitted into it.
    const QRect small(0, 0, 1000, 500);
    const QRect fitted = idCardPlacementRect(QSize(1600, 1000), small, 500, 300);
    EXPECT_LE(fitted.width(), 1000);
    EXPECT_LE(fitted.height(), 500);
    EXPECT_TRUE(idCardPlacementRect(QSize(), slot, 100, 300).isNull());

    DuplexSheetSettings settings;
    // The resolution follows the pixels the side really has: 505 across 85.6 mm is about 150 dpi.
    // A side of 4000 would reach about 1187 and is capped at the sheet's 300; an empty one gives
    // 0.
    EXPECT_EQ(duplexSheetEffectiveDpi(QSize(505, 319), settings), 150);
    EXPECT_EQ(duplexSheetEffectiveDpi(QSize(4000, 2500), settings), 300);
    EXPECT_EQ(duplexSheetEffectiveDpi(QSize(), settings), 0);
}

TEST(DuplexSheet, GapAndResolutionAreLimited)
{
    // A 60 mm gap on A5 at 72 dpi is held to a third of the short side: the
    // two sides of a vertical sheet then lie 140 pixels apart.
    QImage side(400, 250, QImage::Format_RGB32);
    side.fill(Qt::black);
    DuplexSheetSettings settings;
    settings.paper = static_cast<int>(CapturePaper::A5);
    settings.outputPpi = 72;
    settings.gapMm = 60;
    const QImage sheet = composeDuplexSheet(side, side, settings);
    ASSERT_EQ(sheet.size(), QSize(420, 595));
    // Walks down the middle column, which crosses both sides, and notes each row where dark and
    // light swap.
    const int x = sheet.width() / 2;
    QList<int> edges;
    for (int y = 1; y < sheet.height(); ++y) {
        if ((qGray(sheet.pixel(x, y)) < 128) != (qGray(sheet.pixel(x, y - 1)) < 128)) {
            edges.append(y);
        }
    }
    ASSERT_EQ(edges.size(), 4);
    // The edges are the start and end of the upper side, then those of the lower. The distance
    // between the middle two is the gap: 60 mm would be 170 pixels, but 420 / 3 = 140.
    EXPECT_EQ(edges.at(2) - edges.at(1), 140);

    // No gap: the two sides touch.
    settings.gapMm = -3;
    const QImage touching = composeDuplexSheet(side, side, settings);
    int changes = 0;
    for (int y = 1; y < touching.height(); ++y) {
        changes += (qGray(touching.pixel(x, y)) < 128) != (qGray(touching.pixel(x, y - 1)) < 128) ? 1 : 0;
    }
    EXPECT_EQ(changes, 2);
    // 5000 dpi is held to 1200: a large side is placed at that resolution.
    settings.outputPpi = 5000;
    EXPECT_EQ(duplexSheetEffectiveDpi(QSize(40000, 25000), settings), 1200);
}

TEST(DuplexSheet, JoinedPagesSitSideBySideCentredWithTheFirstPagesResolution)
{
    QImage first(100, 50, QImage::Format_RGB32);
    first.fill(Qt::red);
    first.setDotsPerMeterX(11811);
    first.setDotsPerMeterY(11811);
    QImage second(200, 80, QImage::Format_RGB32);
    second.fill(Qt::blue);
    const QImage joined = joinImagesSideBySide(first, second, false);
    ASSERT_EQ(joined.size(), QSize(300, 80));
    // The shorter page is centred in the height of 80: (80 - 50) / 2 = 15, so red starts in row 15
    // and row 14 is still white.
    EXPECT_EQ(joined.pixel(50, 15), qRgb(255, 0, 0));
    EXPECT_EQ(joined.pixel(50, 14), qRgb(255, 255, 255));
    EXPECT_EQ(joined.pixel(150, 0), qRgb(0, 0, 255));
    EXPECT_EQ(joined.dotsPerMeterX(), 11811);
    const QImage swapped = joinImagesSideBySide(first, second, true);
    EXPECT_EQ(swapped.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(swapped.pixel(250, 40), qRgb(255, 0, 0));
    // Swapping changes the positions only; the resolution still comes from the first argument, now
    // placed on the right.
    EXPECT_EQ(swapped.dotsPerMeterX(), 11811);
    EXPECT_TRUE(joinImagesSideBySide(first, QImage(), false).isNull());
}

} // namespace
