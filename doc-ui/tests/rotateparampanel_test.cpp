/*
 * Checks how the rotate panel turns its controls into a tool id and parameters. Quick buttons
 * build a command list, automatic orientation replaces it, and the slider and spin box edit one
 * shared angle. Two signals are kept apart throughout: changes are reported while a value moves,
 * commits when an action is finished.
 */
#include "doc-ui/widgets/rotateparampanel.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class RotatePanelTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test::ensureResources(); }

    // Callers click the result directly, so the label must match a button's text exactly.
    QPushButton* quick(const QString& text)
    {
        for (QPushButton* button : panel.findChildren<QPushButton*>()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }
    QSlider* slider() { return panel.findChild<QSlider*>(); }
    QDoubleSpinBox* spin() { return panel.findChild<QDoubleSpinBox*>(QStringLiteral("RotateAngleSpin")); }
    QWidget* customBox() { return panel.findChild<QWidget*>(QStringLiteral("RotateCustomBox")); }

    RotateParamPanel panel;
};

TEST_F(RotatePanelTest, QuickActionsAccumulateAndAutoOrientationClearsThem)
{
    EXPECT_TRUE(panel.toolId().isEmpty());
    EXPECT_TRUE(panel.parameters().isEmpty());
    QSignalSpy committed(&panel, &RotateParamPanel::parametersCommitted);
    quick(QStringLiteral("右转 90°"))->click();
    quick(QStringLiteral("水平翻转"))->click();
    EXPECT_EQ(panel.toolId(), QStringLiteral("quick-transform"));
    // Commands are kept in click order, since a turn followed by a flip differs from a flip
    // followed by a turn.
    EXPECT_EQ(panel.parameters().value(QStringLiteral("commands")).toStringList(),
              QStringList({"right90", "flip-h"}));
    EXPECT_EQ(committed.count(), 2);
    EXPECT_FALSE(customBox()->property("active").toBool());

    quick(QStringLiteral("自动识别方向"))->click();
    EXPECT_EQ(panel.toolId(), QStringLiteral("auto-orient-text"));
    EXPECT_TRUE(panel.parameters().isEmpty());
}

TEST_F(RotatePanelTest, TheAngleFollowsSliderAndSpinBoxAndCommitsWhenFinished)
{
    QSignalSpy changed(&panel, &RotateParamPanel::parametersChanged);
    QSignalSpy committed(&panel, &RotateParamPanel::parametersCommitted);
    // The slider holds whole degrees and rounds halves away from zero, so 45.5 shows as 46 and
    // -45.5 as -46. The parameters keep 45.5, which shows that the rounded slider value is not
    // written back to the spin box.
    spin()->setValue(45.5);
    EXPECT_EQ(slider()->value(), 46);
    EXPECT_EQ(panel.toolId(), QStringLiteral("rotate-custom"));
    EXPECT_DOUBLE_EQ(panel.parameters().value(QStringLiteral("angle")).toDouble(), 45.5);
    spin()->setValue(-45.5);
    EXPECT_EQ(slider()->value(), -46);
    EXPECT_TRUE(committed.isEmpty());
    emit spin()->editingFinished();
    EXPECT_EQ(committed.count(), 1);
    EXPECT_TRUE(customBox()->property("active").toBool());

    changed.clear();
    slider()->setValue(10);
    slider()->setValue(11);
    // Two slider moves give two notifications, so updating the spin box to match does not report
    // the same change again.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(spin()->value(), 11.0);
    emit slider()->sliderReleased();
    EXPECT_EQ(committed.count(), 2);

    // At the end of the range a step changes nothing but still commits the
    // custom angle.
    spin()->setValue(180);
    const QList<QToolButton*> steps = panel.findChildren<QToolButton*>();
    ASSERT_EQ(steps.size(), 2);
    // Moving to 180 reported a change of its own, which has to be dropped before the step is
    // measured.
    changed.clear();
    steps.at(0)->click();
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(committed.count(), 3);
}

} // namespace
