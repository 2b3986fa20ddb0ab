/*
 * Turns a resource location into a package-relative path by trying up to three base directories
 * and preferring one where a file really exists.
 */
#include "ofd/reader/resource_path_resolver.h"

#include "ofd/pkg/package_location.h"

#include <optional>
#include <system_error>

namespace ofd::reader {

ResourcePathResolver::ResourcePathResolver(std::filesystem::path packageRoot, std::string resourceDirectory,
                                           const pugi::xml_node& resourceRoot)
    : packageRoot_(std::move(packageRoot))
    , resourceDirectory_(std::move(resourceDirectory))
    , baseDirectory_(resourceDirectory_)
{
    // An absent BaseLoc reads as empty and leaves the resource file's own directory as the base.
    const std::string_view baseLoc = resourceRoot.attribute("BaseLoc").value();
    if (!baseLoc.empty()) {
        baseDirectory_ = pkg::resolveLocation(resourceDirectory_, baseLoc);
    }
}

std::string ResourcePathResolver::resolve(std::string_view location) const
{
    if (location.empty())
        return {};
    std::optional<std::string> primary;
    if (baseDirectory_)
        primary = pkg::resolveLocation(*baseDirectory_, location);
    const auto exists = [this](const std::optional<std::string>& relative) {
        if (!relative || relative->empty())
            return false;
        // The error code keeps a failed file query from throwing; it counts as no file.
        std::error_code ec;
        const std::filesystem::path file = pkg::packageFile(packageRoot_, *relative);
        return !file.empty() && std::filesystem::is_regular_file(file, ec);
    };
    // With directory "Doc_0", BaseLoc "Res" and location "a.ttf", the order is Doc_0/Res/a.ttf,
    // Doc_0/a.ttf, a.ttf.
    if (exists(primary))
        return *primary;
    // Some producers write the location from the resource file's own
    // directory or from the package root despite a BaseLoc; try those
    // before calling the resource missing.
    for (const std::optional<std::string>& candidate :
         {pkg::resolveLocation(resourceDirectory_, location), pkg::resolveLocation("", location)}) {
        if (exists(candidate))
            return *candidate;
    }
    // A non-empty result does not prove that the file exists: the first choice is returned even
    // when nothing was found.
    return primary.value_or(std::string());
}

} // namespace ofd::reader
