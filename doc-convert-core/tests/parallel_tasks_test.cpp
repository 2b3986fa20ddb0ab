#include "doc-convert-core/core/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace doc::convert {
namespace {

// Tasks running at once split the threads; one that ends gives its share
// back, so a later task alone has every thread again.
TEST(ThreadShareTest, TasksRunningAtOnceSplitTheThreads)
{
    struct Case {
        std::size_t threads;
        std::size_t atOnce;
        std::size_t lastGets;
    };
    const Case cases[] = {{4, 1, 4}, {4, 2, 2}, {4, 3, 1}, {4, 8, 1}, {1, 1, 1}, {0, 1, 1}, {15, 2, 7}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ThreadShare>> held;
        for (std::size_t i = 0; i < c.atOnce; ++i) {
            held.push_back(std::make_unique<ThreadShare>(c.threads));
        }
        EXPECT_EQ(held.front()->threads(), c.threads == 0 ? 1 : c.threads) << c.threads << " threads";
        EXPECT_EQ(held.back()->threads(), c.lastGets) << c.threads << " threads, " << c.atOnce << " at once";
        held.clear();
        EXPECT_EQ(ThreadShare(c.threads).threads(), c.threads == 0 ? 1 : c.threads) << "after " << c.atOnce;
    }
}

// Every task runs once whatever the thread count; tasks after a failed one
// are skipped, and an exception reaches the caller after all threads end.
TEST(RunLargestFirstTest, RunsEachTaskOnceAndStopsAfterAFailure)
{
    for (const std::size_t workers : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
        std::vector<std::atomic<int>> runs(40);
        runLargestFirst(runs.size(), workers, [](std::size_t i) { return i % 7; }, [&](std::size_t i) {
            ++runs[i];
            return true;
        });
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].load(), 1) << "task " << i << ", " << workers << " threads";
        }

        // Equal sizes keep the index order on one thread: nothing after task 5 runs.
        std::vector<std::atomic<int>> stopped(20);
        runLargestFirst(stopped.size(), 1, [](std::size_t) { return 1; }, [&](std::size_t i) {
            ++stopped[i];
            return i != 5;
        });
        EXPECT_EQ(stopped[5].load(), 1);
        EXPECT_EQ(stopped[6].load(), 0);

        std::atomic<int> finished{0};
        EXPECT_THROW(runLargestFirst(10, workers, [](std::size_t) { return 1; },
                                     [&](std::size_t i) {
                                         if (i == 0) {
                                             throw std::runtime_error("failed");
                                         }
                                         ++finished;
                                         return true;
                                     }),
                     std::runtime_error);
    }
}

} // namespace
} // namespace doc::convert
