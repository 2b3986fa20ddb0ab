#pragma once

#include <onnxruntime_cxx_api.h>

namespace doc::convert {

// Sessions without the runtime's own memory pool take every tensor from
// malloc, and a block of several megabytes is a fresh mapping each run: a
// page-sized detection faulted its feature maps in four kilobytes at a time,
// which cost about as much as the network itself. This allocator hands out
// the same blocks (malloc, 64-byte aligned, freed at once) but asks for huge
// pages under the large ones, so they fault in two megabytes at a time.
// Registered once with the runtime's environment; a session uses it with
// the "session.use_env_allocators" entry.
void registerHugePageAllocator(Ort::Env& environment);

} // namespace doc::convert
