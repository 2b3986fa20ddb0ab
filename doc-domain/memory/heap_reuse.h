#pragma once

namespace doc::domain {

// Lets the C library's heap keep freed blocks of up to a page's recognition
// for the next page, instead of unmapping and zeroing them again on every
// inference. Call once at program start, before any thread is started.
void keepFreedMemoryForReuse();

} // namespace doc::domain
