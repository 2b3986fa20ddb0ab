#include "doc-app/startup/open_request_relay.h"

#include "doc-app/startup/startup_log.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <utility>

namespace {

constexpr int kMaxStartupPaths = 256;

void openPaths(QWidget* window, const QStringList& paths)
{
    if (!QMetaObject::invokeMethod(window, "openExternalPaths", Qt::DirectConnection, Q_ARG(QStringList, paths))) {
        qCWarning(lcQuilloApp) << "主窗口不能打开文件:" << paths;
    }
}

void openPath(QWidget* window, const QString& path)
{
    if (!QMetaObject::invokeMethod(window, "openExternalPath", Qt::DirectConnection, Q_ARG(QString, path))) {
        qCWarning(lcQuilloApp) << "主窗口不能打开文件:" << path;
    }
}

void appendOnce(QStringList& list, const QString& path)
{
    if (!list.contains(path)) {
        list.append(path);
    }
}

} // namespace

void OpenRequestRelay::setMainWindow(QWidget* window)
{
    mainWindow_ = window;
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
    if (!mainWindow_) {
        holdBack({path});
        return;
    }
    const QPointer<QWidget> window = mainWindow_;
    QTimer::singleShot(0, window.data(), [window, path] {
        if (window) {
            openPath(window, path);
        }
    });
}

void OpenRequestRelay::handleActivationRequest(const QStringList& paths)
{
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
    QTimer::singleShot(0, window.data(), [window, request] {
        if (!window) {
            return;
        }
        bringWindowToFront(window);
        if (!request.isEmpty()) {
            openPaths(window, request);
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
        const QStringList paths = std::exchange(pendingOpenPaths_, {});
        QTimer::singleShot(0, window.data(), [window, paths] {
            if (window) {
                openPaths(window, paths);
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
    for (qsizetype i = 1; i < arguments.size() && paths.size() < kMaxStartupPaths; ++i) {
        const QString argument = arguments.at(i).trimmed();
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QFileInfo info(argument);
        if (!info.exists()) {
            continue;
        }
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
        window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)) | Qt::WindowActive);
    }
    if (!window->isVisible()) {
        window->show();
    }
    window->raise();
    window->activateWindow();
    if (!window->isActiveWindow()) {
        QApplication::alert(window, 3000);
    }
}
