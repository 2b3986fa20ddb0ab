#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Locations inside a package (DocRoot, BaseLoc, resource files, media and
// font files). A location can never reach a file outside the package: a
// leading "/" starts at the package root, anything else at the directory of
// the part that names it, and one that climbs out of the package counts as
// missing.
namespace ofd::pkg {

// The root-relative, "/"-separated form of location read from the
// root-relative directory baseDirectory ("\" is read as "/"). Empty when the
// location is empty, names a drive, or leaves the package.
std::optional<std::string> resolveLocation(std::string_view baseDirectory, std::string_view location);

// The file at root/relative. Packages made on Windows may name a part in
// another letter case than its entry; when the exact spelling does not
// exist, the first case-insensitive match is taken. A path that exists but
// whose real location lies outside root (through a link) gives an empty
// path; one that does not exist is returned as root/relative.
std::filesystem::path packageFile(const std::filesystem::path& root, std::string_view relative);

// The root-relative "/"-separated form of a path below root, or empty when
// it is not below root (compared lexically).
std::optional<std::string> relativeToRoot(const std::filesystem::path& root, const std::filesystem::path& path);

} // namespace ofd::pkg
