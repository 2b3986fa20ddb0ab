#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The package layer under the reader: telling OFD files from unpacked
// packages and unpacking an archive into a private directory.
namespace ofd::pkg {

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bounds of one extraction, so a small archive cannot fill the disk or
// stand for millions of files.
struct ExtractionLimits {
    std::uint64_t maxEntryBytes = 256ull << 20;
    std::uint64_t maxTotalBytes = 2ull << 30;
    std::uint64_t maxEntries = 100000;
};

bool isOfdFile(const std::filesystem::path& path);
bool isOfdDirectory(const std::filesystem::path& path);

// A new, empty, owner-only directory "ofd_<steady clock ns>" under the
// system temporary directory; never one that existed before.
std::filesystem::path makeExtractionDirectory();

// Writes every entry of the archive below destination. Throws ZipError
// ("failed to extract entry: <name>" for an entry that cannot be unpacked,
// is over a limit, or whose name would leave the destination).
void extractPackage(const std::filesystem::path& ofdFile, const std::filesystem::path& destination,
                    const ExtractionLimits& limits = {});

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);

// The relative form of an archive entry name: "\" is read as "/", empty and
// "." segments are dropped. Empty when the name is absolute, names a drive
// or root, or climbs out with "..".
std::optional<std::string> normaliseEntryName(std::string_view name);

bool isValidUtf8(std::string_view text);

std::string pathToUtf8(const std::filesystem::path& path);

} // namespace ofd::pkg
