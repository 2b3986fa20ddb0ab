#include "doc-convert-core/perf/perf_stage.h"

#include "doc-convert-core/perf/perf_log_settings.h"

#include <algorithm>
#include <chrono>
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

std::mutex& perfLineMutex()
{
    static std::mutex mutex;
    return mutex;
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
    m_stageId = stageId != nullptr ? stageId : "";
    if (!m_enabled) {
        return;
    }
    m_detail = std::move(detail);
    m_depth = state.depth;
    ++state.depth;
    m_startNs = steadyNowNs();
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
    perf::ThreadPerfState& state = perf::threadPerfState();
    state.depth = std::max(0, state.depth - 1);

    double minimumMs = perf::environmentMinimumMs();
    if (state.overrideEnabled) {
        minimumMs = std::max(minimumMs, state.overrideMinimumMs);
    }
    const double elapsedMs = static_cast<double>(nowNs - m_startNs) / 1000000.0;
    if (elapsedMs < minimumMs) {
        return;
    }

    std::string indent(static_cast<std::size_t>(m_depth) * 2, ' ');
    std::lock_guard<std::mutex> lock(perfLineMutex());
    std::clog << "[doc-convert-core][perf] " << indent << "stage=" << m_stageId << " elapsedMs=" << std::fixed
              << std::setprecision(2) << elapsedMs;
    if (!m_detail.empty()) {
        std::clog << ' ' << m_detail;
    }
    std::clog << '\n';
}

} // namespace doc::convert
