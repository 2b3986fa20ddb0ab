#include "doc-domain/concurrency/background_work.h"

#include <QCoreApplication>

namespace doc::domain {

namespace {

// Jobs may use other global services of the program, so they end while the
// application object goes, as those of Qt's global pool do, not after the
// services have been torn down at exit.
struct BackgroundPool : QThreadPool {
    BackgroundPool() { qAddPostRoutine(&waitForBackgroundWork); }
};

Q_GLOBAL_STATIC(BackgroundPool, pool)

} // namespace

QThreadPool* backgroundPool()
{
    return pool();
}

void startInBackground(std::function<void()> job)
{
    backgroundPool()->start(std::move(job));
}

void waitForBackgroundWork()
{
    if (QThreadPool* running = pool()) {
        running->waitForDone();
    }
}

} // namespace doc::domain
