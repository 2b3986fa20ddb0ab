#include "doc-ui/dialogs/scannercustomsettingsdialog.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using doc::integration::ScannerCustomSettings;

template <typename T>
T* child(ScannerCustomSettingsDialog& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ScannerCustomSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test::ensureResources(); }
};

TEST_F(ScannerCustomSettingsDialogTest, RotationChoiceFollowsTheStoredAngleAndNormalisesIt)
{
    ScannerCustomSettings automatic;
    automatic.autoRotate = true;
    automatic.rotationDegrees = 90;
    ScannerCustomSettingsDialog first(0, automatic);
    EXPECT_EQ(child<QComboBox>(first, "scannerRotationMode")->currentText(), QStringLiteral("自动识别方向"));
    // Automatic turning carries no fixed angle, even unsaved by the user.
    EXPECT_EQ(first.settings().rotationDegrees, 0);

    ScannerCustomSettings tilted;
    tilted.autoRotate = false;
    tilted.rotationDegrees = 45;
    ScannerCustomSettingsDialog second(0, tilted);
    auto* mode = child<QComboBox>(second, "scannerRotationMode");
    auto* angle = child<QSpinBox>(second, "scannerRotationAngle");
    EXPECT_EQ(mode->currentText(), QStringLiteral("任意角度"));
    EXPECT_TRUE(angle->isEnabled());
    EXPECT_EQ(angle->value(), 45);
    mode->setCurrentIndex(mode->findData(QStringLiteral("left90")));
    EXPECT_EQ(second.settings().rotationDegrees, -90);
    EXPECT_FALSE(second.settings().autoRotate);
    EXPECT_FALSE(angle->isEnabled());
    EXPECT_EQ(angle->value(), 45);
}

TEST_F(ScannerCustomSettingsDialogTest, ValuesOutsideTheListsAndOtherItemsPassThrough)
{
    ScannerCustomSettings stored;
    stored.targetDpi = 600;
    stored.cropTop = 12;
    stored.holeFill = true;
    ScannerCustomSettingsDialog dialog(3, stored);
    EXPECT_EQ(child<QComboBox>(dialog, "scannerTargetDpi")->currentText(), QStringLiteral("跟随扫描分辨率"));
    EXPECT_EQ(dialog.settings(), stored);
    EXPECT_EQ(child<QWidget>(dialog, "scannerCanvasColor")->styleSheet(), QStringLiteral("background:#ffffff;"));
}

TEST_F(ScannerCustomSettingsDialogTest, BlankStrengthReadsAsNumberAndLeaning)
{
    ScannerCustomSettings stored;
    stored.blankStrengthAdjustment = -80;
    ScannerCustomSettingsDialog dialog(2, stored);
    EXPECT_EQ(dialog.settings().blankStrengthAdjustment, -50);
    auto* slider = child<QSlider>(dialog, "scannerBlankStrength");
    auto* label = child<QLabel>(dialog, "scannerBlankStrengthValue");
    const std::pair<int, const char*> rows[] = {
        {-16, "-16 · 保留优先"}, {-15, "-15 · 平衡"}, {0, "0 · 平衡"}, {5, "+5 · 平衡"}, {16, "+16 · 清理优先"}};
    for (const auto& [value, text] : rows) {
        slider->setValue(value);
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        EXPECT_EQ(dialog.settings().blankStrengthAdjustment, value);
    }
}

TEST_F(ScannerCustomSettingsDialogTest, HeadColourChoiceSetsExactlyOneColour)
{
    ScannerCustomSettings stored;
    ScannerCustomSettingsDialog dialog(4, stored);
    auto* head = child<QComboBox>(dialog, "scannerHeadColor");
    EXPECT_EQ(head->currentText(), QStringLiteral("红头文件"));
    // Untouched, neither colour is switched on.
    EXPECT_EQ(dialog.settings(), stored);
    head->setCurrentIndex(1);
    EXPECT_TRUE(dialog.settings().greenHead);
    EXPECT_FALSE(dialog.settings().redHead);

    ScannerCustomSettingsDialog unknown(7, stored);
    EXPECT_EQ(unknown.findChild<QLabel*>(QStringLiteral("AppSettingsTitle"))->text(), QStringLiteral("扫描处理设置"));
    EXPECT_TRUE(unknown.contentWidget()->findChildren<QComboBox*>().isEmpty());
    EXPECT_NE(unknown.findChild<QLabel*>(QStringLiteral("scannerCustomSettingsNote")), nullptr);
}

} // namespace
