#include "doc-domain/memory/heap_reuse.h"

#include <mutex>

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
    // Blocks of 8 MiB and more (page rasters, a page detection's largest
    // maps) are still mapped on their own: their sizes change from page to
    // page, so in the shared heap the holes they left between the blocks of
    // the other pages in flight fitted no later block and stayed resident,
    // more of them the more pages were recognised at once. Faulting such a
    // block in again costs little next to the inference that fills it.
    constexpr int mib = 1024 * 1024;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 8 * mib);
    mallopt(M_TRIM_THRESHOLD, 256 * mib);
#endif
}

namespace {

std::mutex largeBlockMutex;
int largeBlockHolders = 0;

} // namespace

void beginLargeBlockReuse()
{
    const std::lock_guard<std::mutex> lock(largeBlockMutex);
    if (largeBlockHolders++ == 0) {
#if defined(__GLIBC__)
        // The mapping threshold cannot be raised above 32 MiB, below a
        // 12-megapixel photo (48 MB as 32-bit pixels): each such buffer, the
        // camera's frames, the still and every full-size temporary of its
        // processing, was mapped on its own, unmapped at free and faulted in
        // again by the next one, about 150 ms per buffer here and most of
        // the time from shutter to queue. No separate mappings while the
        // holder works lets those blocks be reused from the heap.
        mallopt(M_MMAP_MAX, 0);
#endif
    }
}

void endLargeBlockReuse()
{
    const std::lock_guard<std::mutex> lock(largeBlockMutex);
    if (largeBlockHolders == 0 || --largeBlockHolders > 0) {
        return;
    }
#if defined(__GLIBC__)
    // Back to glibc's default count of separate mappings; what the holder
    // left free in the heap goes back to the system instead of staying
    // resident for work that does not need it.
    mallopt(M_MMAP_MAX, 65536);
    malloc_trim(0);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace doc::domain
