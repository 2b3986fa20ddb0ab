/*
 * Counts the processors this process may run on, taken from its affinity mask on Windows and
 * Linux. Elsewhere, or when the mask cannot be read, the hardware thread count stands in, and the
 * result is at least 1.
 */
#include "doc-convert-core/core/usable_processors.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <bit>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace doc::convert {

int usableProcessorCount()
{
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return std::popcount(static_cast<unsigned long long>(process));
    }
#elif defined(__linux__)
    // Sized for machines with more processors than the default set holds.
    for (int processors = 1024; processors <= 65536; processors *= 4) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr) {
            break;
        }
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, set);
        // The call fails when the set is too small for the kernel's mask, so the next round tries
        // one four times as large.
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (count > 0) {
            return count;
        }
        if (read) {
            break;
        }
    }
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace doc::convert
