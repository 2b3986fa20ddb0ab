#pragma once

namespace doc::domain {

// Lets the C library's heap keep freed blocks of up to a page's recognition
// for the next page, instead of unmapping and zeroing them again on every
// inference. Call once at program start, before any thread is started.
void keepFreedMemoryForReuse();

// Between these two calls blocks of any size come from the heap and stay
// there for reuse: for work that allocates and frees image buffers larger
// than the heap otherwise serves (a camera's 12-megapixel photos), one
// after another. Calls nest; the last end gives the heap's free memory back.
void beginLargeBlockReuse();
void endLargeBlockReuse();

// Gives the heap's free memory back to the system now: for blocks of such
// work that were freed only after its end (by threads winding down).
void returnFreedMemory();

} // namespace doc::domain
