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
    // on their own and returns them, and trims the heap top, at every free:
    // each page then faults in and zeroes the same memory again, which cost
    // more processor time than some of the models. Serving them from the
    // heap and trimming only above 256 MiB keeps that memory for the next
    // inference; what is kept is bounded by what one inference needs per
    // thread.
    constexpr int mib = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * mib); // glibc's upper bound for this setting
    mallopt(M_TRIM_THRESHOLD, 256 * mib);
#endif
}

} // namespace doc::domain
