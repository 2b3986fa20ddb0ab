/*
 * Sorts open requests by whether the main window is alive: without it, paths and the wish for
 * activation are stored; with it, they are posted to the event loop. Binding a window delivers
 * nothing by itself, so deliverHeldBack has to follow it. The free functions turn command-line
 * arguments into paths and raise a window.
 */
#include "doc-app/startup/open_request_relay.h"

#include "doc-app/startup/startup_log.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <utility>

namespace {

constexpr int kMaxStartupPaths = 256;

void appendOnce(QStringList& list, const QString& path)
{
    if (!list.contains(path)) {
        list.append(path);
    }
}

} // namespace

void OpenRequestRelay::bindWindow(QWidget* window, IExternalOpenTarget* target)
{
    mainWindow_ = window;
    target_ = window ? target : nullptr;
}

void OpenRequestRelay::holdBack(const QStringList& paths)
{
    for (const QString& path : paths) {
        appendOnce(pendingOpenPaths_, path);
    }
}

void OpenRequestRelay::fileOpenRequested(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    qCInfo(lcQuilloApp) << "收到系统文件打开请求:" << path;
    // The QPointer turns null when the window is destroyed, so later requests are held back again.
    if (!mainWindow_) {
        holdBack({path});
        return;
    }
    const QPointer<QWidget> window = mainWindow_;
    // The path is copied because the caller's reference may be gone when the timer fires. The raw
    // target pointer is used only after the window check.
    QTimer::singleShot(0, window.data(), [window, target = target_, path] {
        if (window) {
            target->openExternalPath(path);
        }
    });
}

void OpenRequestRelay::handleActivationRequest(const QStringList& paths)
{
    // The list may end up empty; the request then only brings the window to the front.
    QStringList request;
    for (const QString& path : paths) {
        if (!path.isEmpty()) {
            appendOnce(request, path);
        }
    }
    if (!mainWindow_) {
        holdBack(request);
        activationPending_ = true;
        return;
    }
    const QPointer<QWidget> window = mainWindow_;
    QTimer::singleShot(0, window.data(), [window, target = target_, request] {
        if (!window) {
            return;
        }
        bringWindowToFront(window);
        if (!request.isEmpty()) {
            target->openExternalPaths(request);
        }
    });
}

void OpenRequestRelay::deliverHeldBack()
{
    const QPointer<QWidget> window = mainWindow_;
    if (!window) {
        return;
    }
    if (!pendingOpenPaths_.isEmpty()) {
        // Emptying the list before posting keeps a second call from delivering the same paths
        // again.
        const QStringList paths = std::exchange(pendingOpenPaths_, {});
        QTimer::singleShot(0, window.data(), [window, target = target_, paths] {
            if (window) {
                target->openExternalPaths(paths);
            }
        });
    }
    if (activationPending_) {
        activationPending_ = false;
        QTimer::singleShot(0, window.data(), [window] {
            if (window) {
                bringWindowToFront(window);
            }
        });
    }
}

QStringList collectStartupPaths(const QStringList& arguments)
{
    QStringList paths;
    // The limit counts accepted paths, so skipped options and missing files do not use it up.
    for (qsizetype i = 1; i < arguments.size() && paths.size() < kMaxStartupPaths; ++i) {
        const QString argument = arguments.at(i).trimmed();
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QFileInfo info(argument);
        if (!info.exists()) {
            continue;
        }
        // Made absolute before the duplicate check, so "a.pdf" and its full path count once.
        appendOnce(paths, info.absoluteFilePath());
    }
    return paths;
}

void bringWindowToFront(QWidget* window)
{
    if (!window) {
        return;
    }
    if (window->isMinimized()) {
        // Other state bits survive: a minimised, maximised window comes back maximised.
        window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)) | Qt::WindowActive);
    }
    if (!window->isVisible()) {
        window->show();
    }
    window->raise();
    window->activateWindow();
    // The window system may refuse the focus change; the user then gets an alert for 3000 ms.
    if (!window->isActiveWindow()) {
        QApplication::alert(window, 3000);
    }
}
