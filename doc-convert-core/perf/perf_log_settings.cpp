/*
 * Turns three environment variables into typed settings and holds the timing state of each thread.
 * A variable is parsed on the first call of its accessor and kept in a static, so a later change
 * to the environment has no effect.
 */
#include "doc-convert-core/perf/perf_log_settings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace doc::convert::perf {

namespace {

std::string lowerCase(const char* value)
{
    std::string text = value != nullptr ? value : "";
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

ThreadPerfState& threadPerfState()
{
    thread_local ThreadPerfState state;
    return state;
}

bool parsePerfLogFlag(const char* value)
{
    // A null or empty value reads as off, like 0, no, off and false in either case; other text,
    // even a lone space, reads as on.
    const std::string text = lowerCase(value);
    return !(text.empty() || text == "0" || text == "no" || text == "off" || text == "false");
}

double parsePerfMinimumMs(const char* value)
{
    const std::string text = lowerCase(value);
    if (text.empty()) {
        return 0.0;
    }
    double parsed = 0.0;
    try {
        // std::stod stops after the leading number, so "12ms" gives 12.
        parsed = std::stod(text);
    } catch (const std::invalid_argument&) {
        return 0.0;
    } catch (const std::out_of_range&) {
        return 0.0;
    }
    // NaN fails the comparison and so gives 0, like a negative number.
    return parsed > 0.0 ? parsed : 0.0;
}

bool environmentLogEnabled()
{
    static const bool enabled = parsePerfLogFlag(std::getenv("QUILLO_PERF_LOG"));
    return enabled;
}

bool environmentCpuEnabled()
{
    static const bool enabled = parsePerfLogFlag(std::getenv("QUILLO_PERF_CPU"));
    return enabled;
}

double environmentMinimumMs()
{
    static const double minimum = parsePerfMinimumMs(std::getenv("QUILLO_PERF_MIN_MS"));
    return minimum;
}

} // namespace doc::convert::perf
