/*
 * Measures stages on the steady clock and writes a line to std::clog for those that last long
 * enough. A PerfStage raises the thread's nesting depth when built and lowers it when destroyed,
 * so stages have to close in reverse order, on the thread that opened them, for the indentation to
 * match. A PerfStageTotal only reads that depth, and its pieces add their nanoseconds to one
 * atomic counter. Whether a stage is timed is settled at construction, while the minimum duration
 * is looked up when its line is written.
 */
#include "doc-convert-core/perf/perf_stage.h"

#include "doc-convert-core/perf/perf_log_settings.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <mutex>

namespace doc::convert {

namespace {

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The processor time of the whole process, all its threads: set beside a
// stage's wall time it shows how many processors worked while it ran.
// Negative where the clock cannot be read.
int64_t processCpuNs()
{
#ifdef CLOCK_PROCESS_CPUTIME_ID
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) == 0) {
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
#endif
    return -1;
}

std::mutex& perfLineMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Writes one closed stage's line unless it is shorter than the minimum in force on this thread.
// A negative cpuMs is left out (the totals of pieces have none).
void writeStageLine(int depth, const char* stageId, double elapsedMs, double cpuMs, const std::string& detail)
{
    const perf::ThreadPerfState& state = perf::threadPerfState();
    double minimumMs = perf::environmentMinimumMs();
    if (state.overrideEnabled) {
        // An override can raise the environment's minimum but not lower it: 5 ms from the
        // environment and 2 ms from the override give 5 ms.
        minimumMs = std::max(minimumMs, state.overrideMinimumMs);
    }
    if (elapsedMs < minimumMs) {
        return;
    }

    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    // A line is built from several writes, so the lock keeps lines of stages closing on different
    // threads from mixing.
    std::lock_guard<std::mutex> lock(perfLineMutex());
    std::clog << "[doc-convert-core][perf] " << indent << "stage=" << stageId << " elapsedMs=" << std::fixed
              << std::setprecision(2) << elapsedMs;
    if (cpuMs >= 0.0) {
        std::clog << " cpuMs=" << cpuMs;
    }
    if (!detail.empty()) {
        std::clog << ' ' << detail;
    }
    std::clog << '\n';
}

} // namespace

PerfStage::PerfStage(const char* stageId)
    : PerfStage(stageId, std::string())
{
}

PerfStage::PerfStage(const char* stageId, std::string detail)
{
    perf::ThreadPerfState& state = perf::threadPerfState();
    m_enabled = state.overrideEnabled || perf::environmentLogEnabled();
    // Only the pointer is kept, so the id must outlive the stage, as a string literal does.
    m_stageId = stageId != nullptr ? stageId : "";
    if (!m_enabled) {
        return;
    }
    m_detail = std::move(detail);
    m_depth = state.depth;
    // A stage opened at depth 0 keeps 0 and leaves 1 to the stages inside it, which are indented
    // by two spaces and, closing first, are written above it.
    ++state.depth;
    m_startNs = steadyNowNs();
    m_startCpuNs = perf::environmentCpuEnabled() ? processCpuNs() : -1;
}

void PerfStage::setDetail(std::string detail)
{
    if (m_enabled) {
        m_detail = std::move(detail);
    }
}

PerfStage::~PerfStage()
{
    if (!m_enabled) {
        return;
    }
    const int64_t nowNs = steadyNowNs();
    const int64_t cpuNs = m_startCpuNs >= 0 ? processCpuNs() : -1;
    perf::ThreadPerfState& state = perf::threadPerfState();
    state.depth = std::max(0, state.depth - 1);
    writeStageLine(m_depth, m_stageId, static_cast<double>(nowNs - m_startNs) / 1000000.0,
                   cpuNs >= 0 && m_startCpuNs >= 0 ? static_cast<double>(cpuNs - m_startCpuNs) / 1000000.0 : -1.0,
                   m_detail);
}

PerfStageTotal::PerfStageTotal(const char* stageId)
{
    const perf::ThreadPerfState& state = perf::threadPerfState();
    m_enabled = state.overrideEnabled || perf::environmentLogEnabled();
    m_stageId = stageId != nullptr ? stageId : "";
    if (m_enabled) {
        m_depth = state.depth;
    }
}

void PerfStageTotal::setDetail(std::string detail)
{
    if (m_enabled) {
        m_detail = std::move(detail);
    }
}

PerfStageTotal::~PerfStageTotal()
{
    if (m_enabled) {
        // Pieces hold a plain pointer to this total, so they must have stopped before it closes.
        writeStageLine(m_depth, m_stageId, static_cast<double>(m_totalNs.load()) / 1000000.0, -1.0, m_detail);
    }
}

PerfStageTotal::Piece::Piece(PerfStageTotal* total)
{
    if (total != nullptr && total->enabled()) {
        m_total = total;
        m_startNs = steadyNowNs();
    }
}

PerfStageTotal::Piece::~Piece()
{
    stop();
}

void PerfStageTotal::Piece::stop()
{
    if (m_total != nullptr) {
        // Relaxed order keeps the sum exact but orders nothing else, so worker threads must be
        // joined or otherwise synchronised with before the total is read.
        m_total->m_totalNs.fetch_add(steadyNowNs() - m_startNs, std::memory_order_relaxed);
        // Clearing the pointer turns the destructor's own call into a no-op after an early stop.
        m_total = nullptr;
    }
}

} // namespace doc::convert
