#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>

namespace doc::integration {

// What the operating system tells about this process and the machine. Each
// figure carries its own success flag so a failed read only switches off the
// rule that needs it.
struct ProcessMemoryCounters {
    bool ok = false;
    quint64 residentBytes = 0;
    quint64 privateBytes = 0;
};

struct ProcessCpuTimes {
    bool ok = false;
    quint64 userMicros = 0;
    quint64 kernelMicros = 0;
};

struct SystemMemoryStatus {
    bool ok = false;
    quint64 totalPhysicalBytes = 0;
    quint64 availablePhysicalBytes = 0;
    int memoryLoadPercent = 0;
};

// Machine-wide CPU times in 100 ns units; total includes idle.
struct SystemCpuTimes {
    bool ok = false;
    quint64 idleTime = 0;
    quint64 totalTime = 0;
};

// The one seam between the governor and the operating system, so tests can
// drive memory figures, CPU times and the clock deterministically.
class SystemResourceProbe {
public:
    virtual ~SystemResourceProbe() = default;

    virtual ProcessMemoryCounters processMemory() = 0;
    virtual ProcessCpuTimes processCpuTimes() = 0;
    virtual SystemMemoryStatus systemMemory() = 0;
    virtual SystemCpuTimes systemCpuTimes() = 0;
    // Steady clock in nanoseconds.
    virtual qint64 nowNs() = 0;
    virtual int idealThreadCount() = 0;
};

// Reads /proc/self/status, /proc/meminfo, /proc/stat and getrusage.
class LinuxSystemResourceProbe final : public SystemResourceProbe {
public:
    ProcessMemoryCounters processMemory() override;
    ProcessCpuTimes processCpuTimes() override;
    SystemMemoryStatus systemMemory() override;
    SystemCpuTimes systemCpuTimes() override;
    qint64 nowNs() override;
    int idealThreadCount() override;
};

struct SystemResourceSample {
    quint64 totalPhysicalBytes = 0;
    quint64 availablePhysicalBytes = 0;
    quint64 swapUsedBytes = 0;
    quint64 compressedBytes = 0;
    quint64 systemTotalTime = 0;
    quint64 systemIdleTime = 0;
    quint64 processCpuMicros = 0;
    double cpuBusyPercent = -1.0;
    double otherCpuBusyPercentEstimate = -1.0;
    // -1 not sampled, 1 normal, 2 elevated, 4 critical.
    int pressure = -1;
    bool known = false;
    bool swapKnown = false;
    bool compressedKnown = false;
};

// Caches one machine sample for 100 ms, so however many admissions run the
// operating system is asked at most ten times a second.
class SystemResourceSampler {
public:
    explicit SystemResourceSampler(std::shared_ptr<SystemResourceProbe> probe);

    // The sampler of the real machine, shared by the whole process.
    static std::shared_ptr<SystemResourceSampler> processWide();

    SystemResourceSample sample();
    SystemResourceProbe& probe() { return *probe_; }

private:
    std::shared_ptr<SystemResourceProbe> probe_;
    std::mutex mutex_;
    bool haveSample_ = false;
    qint64 sampleTimeNs_ = 0;
    SystemResourceSample cached_;
};

} // namespace doc::integration
