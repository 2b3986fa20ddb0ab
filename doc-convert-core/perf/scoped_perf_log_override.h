#pragma once

namespace doc::convert {

// Switches stage timing on for the calling thread for one conversion call
// (when forced, already on, or enabled by the environment) and sets the
// thread's minimum duration; the previous state comes back on destruction.
class ScopedPerfLogOverride {
public:
    ScopedPerfLogOverride(bool force, double minimumMs);
    ~ScopedPerfLogOverride();

    ScopedPerfLogOverride(const ScopedPerfLogOverride&) = delete;
    ScopedPerfLogOverride& operator=(const ScopedPerfLogOverride&) = delete;

private:
    bool m_savedEnabled = false;
    double m_savedMinimumMs = 0.0;
};

} // namespace doc::convert
