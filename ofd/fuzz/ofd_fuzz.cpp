// libFuzzer target: package extraction, document reader, page content and
// one page render. An input that starts like a ZIP archive is opened as an
// .ofd file; any other input is a list of files ("@@name" line, then the
// content, up to the next "\n@@") written as an unpacked package, so that
// mutations reach the XML and the renderer without failing the archive's
// checksums first.

#include "ofd/pkg/package.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/ofd_text_extractor.h"
#include "ofd/render/ofd_renderer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A directory of this process for the input file, removed at exit.
struct Scratch {
    fs::path directory;
    fs::path input;
    fs::path unpacked;
    std::vector<fs::path> fontDirectories;

    Scratch()
    {
        directory = fs::temp_directory_path() / ("ofd-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(directory);
        input = directory / "input.ofd";
        unpacked = directory / "package";
        if (const char* fonts = std::getenv("OFD_FUZZ_FONTS")) {
            fontDirectories.emplace_back(fonts);
        } else {
            // One small font under the name the seeds use, so glyph drawing
            // is fuzzed too.
            const fs::path dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
            std::error_code ec;
            if (fs::exists(dejaVu, ec)) {
                const fs::path fonts = directory / "fonts";
                fs::create_directories(fonts, ec);
                fs::create_symlink(dejaVu, fonts / "unifont.ttf", ec);
                fontDirectories.push_back(fonts);
            }
        }
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(directory, ec);
    }
};

// Writes the files of a list input below root; names go through the same
// check as archive entries, so nothing lands outside the scratch directory.
void writeFileList(std::string_view text, const fs::path& root)
{
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);
    std::size_t start = text.rfind("@@", 0) == 0 ? 2 : std::string_view::npos;
    while (start != std::string_view::npos) {
        const std::size_t next = text.find("\n@@", start);
        const std::string_view part = text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        start = next == std::string_view::npos ? next : next + 3;
        const std::size_t newline = part.find('\n');
        const std::string_view rawName = part.substr(0, newline);
        // Archive entry names are C strings; so are these.
        if (rawName.find('\0') != std::string_view::npos)
            continue;
        const std::optional<std::string> name = ofd::pkg::normaliseEntryName(rawName);
        if (!name || name->empty())
            continue;
        const fs::path file = root / *name;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (newline != std::string_view::npos)
            out.write(part.data() + newline + 1, std::streamsize(part.size() - newline - 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool archive = bytes.rfind("PK", 0) == 0;
    try {
        if (archive) {
            std::ofstream out(scratch.input, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        } else {
            writeFileList(bytes, scratch.unpacked);
        }
        ofd::reader::OFDReader reader;
        // Skipped objects are reported; the messages are only looked at.
        std::size_t reported = 0;
        reader.setWarningHandler([&reported](const std::string& message) { reported += message.size(); });
        reader.open(archive ? scratch.input : scratch.unpacked);
        if (reader.pageCount() == 0)
            return 0;
        const ofd::reader::OFDTextExtractor extractor(reader);
        extractor.hasText(0);

        // Small pages keep iterations fast; huge page areas get a lower
        // resolution rather than a buffer of gigabytes.
        const ofd::core::Box& box = reader.pageEntry(0).physicalBox;
        const double longest = std::max({box.width, box.height, 1.0});
        ofd::render::OFDRenderer::RenderOptions options;
        options.dpi = std::clamp(600.0 * 25.4 / longest, 0.001, 30.0);
        options.fontDirectories = scratch.fontDirectories;
        options.workBudget = 50'000'000;
        ofd::render::OFDRenderer renderer(options);
        int width = 0;
        int height = 0;
        renderer.renderPage(reader, 0, width, height);
    } catch (const std::exception&) {
        // Every failure the library reports is an exception; only crashes,
        // hangs and leaks are findings.
    }
    return 0;
}
