/*
 * Drives the small widgets and the clipboard writer with real Qt events and checks what they emit,
 * where they place themselves and which pixels they paint. The combo box and browse tile tests run
 * on fixtures that wait until their window is exposed, because popup placement, hit testing and
 * painting depend on a mapped window. The navigation bar and the zoom control are never shown, so
 * their buttons are clicked in code. Children are found by object name, type or property, which
 * makes those names part of what the widgets must keep.
 */
#include "doc-ui/clipboard/clipboardimagewriter.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/browsefilewidget.h"
#include "doc-ui/widgets/loadingoverlay.h"
#include "doc-ui/widgets/zoomcontrol.h"

#include <QBuffer>
#include <QClipboard>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace shell_test;

namespace {

// The window owns the combo box and deletes it. Both lookups search only below the combo box, so a
// popup parented elsewhere would count as never opened.
class ComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyProgramLook();
        window.resize(400, 300);
        combo = new AppComboBox(&window);
        combo->setGeometry(20, 20, 200, 32);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Also runs after a refused opening, when there is no popup at all, so hidePopup() has to
    // accept that state. If the ASSERT in SetUp fails it still runs, by which time combo is
    // already set.
    void TearDown() override { combo->hidePopup(); }

    // Null until an opening succeeds. After a choice the popup is only hidden and can still be
    // found, which lets a test ask isVisible() on it.
    QFrame* popup() const { return combo->findChild<QFrame*>(QStringLiteral("AppComboBoxPopup")); }
    QListView* list() const { return combo->findChild<QListView*>(QStringLiteral("AppComboBoxPopupList")); }

    QWidget window;
    AppComboBox* combo = nullptr;
};

TEST_F(ComboBoxTest, EmptyOrDisabledDoesNotOpen)
{
    combo->showPopup();
    EXPECT_EQ(popup(), nullptr);
    combo->addItem(QStringLiteral("一"));
    combo->setEnabled(false);
    combo->showPopup();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(ComboBoxTest, PopupHeightGrowsWithTheItemsUpToEightRows)
{
    for (int count : {3, 20}) {
        combo->clear();
        for (int i = 0; i < count; ++i) {
            combo->addItem(QStringLiteral("项目 %1").arg(i));
        }
        combo->showPopup();
        ASSERT_NE(popup(), nullptr);
        // Each row adds 40 to a fixed 8: 3 * 40 + 8 = 128, while 20 items stop at 8 * 40 + 8 =
        // 328. The second round uses the same combo box, so the height must be worked out anew at
        // each opening.
        EXPECT_EQ(popup()->height(), count == 3 ? 128 : 328);
        // Every row fits up to eight: a scroll bar only for more.
        EXPECT_EQ(list()->verticalScrollBar()->maximum() > 0, count > 8) << count;
        EXPECT_GE(popup()->width(), combo->width());
        combo->hidePopup();
    }
}

TEST_F(ComboBoxTest, OnlyEnabledItemsCanBeChosenAndTheCurrentOneStillReports)
{
    // setModel() does not take ownership, hence the combo box as the model's parent.
    auto* model = new QStandardItemModel(combo);
    for (const char* text : {"常规", "禁用", "第三"}) {
        model->appendRow(new QStandardItem(QString::fromUtf8(text)));
    }
    model->item(1)->setFlags(Qt::NoItemFlags);
    combo->setModel(model);
    QSignalSpy activated(combo, &QComboBox::activated);
    QSignalSpy texts(combo, &QComboBox::textActivated);

    combo->showPopup();
    // The click lands on the disabled row 1 and must neither close the popup nor move the index
    // from 0, which setModel() chose as the first enabled row.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(model->index(1, 0)).center());
    EXPECT_TRUE(popup()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(activated.count(), 0);

    // Whatever the choice sets off (the language choice opens a modal notice)
    // finds the list already closed.
    bool openDuringChoice = true;
    // The flag starts as true so that the check below also fails if the signal never fires. Each
    // change of index overwrites it; the last write comes from the click on row 0.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&] { openDuringChoice = popup()->isVisible(); });
    // Leaves row 0 first, because choosing the row that is already current would not emit
    // currentIndexChanged.
    combo->setCurrentIndex(2);
    combo->showPopup();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(model->index(0, 0)).center());
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_FALSE(openDuringChoice);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 0);
    EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("常规"));
}

