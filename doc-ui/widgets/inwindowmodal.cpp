/*
 * Blocks the caller in a nested event loop while polling a flag.
 */
#include "doc-ui/widgets/inwindowmodal.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

bool waitWhileRunning(QWidget* dialog, const bool* running)
{
    const QPointer<QWidget> alive(dialog);
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(16);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&alive, &loop, running] {
        // The dialog is tested first because `running` may point into it, as OverlayDialog's does,
        // and would dangle once it is gone.
        if (!alive || !*running) {
            loop.quit();
        }
    });
    ticker.start();
    loop.exec();
    return !alive.isNull();
}
