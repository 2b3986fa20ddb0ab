/*
 * Exercises the path an open request takes from the command line, a file-open event or a second
 * activation to the main window. A relay holds requests while it has no window and, once one is
 * set, hands them over from the event loop rather than inside the call. Tests therefore issue
 * requests, check that the recording window has seen nothing yet, spin the loop and then compare
 * the recorded calls. Path collection, event decoding and window raising are plain functions
 * checked without the relay.
 */
#include "doc-app/startup/open_request_relay.h"
#include "doc-app/startup/quillo_ocr_application.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QFileOpenEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// Records the calls the real main window receives. Plain overrides, no
// slots: the relay reaches the window through its interface alone.
class RecordingWindow : public QWidget, public IExternalOpenTarget
{
public:
    // Each entry starts with "one" or "many", naming the method that was called, followed by the
    // paths it received.
    QList<QStringList> calls;

    void openExternalPath(const QString& path) override { calls.append({QStringLiteral("one"), path}); }
    void openExternalPaths(const QStringList& paths) override
    {
        calls.append(QStringList{QStringLiteral("many")} + paths);
    }
};

namespace {

void spinEventLoop(int ms = 30)
{
    // Runs for the full time instead of stopping at the first delivery, so an unexpected extra
    // call is recorded as well.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

QString touch(const QTemporaryDir& dir, const QString& name)
{
    // An empty file is enough, because the collector is tested on whether a path exists. QFile
    // closes the file when it goes out of scope.
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

TEST(CollectStartupPaths, KeepsExistingAbsolutePathsOnce)
{
    QTemporaryDir dir;
    const QString file = touch(dir, QStringLiteral("scan 1.png"));
    const QString relative = QDir::current().relativeFilePath(file);
    const QStringList arguments = {QStringLiteral("/opt/QuilloTool"),
                                   QStringLiteral("--verbose"),
                                   QStringLiteral("  ") + relative + QStringLiteral("  "),
                                   file,
                                   dir.filePath(QStringLiteral("missing.png")),
                                   QString(),
                                   QStringLiteral("-") + file};
    // The padded relative path and the absolute one name the same file, so a single absolute entry
    // remains. The option, the missing file, the empty string and the path with a leading dash are
    // dropped.
    EXPECT_EQ(collectStartupPaths(arguments), QStringList{file});
    // The first argument is the program itself, so it is skipped even when it names an existing
    // file.
    EXPECT_EQ(collectStartupPaths({file}), QStringList());
    // An existing directory is accepted just like a file.
    EXPECT_EQ(collectStartupPaths({QStringLiteral("p"), dir.path()}), QStringList{dir.path()});
}

TEST(CollectStartupPaths, StopsAt256)
{
    QTemporaryDir dir;
    QStringList arguments = {QStringLiteral("QuilloTool")};
    for (int i = 0; i < 300; ++i) {
        arguments << touch(dir, QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0')));
    }
    const QStringList paths = collectStartupPaths(arguments);
    ASSERT_EQ(paths.size(), 256);
    // Index 0 holds the program name, so the 256 kept paths are arguments 1 to 256 and the last
    // one is 255.png.
    EXPECT_EQ(paths.last(), arguments.at(256));
}

TEST(OpenRequestRelay, HeldBackRequestsReachTheWindowOpenedFirstThenRaised)
{
    OpenRequestRelay relay;
    relay.fileOpenRequested(QStringLiteral("/a.pdf"));
    relay.fileOpenRequested(QStringLiteral("/a.pdf"));
    relay.fileOpenRequested(QString());
    // No window is set, so this joins the queue: the empty path and the repeated /a.pdf are
    // dropped, and only /b.pdf is appended.
    relay.handleActivationRequest({QStringLiteral("/b.pdf"), QString(), QStringLiteral("/a.pdf")});
    EXPECT_EQ(relay.pendingOpenPaths(), QStringList({QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}));
    EXPECT_TRUE(relay.activationPending());

    RecordingWindow window;
    relay.setMainWindow(&window);
    relay.deliverHeldBack();
    // The queue and the activation flag are cleared at once, while the window stays untouched
    // until the event loop runs.
    EXPECT_TRUE(relay.pendingOpenPaths().isEmpty());
    EXPECT_FALSE(relay.activationPending());
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_FALSE(window.isVisible());

    spinEventLoop();
    ASSERT_EQ(window.calls.size(), 1);
    // Everything held back arrives as one call in the order of first request, though it came from
    // separate requests.
    EXPECT_EQ(window.calls.first(),
              QStringList({QStringLiteral("many"), QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}));
    EXPECT_TRUE(window.isVisible());
}

TEST(OpenRequestRelay, LiveWindowGetsEachRequestOnItsOwnTimer)
{
    OpenRequestRelay relay;
    RecordingWindow window;
    relay.setMainWindow(&window);

    // An activation without paths only shows the window and makes no open call.
    relay.handleActivationRequest({});
    spinEventLoop();
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(window.isVisible());

    relay.handleActivationRequest({QStringLiteral("/x.png"), QStringLiteral("/x.png")});
    relay.fileOpenRequested(QStringLiteral("/y.png"));
    EXPECT_TRUE(window.calls.isEmpty());
    spinEventLoop();
    ASSERT_EQ(window.calls.size(), 2);
    // An activation uses the list call even when duplicates shrink it to one path, whereas a
    // file-open request uses the single-path call.
    EXPECT_EQ(window.calls.at(0), QStringList({QStringLiteral("many"), QStringLiteral("/x.png")}));
    EXPECT_EQ(window.calls.at(1), QStringList({QStringLiteral("one"), QStringLiteral("/y.png")}));
    EXPECT_TRUE(relay.pendingOpenPaths().isEmpty());
}

TEST(OpenRequestRelay, WindowGoneBeforeTheTimerDropsTheDelivery)
{
    OpenRequestRelay relay;
    auto window = std::make_unique<RecordingWindow>();
    relay.setMainWindow(window.get());
    relay.handleActivationRequest({QStringLiteral("/late.png")});
    relay.fileOpenRequested(QStringLiteral("/late2.png"));
    // Destroys the window while both deliveries are still waiting, so their timers must not touch
    // the old pointer.
    window.reset();
    spinEventLoop();
    EXPECT_EQ(relay.mainWindow(), nullptr);

    relay.fileOpenRequested(QStringLiteral("/after.png"));
    // With the window gone the relay queues again. The two late paths are absent, so they were
    // dropped and not put back in the queue.
    EXPECT_EQ(relay.pendingOpenPaths(), QStringList{QStringLiteral("/after.png")});
}

TEST(FileOpenEvent, PathComesFromFileNameOrLocalUrl)
{
    EXPECT_EQ(fileOpenEventPath(QFileOpenEvent(QStringLiteral("/doc.pdf"))), QStringLiteral("/doc.pdf"));
    EXPECT_EQ(fileOpenEventPath(QFileOpenEvent(QUrl::fromLocalFile(QStringLiteral("/url doc.pdf")))),
              QStringLiteral("/url doc.pdf"));
    // A remote URL has no local path, so the result is empty.
    EXPECT_TRUE(fileOpenEventPath(QFileOpenEvent(QUrl(QStringLiteral("https://example.com/x.pdf")))).isEmpty());
}

TEST(BringWindowToFront, RestoresAMinimisedMaximisedWindowToMaximised)
{
    bringWindowToFront(nullptr);
    QWidget window;
    window.show();
    // Both flags are set together, so restoring must clear only the minimised one. Resetting to
    // the normal state would lose the maximised flag.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    ASSERT_TRUE(window.isMinimized());
    bringWindowToFront(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(window.isVisible());
}

} // namespace
