#pragma once

namespace doc::convert {

// Bounds that keep model output from sizing a grid beyond any real table:
// a span, a grid row or column index, and the slots of one grid.
inline constexpr int kMaxTableSpan = 1000;
inline constexpr int kMaxTableGridExtent = 100000;
inline constexpr long long kMaxTableGridSlots = 4LL * 1024 * 1024;

} // namespace doc::convert
