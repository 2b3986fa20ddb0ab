// libFuzzer target: package extraction, document reader, page content and
// one page render of whatever bytes it is given as an .ofd file.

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

namespace fs = std::filesystem;

namespace {

// A directory of this process for the input file, removed at exit.
struct Scratch {
    fs::path directory;
    fs::path input;
    std::vector<fs::path> fontDirectories;

    Scratch()
    {
        directory = fs::temp_directory_path() / ("ofd-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(directory);
        input = directory / "input.ofd";
        if (const char* fonts = std::getenv("OFD_FUZZ_FONTS"))
            fontDirectories.emplace_back(fonts);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(directory, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch;
    {
        std::ofstream out(scratch.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        ofd::reader::OFDReader reader;
        reader.open(scratch.input);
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
