/*
 * Finds font files and opens them as FreeType faces, keeping every outcome, failures included, so
 * that drawing many glyphs does not search the disk again. A font resource is tried first as the
 * file embedded in the package, then by name among the system directories. A single character can
 * also be looked up across the fallback fonts. Both routes open files through loadFaceFile, which
 * is why they share faces, and the cache closes them all in its destructor. Returned faces are
 * therefore borrowed, and the FreeType library must outlive the cache.
 */
#include "ofd/render/font_face_cache.h"

#include "ofd/pkg/package.h"
#include "ofd/reader/ofd_reader.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace ofd::render {
namespace {

// Larger files are not fonts anyone embeds or installs.
constexpr std::uintmax_t kMaxFontFileBytes = 256ull << 20;

bool isFontExtension(const fs::path& file)
{
    // The extension includes its dot and is compared in lower case, so "SIMSUN.TTC" is accepted.
    std::string extension = pkg::pathToUtf8(file.extension());
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Font files below directory in listing order. Directory links are not
// followed (no loops); unreadable sub-directories are passed over.
template <typename Visit>
void walkFontFiles(const fs::path& directory, Visit&& visit)
{
    // The visitor returns true to end the walk. A directory that does not exist is treated as an
    // empty one.
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
        return;
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // Separate from ec, which controls the loop: one file whose status cannot be read is
        // passed over without ending the walk.
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || !isFontExtension(it->path()))
            continue;
        if (visit(it->path(), normalizeFontKey(pkg::pathToUtf8(it->path().stem()))))
            return;
    }
}

bool keyMatches(const std::string& stemKey, const std::string& key)
{
    // A substring match, so the key "simsun" also accepts the stem "nsimsun". An empty key matches
    // every stem.
    return stemKey.size() >= key.size() && (key.empty() || stemKey.find(key) != std::string::npos);
}

std::vector<std::string> searchNames(const std::string& fontName, const std::string& familyName)
{
    std::vector<std::string> names;
    if (!fontName.empty())
        names.push_back(fontName);
    if (!familyName.empty())
        names.push_back(familyName);
    // The fallback names always follow, so a font without any name still has something to search
    // for.
    names.insert(names.end(), fallbackFontNames().begin(), fallbackFontNames().end());
    return names;
}

} // namespace

std::string normalizeFontKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    // "Noto Sans-CJK_SC" becomes "notosanscjksc". Bytes outside ASCII are kept unchanged, so
    // Chinese names still compare.
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        key += c;
    }
    return key;
}

const std::vector<std::string>& fallbackFontNames()
{
    static const std::vector<std::string> names = {"SimSun",           "simsun",      "NSimSun",    "nsimsun",
                                                   "WenQuanYi",        "wenquanyi",   "DroidSansFallback",
                                                   "NotoSansCJK",      "notosanscjk", "unifont"};
    return names;
}

std::vector<fs::path> defaultFontDirectories()
{
    // Per-user directories come before the shared ones, and the searches keep this order. Unset or
    // empty variables add nothing; whether a directory exists is left to the walk.
    std::vector<fs::path> directories;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        directories.emplace_back(fs::path(dataHome) / "fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        directories.emplace_back(fs::path(home) / ".local/share/fonts");
        directories.emplace_back(fs::path(home) / ".fonts");
    }
    directories.emplace_back("/usr/local/share/fonts");
    directories.emplace_back("/usr/share/fonts");
    return directories;
}

fs::path findFontFileInDirectory(const fs::path& directory, const std::string& name)
{
    const std::string key = normalizeFontKey(name);
    fs::path found;
    walkFontFiles(directory, [&](const fs::path& file, const std::string& stemKey) {
        if (!keyMatches(stemKey, key))
            return false;
        found = file;
        return true;
    });
    return found;
}

fs::path findSystemFontFile(const std::string& fontName, const std::string& familyName,
                            const std::vector<fs::path>& directories)
{
    const std::vector<std::string> names = searchNames(fontName, familyName);
    // Names form the outer loop: the font's own name in the last directory beats a fallback name
    // in the first. Each call walks the disk afresh.
    for (const std::string& name : names) {
        for (const fs::path& directory : directories) {
            fs::path file = findFontFileInDirectory(directory, name);
            if (!file.empty())
                return file;
        }
    }
    return {};
}

FontFaceCache::FontFaceCache(FT_Library library, const reader::OFDReader& reader, std::vector<fs::path> fontDirectories)
    : library_(library)
    , reader_(reader)
    , fontDirectories_(std::move(fontDirectories))
{
}

FontFaceCache::~FontFaceCache()
{
    // Several IDs and code points can share one face, so closing what the maps hold would close it
    // repeatedly. openFaces_ holds each opened face once.
    for (FT_Face face : openFaces_)
        FT_Done_Face(face);
}