// The popup is a child of the combo box, which Qt's style sheets would
// otherwise skip as the combo box's own container: it stayed window grey.
TEST_F(ComboBoxTest, ThePopupIsDrawnInTheProgramsLook)
{
    combo->addItems({QStringLiteral("简体中文"), QStringLiteral("English")});
    combo->showPopup();
    ASSERT_NE(popup(), nullptr);
    const QImage drawn = popup()->grab().toImage();
    // Both samples lie in the middle column, away from the corners: the third row from the bottom
    // is inside the popup, the last one is its border.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() - 3), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() - 1), QColor(0xCB, 0xD5, 0xE1));
}

TEST_F(ComboBoxTest, NearTheScreenEdgeThePopupStaysOnScreen)
{
    for (int i = 0; i < 8; ++i) {
        combo->addItem(QStringLiteral("项目 %1").arg(i));
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The combo box starts 20 into the window, so its 200 px run past the right edge of the screen
    // and at most 100 - 20 - 32 = 48 px remain below it. Eight rows need 328, so the popup has to
    // shift left and open upwards.
    window.move(screen.right() - 150, screen.bottom() - 100);
    QTest::qWait(20);
    combo->showPopup();
    // The comparison with the screen needs the popup to be a window of its own; only then is
    // geometry() in global coordinates.
    const QRect placed = popup()->geometry();
    EXPECT_LE(placed.right(), screen.right());
    EXPECT_LT(placed.bottom(), combo->mapToGlobal(QPoint(0, 0)).y());
}

TEST(AppTopNav, OnlyTheOwnerMovesTheCurrentSegment)
{
    widget_test::ensureResources();
    AppTopNav nav;
    nav.setCurrentSection(AppTopNav::Scanner);
    QSignalSpy edit(&nav, &AppTopNav::editRequested);
    QSignalSpy scanner(&nav, &AppTopNav::scannerRequested);
    QSignalSpy camera(&nav, &AppTopNav::cameraRequested);
    // The bar is never shown, so its layout has to be run by hand; until then the x positions
    // compared below mean nothing.
    nav.layout()->activate();
    const QList<QPushButton*> buttons = nav.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    const auto button = [&](int section) {
        for (QPushButton* b : buttons) {
            if (b->property("navSection").toInt() == section) {
                return b;
            }
        }
        return static_cast<QPushButton*>(nullptr);
    };
    // Left to right: camera, scanner, edit.
    EXPECT_LT(button(AppTopNav::Camera)->x(), button(AppTopNav::Scanner)->x());

    // A checkable button toggles itself when clicked, so the bar has to keep the current segment
    // checked, and it asks the owner for nothing.
    button(AppTopNav::Scanner)->click();
    EXPECT_TRUE(button(AppTopNav::Scanner)->isChecked());
    EXPECT_EQ(scanner.count() + edit.count() + camera.count(), 0);

    // A click on another segment is only a request: the check mark stays on Scanner until the
    // owner calls setCurrentSection().
    button(AppTopNav::Camera)->click();
    EXPECT_EQ(camera.count(), 1);
    EXPECT_FALSE(button(AppTopNav::Camera)->isChecked());
    EXPECT_TRUE(button(AppTopNav::Scanner)->isChecked());

    // A number that belongs to no button leaves every segment unchecked instead of keeping the
    // last one.
    nav.setCurrentSection(7);
    for (QPushButton* b : buttons) {
        EXPECT_FALSE(b->isChecked());
    }
}

TEST(ZoomControl, ReportsClicksAndShowsTheGivenPercent)
{
    widget_test::ensureResources();
    ZoomControl zoom;
    QSignalSpy in(&zoom, &ZoomControl::zoomInClicked);
    QSignalSpy out(&zoom, &ZoomControl::zoomOutClicked);
    const QList<QPushButton*> buttons = zoom.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Which button is which does not matter: clicking both must give exactly one signal of each
    // kind.
    for (QPushButton* b : buttons) {
        b->click();
    }
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
    auto* label = zoom.findChild<QLabel*>();
    for (int percent : {250, 0, 100}) {
        zoom.setZoomPercent(percent);
        EXPECT_EQ(label->text(), QStringLiteral("%1%").arg(percent));
        // The width stays at 48 from "0%" to "250%", so the buttons beside the label do not move
        // as the zoom changes.
        EXPECT_EQ(label->width(), 48);
    }
}

TEST(LoadingOverlay, CoversItsParentAndKeepsClicksFromIt)
{
    QWidget parent;
    parent.resize(500, 400);
    int clicks = 0;
    auto* below = new QPushButton(&parent);
    below->setGeometry(0, 0, 500, 400);
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    // Declared after parent and therefore destroyed before it; in the reverse order parent would
    // try to delete an object on the stack.
    LoadingOverlay overlay(&parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    overlay.showMessage(QStringLiteral("正在加载…"));
    EXPECT_EQ(overlay.geometry(), QRect(0, 0, 500, 400));
    parent.resize(700, 500);
    EXPECT_EQ(overlay.geometry(), QRect(0, 0, 700, 500));
    // The first click goes straight to the parent, the second to whichever widget hit testing
    // finds at that point. Were the overlay missing there, that would be the button, and clicks
    // would rise.
    QTest::mouseClick(&parent, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseClick(QApplication::widgetAt(parent.mapToGlobal(QPoint(30, 30))), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    ASSERT_TRUE(widget_test::waitUntil([&] { return overlay.spinnerAngle() >= 40; }));
    overlay.hideOverlay();
    // A hidden overlay must not go on turning: the angle has to stand still for the whole wait.
    const int stoppedAt = overlay.spinnerAngle();
    QTest::qWait(80);
    EXPECT_EQ(overlay.spinnerAngle(), stoppedAt);
    overlay.showMessage(QStringLiteral("再次"));
    ASSERT_TRUE(widget_test::waitUntil([&] { return overlay.spinnerAngle() != stoppedAt; }));
    // The spinner goes on from where it stopped, one step of 8 further: 40 gives 48, and 352 wraps
    // to 0. This holds as long as waitUntil() looks again before a second step.
    EXPECT_EQ(overlay.spinnerAngle(), (stoppedAt + 8) % 360);
}

TEST(ClipboardImageWriter, OffersTheImageInEveryEncodedForm)
{
    QString error = QStringLiteral("earlier");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    // One odd pixel off the centre makes a flipped or mirrored picture differ from the original.
    image.setPixelColor(3, 4, Qt::red);
    ASSERT_TRUE(copyImageToClipboard(image, &error));
    // Success leaves the caller's text alone; only a failure writes to it.
    EXPECT_EQ(error, QStringLiteral("earlier"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    for (const char* type : {"image/png", "image/tiff", "image/bmp"}) {
        const QByteArray bytes = data->data(QString::fromLatin1(type));
        ASSERT_FALSE(bytes.isEmpty()) << type;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(bytes)) << type;
        // Decoders pick their own pixel format, so the picture is brought back to RGB32 before
        // comparing.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image) << type;
    }

    EXPECT_FALSE(copyImageToClipboard(QImage(), &error));
    EXPECT_EQ(error, QStringLiteral("复制失败：图像为空"));
    EXPECT_FALSE(copyImageToClipboard(QImage(), nullptr));
    // The failed calls left the clipboard as it was.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")).isEmpty());
}

// What a real double click delivers: press, release, double click, release.
void doubleClick(QWidget* target, const QPoint& at)
{
    using widget_test::sendMouse;
    // The last two arguments are the button that caused the event and the buttons held after it,
    // which is why a release passes NoButton.
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    sendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

class BrowseTileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tile = std::make_unique<BrowseFileWidget>(QStringLiteral("/docs/a-very-long-file-name-for-a-tile.pdf"), 80);
        tile->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tile.get()));
    }
    std::unique_ptr<BrowseFileWidget> tile;
};

TEST_F(BrowseTileTest, CheckBoxTakesItsOwnClicks)
{
    QSignalSpy clicked(tile.get(), &BrowseFileWidget::clicked);
    QSignalSpy doubled(tile.get(), &BrowseFileWidget::doubleClicked);
    QSignalSpy checked(tile.get(), &BrowseFileWidget::checkedChanged);
    tile->setCheckable(true);
    // The second press of the double click must not toggle again; that would give two signals and
    // leave the tile unchecked.
    doubleClick(tile.get(), QPoint(10, 10));
    EXPECT_EQ(checked.count(), 1);
    EXPECT_TRUE(tile->isChecked());
    EXPECT_EQ(doubled.count(), 0);
    EXPECT_EQ(clicked.count(), 0);

    doubleClick(tile.get(), QPoint(60, 60));
    // The press selects; Qt's own double-click handling presses once more.
    EXPECT_GE(clicked.count(), 1);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toString(), QStringLiteral("/docs/a-very-long-file-name-for-a-tile.pdf"));

    checked.clear();
    // Giving up the check box also unchecks a checked tile and reports it once. The second call
    // changes nothing and stays silent.
    tile->setCheckable(false);
    ASSERT_EQ(checked.count(), 1);
    EXPECT_FALSE(checked.at(0).at(1).toBool());
    tile->setCheckable(false);
    EXPECT_EQ(checked.count(), 1);
}

TEST_F(BrowseTileTest, ColumnModeSetsTheSize)
{
    EXPECT_EQ(tile->size(), QSize(108, 112));
    // The tile is not in single column mode, so this is no change and the constructor's size
    // stays: 80 + 28 by 80 + 32.
    tile->setSingleColumn(false);
    EXPECT_EQ(tile->size(), QSize(108, 112));
    BrowseFileWidget large(QStringLiteral("/docs/b.png"), 160);
    EXPECT_EQ(large.size(), QSize(188, 192));
    large.setSingleColumn(true);
    EXPECT_EQ(large.size(), QSize(220, 188));
    // Leaving single column mode gives 108 x 108, not the 188 x 192 the tile was built with.
    large.setSingleColumn(false);
    EXPECT_EQ(large.size(), QSize(108, 108));
}

TEST_F(BrowseTileTest, SmallPreviewFillsThePictureArea)
{
    QImage preview(40, 20, QImage::Format_RGB32);
    preview.fill(QColor(200, 30, 30));
    tile->setSingleColumn(true);
    tile->setThumbnail(preview);
    // Ends any hover state, so the picture does not depend on where the pointer happens to be.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile.get(), &leave);
    const QImage shown = tile->grab().toImage();
    // Picture area: the 160 px box at x = 30 inset by 4 -> 152 wide, so a
    // 2:1 preview spans it edge to edge.
    const int middle = 4 + 80;
    // The picture covers x = 34 to 185, and the samples at 35 and 184 lie one pixel inside. Left
    // at its own 40 px width, the preview would reach neither.
    EXPECT_EQ(shown.pixelColor(30 + 5, middle), QColor(200, 30, 30));
    EXPECT_EQ(shown.pixelColor(30 + 160 - 6, middle), QColor(200, 30, 30));
}

} // namespace
