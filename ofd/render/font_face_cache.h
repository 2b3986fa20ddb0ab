#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ofd::reader {
class OFDReader;
}

namespace ofd::render {

// Font name as a search key: blanks, "-" and "_" removed, ASCII lower-cased.
std::string normalizeFontKey(std::string_view name);

// Names tried when neither a font's name nor its family finds a file.
const std::vector<std::string>& fallbackFontNames();

// The system font directories of this platform.
std::vector<std::filesystem::path> defaultFontDirectories();

// The first font file (.ttf, .otf, .ttc) below directory, in listing order
// with sub-directories searched where the listing reaches them, whose
// normalised stem contains the normalised name; empty when none.
std::filesystem::path findFontFileInDirectory(const std::filesystem::path& directory, const std::string& name);

// The font name, then the family name, then the fallback names, each
// searched through every directory in order.
std::filesystem::path findSystemFontFile(const std::string& fontName, const std::string& familyName,
                                         const std::vector<std::filesystem::path>& directories);

// The FreeType faces of one page render, one per font resource ID; a
// failed lookup is remembered as null.
class FontFaceCache {
public:
    FontFaceCache(FT_Library library, const reader::OFDReader& reader,
                  std::vector<std::filesystem::path> fontDirectories);
    ~FontFaceCache();
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    FT_Face faceFor(std::uint32_t fontId);
    FT_Face loadFaceFile(const std::filesystem::path& file);

    // The first face among the system fonts of the fallback names that maps
    // the code point, or null. The font a page names may lack a character
    // (on Linux the first fallback found is often a CJK-only font without
    // Latin letters and digits); the character is then drawn from here
    // rather than as a missing-glyph box.
    FT_Face fallbackFaceFor(std::uint32_t codePoint);

private:
    struct FontFile {
        std::filesystem::path path;
        std::string key;
    };

    std::filesystem::path findSystemFont(const std::string& fontName, const std::string& familyName);
    const std::vector<FontFile>& listing(const std::filesystem::path& directory);

    FT_Library library_;
    const reader::OFDReader& reader_;
    std::vector<std::filesystem::path> fontDirectories_;
    std::map<std::uint32_t, FT_Face> faces_;
    // Several font resources often fall back to the same system file; it is
    // read and opened once per page.
    std::map<std::filesystem::path, FT_Face> facesByFile_;
    std::vector<FT_Face> openFaces_;
    std::map<std::filesystem::path, std::vector<FontFile>> listings_;
    std::optional<std::vector<std::filesystem::path>> fallbackFiles_;
    std::map<std::uint32_t, FT_Face> fallbackByCodePoint_;
};

} // namespace ofd::render
