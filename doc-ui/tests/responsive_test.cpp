/*
 * Checks the helpers that centre a card, keep a window on its area, pick a screen and reflow a
 * grid, plus a scroll area that follows the keyboard focus. The rectangle tests compare plain
 * inputs with exact results. The grid tests share a fixture whose items have a fixed size hint, so
 * every width limit can be worked out by hand. The focus test needs exposed windows, because it
 * depends on real layout, activation and scrolling.
 */
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/widgets/responsive.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace doc::ui::responsive;

namespace {

TEST(CenteredRect, PlacesTheCardInsideTheMargin)
{
    struct Case {
        QRect bounds;
        QSize preferred;
        QSize minimum;
        int margin;
        QRect expected;
    };
    // Free space is split evenly: 1000 - 760 leaves 240, so x is 120, and 700 - 560 leaves 140, so
    // y is 70. A preferred size below the minimum is raised to it, which gives 440 by 340 at 280,
    // 180. With the margin of -5 the card keeps its full size and the same offsets are added to
    // the origin: 10 + 120 and 20 + 70.
    const Case cases[] = {
        {{0, 0, 1000, 700}, {760, 560}, {440, 340}, 24, {120, 70, 760, 560}},
        // Smaller than the minimum: the area inside the margin wins.
        {{0, 0, 600, 400}, {760, 560}, {440, 340}, 24, {24, 24, 552, 352}},
        // The margin eats everything: the bounds come back.
        {{0, 0, 600, 400}, {760, 560}, {440, 340}, 500, {0, 0, 600, 400}},
        {{0, 0, 1000, 700}, {200, 100}, {440, 340}, 24, {280, 180, 440, 340}},
        {{10, 20, 1000, 700}, {760, 560}, {440, 340}, -5, {130, 90, 760, 560}},
        {{}, {760, 560}, {440, 340}, 24, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centeredRect(c.bounds, c.preferred, c.minimum, c.margin), c.expected)
            << c.bounds.width() << "x" << c.bounds.height() << " margin " << c.margin;
    }
}

TEST(FitRectIntoArea, MovesAndShrinksAWindowOntoTheArea)
{
    const QRect area(0, 0, 1920, 1040);
    // The right edge would lie at 1800 + 800 = 2600, so x moves back to 1920 - 800 = 1120 and the
    // size stays.
    EXPECT_EQ(fitRectIntoArea({1800, 100, 800, 600}, area, {400, 300}), QRect(1120, 100, 800, 600));
    EXPECT_EQ(fitRectIntoArea({-500, -300, 2500, 1500}, area, {400, 300}), area);
    EXPECT_EQ(fitRectIntoArea({100, 100, 200, 100}, area, {400, 300}), QRect(100, 100, 400, 300));
    // An empty rectangle grows to the minimum at the origin. An empty area switches fitting off,
    // so even a size below the minimum comes back unchanged.
    EXPECT_EQ(fitRectIntoArea({}, area, {400, 300}), QRect(0, 0, 400, 300));
    EXPECT_EQ(fitRectIntoArea({5, 5, 10, 10}, QRect(), {400, 300}), QRect(5, 5, 10, 10));
}

TEST(AvailableScreenGeometry, ARectangleOnNoScreenGetsThePrimaryOne)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(availableScreenGeometry(QRect(-100000, -100000, 50, 50)), primary->availableGeometry());
    EXPECT_EQ(availableScreenGeometry(primary->availableGeometry().adjusted(10, 10, -10, -10)),
              primary->availableGeometry());
}

class SizedWidget : public QWidget
{
public:
    // A constant hint keeps the column arithmetic independent of fonts and styles.
    QSize sizeHint() const override { return {200, 30}; }
};

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Constructing the grid with the host installs it as the host's layout, so added items
        // become children of the host. The lookups by object name and the cleanup both rely on
        // that.
        grid = new QGridLayout(&host);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(10);
        for (int i = 0; i < 3; ++i) {
            auto* field = new SizedWidget;
            field->setObjectName(QString::number(i));
            grid->addWidget(field, 0, i);
        }
    }

    QWidget host;
    QGridLayout* grid = nullptr;
};

TEST_F(GridTest, ColumnsThatFitTheWidestItem)
{
    // Three columns need 3 * 200 + 2 * 10 = 620 pixels and two need 410, so one pixel less costs a
    // column. The last argument caps the count however wide the space is, and a null grid gives 1.
    EXPECT_EQ(fittingColumnCount(grid, 620, 3), 3);
    EXPECT_EQ(fittingColumnCount(grid, 619, 3), 2);
    EXPECT_EQ(fittingColumnCount(grid, 410, 3), 2);
    EXPECT_EQ(fittingColumnCount(grid, 409, 3), 1);
    EXPECT_EQ(fittingColumnCount(grid, 5000, 2), 2);
    EXPECT_EQ(fittingColumnCount(nullptr, 5000, 3), 1);
}

TEST_F(GridTest, ReflowsItemsRowByRowOnce)
{
    applyGridColumns(grid, 2);
    EXPECT_EQ(grid->property("responsiveColumns").toInt(), 2);
    int row = -1;
    int column = -1;
    int span = 0;
    // Item 2 is the third one, so two columns put it in row 2 / 2 = 1, column 2 % 2 = 0. Both
    // spans share a variable because neither is checked.
    grid->getItemPosition(grid->indexOf(host.findChild<QWidget*>(QStringLiteral("2"))), &row, &column, &span, &span);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(grid->columnStretch(2), 0);

    // Asking again for the same count leaves a hand-moved item where it is.
    grid->addWidget(host.findChild<QWidget*>(QStringLiteral("2")), 5, 1);
    applyGridColumns(grid, 2);
    grid->getItemPosition(grid->indexOf(host.findChild<QWidget*>(QStringLiteral("2"))), &row, &column, &span, &span);
    // A real second reflow would have put the item back in row 1.
    EXPECT_EQ(row, 5);
}

TEST(FocusAwareScrollArea, TabbingBelowTheVisiblePartScrollsItIntoView)
{
    FocusAwareScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // Buttons: Qt keeps a whole button in view (a line edit only its cursor).
    QList<QPushButton*> fields;
    for (int i = 0; i < 30; ++i) {
        fields.append(new QPushButton(QString::number(i)));
        fields.back()->setFocusPolicy(Qt::StrongFocus);
        fields.back()->setFixedHeight(40);
        layout->addWidget(fields.back());
    }
    setScrollContent(&area, content);
    area.resize(300, 200);
    QPushButton outside;
    outside.setFocusPolicy(Qt::StrongFocus);
    outside.show();
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Qt gives a widget the keyboard focus only while its window is active.
    area.activateWindow();
    // Let the first layout pass settle before moving the focus.
    QTest::qWait(50);
    fields.at(25)->setFocus();
    ASSERT_TRUE(widget_test::waitUntil([&] { return area.verticalScrollBar()->value() > 0; }));
    // Button geometry is relative to the content widget, so the visible part is expressed in the
    // same coordinates, with the scroll value as its top.
    const QRect visible(QPoint(0, area.verticalScrollBar()->value()), area.viewport()->size());
    EXPECT_TRUE(visible.contains(fields.at(25)->geometry()));
    // The button comes to rest 12 pixels above the lower edge, not flush with it.
    EXPECT_EQ(visible.bottom() - fields.at(25)->geometry().bottom(), 12);

    // Focus outside the area leaves it where it is.
    const int before = area.verticalScrollBar()->value();
    outside.setFocus();
    QTest::qWait(20);
    EXPECT_EQ(area.verticalScrollBar()->value(), before);
}

} // namespace
