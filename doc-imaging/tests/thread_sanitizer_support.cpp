// Under ThreadSanitizer, OpenCV's parallel loops run on plain threads that
// the sanitizer sees start and join. OpenCV's own pool (TBB) hands work over
// through primitives the sanitizer cannot follow, so every loop body would
// be reported as racing with the code that set it up, and real races among
// the workers would drown in those reports.

#if defined(__SANITIZE_THREAD__)

#include <opencv2/core.hpp>
#include <opencv2/core/parallel/parallel_backend.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

thread_local int workerIndex = 0;

class ThreadsPerLoop : public cv::parallel::ParallelForAPI {
public:
    void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data) override
    {
        std::atomic<int> next{0};
        const auto work = [&](int index) {
            workerIndex = index;
            for (int task = next.fetch_add(1); task < tasks; task = next.fetch_add(1)) {
                body(task, task + 1, data);
            }
        };
        std::vector<std::thread> workers;
        for (int i = 1; i < std::min(tasks, threads); ++i) {
            workers.emplace_back(work, i);
        }
        work(0);
        for (std::thread& t : workers) {
            t.join();
        }
    }
    int getThreadNum() const override { return workerIndex; }
    int getNumThreads() const override { return threads; }
    int setNumThreads(int n) override
    {
        const int previous = threads;
        threads = std::max(1, n);
        return previous;
    }
    const char* getName() const override { return "threads-per-loop"; }

private:
    int threads = 4;
};

const bool installed = [] {
    cv::parallel::setParallelForBackend(std::make_shared<ThreadsPerLoop>());
    return true;
}();

} // namespace

// Qt's thread pool, QMutex and threaded image conversion, GLib's slice
// allocator and ONNX Runtime's worker pool hand memory between their
// threads through futexes and atomics in code built without the sanitizer,
// so each hand-over reads as a race (a QRunnable freed by the pool thread,
// a tensor written by an ONNX Runtime worker). Accesses made inside the
// Qt and GLib libraries are not checked; ONNX Runtime's locks must stay
// visible, so there only races with its code in a stack are dropped.
// Everything this program's own code touches is still checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:libonnxruntime.so.1\n";
}

#endif
