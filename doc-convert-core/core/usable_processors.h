#pragma once

namespace doc::convert {

// The logical processors this process may run on: its affinity mask, which a
// launcher such as taskset or a job object narrows, not the machine's count
// (std::thread::hardware_concurrency). At least 1.
int usableProcessorCount();

} // namespace doc::convert
