/*
 * Opens the settings dialogs on hand-built settings, changes their controls as a user would, and
 * compares what settings() returns with the expected values. Controls are found by object name or
 * visible text, so both are part of what these tests fix. The recurring question is when a stored
 * value the form cannot show survives, and when it is replaced by what the control shows. Each
 * test builds its own dialogs and shares nothing but the resource set-up of the fixture.
 */
#include "doc-ui/dialogs/bookcapturesettingsdialog.h"
#include "doc-ui/dialogs/capturecustomsettingsdialog.h"
#include "doc-ui/dialogs/pageprocessingsettingsdialog.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Looks a control up by type and object name. EXPECT does not stop the test, so an unknown name is
// logged and null goes back to the caller.
template <typename T>
T* child(QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Finds a check box by its exact visible text. The first match wins, and a changed caption is
// reported here with the text that was looked for.
QCheckBox* checkBox(QWidget& dialog, const char* text)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (box->text() == QString::fromUtf8(text)) {
            return box;
        }
    }
    ADD_FAILURE() << text;
    return nullptr;
}

QString title(QWidget& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("AppSettingsTitle"))->text();
}

// SetUp runs before each test body, so the resources are requested before the first dialog is
// built.
class CaptureSettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test::ensureResources(); }
};

// The first constructor argument picks the form and the second supplies the stored values.
// Automatic rotation wins over a stored angle: 90 with autoRotate set reads back as 0.
TEST_F(CaptureSettingsDialogsTest, RotationOpensOnTheStoredChoiceAndNormalisesTheAngle)
{
    struct Case {
        bool autoRotate;
        int degrees;
        const char* shown;
        bool angleEnabled;
        int saved;
    };
    // 45 has no entry of its own, so it opens as the free angle with the box enabled. -180 lands
    // on the 180° entry and is saved as +180.
    const Case cases[] = {
        {true, 0, "自动识别方向", false, 0},  {false, 45, "任意角度", true, 45},
        {false, -180, "旋转 180°", false, 180}, {true, 90, "自动识别方向", false, 0},
    };
    for (const Case& c : cases) {
        CaptureCustomSettings stored;
        stored.autoRotate = c.autoRotate;
        stored.rotationDegrees = c.degrees;
        CaptureCustomSettingsDialog dialog(0, stored);
        EXPECT_EQ(title(dialog), QStringLiteral("旋转设置"));
        EXPECT_EQ(child<QComboBox>(dialog, "captureRotationMode")->currentText(), QString::fromUtf8(c.shown)) << c.degrees;
        EXPECT_EQ(child<QSpinBox>(dialog, "captureRotationAngle")->isEnabled(), c.angleEnabled) << c.degrees;
        EXPECT_EQ(dialog.settings().rotationDegrees, c.saved) << c.degrees;
    }
    // Opening and reading back without an edit must not alter any field that takes part in the
    // comparison.
    EXPECT_EQ(CaptureCustomSettingsDialog(0, CaptureCustomSettings()).settings(), CaptureCustomSettings());

    // "任意角度" keeps the last fixed angle until the angle box itself changes.
    CaptureCustomSettingsDialog dialog(0, CaptureCustomSettings());
    auto* mode = child<QComboBox>(dialog, "captureRotationMode");
    auto* angle = child<QSpinBox>(dialog, "captureRotationAngle");
    // The entry is found by its data key, so reordering the list would not disturb this step.
    mode->setCurrentIndex(mode->findData(QStringLiteral("left90")));
    EXPECT_EQ(dialog.settings().rotationDegrees, -90);
    EXPECT_FALSE(dialog.settings().autoRotate);
    mode->setCurrentIndex(mode->findData(QStringLiteral("custom")));
    EXPECT_EQ(dialog.settings().rotationDegrees, -90);
    // The box still shows 0 while settings() reports -90, so choosing the free angle alone must
    // not copy the box into the settings.
    EXPECT_EQ(angle->value(), 0);
    // The new value has to differ from the 0 shown, because a spin box sends no change signal for
    // an unchanged value.
    angle->setValue(90);
    EXPECT_EQ(dialog.settings().rotationDegrees, 90);
    // An angle typed by hand that equals a fixed choice reopens as that choice, not as the free
    // angle.
    CaptureCustomSettingsDialog reopened(0, dialog.settings());
    EXPECT_EQ(child<QComboBox>(reopened, "captureRotationMode")->currentText(), QStringLiteral("右转 90°"));
}

