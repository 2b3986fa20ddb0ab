#pragma once

#include "doc-convert-core/core/status.h"

#include <filesystem>
#include <string>

namespace doc::convert {

// A path as UTF-8 text for messages.
std::string pathUtf8(const std::filesystem::path& path);

// Creates the parent folder of a report with all missing parents; the
// failure message is `prefix` followed by the system's text.
Status createReportDirectory(const std::filesystem::path& outputPath, const std::string& prefix);

// Writes the report text in one write, truncating the file; the messages
// name what failed, followed by the path.
Status writeReportText(const std::filesystem::path& outputPath, const std::string& text,
                       const std::string& openFailure, const std::string& writeFailure);

} // namespace doc::convert
