/*
 * Checks on Linux that the reported processor count equals the size of the calling thread's
 * affinity mask, first as inherited, then narrowed to one and to two processors.
 */
#include "doc-convert-core/core/usable_processors.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace doc::convert {
namespace {

#ifdef __linux__
// The count follows the affinity a launcher narrowed (taskset -c 0-3 on a
// larger machine), not the machine's processors.
TEST(UsableProcessorsTest, CountsTheProcessorsOfTheAffinityMask)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int available = CPU_COUNT(&original);
    EXPECT_EQ(usableProcessorCount(), available);

    for (const int wanted : {1, 2}) {
        if (wanted > available) {
            continue;
        }
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        int taken = 0;
        // Processors are picked from the inherited mask because its numbers need not start at 0:
        // with 4 and 6 allowed, wanting one takes 4.
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        const int counted = usableProcessorCount();
        // The mask is restored before the count is checked, so a wrong count does not leave later
        // tests narrowed.
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
        EXPECT_EQ(counted, wanted);
    }
}
#endif

} // namespace
} // namespace doc::convert
