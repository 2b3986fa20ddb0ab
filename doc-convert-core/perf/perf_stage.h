#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace doc::convert {

// Scoped timer of one conversion stage. When stage timing is on for the
// calling thread it writes "[doc-convert-core][perf] ... stage=<id>
// elapsedMs=<ms> <detail>" to std::clog as it closes (with QUILLO_PERF_CPU
// set, " cpuMs=<ms>" after the time); otherwise it costs one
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
    int64_t m_startCpuNs = 0;
};

// A stage made of many short pieces spread over a loop, possibly on several
// threads (cropping, inference or decoding of every text line): the pieces'
// times are summed and written as one line, in the PerfStage format, when the
// total closes, indented one level below the stage that was open where it was
// created. Enabled like a PerfStage of the creating thread; adding is
// thread-safe.
class PerfStageTotal {
public:
    explicit PerfStageTotal(const char* stageId);
    ~PerfStageTotal();

    PerfStageTotal(const PerfStageTotal&) = delete;
    PerfStageTotal& operator=(const PerfStageTotal&) = delete;

    // Set by the creating thread only, before the total closes.
    void setDetail(std::string detail);
    bool enabled() const { return m_enabled; }

    // Times one piece from construction to destruction into the total.
    class Piece {
    public:
        explicit Piece(PerfStageTotal* total);
        ~Piece();

        // Ends the piece early; the destructor then adds nothing more.
        void stop();

        Piece(const Piece&) = delete;
        Piece& operator=(const Piece&) = delete;

    private:
        PerfStageTotal* m_total = nullptr;
        int64_t m_startNs = 0;
    };

private:
    bool m_enabled = false;
    int m_depth = 0;
    const char* m_stageId = "";
    std::string m_detail;
    std::atomic<int64_t> m_totalNs{0};
};

} // namespace doc::convert
