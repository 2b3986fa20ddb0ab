/*
 * Saves the thread's timing switch and minimum, replaces them and puts them back on destruction,
 * so nested overrides must end in reverse order on the thread that made them.
 */
#include "doc-convert-core/perf/scoped_perf_log_override.h"

#include "doc-convert-core/perf/perf_log_settings.h"

namespace doc::convert {

ScopedPerfLogOverride::ScopedPerfLogOverride(bool force, double minimumMs)
{
    perf::ThreadPerfState& state = perf::threadPerfState();
    m_savedEnabled = state.overrideEnabled;
    m_savedMinimumMs = state.overrideMinimumMs;
    state.overrideEnabled = force || m_savedEnabled || perf::environmentLogEnabled();
    // Replaces an outer override's minimum instead of combining with it.
    state.overrideMinimumMs = minimumMs > 0.0 ? minimumMs : 0.0;
}

ScopedPerfLogOverride::~ScopedPerfLogOverride()
{
    perf::ThreadPerfState& state = perf::threadPerfState();
    state.overrideEnabled = m_savedEnabled;
    state.overrideMinimumMs = m_savedMinimumMs;
}

} // namespace doc::convert
