#pragma once

#include <cstdint>
#include <string>

namespace doc::convert {

// Scoped timer of one conversion stage. When stage timing is on for the
// calling thread it writes "[doc-convert-core][perf] ... stage=<id>
// elapsedMs=<ms> <detail>" to std::clog as it closes; otherwise it costs one
// thread-local read and nothing else.
class PerfStage {
public:
    explicit PerfStage(const char* stageId);
    PerfStage(const char* stageId, std::string detail);
    ~PerfStage();

    PerfStage(const PerfStage&) = delete;
    PerfStage& operator=(const PerfStage&) = delete;

    void setDetail(std::string detail);

    bool enabled() const { return m_enabled; }

private:
    bool m_enabled = false;
    int m_depth = 0;
    const char* m_stageId = "";
    std::string m_detail;
    int64_t m_startNs = 0;
};

} // namespace doc::convert
