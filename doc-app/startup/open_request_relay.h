#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

// Turns file-open events and forwarded activations into calls of the main
// window's slots openExternalPath(QString) and openExternalPaths(QStringList),
// holding them back while the window does not exist yet. Every delivery runs
// from a zero-delay timer whose context is the window, so a window destroyed
// in between simply drops it.
class OpenRequestRelay
{
public:
    void setMainWindow(QWidget* window);
    QWidget* mainWindow() const { return mainWindow_; }

    void fileOpenRequested(const QString& path);
    void handleActivationRequest(const QStringList& paths);

    // Start-up hands over what arrived before the window: the held paths
    // first, then, on a later timer, the activation.
    void deliverHeldBack();

    QStringList pendingOpenPaths() const { return pendingOpenPaths_; }
    bool activationPending() const { return activationPending_; }

private:
    void holdBack(const QStringList& paths);

    QPointer<QWidget> mainWindow_;
    QStringList pendingOpenPaths_;
    bool activationPending_ = false;
};

// The existing files and folders named on a command line: absolute, each once,
// at most 256; the program path and options are skipped.
QStringList collectStartupPaths(const QStringList& arguments);

void bringWindowToFront(QWidget* window);
