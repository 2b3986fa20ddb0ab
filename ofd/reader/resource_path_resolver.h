#pragma once

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ofd::reader {

// Turns the FontFile and MediaFile locations of one resource file into
// locations relative to the package root. A location is read from the
// resource file's directory plus the BaseLoc of its root element; a leading
// "/" starts at the package root. A location outside the package resolves
// to the empty text, so the resource counts as missing.
class ResourcePathResolver {
public:
    ResourcePathResolver(std::filesystem::path packageRoot, std::string resourceDirectory,
                         const pugi::xml_node& resourceRoot);

    std::string resolve(std::string_view location) const;

private:
    std::filesystem::path packageRoot_;
    std::string resourceDirectory_;
    // Empty when the BaseLoc leaves the package.
    std::optional<std::string> baseDirectory_;
};

} // namespace ofd::reader
