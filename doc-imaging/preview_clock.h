#pragma once

#include <QtGlobal>

#include <chrono>

namespace doc::imaging {

// The live preview analyzers stamp their results on the steady clock; the
// camera page judges their age on the same clock, never on wall time.
inline qint64 previewAnalysisClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace doc::imaging
