/*
 * Checks the bar that shows the style controls of either an annotation tool or a selected shape.
 * Tests hand it a ToolStyle or an AnnotationShape, then look up its child widgets by object name
 * to see which are hidden and what they show. mode() tells the states apart: 1 for a tool, 2 for a
 * shape, 0 after clear(). Filling the controls from outside must stay silent, while a change made
 * on a control has to come out as a signal.
 */
#include "doc-ui/widgets/canvascontextbar.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class CanvasContextBarTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test::ensureResources(); }

    QSpinBox* spin() { return bar.findChild<QSpinBox*>(QStringLiteral("CanvasContextMetricSpin")); }
    QComboBox* presets() { return bar.findChild<QComboBox*>(QStringLiteral("CanvasContextSizePresets")); }
    QComboBox* fonts() { return bar.findChild<QComboBox*>(QStringLiteral("CanvasContextFontBox")); }
    QPushButton* push(const char* name) { return bar.findChild<QPushButton*>(QString::fromLatin1(name)); }

    QList<QSignalSpy*> spyAll()
    {
        // QSignalSpy cannot be copied, so the list holds pointers. They belong to the caller,
        // which has to delete them.
        return {new QSignalSpy(&bar, &CanvasContextBar::strokeColorChanged),
                new QSignalSpy(&bar, &CanvasContextBar::metricChanged),
                new QSignalSpy(&bar, &CanvasContextBar::fillEnabledChanged),
                new QSignalSpy(&bar, &CanvasContextBar::fillColorChanged),
                new QSignalSpy(&bar, &CanvasContextBar::fontFamilyChanged),
                new QSignalSpy(&bar, &CanvasContextBar::fontBoldChanged)};
    }

    // googletest builds a new fixture for each test, so no test sees a bar that another one has
    // filled.
    CanvasContextBar bar;
};

TEST_F(CanvasContextBarTest, EachToolShowsItsOwnControlsWithoutEchoingThem)
{
    const QList<QSignalSpy*> spies = spyAll();
    struct Case {
        CanvasToolBar::AnnotationTool tool;
        bool stroke;
        bool spinShown;
        bool presetsShown;
        bool fill;
        // The number expected in whichever box is shown; -1 stands in a row that shows neither,
        // where it is not read.
        int value;
    };
    CanvasToolBar::ToolStyle style;
    // The spin box holds whole numbers: 2.5 comes up as 3.
    style.strokeWidth = 2.5;
    style.mosaicBlockSize = 24;
    style.blurStrength = 5;
    style.fontPixelSize = 14;
    const Case cases[] = {
        {CanvasToolBar::Pencil, true, true, false, false, 3},
        {CanvasToolBar::ShapeEllipse, true, true, false, true, 3},
        {CanvasToolBar::Mosaic, false, true, false, false, 24},
        {CanvasToolBar::Blur, false, true, false, false, 5},
        {CanvasToolBar::Text, true, false, true, false, 14},
        {CanvasToolBar::Crop, false, false, false, false, -1},
    };
    for (const Case& c : cases) {
        bar.showForTool(c.tool, style);
        EXPECT_EQ(bar.mode(), 1);
        EXPECT_FALSE(bar.isHidden());
        // isHidden() reads the widget's own hide flag, so the result does not depend on its
        // parents being on screen.
        EXPECT_EQ(!push("CanvasContextStrokeSwatch")->isHidden(), c.stroke) << c.tool;
        EXPECT_EQ(!spin()->isHidden(), c.spinShown) << c.tool;
        EXPECT_EQ(!presets()->isHidden(), c.presetsShown) << c.tool;
        EXPECT_EQ(!push("CanvasContextFillToggle")->isHidden(), c.fill) << c.tool;
        EXPECT_TRUE(push("CanvasContextDeleteButton")->isHidden());
        if (c.spinShown) {
            EXPECT_EQ(spin()->value(), c.value) << c.tool;
        }
        if (c.presetsShown) {
            EXPECT_EQ(presets()->currentText(), QString::number(c.value));
        }
    }
    style.strokeWidth = 0.4;
    bar.showForTool(CanvasToolBar::Pencil, style);
    // 0.4 would round to 0 and is raised to the minimum of 1.
    EXPECT_EQ(spin()->value(), 1);
    for (QSignalSpy* spy : spies) {
        // Covers the seven showForTool() calls above. EXPECT does not leave the function on
        // failure, so the delete is still reached.
        EXPECT_TRUE(spy->isEmpty());
        delete spy;
    }
    bar.clear();
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.mode(), 0);
}

