/*
 * Resizes a CameraCapturePage inside a larger host widget and checks the geometry, spacing and
 * control states it settles on. The fixture builds the page as a child of the host, and resizePage
 * changes its size and runs the event loop, so the tests read a finished layout. Parts of the page
 * are reached by object name through small lookup helpers, which ties the tests to the names the
 * page gives its widgets. Two further tests work the page by clicks: one follows the capture mode
 * between the radio buttons, the page and AppConfig, the other covers the top bar and the popups
 * it opens.
 */
#include "doc-ui/tests/cameracapturepage_test_support.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

namespace {

using camera_page_test::CameraCapturePageTest;

// Searches all descendants, not just direct children, and gives null when none has the name.
QWidget* named(QWidget* root, const char* name)
{
    return root->findChild<QWidget*>(QString::fromLatin1(name));
}

// Null covers two cases: no widget of that name, or a widget whose layout is not a box layout.
QBoxLayout* boxLayoutOf(QWidget* root, const char* name)
{
    QWidget* widget = named(root, name);
    return widget ? qobject_cast<QBoxLayout*>(widget->layout()) : nullptr;
}

// As boxLayoutOf, but for the option boxes, whose cells sit in a grid; a box with another kind of
// layout also gives null.
QGridLayout* gridOf(QWidget* root, const char* boxName)
{
    QWidget* box = named(root, boxName);
    return box ? qobject_cast<QGridLayout*>(box->layout()) : nullptr;
}

class CameraPageLayoutTest : public CameraCapturePageTest {
protected:
    // The page as a child of a larger host, so that it can be given sizes
    // below what its layout would ask of a window.
    std::unique_ptr<QWidget> host;

    void SetUp() override
    {
        // The base runs first, so that its repository and segmenter are set up before the page is
        // built from them.
        CameraCapturePageTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(2000, 1200);
        page = std::make_unique<CameraCapturePage>(host.get(), repository, segmenter);
        // Shown after the page has been added: showing a parent shows the children it already has,
        // while a child added to a visible parent stays hidden until shown itself.
        host->show();
    }

    void TearDown() override
    {
        // The page must go before the host. The host deletes its remaining children when
        // destroyed, and the unique_ptr would then delete the page a second time.
        page.reset();
        host.reset();
        CameraCapturePageTest::TearDown();
    }

