/*
 * Checks how a camera's USB ids and native resolution select enlarged output sizes, and how the
 * device popover offers preview resolutions and places itself on screen. The rule tests build
 * small JSON documents, parse them into a table keyed by vendor and product, and ask for a plan
 * from that table or from the shipped preset. The popover tests read its combo boxes by object
 * name and need no camera.
 */
#include "doc-ui/pages/capture/camerainterpolation.h"
#include "doc-ui/widgets/cameradeviceinfopopover.h"

#include <QtWidgets/QComboBox>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using doc::integration::CameraDevice;
using doc::integration::CameraDeviceRole;

// The id is the same for every camera built here; the tests vary only the USB ids and the
// resolutions.
CameraDevice usbCamera(quint16 vendor, quint16 product, QList<QSize> resolutions)
{
    CameraDevice device;
    device.id = QStringLiteral("camera");
    device.vendorId = vendor;
    device.productId = product;
    device.previewResolutions = std::move(resolutions);
    return device;
}

TEST(CameraInterpolation, TheShippedPresetEnlargesItsEightMegapixelCamera)
{
    const CameraDevice eight = usbCamera(0x2bdf, 0x0281, {QSize(1280, 960), QSize(3264, 2448), QSize(640, 480)});
    const CameraInterpolationPlan plan = cameraInterpolationPlan(&eight);
    // The native size is the largest resolution, wherever it stands in the list; here it is the
    // second of three.
    EXPECT_EQ(plan.nativeSize, QSize(3264, 2448));
    // Each output keeps the 4:3 shape and is scaled to a pixel count, with sides rounded. For 10
    // megapixels the factor is sqrt(10 / 7.990272) = 1.1187, which turns 3264 x 2448 into 3651 x
    // 2739; the other two come to about 16 and 18 megapixels.
    EXPECT_EQ(plan.outputSizes, (QList<QSize>{QSize(3651, 2739), QSize(4619, 3464), QSize(4899, 3674)}));

    // Twelve megapixels lies in no mode; ids of 0 never match.
    for (const CameraDevice& none : {usbCamera(0x2bdf, 0x0282, {QSize(4000, 3000)}),
                                     usbCamera(0, 0x0281, {QSize(3264, 2448)}),
                                     usbCamera(0x2bdf, 0x0281, {}), usbCamera(0x2bdf, 0x0999, {QSize(3264, 2448)})}) {
        // The last two cameras fail for other reasons: one reports no resolutions, the other has a
        // product id without a rule. In all four cases the native size stays invalid too, so
        // callers can test either field.
        EXPECT_TRUE(cameraInterpolationPlan(&none).outputSizes.isEmpty());
        EXPECT_FALSE(cameraInterpolationPlan(&none).nativeSize.isValid());
    }
    // No device is valid input and gives an empty plan.
    EXPECT_TRUE(cameraInterpolationPlan(nullptr).outputSizes.isEmpty());

    EXPECT_EQ(previewResolutionSettingsKey(QString()), QString());
    // The device id enters the key as a hexadecimal digest, not as plain text. Saved resolutions
    // are found by this key, so changing how it is formed would lose them.
    EXPECT_EQ(previewResolutionSettingsKey(QStringLiteral("abc")),
              QStringLiteral("camera/previewResolution/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(CameraInterpolation, InvalidRulesAndRepeatedIdsLoseTheirInterpolation)
{
    // Wraps a rules array in an otherwise valid document, so that a case can fail only through its
    // rules.
    const auto table = [](const char* rules) {
        return parseCameraInterpolationConfig(QByteArray(R"({"version": 1, "rules": )") + rules + "}", QStringLiteral("t.json"));
    };
    const auto rule = [](const char* devices, const char* ranges) {
        return QByteArray(R"({"devices": )") + devices + R"(, "modes": )" + ranges + "}";
    };
    // The keys are the devices expected to keep their interpolation, with the vendor in the upper
    // 16 bits and the product in the lower: "0001:0002" becomes 0x00010002. An empty list means
    // every rule was dropped.
    struct Case {
        const char* name;
        QByteArray rules;
        QList<quint32> keys;
    };
    // A range needs a minimum above 0 and not above its maximum. Ranges of one rule may not share
    // even an end point: [7, 8] and [8, 9] both claim 8, while [8.01, 9] and [7, 8] pass in either
    // order. Outputs must exceed the maximum and not repeat; 2147.483648 megapixels is 2^31
    // pixels, one more than a signed 32-bit integer holds. A malformed id loses only itself. A
    // repeated id is lost everywhere, even if its first rule is invalid, but abcd:0002 beside it
    // survives.
    const Case cases[] = {
        {"min may equal max", "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [8, 8], "outputMegapixels": [9]}])") + "]", {0x00010002}},
        {"zero min", "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [0, 8], "outputMegapixels": [9]}])") + "]", {}},
        {"min above max", "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [9, 8], "outputMegapixels": [10]}])") + "]", {}},
        {"touching ranges",
         "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [7, 8], "outputMegapixels": [10]}, {"nativeMegapixels": [8, 9], "outputMegapixels": [10]}])") + "]",
         {}},
        {"ranges out of order",
         "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [8.01, 9], "outputMegapixels": [10]}, {"nativeMegapixels": [7, 8], "outputMegapixels": [10]}])") + "]",
         {0x00010002}},
        {"output equal to max", "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [7, 8], "outputMegapixels": [8]}])") + "]", {}},
        {"output twice", "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [7, 8], "outputMegapixels": [10, 10]}])") + "]", {}},
        {"output too large", "[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [7, 8], "outputMegapixels": [2147.483648]}])") + "]", {}},
        {"bad ids are skipped",
         "[" + rule(R"(["0001-0003", "001:0004", " 0001:0005", "0001:0006"])", R"([{"nativeMegapixels": [7, 8], "outputMegapixels": [10]}])") + "]",
         {0x00010006}},
        {"an id repeated in another letter case, first in an invalid rule",
         "[" + rule(R"(["abcd:0001"])", R"([{"nativeMegapixels": [0, 8], "outputMegapixels": [10]}])") + ", "
             + rule(R"(["ABCD:0001", "abcd:0002"])", R"([{"nativeMegapixels": [7, 8], "outputMegapixels": [10]}])") + "]",
         {0xabcd0002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = table(c.rules.constData());
        // A bad rule costs only its own entries; the document as a whole still parses.
        ASSERT_TRUE(parsed.has_value());
        QList<quint32> keys = parsed->keys();
        // Sorted so that the comparison does not depend on the order in which the table returns
        // its keys.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);
    }
    // Interpolation applies only within the mode's range.
    const auto valid = table(("[" + rule(R"(["0001:0002"])", R"([{"nativeMegapixels": [8.01, 9], "outputMegapixels": [12]}, {"nativeMegapixels": [7, 8], "outputMegapixels": [10]}])") + "]").constData());
    // 3000 x 2700 is 8.1 megapixels, inside [8.01, 9], so only that mode's single output applies
    // and not the one for [7, 8].
    EXPECT_EQ(cameraInterpolationPlan(usbCamera(1, 2, {QSize(3000, 2700)}), &*valid).outputSizes.size(), 1);
    // 12 megapixels is an output of the first mode, but a native size must lie within an input
    // range to match.
    EXPECT_TRUE(cameraInterpolationPlan(usbCamera(1, 2, {QSize(4000, 3000)}), &*valid).outputSizes.isEmpty());

    // Unlike a bad rule, a wrong version, rules that are not an array or broken JSON reject the
    // whole document.
    for (const char* whole : {R"({"version": 2, "rules": []})", R"({"version": 1, "rules": {}})", "{"}) {
        EXPECT_FALSE(parseCameraInterpolationConfig(whole, QStringLiteral("t.json")).has_value()) << whole;
    }
}