const std::vector<FontFaceCache::FontFile>& FontFaceCache::listing(const fs::path& directory)
{
    // Each directory is walked once and an empty result is kept too. The returned reference stays
    // valid while other directories are added, because std::map does not move its elements.
    auto it = listings_.find(directory);
    if (it != listings_.end())
        return it->second;
    std::vector<FontFile> files;
    walkFontFiles(directory, [&files](const fs::path& file, const std::string& key) {
        files.push_back({file, key});
        // False keeps the walk going, so the listing is complete.
        return false;
    });
    return listings_.emplace(directory, std::move(files)).first->second;
}

fs::path FontFaceCache::findSystemFont(const std::string& fontName, const std::string& familyName)
{
    // The same search order as findSystemFontFile, but over the cached listings.
    const std::vector<std::string> names = searchNames(fontName, familyName);
    for (const std::string& name : names) {
        const std::string key = normalizeFontKey(name);
        for (const fs::path& directory : fontDirectories_) {
            for (const FontFile& file : listing(directory)) {
                if (keyMatches(file.key, key))
                    return file.path;
            }
        }
    }
    return {};
}

FT_Face FontFaceCache::loadFaceFile(const fs::path& file)
{
    // A null entry is a hit as well: a file that failed to open is not tried again.
    if (const auto it = facesByFile_.find(file); it != facesByFile_.end())
        return it->second;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // Of a collection, only the face at index 0 is opened. A file that is empty, too large or
    // unreadable is recorded as null.
    FT_Face face = nullptr;
    // FreeType maps the file and reads only the tables and glyphs it needs:
    // a CJK collection is tens of megabytes, of which a page uses a few.
    if (!ec && size > 0 && size <= kMaxFontFileBytes && FT_New_Face(library_, file.c_str(), 0, &face) == 0)
        openFaces_.push_back(face);
    else
        face = nullptr;
    facesByFile_.emplace(file, face);
    return face;
}

FT_Face FontFaceCache::fallbackFaceFor(std::uint32_t codePoint)
{
    if (const auto it = fallbackByCodePoint_.find(codePoint); it != fallbackByCodePoint_.end())
        return it->second;
    // Built on first use, since many pages need no substitute character. The order is by fallback
    // name, then regular before other weights, then directory and listing order.
    if (!fallbackFiles_) {
        fallbackFiles_.emplace();
        for (const std::string& name : fallbackFontNames()) {
            const std::string key = normalizeFontKey(name);
            std::vector<fs::path> matches;
            for (const fs::path& directory : fontDirectories_) {
                for (const FontFile& file : listing(directory)) {
                    // One file can match several names: "nsimsun" contains both "simsun" and
                    // "nsimsun". The two searches keep it from being listed and tried twice.
                    if (keyMatches(file.key, key)
                        && std::find(fallbackFiles_->begin(), fallbackFiles_->end(), file.path) == fallbackFiles_->end()
                        && std::find(matches.begin(), matches.end(), file.path) == matches.end())
                        matches.push_back(file.path);
                }
            }
            // A family often installs several weights; the regular one reads best.
            std::stable_partition(matches.begin(), matches.end(), [](const fs::path& file) {
                // With stems "NotoSansCJK-Bold" and "NotoSansCJK-Regular" the second moves to the
                // front. The partition is stable, so the rest keep their order, and it covers one
                // name's matches only.
                return normalizeFontKey(pkg::pathToUtf8(file.stem())).find("regular") != std::string::npos;
            });
            fallbackFiles_->insert(fallbackFiles_->end(), matches.begin(), matches.end());
        }
    }
    FT_Face found = nullptr;
    for (const fs::path& file : *fallbackFiles_) {
        FT_Face face = loadFaceFile(file);
        // Glyph index 0 is FreeType's answer for a character the face does not map.
        if (face && FT_Get_Char_Index(face, codePoint) != 0) {
            found = face;
            break;
        }
    }
    // Null is stored too, so a character that no font has is searched for once.
    fallbackByCodePoint_.emplace(codePoint, found);
    return found;
}

FT_Face FontFaceCache::faceFor(std::uint32_t fontId)
{
    if (const auto it = faces_.find(fontId); it != faces_.end())
        return it->second;
    FT_Face face = nullptr;
    if (const core::FontResource* font = reader_.findFont(fontId)) {
        if (font->fontFile) {
            const fs::path file = reader_.packageFile(*font->fontFile);
            // An embedded file that is absent or cannot be opened leaves face null, which leads on
            // to the system search below.
            std::error_code ec;
            if (!file.empty() && fs::exists(file, ec))
                face = loadFaceFile(file);
        }
        if (!face) {
            const fs::path file = findSystemFont(font->fontName, font->familyName);
            if (!file.empty())
                face = loadFaceFile(file);
        }
    }
    // An unknown font ID is remembered as null in the same way as a font that could not be loaded.
    faces_.emplace(fontId, face);
    return face;
}

} // namespace ofd::render