    void resizePage(int width, int height)
    {
        page->resize(width, height);
        // A resize can leave layout requests posted in the event queue; handling them here means
        // the caller reads the new geometry and not the old one.
        QCoreApplication::processEvents();
    }
};

TEST_F(CameraPageLayoutTest, ColumnsSpacingAndAssistBarFollowThePageSize)
{
    // EitherWay marks sizes whose bar direction is deliberately left unchecked; such a row still
    // checks everything else.
    enum Bar { Horizontal, Vertical, EitherWay };
    // The rows sit on both sides of each switch. The title appears between 1213 and 1214 wide, and
    // the compact spacing is on at a height of 719 but off at 720. The left panel leaves 568 to
    // the rest while it can: 1000 - 568 = 432 and 900 - 568 = 332. It stops at 450 when wide (1213
    // - 568 would be 645) and at 320 when narrow (700 - 568 would be 132).
    const struct {
        int width;
        int height;
        int left;
        bool titleShown;
        bool compact;
        Bar bar;
    } cases[] = {
        {1600, 900, 450, true, false, Horizontal},
        {1000, 800, 432, false, false, EitherWay},
        {900, 720, 332, false, false, EitherWay},
        {1213, 800, 450, false, false, EitherWay},
        {1214, 800, 450, true, false, Horizontal},
        {1279, 800, 450, true, false, Horizontal},
        {1280, 719, 450, true, true, Horizontal},
        {700, 600, 320, false, true, Vertical},
        // Narrower than the margins alone: counted as 44 wide.
        {30, 400, 320, false, true, Vertical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        resizePage(c.width, c.height);
        QWidget* left = named(page.get(), "CameraLeftPanel");
        // Equal minimum and maximum widths pin the panel, so its layout can neither stretch nor
        // shrink it.
        EXPECT_EQ(left->minimumWidth(), c.left);
        EXPECT_EQ(left->maximumWidth(), c.left);
        EXPECT_EQ(named(page.get(), "CameraResultPanel")->maximumWidth(), 220);
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, so this reads the page's own decision.
        EXPECT_EQ(!named(page.get(), "CameraAssistTitle")->isHidden(), c.titleShown);
        EXPECT_EQ(!named(page.get(), "CameraAssistSeparator")->isHidden(), c.titleShown);

        QWidget* bar = named(page.get(), "CameraAssistBar");
        auto* barLayout = qobject_cast<QBoxLayout*>(bar->layout());
        if (c.bar == Horizontal) {
            EXPECT_EQ(barLayout->direction(), QBoxLayout::LeftToRight);
            EXPECT_EQ(bar->maximumHeight(), 46);
        } else if (c.bar == Vertical) {
            EXPECT_EQ(barLayout->direction(), QBoxLayout::TopToBottom);
            // Tall enough for both items stacked, not squeezed into one row.
            EXPECT_GT(bar->maximumHeight(), 46);
            // The expected height comes from the bar's own layout and not from a fixed number, so
            // it holds for any font or style.
            EXPECT_EQ(bar->maximumHeight(), barLayout->minimumSize().height());
        }

        const QMargins header = boxLayoutOf(page.get(), "CameraFixedHeader")->contentsMargins();
        // QMargins takes left, top, right, bottom: compact mode trims the header above and below
        // and leaves the sides at 14.
        EXPECT_EQ(header, c.compact ? QMargins(14, 8, 14, 8) : QMargins(14, 14, 14, 14));
        EXPECT_EQ(boxLayoutOf(page.get(), "CameraFixedHeader")->spacing(), c.compact ? 6 : 10);
        EXPECT_EQ(boxLayoutOf(page.get(), "CameraFixedFooter")->contentsMargins(),
                  c.compact ? QMargins(14, 6, 14, 8) : QMargins(14, 8, 14, 14));
        QBoxLayout* content = boxLayoutOf(page.get(), "CameraParameterContent");
        EXPECT_EQ(content->spacing(), c.compact ? 4 : 10);
        EXPECT_EQ(content->contentsMargins(), QMargins(14, 0, 14, c.compact ? 4 : 10));
        for (const char* box : {"PageProcessingModeBox", "ColorOptimizationBox", "CustomProcessingBox"}) {
            EXPECT_EQ(gridOf(page.get(), box)->verticalSpacing(), c.compact ? 1 : 2) << box;
        }
    }
}

// Every cell keeps at least its natural width, however the grids re-flow,
// so no option text is cut off; the wide panel shows the modes three a row
// and the narrow one fewer.
TEST_F(CameraPageLayoutTest, OptionGridsReflowSoThatNoCellIsSqueezed)
{
    // Keyed by page width. 1600 is visited twice, so its entry ends up holding the count from the
    // second visit.
    QMap<int, int> modeColumns;
    // Going back to 1600 after 700 shows that the grids widen again and do not stay in their
    // narrow form.
    for (const int width : {1600, 1000, 700, 1600}) {
        SCOPED_TRACE(width);
        resizePage(width, 1100);
        for (const char* boxName : {"PageProcessingModeBox", "ColorOptimizationBox", "CustomProcessingBox"}) {
            SCOPED_TRACE(boxName);
            QGridLayout* grid = gridOf(page.get(), boxName);
            // Forces any pending layout work now; without it the cell widths read below could date
            // from before the re-flow.
            named(page.get(), boxName)->layout()->activate();
            // The page publishes its column count as a dynamic property. If it were absent it
            // would read as 0, and the next check would end the test.
            const int columns = grid->property("responsiveColumns").toInt();
            ASSERT_GE(columns, 1);
            ASSERT_LE(columns, 3);
            // Row by row, in the order the cells were built.
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                // With 3 columns, item 4 has to sit at row 1, column 1, since 1 * 3 + 1 = 4. A gap
                // or a swapped cell breaks the sum.
                EXPECT_EQ(row * columns + column, i);
                QWidget* cell = grid->itemAt(i)->widget();
                EXPECT_GE(cell->width(), cell->sizeHint().width()) << cell->objectName().toStdString() << " " << i;
            }
            // QLatin1String compares the characters; comparing the two char pointers would compare
            // addresses.
            if (QLatin1String(boxName) == QLatin1String("PageProcessingModeBox")) {
                modeColumns[width] = columns;
            }
        }
    }
    EXPECT_EQ(modeColumns.value(1600), 3);
    EXPECT_LT(modeColumns.value(700), 3);
}

TEST_F(CameraPageLayoutTest, ModeRadioButtonsShowAndChangeTheCaptureMode)
{
    const QList<QRadioButton*> radios =
        page->findChildren<QRadioButton*>(QStringLiteral("PageProcessingModeOption"));
    // The order matters as well as the number: the texts are compared as a list, in the order
    // findChildren returns the buttons.
    ASSERT_EQ(radios.size(), 6);
    QStringList texts;
    for (QRadioButton* radio : radios) {
        texts << radio->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("平整单张"), QStringLiteral("证件卡片"), QStringLiteral("曲面书籍"),
                                  QStringLiteral("双面合成"), QStringLiteral("选区扫描"), QStringLiteral("保留原图")}));
    // Finds a button by its visible text, so the checks below do not depend on its position; an
    // unknown text gives null.
    const auto radioOf = [&](const QString& text) {
        const auto it = std::find_if(radios.cbegin(), radios.cend(), [&](QRadioButton* r) { return r->text() == text; });
        return it == radios.cend() ? nullptr : *it;
    };
    EXPECT_TRUE(radioOf(QStringLiteral("平整单张"))->isChecked());
    auto* clearDuplex = page->findChild<QPushButton*>(QStringLiteral("cameraClearDuplexButton"));

    // A click on a radio button picks its mode and is remembered.
    QTest::mouseClick(radioOf(QStringLiteral("双面合成")), Qt::LeftButton);
    EXPECT_EQ(page->currentCaptureMode(), int(CaptureMode::Duplex));
    // The choice is written to the configuration at the click itself, as the number of the mode.
    EXPECT_EQ(AppConfig::instance().captureValue(QStringLiteral("camera/pageMode")).toInt(), int(CaptureMode::Duplex));
    EXPECT_FALSE(clearDuplex->isHidden());
    EXPECT_TRUE(page->statusText().startsWith(QStringLiteral("双面合成：")));

    // A mode set by the page shows on the buttons.
    page->setCaptureMode(int(CaptureMode::Book));
    EXPECT_TRUE(radioOf(QStringLiteral("曲面书籍"))->isChecked());
    // The buttons have to act as one group: checking the new mode must release the old one, also
    // when the change comes from code.
    EXPECT_FALSE(radioOf(QStringLiteral("双面合成"))->isChecked());
    EXPECT_TRUE(clearDuplex->isHidden());
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"))->text(), QStringLiteral("采集曲面书籍"));
}

