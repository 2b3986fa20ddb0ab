#pragma once

namespace doc::domain {

// Lets the C library's heap keep freed blocks, of a page's recognition or of
// a camera photo's processing, for the next page, instead of unmapping and
// zeroing them again every time. Call once at program start, before any
// thread is started.
void keepFreedMemoryForReuse();

// Hands the heap's free memory back to the system; for the end of work that
// held much of it (leaving the camera page), not between pages.
void returnFreedMemory();

} // namespace doc::domain
