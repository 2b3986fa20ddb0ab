/*
 * Turns text from /proc and the getrusage figures into plain structs, then condenses them into one
 * cached machine sample. The probe methods keep no state: each call reads afresh and leaves ok
 * false when its source can't be read or parsed. The sampler calls the probe under its mutex,
 * compares the new cumulative CPU times with those of the cached sample to get percentages, and
 * then replaces the cache. So the CPU percentages need two samples, while memory and pressure are
 * there from the first.
 */
#include "doc-integration/resources/system_resource_probe.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace doc::integration {

namespace {

constexpr qint64 kSampleIntervalNs = 100'000'000;

QByteArray readProcFile(const char* path)
{
    // /proc files report a size of 0, so read until the end rather than by size.
    QFile file(QString::fromLatin1(path));
    // A file that can't be opened gives an empty array, which the parsers below treat like a
    // missing field.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Value of a "Name:   1234 kB" line, in bytes.
bool kilobyteField(const QByteArray& text, const QByteArray& name, quint64* bytes)
{
    for (const QByteArray& line : text.split('\n')) {
        // The colon must follow the name directly, so a name that is merely the start of a longer
        // one doesn't match.
        if (!line.startsWith(name) || line.size() <= name.size() || line.at(name.size()) != ':') {
            continue;
        }
        const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        // The limit is tested before multiplying, so the change from kB to bytes can't wrap.
        // "MemTotal: 8000 kB" gives 8000 * 1024 = 8192000.
        if (!ok || value > (~quint64(0)) / 1024) {
            return false;
        }
        *bytes = value * 1024;
        return true;
    }
    return false;
}

quint64 microsOf(const timeval& t)
{
    // Joins whole seconds and the microsecond remainder: 2 s and 500000 us become 2500000.
    return static_cast<quint64>(t.tv_sec) * 1'000'000 + static_cast<quint64>(t.tv_usec);
}

int pressureOfLoad(int loadPercent)
{
    // Tested from the highest limit down, with both limits inclusive: 84 gives 1, 85 gives 2 and
    // 95 gives 4.
    if (loadPercent >= 95) {
        return 4;
    }
    if (loadPercent >= 85) {
        return 2;
    }
    return 1;
}

} // namespace

ProcessMemoryCounters LinuxSystemResourceProbe::processMemory()
{
    ProcessMemoryCounters counters;
    const QByteArray status = readProcFile("/proc/self/status");
    quint64 resident = 0;
    quint64 anonymous = 0;
    quint64 swapped = 0;
    if (!kilobyteField(status, "VmRSS", &resident)) {
        return counters;
    }
    // The private bytes of the process: anonymous memory, resident or
    // swapped out. File-backed pages are shared and can be dropped.
    kilobyteField(status, "RssAnon", &anonymous);
    // VmRSS alone decides ok. A missing RssAnon or VmSwap line leaves its figure at 0.
    kilobyteField(status, "VmSwap", &swapped);
    counters.ok = true;
    counters.residentBytes = resident;
    counters.privateBytes = anonymous + swapped;
    return counters;
}

ProcessCpuTimes LinuxSystemResourceProbe::processCpuTimes()
{
    ProcessCpuTimes times;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return times;
    }
    times.ok = true;
    times.userMicros = microsOf(usage.ru_utime);
    times.kernelMicros = microsOf(usage.ru_stime);
    return times;
}

SystemMemoryStatus LinuxSystemResourceProbe::systemMemory()
{
    SystemMemoryStatus status;
    const QByteArray meminfo = readProcFile("/proc/meminfo");
    quint64 total = 0;
    quint64 available = 0;
    if (!kilobyteField(meminfo, "MemTotal", &total) || total == 0
        || !kilobyteField(meminfo, "MemAvailable", &available)) {
        return status;
    }
    // Keeps the unsigned subtraction below from wrapping.
    available = std::min(available, total);
    status.ok = true;
    status.totalPhysicalBytes = total;
    status.availablePhysicalBytes = available;
    // The used share in whole percent, rounded down: 8000 kB total with 2000 kB available gives
    // 6000 * 100 / 8000 = 75. The divisor can't be 0, because total is a nonzero multiple of 1024.
    status.memoryLoadPercent = static_cast<int>(((total - available) / 1024 * 100) / (total / 1024));
    return status;
}