TEST(CameraDeviceInfoPopover, OffersTheResolutionsAndAsksForTheChosenOne)
{
    CameraDevice device;
    device.role = CameraDeviceRole::Secondary;
    CameraDeviceInfoPopover card(device, QSize(1280, 720), {QSize(1920, 1080), QSize(640, 480), QSize()}, QSize(), nullptr);
    auto* resolutions = card.findChild<QComboBox*>(QStringLiteral("cameraResolutionCombo"));
    auto* roles = card.findChild<QComboBox*>(QStringLiteral("cameraDeviceRoleCombo"));
    ASSERT_TRUE(resolutions && roles);
    // The current 1280 x 720 is missing from the offered list and is added in front, while the
    // invalid QSize() is dropped: 1 + 2 = 3 entries.
    ASSERT_EQ(resolutions->count(), 3);
    EXPECT_EQ(resolutions->itemText(0), QStringLiteral("1280 × 720"));
    EXPECT_EQ(resolutions->itemText(2), QStringLiteral("640 × 480"));
    // No size was chosen, so the current one is selected.
    EXPECT_EQ(resolutions->currentIndex(), 0);
    EXPECT_EQ(resolutions->toolTip(), QStringLiteral("当前预览：1280 × 720"));
    EXPECT_EQ(roles->currentText(), QStringLiteral("副摄像头"));

    QSignalSpy asked(&card, &CameraDeviceInfoPopover::previewResolutionChangeRequested);
    // Selecting the entry that is already selected must not ask for a change.
    resolutions->setCurrentIndex(0);
    EXPECT_EQ(asked.count(), 0);
    resolutions->setCurrentIndex(1);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toSize(), QSize(1920, 1080));

    // Neither the chosen nor the current size offered: nothing is current.
    CameraDeviceInfoPopover unknown(device, QSize(), {QSize(1920, 1080)}, QSize(800, 600), nullptr);
    auto* none = unknown.findChild<QComboBox*>(QStringLiteral("cameraResolutionCombo"));
    EXPECT_EQ(none->currentIndex(), -1);
    EXPECT_EQ(none->toolTip(), QStringLiteral("预览和拍照使用同一设备分辨率"));
}

TEST(CameraDeviceInfoPopover, StaysInsideTheScreen)
{
    // The card is 360 wide, so centring on x = 415 gives 415 - 180 = 235. Below, it starts 8 px
    // under the anchor's last row: 131 + 8 = 139. For the anchor at 950 it would end past 1040, so
    // it goes above: 950 - 150 - 8 = 792. At the right edge, centring would reach past 1920, so x
    // becomes 1920 - 360 - 8 = 1552.
    const QRect area(0, 0, 1920, 1040);
    const QSize card(360, 150);
    // Below the anchor, centred on it.
    EXPECT_EQ(popoverPosition(QRect(400, 100, 32, 32), card, area), QPoint(235, 139));
    // Near the bottom: above it.
    EXPECT_EQ(popoverPosition(QRect(400, 950, 32, 32), card, area), QPoint(235, 792));
    // At the right edge: 8 px inside.
    EXPECT_EQ(popoverPosition(QRect(1900, 100, 16, 32), card, area), QPoint(1552, 139));
}

} // namespace
