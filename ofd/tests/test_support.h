#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ofdtest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / fs::path(std::u8string(name.begin(), name.end())); }

private:
    fs::path path_;
};

void writeBytes(const fs::path& file, std::string_view bytes);
std::string readBytes(const fs::path& file);

// The entries of a package, in archive order.
struct Package {
    std::vector<std::pair<std::string, std::string>> entries;

    Package& add(std::string name, std::string bytes);
    fs::path writeDirectory(const fs::path& directory) const;
    // Entry names are stored as given (also names no safe archiver would
    // write); names ending in "/" become directory entries.
    fs::path writeZip(const fs::path& file) const;
};

// OFD.xml, Doc_0/Document.xml (page area of width x height mm), the given
// public resources and one page per content text.
Package documentPackage(const std::vector<std::string>& pageContents, const std::string& publicRes = {},
                        double width = 210.0, double height = 297.0, const std::string& extraCommonData = {});

// A Content.xml with one Body layer holding the given objects.
std::string pageContent(const std::string& objects, const std::string& beforeContent = {});

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

std::string pngBytes(int width, int height, const std::function<Rgba(int x, int y)>& pixel);

// A PNG whose header claims width x height but carries no image data.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height);

Rgba pixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y);

// Pixels of the buffer that differ from white.
std::size_t inkCount(const std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1);

// The TrueType font the tests embed into packages.
fs::path testFontFile();

} // namespace ofdtest
