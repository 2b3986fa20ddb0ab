#pragma once

#include <QFuture>
#include <QImage>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace doc::domain {

// This program's long work: opening documents, rendering, decoding and
// scaling pages, image tools.
//
// Jobs run on threads of Qt's global pool, behind a queue of our own that
// lets them hold at most backgroundThreadCount() of its threads. Qt's raster
// painting splits large fills into pieces on that pool and waits for them on
// the GUI thread, so the pool keeps threads free for those pieces.
// Qt also splits image conversions and smooth scalings onto that pool, but
// not when they run on one of its own threads: jobs there convert and scale
// whole, and the GUI thread's pieces never queue behind pieces of theirs.

// Starts a job; it runs as soon as a background thread is free. A job that
// throws ends alone, with a warning in the log.
void startInBackground(std::function<void()> job);

// Runs `function` in the background; the future holds its result or the
// exception it threw. A future cancelled before the job starts skips it.
template <typename Function>
auto runInBackground(Function&& function)
{
    using Result = std::invoke_result_t<std::decay_t<Function>&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    startInBackground([promise, function = std::forward<Function>(function)]() mutable {
        if (!promise->isCanceled()) {
            try {
                if constexpr (std::is_void_v<Result>) {
                    function();
                } else {
                    promise->addResult(function());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return future;
}

// How many jobs run at once (unless set, the machine's cores but one when
// it has more than two).
int backgroundThreadCount();

// Lets `count` (at least one) jobs run at once; Qt's global pool grows so
// that it keeps a thread per core free for painting besides them.
void setBackgroundThreadCount(int count);

// Waits without limit until no job runs or waits (at exit).
void waitForBackgroundWork();

// `image.convertToFormat(format)`, computed on the calling thread alone: the
// same pixels and metadata. For threads outside Qt's global pool (a writer
// of its own, say), whose large conversions Qt would otherwise split onto
// that pool, where they hold the threads painting waits for.
QImage convertedOnThisThread(const QImage& image, QImage::Format format);

} // namespace doc::domain
