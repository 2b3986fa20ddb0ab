/*
 * Checks the shell's window edges and drag areas, its application style, and how a file is shown
 * in the desktop's file manager. The chrome tests send synthetic mouse events to a frameless
 * window, while the style tests inspect the installed QStyle or painted pixels. Revealing is
 * tested in two stages: first which target a path leads to, then the request itself, caught by a
 * fake service on a private D-Bus daemon. That last test points the session bus address at the
 * daemon before it calls revealInFileManager().
 */
#include "doc-ui/shell/apptheme.h"
#include "doc-ui/shell/revealinfilemanager.h"
#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(WindowChrome, EdgesWithinSixPixels)
{
    const QSize size(800, 600);
    struct Case {
        QPoint point;
        Qt::Edges edges;
    };
    // The band is six pixels deep, counted from the size and not from the last pixel: x = 5 is in
    // and 6 is out; 800 - 795 = 5 is in and 800 - 794 = 6 is out. The point (800, 600) is one past
    // the last pixel and still counts as the corner, while -1 is outside.
    const Case cases[] = {
        {{0, 0}, Qt::TopEdge | Qt::LeftEdge},
        {{5, 300}, Qt::LeftEdge},
        {{6, 300}, {}},
        {{795, 300}, Qt::RightEdge},
        {{794, 300}, {}},
        {{800, 600}, Qt::RightEdge | Qt::BottomEdge},
        {{799, 2}, Qt::TopEdge | Qt::RightEdge},
        {{400, 595}, Qt::BottomEdge},
        {{-1, 300}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowChromeController::hitTestEdges(c.point, size, 6), c.edges) << c.point.x() << "," << c.point.y();
    }
    // A border of zero or an empty size leaves no edge to hit, even at the origin.
    EXPECT_EQ(WindowChromeController::hitTestEdges({0, 0}, size, 0), Qt::Edges());
    EXPECT_EQ(WindowChromeController::hitTestEdges({0, 0}, QSize(), 6), Qt::Edges());
}

