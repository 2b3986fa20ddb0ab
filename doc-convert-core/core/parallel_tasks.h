#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace doc::convert {

// Runs tasks 0..n-1 on `workers` threads (the caller's among them), the
// largest first so no thread is left with a long one at the end. Every task
// is independent and its runs see exactly the numbers they would see one
// after another, so the results do not depend on the number of threads.
// Tasks after one that failed are skipped: the call stops there anyway.
// The first exception is rethrown once all threads are done.
void runLargestFirst(std::size_t count, std::size_t workers, const std::function<std::size_t(std::size_t)>& size,
                     const std::function<bool(std::size_t)>& task);

// The threads of one task while others run in this process: tasks running
// at once (the pages an export reads side by side) split their threads, so
// one alone has every thread and several together do not ask for more
// threads than there are cores. Held for as long as the task runs.
class ThreadShare {
public:
    explicit ThreadShare(std::size_t threads);
    ~ThreadShare();
    ThreadShare(const ThreadShare&) = delete;
    ThreadShare& operator=(const ThreadShare&) = delete;

    // At least 1.
    std::size_t threads() const { return m_threads; }

private:
    std::size_t m_threads;
};

} // namespace doc::convert
