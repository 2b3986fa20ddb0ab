/*
 * Turns locations written in a package into file paths, and paths back into locations.
 * resolveLocation works on text alone and folds the segments into a root-relative form.
 * packageFile goes to the disk: it tries the exact spelling, then a walk that ignores letter case,
 * and compares the real location of what it found with that of the root. relativeToRoot goes the
 * other way without touching the disk.
 */
#include "ofd/pkg/package_location.h"

#include "ofd/pkg/package.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace ofd::pkg {
namespace {

// Empty segments are kept, so "/a//b" gives "", "a", "", "b"; both callers skip them.
std::vector<std::string> splitSegments(std::string_view text)
{
    std::vector<std::string> segments;
    std::string current;
    for (char c : text) {
        if (c == '/' || c == '\\') {
            segments.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    segments.push_back(std::move(current));
    return segments;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

fs::path fromUtf8(std::string_view text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Compares whole components, so "/tmp/ab" is not within "/tmp/a", as a text prefix would have it.
// A trailing slash on parent shows up as an empty last component and is ignored.
bool isWithin(const fs::path& child, const fs::path& parent)
{
    auto c = child.begin();
    for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
        if (p->empty() && std::next(p) == parent.end())
            break;
        if (c == child.end() || *c != *p)
            return false;
    }
    return true;
}

std::optional<fs::path> matchLetterCase(const fs::path& root, std::string_view relative)
{
    fs::path current = root;
    for (const std::string& segment : splitSegments(relative)) {
        if (segment.empty())
            continue;
        std::error_code ec;
        const fs::path exact = current / fromUtf8(segment);
        // An exact name wins at each level, and a level once chosen is not revisited.
        if (fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        // Directory order is unspecified, so the smallest matching path is taken to make the
        // choice repeatable.
        std::optional<fs::path> best;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = pathToUtf8(it->path().filename());
            if (equalsIgnoringAsciiCase(name, segment) && (!best || it->path() < *best))
                best = it->path();
        }
        if (!best)
            return std::nullopt;
        current = *best;
    }
    return current;
}

} // namespace

std::optional<std::string> resolveLocation(std::string_view baseDirectory, std::string_view location)
{
    if (location.empty())
        return std::nullopt;
    if (location.size() >= 2 && location[1] == ':')
        return std::nullopt;
    std::vector<std::string> parts;
    const bool fromRoot = location.front() == '/' || location.front() == '\\';
    std::vector<std::string> segments;
    if (!fromRoot)
        segments = splitSegments(baseDirectory);
    for (std::string& s : splitSegments(location))
        segments.push_back(std::move(s));
    for (std::string& segment : segments) {
        if (segment.empty() || segment == ".")
            continue;
        // From "Doc_0/Pages", "../Res/a.png" folds to "Doc_0/Res/a.png"; a ".." with nothing left
        // to drop would leave the package.
        if (segment == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(segment));
    }
    std::string result;
    for (const std::string& part : parts) {
        if (!result.empty())
            result += '/';
        result += part;
    }
    return result;
}

fs::path packageFile(const fs::path& root, std::string_view relative)
{
    const fs::path exact = root / fromUtf8(relative);
    std::error_code ec;
    fs::path found = exact;
    if (!fs::exists(exact, ec)) {
        const std::optional<fs::path> matched = matchLetterCase(root, relative);
        if (!matched)
            return exact;
        found = *matched;
    }
    // Links are resolved on both sides, since the root itself may be reached through one.
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec)
        return {};
    const fs::path realFile = fs::weakly_canonical(found, ec);
    if (ec || !isWithin(realFile, realRoot))
        return {};
    // The path as found, not its resolved form, so it still starts with root as the caller spelt
    // it.
    return found;
}

std::optional<std::string> relativeToRoot(const fs::path& root, const fs::path& path)
{
    const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    if (relative.empty())
        return std::nullopt;
    std::string text = pathToUtf8(relative.generic_u8string());
    if (text == ".")
        return std::string();
    // The slash is part of the test, so a name such as "..a" directly below root still counts as
    // inside.
    if (text == ".." || text.rfind("../", 0) == 0)
        return std::nullopt;
    return text;
}

} // namespace ofd::pkg