// The top bar: brand on the left, the navigation centred on the page with
// "高拍仪采集" current, settings and help on the right, at any width.
TEST_F(CameraPageLayoutTest, TheTopBarCentresTheNavigationBetweenBrandAndActions)
{
    QWidget* bar = named(page.get(), "AppTopBar");
    ASSERT_NE(bar, nullptr);
    auto* nav = bar->findChild<AppTopNav*>();
    ASSERT_NE(nav, nullptr);
    auto* settings = page->findChild<QPushButton*>(QStringLiteral("cameraSettingsButton"));
    auto* help = page->findChild<QPushButton*>(QStringLiteral("cameraHelpButton"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(settings->toolTip(), QStringLiteral("设置"));
    EXPECT_EQ(help->toolTip(), QStringLiteral("帮助"));
    EXPECT_TRUE(bar->property("windowDragArea").toBool());
    // The iconName property picks out the navigation entries from any other buttons in the bar. Of
    // those, exactly the ones for the Camera section must be checked.
    for (QPushButton* button : nav->findChildren<QPushButton*>()) {
        if (button->property("iconName").isValid()) {
            EXPECT_EQ(button->isChecked(), button->property("navSection").toInt() == AppTopNav::Camera);
        }
    }
    // The page no longer has a way back of its own: "编辑处理" is the way out.
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        EXPECT_NE(button->text(), QStringLiteral("返回首页"));
    }

    for (const QSize size : {QSize(1600, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        resizePage(size.width(), size.height());
        EXPECT_EQ(bar->geometry(), QRect(0, 0, size.width(), 52));
        // Positions are mapped into the bar's coordinates, because the widgets may be nested in
        // containers of their own.
        const QRect navRect(nav->mapTo(bar, QPoint(0, 0)), nav->size());
        // Whole-pixel rounding allows a small offset: at 1600 wide the centre may lie from 798 to
        // 802.
        EXPECT_LE(std::abs(navRect.center().x() - size.width() / 2), 2) << navRect.left() << "+" << navRect.width();
        EXPECT_LE(std::abs(navRect.center().y() - 26), 1);
        const QRect helpRect(help->mapTo(bar, QPoint(0, 0)), help->size());
        const QRect settingsRect(settings->mapTo(bar, QPoint(0, 0)), settings->size());
        // QRect::right() is left + width - 1, hence the extra 1: with a 14 pixel margin at 1600
        // wide, the last column of the button is 1585.
        EXPECT_EQ(helpRect.right(), size.width() - 14 - 1);
        // A gap of 6 pixels between the buttons; the 1 again makes up for right() being the last
        // column inside the rectangle.
        EXPECT_EQ(settingsRect.right() + 6 + 1, helpRect.left());
        EXPECT_GT(settingsRect.left(), navRect.right());
    }

    // Settings and help open their popups over the window.
    settings->click();
    // Looked up from the window, which here is the host, since the popups need not be children of
    // the page.
    EXPECT_NE(page->window()->findChild<SettingsPopup*>(), nullptr);
    help->click();
    EXPECT_NE(page->window()->findChild<HelpPopup*>(), nullptr);
}

} // namespace