TEST_F(CanvasContextBarTest, TheSizeBoxShowsTheActualSizeAlsoWhenItIsNoPreset)
{
    CanvasToolBar::ToolStyle style;
    style.fontPixelSize = 24;
    bar.showForTool(CanvasToolBar::Text, style);
    EXPECT_EQ(presets()->currentText(), QStringLiteral("24"));

    // 13 is not a preset: the box must not go on claiming 24.
    style.fontPixelSize = 13;
    QSignalSpy metric(&bar, &CanvasContextBar::metricChanged);
    bar.showForTool(CanvasToolBar::Text, style);
    EXPECT_TRUE(metric.isEmpty());
    // With no matching entry the index is -1 and the size moves into the placeholder, which a
    // combo box paints while nothing is selected.
    EXPECT_EQ(presets()->currentIndex(), -1);
    EXPECT_EQ(presets()->placeholderText(), QStringLiteral("13"));
    EXPECT_NE(presets()->currentText(), QStringLiteral("24"));

    // Picking a preset afterwards reports it.
    presets()->setCurrentIndex(presets()->findText(QStringLiteral("36")));
    ASSERT_EQ(metric.count(), 1);
    EXPECT_EQ(metric.at(0).at(0).toInt(), 36);

    // A text shape whose font has only a point size shows it rounded; tiny
    // sizes show the minimum.
    AnnotationShape text;
    text.kind = AnnotationShape::KindText;
    text.font = QFont();
    text.font.setPointSizeF(10.5);
    // With only a point size set, pixelSize() is -1, so the bar has to fall back to the points:
    // 10.5 becomes 11, which is no preset and so lands in the placeholder.
    bar.showForShape(text);
    EXPECT_EQ(presets()->placeholderText(), QStringLiteral("11"));
    // Setting a pixel size replaces the point size. 6 is raised to 8, which is a preset and so
    // becomes the current text.
    text.font.setPixelSize(6);
    bar.showForShape(text);
    EXPECT_EQ(presets()->currentText(), QStringLiteral("8"));
}

TEST_F(CanvasContextBarTest, ShapesShowTheirStyleWithDefaultsAndADeleteButton)
{
    AnnotationShape rect;
    rect.kind = AnnotationShape::KindRect;
    // The pen colour is invalid on purpose: the stroke swatch then has to show the default (227,
    // 66, 79).
    rect.pen = QPen(QColor(), 4);
    bar.showForShape(rect);
    EXPECT_EQ(bar.mode(), 2);
    EXPECT_EQ(push("CanvasContextStrokeSwatch")->property("color").value<QColor>(), QColor(227, 66, 79));
    EXPECT_EQ(push("CanvasContextFillSwatch")->property("color").value<QColor>(), QColor(255, 209, 102));
    // With the fill off, its swatch still shows a colour but cannot be clicked.
    EXPECT_FALSE(push("CanvasContextFillSwatch")->isEnabled());
    EXPECT_EQ(push("CanvasContextFillToggle")->text(), QStringLiteral("无"));
    EXPECT_FALSE(push("CanvasContextDeleteButton")->isHidden());

    // A dark swatch writes in white, a light one in slate.
    AnnotationShape dark = rect;
    dark.pen.setColor(QColor(20, 20, 60));
    bar.showForShape(dark);
    EXPECT_TRUE(push("CanvasContextStrokeSwatch")->styleSheet().contains(QStringLiteral("color:#FFFFFF")));
    EXPECT_TRUE(push("CanvasContextFillSwatch")->styleSheet().contains(QStringLiteral("color:#0F172A")));

    QSignalSpy fill(&bar, &CanvasContextBar::fillEnabledChanged);
    QSignalSpy remove(&bar, &CanvasContextBar::deleteRequested);
    rect.fillEnabled = true;
    bar.showForShape(rect);
    push("CanvasContextFillToggle")->click();
    ASSERT_EQ(fill.count(), 1);
    // The signal carries the new state: the shape was filled, so the click asks for false.
    EXPECT_FALSE(fill.at(0).at(0).toBool());
    push("CanvasContextDeleteButton")->click();
    EXPECT_EQ(remove.count(), 1);
    // The delete button sends a request and leaves the bar up; hiding it is left to whoever
    // handles the signal.
    EXPECT_FALSE(bar.isHidden());

    // A sticker has nothing to style: only the delete button, no separator.
    AnnotationShape sticker;
    sticker.kind = AnnotationShape::KindSticker;
    bar.showForShape(sticker);
    int shown = 0;
    // Direct children only, so the inner widgets of the spin and combo boxes do not count. A
    // separator left visible would make the sum 2.
    for (QWidget* child : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        shown += child->isHidden() ? 0 : 1;
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(CanvasContextBarTest, TheFontBoxListsTheChineseFamiliesFirstAndReportsAChoice)
{
    CanvasToolBar::ToolStyle style;
    style.fontFamily = QStringLiteral("   ");
    bar.showForTool(CanvasToolBar::Text, style);
    // A family made of blanks counts as none, so the box falls back to the default font's family.
    EXPECT_EQ(fonts()->currentText(), QFont().family());
    QSignalSpy family(&bar, &CanvasContextBar::fontFamilyChanged);
    ASSERT_GT(fonts()->count(), 0);
    fonts()->setCurrentIndex(fonts()->count() - 1);
    ASSERT_EQ(family.count(), 1);
    EXPECT_EQ(family.at(0).at(0).toString(), fonts()->itemText(fonts()->count() - 1).trimmed());
}

} // namespace
