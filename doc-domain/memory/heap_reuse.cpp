#include "doc-domain/memory/heap_reuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace doc::domain {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Recognition runs without the inference runtime's own memory pool
    // unless the high profile is chosen, so each inference's tensors (tens of
    // megabytes) come from malloc. By default glibc maps blocks that large
    // on their own and returns them, and trims the heap, at every free; the
    // extra heaps it gives other threads are returned whole once empty. Each
    // page then faulted in and zeroed the same memory again, which cost about
    // as much processor time as the models. One heap for all threads, large
    // blocks served from it, and trimming only above 256 MiB keep that
    // memory for the next inference; what stays is bounded by the largest
    // set of pages recognised at once. Threads keep glibc's per-thread cache
    // of small blocks, so they rarely wait for each other on the heap.
    constexpr int mib = 1024 * 1024;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * mib); // glibc's upper bound for this setting
    mallopt(M_TRIM_THRESHOLD, 256 * mib);
#endif
}

} // namespace doc::domain
