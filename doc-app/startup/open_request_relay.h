#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <type_traits>

// What the relay needs of the main window: opening documents named from
// outside it. The window implements this, so a misspelt or missing name is
// a compile error instead of a call that silently goes nowhere.
class IExternalOpenTarget
{
public:
    virtual void openExternalPath(const QString& path) = 0;
    virtual void openExternalPaths(const QStringList& paths) = 0;

protected:
    ~IExternalOpenTarget() = default;
};

// Turns file-open events and forwarded activations into calls of the main
// window's openExternalPath and openExternalPaths, holding them back while
// the window does not exist yet. Every delivery runs from a zero-delay timer
// whose context is the window, so a window destroyed in between simply
// drops it.
class OpenRequestRelay
{
public:
    template <typename Window>
    void setMainWindow(Window* window)
    {
        static_assert(std::is_base_of_v<QWidget, Window> && std::is_base_of_v<IExternalOpenTarget, Window>,
                      "the main window is a widget that opens external paths");
        bindWindow(window, window);
    }
    QWidget* mainWindow() const { return mainWindow_; }

    void fileOpenRequested(const QString& path);
    void handleActivationRequest(const QStringList& paths);

    // Start-up hands over what arrived before the window: the held paths
    // first, then, on a later timer, the activation.
    void deliverHeldBack();

    QStringList pendingOpenPaths() const { return pendingOpenPaths_; }
    bool activationPending() const { return activationPending_; }

private:
    void bindWindow(QWidget* window, IExternalOpenTarget* target);
    void holdBack(const QStringList& paths);

    QPointer<QWidget> mainWindow_;
    // The same object as mainWindow_; used only while that is alive.
    IExternalOpenTarget* target_ = nullptr;
    QStringList pendingOpenPaths_;
    bool activationPending_ = false;
};

// The existing files and folders named on a command line: absolute, each once,
// at most 256; the program path and options are skipped.
QStringList collectStartupPaths(const QStringList& arguments);

void bringWindowToFront(QWidget* window);
