#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// The bookkeeping the live preview analyzers share: at most one analysis in
// flight, results overtaken by reset or destruction dropped, delivery on
// the GUI thread.
struct PreviewAnalyzerState {
    QMutex mutex;
    bool running = false;
    bool destroyed = false;
    quint64 generation = 0;
};

namespace preview_analysis {

// Starts `work` on the global pool and returns its request id, or 0 when an
// analysis runs, the analyzer is gone or `refuse` (called under the
// mutex) says no. `onCurrent` runs under the mutex when the finished
// analysis is still current.
template <typename Analyzer, typename State, typename Result>
quint64 start(Analyzer* analyzer, std::atomic<quint64>& nextRequestId, const std::shared_ptr<State>& state,
              std::function<Result()> work, const std::function<bool(State&)>& refuse = {},
              std::function<void(State&, const Result&)> onCurrent = {})
{
    quint64 generation = 0;
    quint64 requestId = 0;
    {
        const QMutexLocker lock(&state->mutex);
        if (state->destroyed || state->running || (refuse && refuse(*state))) {
            return 0;
        }
        state->running = true;
        generation = state->generation;
        requestId = nextRequestId.fetch_add(1);
    }
    const QPointer<Analyzer> guard(analyzer);
    QThreadPool::globalInstance()->start([state, guard, generation, requestId, work = std::move(work),
                                          onCurrent = std::move(onCurrent)] {
        Result result = work();
        result.requestId = requestId;
        {
            const QMutexLocker lock(&state->mutex);
            state->running = false;
            if (state->destroyed || state->generation != generation) {
                return;
            }
            if (onCurrent) {
                onCurrent(*state, result);
            }
        }
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [state, guard, generation, result] {
                if (!guard) {
                    return;
                }
                {
                    const QMutexLocker lock(&state->mutex);
                    if (state->destroyed || state->generation != generation) {
                        return;
                    }
                }
                emit guard->analysisReady(result);
            },
            Qt::QueuedConnection);
    });
    return requestId;
}

// Bumps the generation: everything still running or queued is dropped.
template <typename State>
void reset(State& state)
{
    const QMutexLocker lock(&state.mutex);
    ++state.generation;
}

template <typename State>
void markDestroyed(State& state)
{
    const QMutexLocker lock(&state.mutex);
    state.destroyed = true;
    ++state.generation;
}

} // namespace preview_analysis