// A frameless window with a 52 pixel bar at the top, holding one button and one plain widget. Zero
// margins put the bar's origin on the window's, so points near the bar's corner are also near the
// window's.
class ChromeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setMinimumSize(300, 200);
        window.setGeometry(100, 100, 800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new QWidget;
        bar->setFixedHeight(52);
        auto* barLayout = new QVBoxLayout(bar);
        barButton = new QPushButton(QStringLiteral("设置"));
        barLayout->addWidget(barButton);
        interactive = new QWidget;
        // A plain widget would look like empty bar space; this property is what sets it apart.
        interactive->setProperty("windowChromeInteractive", true);
        barLayout->addWidget(interactive);
        layout->addWidget(bar);
        layout->addStretch();
        markWindowDragArea(bar, barLayout);
        controller = new WindowChromeController(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    // These widgets are owned by the window once its layouts take them in, so the fixture does not
    // delete them.
    QWidget* bar = nullptr;
    QPushButton* barButton = nullptr;
    QWidget* interactive = nullptr;
    WindowChromeController* controller = nullptr;
};

TEST_F(ChromeWindowTest, OnlyTheBarsEmptyAreaMovesTheWindow)
{
    EXPECT_TRUE(controller->isWindowDragArea(bar));
    EXPECT_FALSE(controller->isWindowDragArea(barButton));
    EXPECT_FALSE(controller->isWindowDragArea(interactive));
    EXPECT_FALSE(controller->isWindowDragArea(&window));
    // Either argument may be null and then nothing is marked: the first call must merely return,
    // and the second must leave the window without the property.
    markWindowDragArea(nullptr, bar->layout());
    markWindowDragArea(&window, nullptr);
    EXPECT_FALSE(window.property("windowDragArea").toBool());
}

// The manual fallback never makes the window smaller than its minimum, and
// the opposite edge stays put.
TEST_F(ChromeWindowTest, DraggingTheLeftEdgeStopsAtTheMinimumWidth)
{
    const QRect start = window.geometry();
    // Pressing at x = 2 grabs the left edge. Moving 700 pixels right would leave 800 - 700 = 100,
    // so the width stops at 300; the right side stays at 899 and the left one ends at 600.
    widget_test::sendMouse(&window, QEvent::MouseButtonPress, QPoint(2, 300), Qt::LeftButton, Qt::LeftButton);
    widget_test::sendMouse(&window, QEvent::MouseMove, QPoint(2 + 700, 300), Qt::NoButton, Qt::LeftButton);
    widget_test::sendMouse(&window, QEvent::MouseButtonRelease, QPoint(2 + 700, 300), Qt::LeftButton, Qt::NoButton);
    const QRect after = window.geometry();
    // Some platforms take over the resize themselves and ignore synthetic events, so unchanged
    // geometry means the fallback was not used.
    if (after == start) {
        GTEST_SKIP() << "the window system resized on its own";
    }
    EXPECT_EQ(after.width(), 300);
    EXPECT_EQ(after.right(), start.right());
}

TEST_F(ChromeWindowTest, EdgeHoverChangesAndRestoresTheCursor)
{
    // A cursor other than the default shows that the bar's own one is put back, not just an arrow.
    bar->setCursor(Qt::IBeamCursor);
    widget_test::sendMouse(bar, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->cursor().shape(), Qt::SizeFDiagCursor);
    // More than six pixels from every edge, so the resize cursor must go.
    widget_test::sendMouse(bar, QEvent::MouseMove, QPoint(200, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->cursor().shape(), Qt::IBeamCursor);

    // A maximized window has no edges to drag, so the same corner point must leave the cursor
    // alone.
    window.showMaximized();
    QTest::qWait(20);
    widget_test::sendMouse(bar, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->cursor().shape(), Qt::IBeamCursor);
}

TEST(AppTheme, OneProxyStyleAndListPopupsForComboBoxes)
{
    // With the program's style sheet on (an earlier test in this process may
    // have set it), the application's style is Qt's sheet style over ours.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    // Puts the sheet back however the test ends, so tests that run later in this process see the
    // same look.
    const auto restore = qScopeGuard([&sheet] { qApp->setStyleSheet(sheet); });
    AppTheme::installApplicationStyle();
    QStyle* installed = QApplication::style();
    // Installing twice must keep the same object. The base style check below then rules out a
    // proxy wrapped around another proxy.
    AppTheme::installApplicationStyle();
    EXPECT_EQ(QApplication::style(), installed);
    auto* proxy = qobject_cast<QProxyStyle*>(installed);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(qobject_cast<QProxyStyle*>(proxy->baseStyle()), nullptr);
    QComboBox combo;
    // Zero asks for a plain list below the box instead of a menu-like popup laid over it.
    EXPECT_EQ(installed->styleHint(QStyle::SH_ComboBox_Popup, nullptr, &combo), 0);
}

TEST(AppTheme, ProgressBarsShowNoPercentage)
{
    QWidget host;
    host.setStyleSheet(AppTheme::applicationStyleSheet());
    auto* bar = new QProgressBar(&host);
    bar->setGeometry(0, 0, 200, 20);
    bar->setValue(0);
    const QImage image = host.grab(QRect(0, 0, 200, 20)).toImage();
    // Nothing but the track colour: no text painted over it.
    const QColor track(0xE2, 0xE8, 0xF0);
    // Scans the middle row, where a percentage would be drawn, leaving out 20 pixels at each end.
    // The track's lightness is (226 + 240) / 2 = 233, so a pixel below 193 counts as text.
    int darker = 0;
    for (int x = 20; x < 180; ++x) {
        if (image.pixelColor(x, 10).lightness() < track.lightness() - 40) {
            ++darker;
        }
    }
    EXPECT_EQ(darker, 0);
}

TEST(RevealInFileManager, PicksTheFileOrItsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("out.pdf"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);

    const RevealTarget existing = revealTargetFor(file);
    EXPECT_EQ(existing.kind, RevealTarget::Kind::SelectFile);
    EXPECT_EQ(existing.path, file);

    // The file is missing but its folder exists, so the folder is opened instead. When the folder
    // is missing too, as in "no/such" below, there is no target: the search does not climb further
    // up.
    const RevealTarget deleted = revealTargetFor(folder.filePath(QStringLiteral("gone.pdf")));
    EXPECT_EQ(deleted.kind, RevealTarget::Kind::OpenFolder);
    EXPECT_EQ(deleted.path, QDir::cleanPath(folder.path()));

    EXPECT_EQ(revealTargetFor(folder.path()).kind, RevealTarget::Kind::OpenFolder);
    EXPECT_EQ(revealTargetFor(folder.filePath(QStringLiteral("no/such/file.pdf"))).kind, RevealTarget::Kind::None);
    EXPECT_EQ(revealTargetFor(QStringLiteral("   ")).kind, RevealTarget::Kind::None);
    // Without a target the call reports failure.
    EXPECT_FALSE(revealInFileManager(QStringLiteral("   ")));
    EXPECT_FALSE(revealInFileManager(folder.filePath(QStringLiteral("no/such/file.pdf"))));
}

// A file manager of our own on a private session bus, so the test sees the
// exact request: the file's URI, once, by the freedesktop interface.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shownItems;
    QStringList shownFolders;

public slots:
    // The slot's name and its string list plus string parameters form the D-Bus method, so they
    // must match the interface. The second argument, the startup id, is ignored. Appending keeps
    // repeated requests visible as extra entries.
    void ShowItems(const QStringList& uris, const QString&) { shownItems += uris; }
    void ShowFolders(const QStringList& uris, const QString&) { shownFolders += uris; }
};

TEST(RevealInFileManager, AsksTheDesktopFileManagerOverDBus)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // The bus listens in a folder of the test's own, so no socket is left
    // in the machine's temporary folder when it is killed.
    QTemporaryDir socketFolder;
    ASSERT_TRUE(socketFolder.isValid());
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QStringLiteral("--address=unix:dir=%1").arg(socketFolder.path())});
    // The daemon prints its address once it is ready to listen, so the first output also serves as
    // the start signal.
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Qt connects to the session bus on first use and keeps that connection, so the address has to
    // be in place before then.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    // The program talks to the session bus; the fake serves on a connection
    // of its own to the same bus.
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"));
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is registered, so whoever finds the service also finds
    // the object.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QTemporaryDir folder;
    // The space and the # must arrive percent-encoded, as %20 and %23; a bare # would start a URL
    // fragment and cut the name short.
    const QString file = folder.filePath(QStringLiteral("scan 1 #.png"));
    QFile(file).open(QIODevice::WriteOnly);
    bool revealed = false;
    // The fake answers from this thread's event loop, so the call runs in a
    // worker while the loop turns.
    // Joined before any check, so a failure ends the test rather than the run.
    std::thread caller([&] { revealed = revealInFileManager(file); });
    const bool shown = widget_test::waitUntil([&] { return !manager.shownItems.isEmpty(); }, 8000);
    // Joining also makes it valid to read `revealed`, which the worker writes without a lock.
    caller.join();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(revealed);
    // Comparing the whole list checks both the URI and that it was sent once.
    EXPECT_EQ(manager.shownItems, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});

    // This file is never created, so the request must name its folder and arrive through
    // ShowFolders.
    std::thread folderCaller([&] { revealInFileManager(folder.filePath(QStringLiteral("deleted.png"))); });
    const bool folderShown = widget_test::waitUntil([&] { return !manager.shownFolders.isEmpty(); }, 8000);
    folderCaller.join();
    ASSERT_TRUE(folderShown);
    EXPECT_EQ(manager.shownFolders, QStringList{QUrl::fromLocalFile(QDir::cleanPath(folder.path())).toString()});

    // The connection is dropped before its bus is killed, and waiting lets the process end before
    // QProcess and the socket folder are destroyed.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    bus.kill();
    bus.waitForFinished();
}

} // namespace

#include "shellparts_test.moc"
