#pragma once

#include <QtCore/QtGlobal>

#include <chrono>

namespace doc::domain {

// Nanoseconds on the steady clock: for intervals, never for dates.
inline qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace doc::domain
