/*
 * Spreads indexed tasks over threads and divides a thread budget among the holders alive at once.
 * Threads draw from one atomic counter over a list sorted by size, so whichever is free takes the
 * next task. They share the lowest failed index and the first exception, which is read only after
 * all helpers are joined.
 */
#include "doc-convert-core/core/parallel_tasks.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace doc::convert {

namespace {

std::atomic<std::size_t> sharing{0};

} // namespace

void runLargestFirst(std::size_t count, std::size_t workers, const std::function<std::size_t(std::size_t)>& size,
                     const std::function<bool(std::size_t)>& task)
{
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sizes 5, 9, 9 give the order 1, 2, 0; size is called repeatedly while sorting, so it must
    // keep giving the same answer.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });

    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> firstFailed{count};
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto run = [&] {
        for (std::size_t taken = next++; taken < order.size(); taken = next++) {
            const std::size_t index = order[taken];
            // Lower indices still run after a failure: once 3 has failed, 5 is skipped but 1 is
            // not. The initial value, count, skips nothing.
            if (index > firstFailed.load()) {
                continue;
            }
            bool failed = false;
            try {
                failed = !task(index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) {
                    error = std::current_exception();
                }
                failed = true;
            }
            if (failed) {
                // A failed exchange reloads seen, so the loop ends once this index or a lower one
                // is stored.
                std::size_t seen = firstFailed.load();
                while (index < seen && !firstFailed.compare_exchange_weak(seen, index)) {
                }
            }
        }
    };

    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < std::min(workers, count); ++i) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // fewer threads, same results
        }
    }
    run();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

ThreadShare::ThreadShare(std::size_t threads)
    : m_threads(std::max<std::size_t>(1, threads / (sharing.fetch_add(1) + 1)))
{
}

ThreadShare::~ThreadShare()
{
    sharing.fetch_sub(1);
}

} // namespace doc::convert
