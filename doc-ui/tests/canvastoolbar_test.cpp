/*
 * Checks the canvas tool strip: which tool is active, when that is announced, which style belongs
 * to which tool, and which buttons leave the strip as it narrows. The bar starts with everything
 * off, so tests enable tools first, then click buttons or call setters and read toolActivated and
 * toolStyleChanged through spies. Buttons are found by their canvasTool property, which holds the
 * tool's enum value.
 */
#include "doc-ui/widgets/canvastoolbar.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Tool = CanvasToolBar::AnnotationTool;

class CanvasToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        // The overflow follows resize events, which a hidden widget does not get.
        bar.show();
    }

    // Gives nullptr when no button carries the tool. Callers dereference the result directly, so
    // the tool passed must have a button.
    QToolButton* button(Tool tool)
    {
        for (QToolButton* b : bar.findChildren<QToolButton*>()) {
            if (b->property("canvasTool").toInt() == tool) {
                return b;
            }
        }
        return nullptr;
    }

    QToolButton* overflow() { return bar.findChild<QToolButton*>(QStringLiteral("CanvasToolOverflowButton")); }

    QSet<Tool> allTools()
    {
        QSet<Tool> tools;
        // Relies on the enum values running without gaps from Select to Sticker; a tool placed
        // outside that span would stay disabled in these tests.
        for (int t = CanvasToolBar::Select; t <= CanvasToolBar::Sticker; ++t) {
            tools.insert(static_cast<Tool>(t));
        }
        return tools;
    }

    CanvasToolBar bar;
};

TEST_F(CanvasToolBarTest, StartsWithEverythingOffAndThePointerComesWithTheFirstEnabling)
{
    EXPECT_EQ(bar.activeTool(), CanvasToolBar::NoTool);
    EXPECT_FALSE(button(CanvasToolBar::Select)->isEnabled());
    EXPECT_FALSE(button(CanvasToolBar::Pencil)->isEnabled());
    auto* save = bar.findChild<QPushButton*>(QStringLiteral("CanvasSaveButton"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->toolTip(), QStringLiteral("保存 (Ctrl+S)"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(bar.findChild<QPushButton*>(QStringLiteral("CanvasUndoButton"))->isEnabled());

    QSignalSpy activated(&bar, &CanvasToolBar::toolActivated);
    QSignalSpy style(&bar, &CanvasToolBar::toolStyleChanged);
    // No tool was active, so enabling a set that contains Select activates it, and its style
    // follows in a signal of its own.
    bar.setEnabledTools({CanvasToolBar::Select, CanvasToolBar::Pencil});
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<Tool>(), CanvasToolBar::Select);
    ASSERT_EQ(style.count(), 1);
    EXPECT_EQ(style.at(0).at(0).value<Tool>(), CanvasToolBar::Select);

    // A tool that is switched off is never left active.
    bar.setActiveTool(CanvasToolBar::Pencil);
    activated.clear();
    // Pencil is dropped before Select is taken, so listeners pass through NoTool and two signals
    // arrive.
    bar.setEnabledTools({CanvasToolBar::Select});
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).at(0).value<Tool>(), CanvasToolBar::NoTool);
    EXPECT_EQ(activated.at(1).at(0).value<Tool>(), CanvasToolBar::Select);
    EXPECT_EQ(bar.activeTool(), CanvasToolBar::Select);

    bar.setSaveEnabled(false, QStringLiteral("no page"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("no page"));
    // The text gives the reason for being disabled: on enabling it is ignored and the standard
    // tooltip returns.
    bar.setSaveEnabled(true, QStringLiteral("no page"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("保存 (Ctrl+S)"));
}

TEST_F(CanvasToolBarTest, ASecondClickRepeatsOnlyTheMergeTools)
{
    bar.setEnabledTools(allTools());
    button(CanvasToolBar::MergeTopBottom)->click();
    // Created after the first click, so the count of 1 belongs to the repeated click alone.
    QSignalSpy activated(&bar, &CanvasToolBar::toolActivated);
    button(CanvasToolBar::MergeTopBottom)->click();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<Tool>(), CanvasToolBar::MergeTopBottom);

    button(CanvasToolBar::Pencil)->click();
    activated.clear();
    // For Pencil a click on the active button neither announces it again nor switches it off.
    button(CanvasToolBar::Pencil)->click();
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_EQ(bar.activeTool(), CanvasToolBar::Pencil);
}

TEST_F(CanvasToolBarTest, StylesAreStoredPerToolAndAnnouncedForTheActiveOne)
{
    bar.setEnabledTools(allTools());
    QSignalSpy style(&bar, &CanvasToolBar::toolStyleChanged);
    CanvasToolBar::ToolStyle thick;
    thick.strokeWidth = 9;
    // ShapeRect is not active yet, so its style is stored silently and goes out when the tool is
    // activated below.
    bar.setToolStyle(CanvasToolBar::ShapeRect, thick);
    EXPECT_TRUE(style.isEmpty());
    EXPECT_EQ(bar.toolStyle(CanvasToolBar::ShapeRect).strokeWidth, 9);
    EXPECT_EQ(bar.toolStyle(CanvasToolBar::ShapeStar), CanvasToolBar::ToolStyle{});
    bar.setActiveTool(CanvasToolBar::ShapeRect);
    ASSERT_EQ(style.count(), 1);
    EXPECT_EQ(style.at(0).at(1).value<CanvasToolBar::ToolStyle>().strokeWidth, 9);
}

TEST_F(CanvasToolBarTest, NarrowStripsMoveToolsIntoTheOverflowMenu)
{
    bar.setEnabledTools(allTools());
    struct Case {
        int width;
        bool compact;
        int visibleHideable;
    };
    // At 944 px the strip fits whole. One pixel less brings up the overflow button although the 18
    // counted tools still show; 9 remain at 600 px and none at 248 px.
    const Case cases[] = {{944, false, 18}, {943, true, 18}, {600, true, 9}, {248, true, 0}};
    for (const Case& c : cases) {
        bar.resize(c.width, 52);
        int visible = 0;
        // Select and Marquee stay out of the count. Select is checked on its own below, as it has
        // to remain visible at these widths.
        for (int t = CanvasToolBar::Pencil; t <= CanvasToolBar::Sticker; ++t) {
            if (t != CanvasToolBar::Marquee) {
                visible += button(static_cast<Tool>(t))->isHidden() ? 0 : 1;
            }
        }
        EXPECT_EQ(overflow()->isHidden(), !c.compact) << c.width;
        EXPECT_EQ(visible, c.visibleHideable) << c.width;
        EXPECT_FALSE(button(CanvasToolBar::Select)->isHidden());
    }
    // At 600 px the crop is shown, the star is not; an active hidden tool
    // marks the overflow button.
    bar.resize(600, 52);
    EXPECT_FALSE(button(CanvasToolBar::Crop)->isHidden());
    EXPECT_TRUE(button(CanvasToolBar::ShapeStar)->isHidden());
    bar.setActiveTool(CanvasToolBar::ShapeStar);
    EXPECT_TRUE(overflow()->isChecked());
}

} // namespace
