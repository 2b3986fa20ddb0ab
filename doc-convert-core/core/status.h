#pragma once

#include <string>
#include <utility>

namespace doc::convert {

// Outcome of every conversion-core operation. Code 0 is success; the
// message is a fixed English text meant for logs, never for users.
struct Status {
    int code = 0;
    std::string message;

    bool ok() const { return code == 0; }

    static Status success() { return {}; }
    static Status failure(int failureCode, std::string text) { return {failureCode, std::move(text)}; }
    // The one status a stopped conversion ends with, wherever it stopped.
    static Status cancelled() { return {6, "cancelled"}; }
    bool isCancelled() const { return code == 6; }
};

} // namespace doc::convert