TEST_F(CaptureSettingsDialogsTest, ValuesOutsideAControlsRangeStayUntilEdited)
{
    // The box cannot go below 3, so it shows 3 for a stored 1. Comparing the whole struct proves
    // that opening the form did not write the 3 back.
    CaptureCustomSettings stored;
    stored.holeMinDiameter = 1;
    stored.holeMaxDiameter = 8;
    CaptureCustomSettingsDialog holes(1, stored);
    EXPECT_EQ(child<QSpinBox>(holes, "captureHoleMinDiameter")->value(), 3);
    EXPECT_EQ(holes.settings(), stored);

    // 400 is not in the list, so the combo falls back to showing 72 while 400 stays stored. The
    // hole diameters from above are still set and must come through this form too.
    stored.targetDpi = 400;
    CaptureCustomSettingsDialog unify(3, stored);
    EXPECT_EQ(child<QComboBox>(unify, "captureTargetDpi")->currentText(), QStringLiteral("72"));
    EXPECT_EQ(child<QPushButton>(unify, "captureCanvasColor")->text(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(unify.settings(), stored);
    // Only an actual change of the entry replaces the stored 400; index 5 is the 300 entry.
    child<QComboBox>(unify, "captureTargetDpi")->setCurrentIndex(5);
    EXPECT_EQ(unify.settings().targetDpi, 300);
}

TEST_F(CaptureSettingsDialogsTest, SlidersShowTheirLeaningAndClampWhatTheyOpenOn)
{
    CaptureCustomSettings stored;
    // Unlike the hole and resolution fields, a slider value is clamped on opening: 80 reads back
    // as 50 with no edit.
    stored.blankStrengthAdjustment = 80;
    CaptureCustomSettingsDialog blank(2, stored);
    EXPECT_EQ(blank.settings().blankStrengthAdjustment, 50);
    auto* strength = child<QSlider>(blank, "captureBlankStrength");
    // The rows sit on both sides of each band edge: 15 is still balanced and 16 tips over,
    // likewise for negatives. Positive values carry a plus sign and zero has none.
    const std::pair<int, const char*> blankRows[] = {
        {0, "0 · 平衡"}, {15, "+15 · 平衡"}, {-15, "-15 · 平衡"}, {16, "+16 · 清理优先"}, {-16, "-16 · 保留优先"}};
    for (const auto& [value, text] : blankRows) {
        strength->setValue(value);
        EXPECT_EQ(child<QLabel>(blank, "captureBlankStrengthValue")->text(), QString::fromUtf8(text));
        EXPECT_EQ(blank.settings().blankStrengthAdjustment, value);
    }

    // The four thresholds follow the sensitivity, whatever was stored with them.
    stored.pageTurnSensitivity = 150;
    // A stored 42 must not survive. The sensitivity is clamped from 150 to 100, and that end of
    // the scale gives 3 stable frames, 1000 ms, 5.0 and 2.0.
    stored.pageTurnStableFrames = 42;
    CaptureCustomSettingsDialog pageTurn(6, stored);
    EXPECT_EQ(title(pageTurn), QStringLiteral("翻页自动扫描设置"));
    CaptureCustomSettings saved = pageTurn.settings();
    EXPECT_EQ(saved.pageTurnSensitivity, 100);
    EXPECT_EQ(saved.pageTurnStableFrames, 3);
    EXPECT_EQ(saved.pageTurnCooldownMs, 1000);
    EXPECT_DOUBLE_EQ(saved.pageTurnChangeThreshold, 5.0);
    EXPECT_DOUBLE_EQ(saved.pageTurnDuplicateThreshold, 2.0);
    auto* sensitivity = child<QSlider>(pageTurn, "pageTurnSensitivitySlider");
    // 34/35 is the edge between the first two bands, and 70 already belongs to the top one. The
    // row with 0 must stay last, since the checks after the loop read the thresholds for that
    // position.
    const std::pair<int, const char*> turnRows[] = {{34, "34 · 稳妥"}, {35, "35 · 平衡"}, {70, "70 · 灵敏"}, {0, "0 · 稳妥"}};
    for (const auto& [value, text] : turnRows) {
        sensitivity->setValue(value);
        EXPECT_EQ(child<QLabel>(pageTurn, "pageTurnSensitivityValue")->text(), QString::fromUtf8(text));
    }
    // saved is a copy, so it has to be fetched again after the slider moved. At 0 all four
    // thresholds are higher than at 100, for example 11 stable frames instead of 3.
    saved = pageTurn.settings();
    EXPECT_EQ(saved.pageTurnStableFrames, 11);
    EXPECT_EQ(saved.pageTurnCooldownMs, 2600);
    EXPECT_DOUBLE_EQ(saved.pageTurnChangeThreshold, 19.0);
    EXPECT_DOUBLE_EQ(saved.pageTurnDuplicateThreshold, 7.0);
}

// One combo drives two flags: index 0 is red and index 1 is green. Each switch must set one flag
// and clear the other, so both are checked in both directions.
TEST_F(CaptureSettingsDialogsTest, HeadColoursStayExclusiveAndOtherItemsShowOnlyTheHint)
{
    CaptureCustomSettings stored;
    CaptureCustomSettingsDialog head(4, stored);
    auto* colour = child<QComboBox>(head, "captureHeadColor");
    EXPECT_EQ(colour->currentText(), QStringLiteral("红头文件"));
    EXPECT_EQ(head.settings(), stored);
    colour->setCurrentIndex(1);
    EXPECT_TRUE(head.settings().greenHead);
    EXPECT_FALSE(head.settings().redHead);
    colour->setCurrentIndex(0);
    EXPECT_TRUE(head.settings().redHead);
    EXPECT_FALSE(head.settings().greenHead);

    CaptureCustomSettingsDialog barcode(7, stored);
    // Clearing one code family must leave the other flag as it was.
    checkBox(barcode, "识别一维条码")->setChecked(false);
    EXPECT_FALSE(barcode.settings().recognizeLinearCodes);
    EXPECT_TRUE(barcode.settings().recognizeMatrixCodes);

    // Neither number has a form of its own, so the general title appears and there is no combo in
    // the content. The hole diameter of 1, which the spin box would show as 3, must pass through
    // untouched.
    for (int item : {8, -1}) {
        stored.holeMinDiameter = 1;
        CaptureCustomSettingsDialog other(item, stored);
        EXPECT_EQ(title(other), QStringLiteral("处理设置"));
        EXPECT_TRUE(other.contentWidget()->findChildren<QComboBox*>().isEmpty());
        EXPECT_EQ(other.settings(), stored);
    }
}

TEST_F(CaptureSettingsDialogsTest, BookOptionsOpenOnKnownEntriesAndReadBackFromTheControls)
{
    // The braces matter: with round brackets this line would declare a function instead of
    // creating a dialog.
    BookCaptureSettingsDialog defaults{BookCaptureSettings()};
    EXPECT_EQ(title(defaults), QStringLiteral("书籍采集设置"));
    EXPECT_EQ(child<QComboBox>(defaults, "bookPageSelection")->currentText(), QStringLiteral("保留左右两页"));
    EXPECT_EQ(child<QComboBox>(defaults, "bookPageOrder")->currentText(), QStringLiteral("左页在前，右页在后"));
    EXPECT_EQ(child<QComboBox>(defaults, "bookFingerRemoval")->currentText(), QStringLiteral("不戴指套"));
    EXPECT_EQ(defaults.settings(), BookCaptureSettings());

    // Here the controls are the source on reading, so values they cannot show are replaced even
    // without an edit: page selection 7 becomes 0 and the width offset 150 becomes 100.
    BookCaptureSettings odd;
    odd.pageSelection = 7;
    odd.fingerRemoval = 5;
    odd.cropWidthOffset = 150;
    odd.autoFlatten = false;
    BookCaptureSettingsDialog dialog(odd);
    BookCaptureSettings saved = dialog.settings();
    EXPECT_EQ(saved.pageSelection, 0);
    // The fallback is 1 and not the first value, because 0 is the entry that turns finger removal
    // off.
    EXPECT_EQ(saved.fingerRemoval, 1);
    EXPECT_EQ(saved.cropWidthOffset, 100);
    EXPECT_FALSE(saved.autoFlatten);
    auto* finger = child<QComboBox>(dialog, "bookFingerRemoval");
    finger->setCurrentIndex(finger->findText(QStringLiteral("关闭")));
    EXPECT_EQ(dialog.settings().fingerRemoval, 0);
}

TEST_F(CaptureSettingsDialogsTest, DuplexFormShowsTheSheetInPixels)
{
    struct Case {
        int paper;
        int ppi;
        int layout;
        const char* pixels;
    };
    // Pixels are millimetres / 25.4 * ppi, rounded. A 210 x 297 mm sheet at 300 ppi gives 2480.3
    // and 3507.9, hence 2480 × 3508; layout 1 swaps the two sides.
    const Case cases[] = {
        {1, 300, 0, "2480 × 3508 px"}, {1, 300, 1, "3508 × 2480 px"}, {0, 200, 0, "2339 × 3307 px"},
        {5, 400, 0, "2772 × 3937 px"},
    };
    for (const Case& c : cases) {
        PageProcessingSettings stored;
        stored.duplex.paper = c.paper;
        stored.duplex.outputPpi = c.ppi;
        stored.duplex.layout = c.layout;
        PageProcessingSettingsDialog dialog(int(CaptureMode::Duplex), stored);
        EXPECT_EQ(title(dialog), QStringLiteral("双面合成设置"));
        EXPECT_EQ(child<QLabel>(dialog, "duplexOutputPixels")->text(), QString::fromUtf8(c.pixels)) << c.paper;
    }

    // Switching the layout stores it before the sheet is recomputed.
    PageProcessingSettingsDialog dialog(int(CaptureMode::Duplex), PageProcessingSettings());
    auto* layout = child<QComboBox>(dialog, "duplexLayout");
    auto* paper = child<QComboBox>(dialog, "duplexPaper");
    auto* width = child<QSpinBox>(dialog, "duplexCustomWidth");
    auto* height = child<QSpinBox>(dialog, "duplexCustomHeight");
    auto* pixels = child<QLabel>(dialog, "duplexOutputPixels");
    EXPECT_FALSE(width->isEnabled());
    // Data value 6 is the custom paper, the entry that unlocks the width and height boxes.
    paper->setCurrentIndex(paper->findData(6));
    EXPECT_TRUE(width->isEnabled());
    width->setValue(1654);
    height->setValue(2339);
    EXPECT_EQ(pixels->text(), QStringLiteral("1654 × 2339 px"));
    layout->setCurrentIndex(1);
    EXPECT_EQ(pixels->text(), QStringLiteral("2339 × 1654 px"));
    paper->setCurrentIndex(paper->findData(1));
    EXPECT_FALSE(width->isEnabled());
    // The size stays as it was typed: the landscape layout swaps only the displayed pixels. It
    // also survives the change to a fixed paper, ready for a return to the custom entry.
    EXPECT_EQ(dialog.settings().duplex.customSize, QSize(1654, 2339));
    EXPECT_EQ(dialog.settings().duplex.layout, 1);
}

TEST_F(CaptureSettingsDialogsTest, DuplexPaperAndCustomSizeFollowTheEntriesShown)
{
    PageProcessingSettings stored;
    // Paper 9 is unknown, so the form shows A3 and saves its value 0.
    stored.duplex.paper = 9;
    stored.duplex.customSize = QSize(100, 100);
    PageProcessingSettingsDialog unknown(int(CaptureMode::Duplex), stored);
    EXPECT_EQ(child<QComboBox>(unknown, "duplexPaper")->currentText(), QStringLiteral("A3"));
    EXPECT_EQ(unknown.settings().duplex.paper, 0);
    EXPECT_EQ(child<QSpinBox>(unknown, "duplexCustomWidth")->value(), 300);
    // With a fixed paper the size boxes are not read, so the stored 100 x 100 stays although the
    // width box shows its minimum of 300.
    EXPECT_EQ(unknown.settings().duplex.customSize, QSize(100, 100));

    // Once the custom paper is selected the boxes do count, and the same 100 x 100 is read back as
    // 300 x 300.
    stored.duplex.paper = 6;
    PageProcessingSettingsDialog custom(int(CaptureMode::Duplex), stored);
    EXPECT_EQ(custom.settings().duplex.customSize, QSize(300, 300));

    // A default QSize is invalid rather than small, so the box starts from a preset height and not
    // from the minimum of 300.
    stored.duplex.customSize = QSize();
    PageProcessingSettingsDialog fresh(int(CaptureMode::Duplex), stored);
    EXPECT_EQ(child<QSpinBox>(fresh, "duplexCustomHeight")->value(), 3508);
}

TEST_F(CaptureSettingsDialogsTest, DocumentStraighteningKeepsItsStrengthWhileOff)
{
    PageProcessingSettings stored;
    stored.documentStraighten = true;
    stored.documentStraightenPasses = 3;
    PageProcessingSettingsDialog dialog(int(CaptureMode::Document), stored);
    EXPECT_EQ(title(dialog), QStringLiteral("平整单张设置"));
    auto* enabled = child<QCheckBox>(dialog, "DocumentStraightenEnabled");
    auto* passes = child<QComboBox>(dialog, "DocumentStraightenPasses");
    EXPECT_EQ(passes->currentText(), QStringLiteral("加强"));
    EXPECT_TRUE(passes->isEnabled());
    // Switching off greys out the strength but must not reset it, so that switching on again
    // restores the earlier choice.
    enabled->setChecked(false);
    EXPECT_FALSE(passes->isEnabled());
    EXPECT_FALSE(dialog.settings().documentStraighten);
    EXPECT_EQ(dialog.settings().documentStraightenPasses, 3);
    // A disabled combo still accepts a change from code; index 0 stands for one pass.
    passes->setCurrentIndex(0);
    EXPECT_EQ(dialog.settings().documentStraightenPasses, 1);
    child<QCheckBox>(dialog, "DocumentDarkenText")->setChecked(false);
    EXPECT_FALSE(dialog.settings().documentDarkenText);
}

TEST_F(CaptureSettingsDialogsTest, FormsLeaveWhatTheyDoNotShowAndCarryTheirMode)
{
    PageProcessingSettings stored;
    stored.pageMode = int(CaptureMode::Region);
    stored.regionLock = true;
    stored.regionSelections = {QRectF(0.1, 0.1, 0.3, 0.2)};
    // Lies beyond what the width offset control can show, so any form that writes it back unasked
    // is caught by the comparisons that follow.
    stored.flatCropWidthOffset = 250;
    for (int mode : {1, 4}) {
        PageProcessingSettingsDialog original(mode, stored);
        EXPECT_EQ(title(original), QStringLiteral("保留原图设置"));
        PageProcessingSettings expected = stored;
        // The mode passed to the constructor replaces the stored page mode, and this is the only
        // difference allowed.
        expected.pageMode = mode;
        EXPECT_EQ(original.settings(), expected);
    }

    PageProcessingSettingsDialog region(int(CaptureMode::Region), stored);
    checkBox(region, "按当前设备记住选区")->setChecked(false);
    EXPECT_FALSE(region.settings().regionRemember);
    // The lock and the selections must come back unchanged when only the remember box is edited.
    EXPECT_TRUE(region.settings().regionLock);
    EXPECT_EQ(region.settings().regionSelections, stored.regionSelections);

    PageProcessingSettingsDialog idCard(int(CaptureMode::IdCard), stored);
    EXPECT_EQ(title(idCard), QStringLiteral("证件卡片设置"));
    EXPECT_EQ(idCard.settings().pageMode, int(CaptureMode::IdCard));
    // Shown at the bound, stored until edited.
    EXPECT_EQ(idCard.settings().flatCropWidthOffset, 250);
    checkBox(idCard, "多目标自动分页")->setChecked(true);
    EXPECT_TRUE(idCard.settings().flatMultiTarget);
}

} // namespace
