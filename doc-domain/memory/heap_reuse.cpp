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
    // megabytes) come from malloc; a camera photo or a scan is larger still
    // (a 12-megapixel photo is 48 MB as 32-bit pixels), as is every
    // full-size temporary of its processing. By default glibc maps blocks
    // that large on their own and returns them, and trims the heap, at every
    // free; the extra heaps it gives other threads are returned whole once
    // empty. Each page then faulted in and zeroed the same memory again,
    // which cost about as much processor time as the models, and most of the
    // time from the camera's shutter to its page in the queue (about 150 ms
    // per 48 MB buffer here). One heap for all threads, every block served
    // from it (raising the mapping threshold stops at 32 MiB, below a photo),
    // and trimming only above 256 MiB keep that memory for the next page;
    // what stays is bounded by the largest set of pages worked on at once.
    // Threads keep glibc's per-thread cache of small blocks, so they rarely
    // wait for each other on the heap.
    constexpr int mib = 1024 * 1024;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 256 * mib);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace doc::domain
