/*
 * Drives the welcome page inside a shown main window and checks what it asks for through its
 * signals. Clicks, top bar buttons, sizes and synthetic drag events go in, and spies, child
 * widgets and geometry are read back. Children are found by object name, so those names are part
 * of what the tests rely on. The window must be exposed first, because visibility and geometry are
 * compared.
 */
#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QDragEnterEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

using namespace shell_test;

namespace {

// Each test gets a new window and page, so signal counts and popups do not carry over.
class WelcomePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyProgramLook();
        // The main window takes ownership of the page, so the fixture never deletes it.
        window.setCentralWidget(page = new WelcomePage);
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Returns null if no descendant has both this name and type T. The plain form, without a type,
    // matches any widget of that name.
    template <typename T = QWidget> T* named(const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    // Reads the layout mode from its effect: a minimum content width of 0 stands for the compact
    // layout.
    bool compact() { return named("welcomeContent")->minimumWidth() == 0; }

    // Sends a drag event straight to the page at a fixed point. DragEnter gets its own event class
    // and any other type is sent as a drop. The mime data lives on the stack, which works because
    // sendEvent returns only after the event has been handled.
    void drag(QEvent::Type type, const QList<QUrl>& urls, bool* accepted = nullptr)
    {
        QMimeData data;
        data.setUrls(urls);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page, &event);
            if (accepted) {
                *accepted = event.isAccepted();
            }
        } else {
            QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page, &event);
            if (accepted) {
                *accepted = event.isAccepted();
            }
        }
    }

    QMainWindow window;
    WelcomePage* page = nullptr;
};

TEST_F(WelcomePageTest, EachWayInIsARequest)
{
    QSignalSpy file(page, &WelcomePage::openFileRequested);
    QSignalSpy folder(page, &WelcomePage::openFolderRequested);
    QSignalSpy camera(page, &WelcomePage::cameraCaptureRequested);
    QSignalSpy scanner(page, &WelcomePage::scannerCaptureRequested);

    // A click on a card's subtitle reaches the card underneath it.
    auto* fileAction = named<QPushButton>("fileAction");
    QLabel* subtitle = nullptr;
    for (QLabel* label : fileAction->findChildren<QLabel*>()) {
        if (label->text().startsWith(QLatin1String("JPG"))) {
            subtitle = label;
        }
    }
    ASSERT_NE(subtitle, nullptr);
    const QPoint onSubtitle = subtitle->mapTo(&window, subtitle->rect().center());
    // childAt finds the widget that really lies under the point, so the click goes where a user's
    // click would. Clicking the button directly would not show whether the subtitle blocks it.
    QTest::mouseClick(window.childAt(onSubtitle), Qt::LeftButton, {},
                      window.childAt(onSubtitle)->mapFrom(&window, onSubtitle));
    EXPECT_EQ(file.count(), 1);

    named<QPushButton>("folderAction")->click();
    named<QPushButton>("cameraCaptureCard")->click();
    named<QPushButton>("scannerCaptureCard")->click();
    EXPECT_EQ(folder.count(), 1);
    EXPECT_EQ(camera.count(), 1);
    EXPECT_EQ(scanner.count(), 1);
    // Still 1, so none of the other three cards also asks for a file.
    EXPECT_EQ(file.count(), 1);
}

TEST_F(WelcomePageTest, TopBarButtonsOpenSettingsAndHelpOverTheWindow)
{
    EXPECT_TRUE(named("AppTopBar")->property("windowDragArea").toBool());
    EXPECT_EQ(named<QLabel>("WelcomeBrandName")->text(), QStringLiteral("Vellumo"));
    named<QPushButton>("WelcomeSettingsButton")->click();
    auto* settings = window.findChild<SettingsPopup*>();
    ASSERT_NE(settings, nullptr);
    // The popup covers the whole window, top bar included, and not just the page area below it.
    EXPECT_EQ(settings->geometry(), window.rect());
    settings->close();
    named<QPushButton>("WelcomeHelpButton")->click();
    auto* help = window.findChild<HelpPopup*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(WelcomePageTest, SmallWindowsGetTheCompactLayout)
{
    struct Case {
        QSize size;
        bool compact;
    };
    // The limits are 1100 wide and 600 high, and falling below either is enough: 1099 x 800 is
    // compact by width, 1400 x 599 by height, while 1100 x 600 is not. The 1399 and 1400 pair
    // shows that nothing changes there.
    const Case cases[] = {
        {{1100, 600}, false}, {{1099, 800}, true}, {{1400, 599}, true}, {{1400, 900}, false}, {{1399, 900}, false},
    };
    for (const Case& c : cases) {
        // A fixed size overrides what the window's layout would give the page; processing events
        // then lets the page react before it is measured.
        page->setFixedSize(c.size);
        QApplication::processEvents();
        EXPECT_EQ(compact(), c.compact) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(named("WelcomeFooter")->height(), c.compact ? 46 : 52);
        EXPECT_EQ(named("fileAction")->minimumHeight(), c.compact ? 120 : 172);
    }
}

TEST_F(WelcomePageTest, DroppedLocalFilesAndFoldersOpenInDragOrder)
{
    QSignalSpy dropped(page, &WelcomePage::openDroppedPathsRequested);
    // The same file stands first and last, so the list checks order and duplicates together: four
    // links come in and three paths go out, with the first occurrence kept.
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(QStringLiteral("/data/b.pdf")), QUrl::fromLocalFile(QStringLiteral("/data/scans")),
        QUrl::fromLocalFile(QStringLiteral("/data/a.png")), QUrl::fromLocalFile(QStringLiteral("/data/b.pdf"))};
    bool accepted = false;
    drag(QEvent::DragEnter, urls, &accepted);
    EXPECT_TRUE(accepted);
    auto* hint = named<QLabel>("WelcomeDropHint");
    EXPECT_TRUE(hint->isVisible());
    // The hint is inset by 36 on each side, hence 72 off both width and height: a page 1280 wide
    // gives a hint 1208 wide.
    EXPECT_EQ(hint->geometry(), QRect(36, 36, page->width() - 72, page->height() - 72));

    drag(QEvent::Drop, urls, &accepted);
    EXPECT_FALSE(hint->isVisible());
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(
        dropped.at(0).at(0).toStringList(),
        (QStringList{QStringLiteral("/data/b.pdf"), QStringLiteral("/data/scans"), QStringLiteral("/data/a.png")}));
}

TEST_F(WelcomePageTest, AWebLinkInTheDragRefusesIt)
{
    QSignalSpy dropped(page, &WelcomePage::openDroppedPathsRequested);
    bool accepted = true;
    // One link that is not a local file refuses the whole drag, even with a valid file beside it,
    // and the hint stays hidden.
    drag(QEvent::DragEnter,
         {QUrl::fromLocalFile(QStringLiteral("/data/a.png")), QUrl(QStringLiteral("https://example.com/a.png"))},
         &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(named("WelcomeDropHint")->isVisible());
    // A drop is checked again by itself and does not depend on the refused enter before it.
    drag(QEvent::Drop, {QUrl(QStringLiteral("https://example.com/a.png"))}, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(WelcomePageTest, TinyPageShowsAnEmptyHint)
{
    page->setFixedSize(60, 60);
    QApplication::processEvents();
    drag(QEvent::DragEnter, {QUrl::fromLocalFile(QStringLiteral("/data/a.png"))});
    // 60 - 72 would be -12, so the size is held at 0 while the offset of 36 stays.
    EXPECT_EQ(named("WelcomeDropHint")->geometry(), QRect(36, 36, 0, 0));
}

} // namespace
