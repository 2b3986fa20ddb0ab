/*
 * Builds test documents and images in memory, puts them on disk and inspects the results. A
 * document starts as a list of named byte strings, which can be written out either as a directory
 * tree or as a zip archive, so one fixture can serve both forms. The page and document builders
 * paste caller-supplied XML into fixed wrappers without escaping it, so fragments must already be
 * well formed. The pixel helpers work on tightly packed RGBA rows, four bytes per pixel, and leave
 * bounds to the caller.
 */
#include "test_support.h"

#include "ofd/writer/xml_text.h"

#include <zip.h>

#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace ofdtest {

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    // The process id separates concurrent test processes, the counter separates instances within
    // one process, and the clock reading separates runs that reuse a process id.
    path_ = fs::temp_directory_path()
            / ("ofd-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
               + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, so a filesystem error does not
    // throw out of the destructor.
    fs::remove_all(path_, ec);
}

void writeBytes(const fs::path& file, std::string_view bytes)
{
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open also ends up here, because the stream keeps its fail state through the write.
    if (!out)
        throw std::runtime_error("cannot write test file");
}

std::string readBytes(const fs::path& file)
{
    // A file that cannot be opened yields an empty string, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Package& Package::add(std::string name, std::string bytes)
{
    // Entries keep insertion order and duplicates are not merged. With a repeated name,
    // writeDirectory leaves the later bytes on disk, while writeZip throws because libzip refuses
    // the second add.
    entries.emplace_back(std::move(name), std::move(bytes));
    return *this;
}

fs::path Package::writeDirectory(const fs::path& directory) const
{
    for (const auto& [name, bytes] : entries)
        writeBytes(directory / fs::path(std::u8string(name.begin(), name.end())), bytes);
    return directory;
}

fs::path Package::writeZip(const fs::path& file) const
{
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create test archive");
    for (const auto& [name, bytes] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_GUESS);
            continue;
        }
        // The final 0 means libzip borrows the bytes and does not free them. They are read during
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
            // libzip takes ownership of the source only when the add succeeds, so on failure it is
            // freed here.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add test entry " + name);
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive handle open, so it still has to be discarded.
        zip_discard(archive);
        throw std::runtime_error("cannot write test archive");
    }
    return file;
}

Package documentPackage(const std::vector<std::string>& pageContents, const std::string& publicRes, double width,
                        double height, const std::string& extraCommonData)
{
    Package package;
    package.add("OFD.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" DocType=\"OFD\" Version=\"1.1\">"
                "<ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    std::string pages;
    // IDs count from 1 but directories from 0: the first page has ID 1 and lives in Pages/Page_0.
    // The loop that adds page contents below must use the same directory numbering.
    for (std::size_t i = 0; i < pageContents.size(); ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) + "/Content.xml\"/>";
    package.add("Doc_0/Document.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:CommonData>"
                "<ofd:PageArea><ofd:PhysicalBox>0 0 "
                    + ofd::writer::formatNumber(width) + " " + ofd::writer::formatNumber(height)
                    + "</ofd:PhysicalBox></ofd:PageArea>"
                      "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"
                    + extraCommonData + "</ofd:CommonData><ofd:Pages>" + pages + "</ofd:Pages></ofd:Document>");
    package.add("Doc_0/PublicRes.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">"
                    + publicRes + "</ofd:Res>");
    for (std::size_t i = 0; i < pageContents.size(); ++i)
        package.add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", pageContents[i]);
    return package;
}

std::string pageContent(const std::string& objects, const std::string& beforeContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
           + beforeContent + "<ofd:Content><ofd:Layer ID=\"2\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
}

std::string pngBytes(int width, int height, const std::function<Rgba(int, int)>& pixel)
{
    // Widening to size_t before multiplying keeps large dimensions from overflowing int.
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = pixel(x, y);
            std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), std::size_t(size)); },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

// Produces 33 bytes: the signature and a single IHDR chunk with a zero checksum field and no image
// data. This lets a test declare huge dimensions without allocating pixels.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [](std::uint32_t v) {
        // PNG integers are big-endian, so 258 becomes 00 00 01 02.
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The explicit length 5 keeps the zero bytes, which would otherwise end the literal early.
    // They follow bit depth 8 and colour type 6, RGBA.
    std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    png += be32(13) + ihdr + be32(0);
    return png;
}

Rgba pixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y)
{
    // With width 10, pixel (3, 2) is index 23 and starts at byte 92.
    const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Counts pixels that are not pure white in a half-open rectangle: x1 and y1 are excluded, and an
// empty or reversed range gives 0. Alpha is ignored, so a fully transparent black pixel counts as
// ink.
std::size_t inkCount(const std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1)
{
    std::size_t count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgba p = pixelAt(rgba, width, x, y);
            if (p.r != 255 || p.g != 255 || p.b != 255)
                ++count;
        }
    }
    return count;
}

fs::path testFontFile()
{
    return fs::path(QUILLO_TEST_FONTS_DIR) / "NotoSansSC-Regular.ttf";
}

} // namespace ofdtest