SystemCpuTimes LinuxSystemResourceProbe::systemCpuTimes()
{
    SystemCpuTimes times;
    const QByteArray stat = readProcFile("/proc/stat");
    const QByteArray first = stat.left(stat.indexOf('\n'));
    const QList<QByteArray> fields = first.simplified().split(' ');
    // "cpu user nice system idle iowait irq softirq steal ..."
    if (fields.size() < 5 || fields.at(0) != "cpu") {
        return times;
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) {
        return times;
    }
    quint64 total = 0;
    quint64 idle = 0;
    // Stops after steal. The guest columns that follow are already part of user and nice and would
    // be counted twice.
    const qsizetype counted = std::min<qsizetype>(fields.size(), 9);
    for (qsizetype i = 1; i < counted; ++i) {
        bool ok = false;
        const quint64 ticks = fields.at(i).toULongLong(&ok);
        if (!ok) {
            return times;
        }
        total += ticks;
        // Fields 4 and 5 are idle and iowait; waiting for a disk counts as idle here.
        if (i == 4 || i == 5) {
            idle += ticks;
        }
    }
    // Length of a tick in 100 ns units: at 100 ticks per second, 100000.
    const quint64 unitsPerTick = 10'000'000ULL / static_cast<quint64>(ticksPerSecond);
    times.ok = true;
    times.idleTime = idle * unitsPerTick;
    times.totalTime = total * unitsPerTick;
    return times;
}

qint64 LinuxSystemResourceProbe::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int LinuxSystemResourceProbe::idealThreadCount()
{
    return QThread::idealThreadCount();
}

SystemResourceSampler::SystemResourceSampler(std::shared_ptr<SystemResourceProbe> probe)
    : probe_(std::move(probe))
{
}

std::shared_ptr<SystemResourceSampler> SystemResourceSampler::processWide()
{
    static const auto sampler = std::make_shared<SystemResourceSampler>(std::make_shared<LinuxSystemResourceProbe>());
    return sampler;
}

SystemResourceSample SystemResourceSampler::sample()
{
    // Held during the probe calls too, so threads arriving together wait for one reading and then
    // share it.
    std::lock_guard lock(mutex_);
    const qint64 now = probe_->nowNs();
    if (haveSample_ && now - sampleTimeNs_ < kSampleIntervalNs) {
        return cached_;
    }

    SystemResourceSample fresh;
    const SystemMemoryStatus memory = probe_->systemMemory();
    if (memory.ok) {
        fresh.totalPhysicalBytes = memory.totalPhysicalBytes;
        fresh.availablePhysicalBytes = memory.availablePhysicalBytes;
        fresh.known = true;
        fresh.pressure = pressureOfLoad(memory.memoryLoadPercent);
    }
    const SystemCpuTimes cpu = probe_->systemCpuTimes();
    if (cpu.ok) {
        fresh.systemIdleTime = cpu.idleTime;
        fresh.systemTotalTime = cpu.totalTime;
    }
    const ProcessCpuTimes process = probe_->processCpuTimes();
    if (process.ok) {
        fresh.processCpuMicros = process.userMicros + process.kernelMicros;
    }

    // Cumulative counters must have moved forward since the cached sample. Otherwise both
    // percentages stay at -1 rather than repeat older ones.
    if (haveSample_ && cpu.ok && fresh.systemTotalTime > cached_.systemTotalTime
        && fresh.systemIdleTime >= cached_.systemIdleTime && fresh.processCpuMicros >= cached_.processCpuMicros) {
        const double totalDelta = static_cast<double>(fresh.systemTotalTime - cached_.systemTotalTime);
        const double idleDelta = static_cast<double>(fresh.systemIdleTime - cached_.systemIdleTime);
        fresh.cpuBusyPercent = std::clamp((1.0 - idleDelta / totalDelta) * 100.0, 0.0, 100.0);
        const int threads = std::max(1, probe_->idealThreadCount());
        const double elapsedMicros = static_cast<double>(now - sampleTimeNs_) / 1000.0;
        if (elapsedMicros > 0.0) {
            const double processDelta = static_cast<double>(fresh.processCpuMicros - cached_.processCpuMicros);
            // Takes this process's share of the whole machine off the busy figure. With 75 % busy,
            // 8 threads and 200000 us of process time in 100000 us elapsed, the share is 25 and 50
            // remains. The two figures come from different clocks, hence the floor at 0.
            fresh.otherCpuBusyPercentEstimate =
                std::max(0.0, fresh.cpuBusyPercent - processDelta * 100.0 / (threads * elapsedMicros));
        }
    }

    // Figures and time are replaced together, since the next call divides the difference in
    // figures by the time between them.
    cached_ = fresh;
    sampleTimeNs_ = now;
    haveSample_ = true;
    return fresh;
}

} // namespace doc::integration
