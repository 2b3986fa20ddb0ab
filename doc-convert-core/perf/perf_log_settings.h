#pragma once

#include <string>

namespace doc::convert::perf {

// Per-thread switch state shared by PerfStage and ScopedPerfLogOverride.
struct ThreadPerfState {
    bool overrideEnabled = false;
    double overrideMinimumMs = 0.0;
    int depth = 0;
};

ThreadPerfState& threadPerfState();

// QUILLO_PERF_LOG and QUILLO_PERF_MIN_MS, each read once per process.
bool environmentLogEnabled();
// QUILLO_PERF_CPU: each stage's line also gives the process's processor time
// while it ran (cpuMs, after elapsedMs), which shows the processors at work.
bool environmentCpuEnabled();
double environmentMinimumMs();

// The parsing rules, exposed so they can be checked without the environment.
bool parsePerfLogFlag(const char* value);
double parsePerfMinimumMs(const char* value);

} // namespace doc::convert::perf
