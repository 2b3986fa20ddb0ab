/*
 * Tests the colour card both through the blocking getColor call and through a picker built
 * directly on a window. getColor runs its own event loop, so whatever is to happen while the card
 * is open must be put on a timer before the call. The direct tests edit the hex field, the channel
 * boxes, the hue bar and the square, and count colorChanged to see which edits were taken.
 */
#include "doc-ui/widgets/colorpickerpopup.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses a button of the card once its event loop runs.
void clickLater(const char* objectName)
{
    // The name is copied into the lambda, which runs later from the card's event loop. The search
    // covers all top-level windows and stops at the first visible match, so hidden buttons of the
    // same name are passed over.
    QTimer::singleShot(30, [name = QString::fromLatin1(objectName)]() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            for (QPushButton* button : widget->findChildren<QPushButton*>(name)) {
                if (button->isVisible()) {
                    button->click();
                    return;
                }
            }
        }
    });
}

class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        window.resize(900, 700);
        window.show();
    }

    QWidget window;
};

TEST_F(ColorPickerTest, GetColorReturnsTheChoiceOrNothingWhenCancelled)
{
    clickLater("AppSettingsPrimary");
    // An invalid start colour makes the card open on pure red, which is what confirming at once
    // returns.
    EXPECT_EQ(ColorPickerPopup::getColor(&window, QColor(), QString()), QColor(255, 0, 0));
    clickLater("AppSettingsPrimary");
    EXPECT_EQ(ColorPickerPopup::getColor(&window, QColor(10, 200, 30), QStringLiteral("选择描边颜色")),
              QColor(10, 200, 30));
    clickLater("AppSettingsSecondary");
    // Cancelling gives an invalid colour even though the start colour was valid, so callers can
    // tell it from a confirmed, unchanged choice.
    EXPECT_FALSE(ColorPickerPopup::getColor(&window, QColor(10, 200, 30), QString()).isValid());
    // The card is gone afterwards.
    EXPECT_TRUE(window.findChildren<ColorPickerPopup*>().isEmpty());
}

// The window under the card goes away while the card is open: the card
// goes with it and the caller gets no colour, and no crash.
TEST(ColorPickerOwnership, AWindowClosedUnderTheCardTakesItAlong)
{
    widget_test::ensureResources();
    // Made on the heap because the timer deletes it while getColor is still running.
    auto* window = new QWidget;
    window->resize(900, 700);
    window->show();
    const QPointer<QWidget> alive(window);
    QTimer::singleShot(50, qApp, [window] { delete window; });
    EXPECT_FALSE(ColorPickerPopup::getColor(window, QColor(10, 200, 30), QString()).isValid());
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ColorPickerTest, HexAndChannelEditsApplyValidColoursOnly)
{
    ColorPickerPopup picker(&window);
    QLineEdit* hex = picker.findChild<QLineEdit*>();
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->text(), QStringLiteral("#FF0000"));
    QSignalSpy changed(&picker, &ColorPickerPopup::colorChanged);

    // Three digits without a hash are accepted, and each digit is doubled: a, b, c become AA, BB,
    // CC.
    hex->setText(QStringLiteral("abc"));
    // QLineEdit does not emit this signal from setText, so the test emits it to finish the edit.
    emit hex->editingFinished();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.currentColor(), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(hex->text(), QStringLiteral("#AABBCC"));

    // Four digits are no valid colour here: nothing is reported and the field goes back to the
    // last good value.
    hex->setText(QStringLiteral("#1234"));
    emit hex->editingFinished();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(hex->text(), QStringLiteral("#AABBCC"));

    const QList<QSpinBox*> channels = picker.findChildren<QSpinBox*>();
    ASSERT_EQ(channels.size(), 3);
    // The second box is green, and 17 is 0x11, hence #AA11CC below. Setting the value and
    // finishing the edit report one change between them.
    channels.at(1)->setValue(17);
    emit channels.at(1)->editingFinished();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(picker.currentColor(), QColor(0xAA, 17, 0xCC));
    EXPECT_EQ(hex->text(), QStringLiteral("#AA11CC"));
}

TEST_F(ColorPickerTest, TheHueBarEndsAtRedAndGreyKeepsNoHue)
{
    ColorPickerPopup picker(&window);
    picker.setCurrentColor(QColor(128, 128, 128));
    auto* square = picker.findChild<ColorSquare*>();
    auto* hue = picker.findChild<HueSlider*>();
    ASSERT_TRUE(square && hue);
    // Grey has no hue, and QColor reports -1 for it; the bar has to stand at 0 instead.
    EXPECT_EQ(hue->hue(), 0.0);
    EXPECT_EQ(square->saturation(), 0.0);

    picker.setCurrentColor(QColor(0, 0, 255));
    hue->resize(200, 14);
    QSignalSpy changed(&picker, &ColorPickerPopup::colorChanged);
    widget_test::sendMouse(hue, QEvent::MouseButtonPress, QPoint(199, 7), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    const QColor end = picker.currentColor();
    EXPECT_EQ(end.red(), 255);
    // The last pixel must reach the end of the bar. Dividing 199 by the full width of 200 would
    // give 358.2 degrees and a blue of about 255 * 1.8 / 60 = 8.
    EXPECT_LE(end.blue(), 2);

    // Drags beyond the square clamp to its edges.
    square->resize(220, 200);
    widget_test::sendMouse(square, QEvent::MouseButtonPress, QPoint(-40, 500), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(square->saturation(), 0.0);
    EXPECT_EQ(square->value(), 0.0);
}

} // namespace
