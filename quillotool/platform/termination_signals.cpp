/*
 * Carries a termination signal from the handler into the Qt event loop through a socket pair: the
 * handler writes the signal number as one byte, and a notifier reads it and ends the loop with
 * code 0. A signal that comes before the loop runs waits in the socket.
 */
#include "quillotool/platform/termination_signals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtCore/QDebug>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here; the event loop does the rest.
void onTerminationSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void quitEventLoopOnTerminationSignals()
{
    // A second call finds the pair in place and returns. If no pair can be made, the signals keep
    // their previous handling.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (::read(signalPipe[1], &byte, 1) == 1) {
            qInfo() << "收到终止信号，正在退出:" << int(byte);
            QCoreApplication::exit(0);
        }
    });

    // Installed last, so the handler always finds an open descriptor.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}
