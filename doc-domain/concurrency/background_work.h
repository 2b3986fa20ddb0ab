#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>

namespace doc::domain {

// The pool for this program's long work: opening documents, rendering,
// decoding and scaling pages, image tools. Qt's raster painting splits
// large fills into pieces on Qt's global pool and waits for them on the GUI
// thread; with long jobs holding every thread of that pool, one paint of a
// scroll bar waited as long as a page took to render.
//
// Its threads keep the normal priority: a thread inherits the priority of
// the thread that starts it, and threads of Qt's global pool started from a
// lowered one would then run the GUI thread's pieces of painting slowly.
QThreadPool* backgroundPool();

// QtConcurrent::run on the background pool.
template <typename Function>
auto runInBackground(Function&& function)
{
    return QtConcurrent::run(backgroundPool(), std::forward<Function>(function));
}

// Starts a job on the background pool without a future.
void startInBackground(std::function<void()> job);

// Waits without limit until the background pool is idle (at exit).
void waitForBackgroundWork();

} // namespace doc::domain
