#pragma once

#include "doc-convert-core/core/status.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

// The files of one Office package: entry name (UTF-8, "/" separated, no
// leading "/") to content, in byte-wise name order, which is the order of
// the archive's entries.
using PackageFiles = std::map<std::string, std::vector<uint8_t>>;
using PackageFile = PackageFiles::value_type;

// Text for XML element content and attribute values: the five special
// characters become entities. Characters XML 1.0 does not allow are not
// passed on, since one of them makes the whole part unreadable: C0 control
// characters other than tab, line feed and carriage return are dropped, and
// bytes that are no UTF-8 character, encoded surrogates, U+FFFE and U+FFFF
// become U+FFFD.
std::string escapeXml(std::string_view text);

std::vector<uint8_t> toBytes(std::string_view text);

// Writes every entry, stored without compression and in the map's order, as
// one ZIP archive built in memory and written to outputPath in one write,
// replacing the file. No ZIP64: names up to 65535 bytes, fewer than 65536
// entries, and the whole archive below 4 GiB.
Status writeZipPackage(const std::filesystem::path& outputPath, const PackageFiles& files);

} // namespace doc::convert
