/*
 * Prepares a report's folder and writes its text, returning code 2 with a message when the file
 * system refuses.
 */
#include "doc-convert-core/report/report_files.h"

#include <fstream>
#include <system_error>

namespace doc::convert {

std::string pathUtf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

Status createReportDirectory(const std::filesystem::path& outputPath, const std::string& prefix)
{
    const std::filesystem::path parent = outputPath.parent_path();
    // A bare file name has no parent folder, so there is nothing to create.
    if (parent.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    // The error code decides, because create_directories also returns false when the folder
    // already exists.
    if (error) {
        return {2, prefix + error.message()};
    }
    return {};
}

Status writeReportText(const std::filesystem::path& outputPath, const std::string& text,
                       const std::string& openFailure, const std::string& writeFailure)
{
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        return {2, openFailure + pathUtf8(outputPath)};
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Pushes out buffered data, so that a full disk shows in the test below.
    out.flush();
    if (!out) {
        return {2, writeFailure + pathUtf8(outputPath)};
    }
    return {};
}

} // namespace doc::convert
