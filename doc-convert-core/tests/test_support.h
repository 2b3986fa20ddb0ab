/*
 * Shared helpers for the tests: paths to test data and installed models, engines loaded once per
 * run, temporary folders, and synthetic pages and text regions. A page usually starts as one
 * colour from solidPage and gets its content from fillRect, while rasterPage wraps an existing
 * OpenCV image without copying it. The source and model folders come from macros that must be
 * defined as strings when a test is compiled.
 */
#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/text_detector.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace doc::convert::testing {

inline std::filesystem::path testDataPath(const std::string& name)
{
    return std::filesystem::path(QUILLO_TEST_SOURCE_DIR) / "doc-convert-core" / "tests" / "data" / name;
}

// Only builds the path; whether models are there shows when an engine is initialised from it.
inline std::filesystem::path installedModelsRoot()
{
    return std::filesystem::path(QUILLO_TEST_MODELS_DIR);
}

// An engine (or anything initialised from a model folder) on the installed
// models, with two threads.
template <typename Engine>
Status initializeWithInstalledModels(Engine& engine)
{
    InferenceOptions options;
    options.intraOpThreads = 2;
    return engine.initialize(ModelLocator(installedModelsRoot().wstring(), 1), options);
}

// One engine of its kind on the installed models for the whole test run,
// its models loaded on first use; `status` (when given) says whether they
// loaded.
template <typename Engine>
Engine& installedEngine(Status* status = nullptr)
{
    // Function-local statics exist once for each Engine type and are initialised in this order, so
    // the engine is built before it loads. Tests asking for the same type share the object, and
    // whatever one changes in it the next one sees.
    static Engine engine;
    // Loading is tried once; a failure is kept and handed to every later caller, not retried. The
    // engine is returned either way, so a caller that needs the models has to look at the status.
    static const Status ready = initializeWithInstalledModels(engine);
    if (status != nullptr) {
        *status = ready;
    }
    return engine;
}

// A private folder under the system temporary directory, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device device;
        const auto base = std::filesystem::temp_directory_path();
        // create_directory returns true only if it made the folder itself. A name already taken
        // therefore leads to another random name, and two test processes never share a folder.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto candidate = base / ("quillo-core-test-" + std::to_string(device()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                m_path = candidate;
                return;
            }
        }
        // When the constructor throws, the destructor does not run, so remove_all is never called
        // with an empty path.
        throw std::runtime_error("cannot create a temporary test folder");
    }
    ~TempDir()
    {
        // The error_code form does not throw, which matters in a destructor: an exception leaving
        // it would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // The name may contain subfolders, which are created as needed. It must be relative, because
    // joining an absolute path would replace the temporary folder. The stream closes on return, so
    // the caller finds the file complete.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        // Binary, so that Windows does not turn line feeds into two bytes and change model or
        // image data.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        return file;
    }

    std::filesystem::path copy(const std::filesystem::path& from, const std::string& relative) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        // Overwriting lets a test replace a file it has already placed.
        std::filesystem::copy_file(from, file, std::filesystem::copy_options::overwrite_existing);
        return file;
    }

private:
    std::filesystem::path m_path;
};

// A page of the given size and format, every pixel the given RGB colour.
inline PageImage solidPage(int width, int height, int format, uint8_t r, uint8_t g, uint8_t b, double dpi = 300.0)
{
    PageImage page;
    page.width = width;
    page.height = height;
    page.dpiX = dpi;
    page.dpiY = dpi;
    page.pixelFormat = format;
    const int bpp = bytesPerPixel(format);
    // Rows follow each other without padding, which is why the loop below can walk the buffer as
    // one run of pixels. A 40 x 30 Rgb24 page has a stride of 120 and 3600 bytes.
    page.stride = width * bpp;
    page.ownedPixels.resize(static_cast<std::size_t>(page.stride) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < page.ownedPixels.size(); i += static_cast<std::size_t>(bpp)) {
        uint8_t* px = page.ownedPixels.data() + i;
        switch (format) {
        case Gray8:
            // Grey pages take the red argument alone; pass three equal values to compare a grey
            // page with a coloured one.
            px[0] = r;
            break;
        case Rgb24:
            px[0] = r, px[1] = g, px[2] = b;
            break;
        case Rgba32:
            px[0] = r, px[1] = g, px[2] = b, px[3] = 255;
            break;
        case Bgra32:
            px[0] = b, px[1] = g, px[2] = r, px[3] = 255;
            break;
        default:
            break;
        }
    }
    return page;
}

// Paints an axis-aligned rectangle of one colour into a page made by solidPage.
// A page over an R, G, B raster (borrowed: the raster must outlive it).
inline PageImage rasterPage(const cv::Mat& rgb, double dpi = 300.0)
{
    // The raster needs three 8-bit channels in R, G, B order. Images that OpenCV loads are B, G, R
    // and have to be converted first.
    PageImage page;
    page.width = rgb.cols;
    page.height = rgb.rows;
    page.dpiX = page.dpiY = dpi;
    page.pixelFormat = Rgb24;
    // The step is the distance between row starts in bytes, including any padding the raster has.
    page.stride = static_cast<int>(rgb.step);
    page.pixels = rgb.data;
    page.pixelBytes = rgb.total() * rgb.elemSize();
    return page;
}

// An axis-aligned text region with its four corners.
inline TextRegion boxRegion(double x, double y, double width, double height)
{
    TextRegion region;
    region.x = x;
    region.y = y;
    region.width = width;
    region.height = height;
    // Clockwise from the top left, the corner order the detector's own regions have.
    region.quad = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    return region;
}

// Writes to ownedPixels, so it suits pages from solidPage and not those from rasterPage, which
// only borrow their pixels. Parts beyond the right or bottom edge are cut off; x and y must not be
// negative.
inline void fillRect(PageImage& page, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    const int bpp = bytesPerPixel(page.pixelFormat);
    for (int row = y; row < y + h && row < page.height; ++row) {
        for (int col = x; col < x + w && col < page.width; ++col) {
            uint8_t* px = page.ownedPixels.data() + static_cast<std::size_t>(row) * page.stride +
                          static_cast<std::size_t>(col) * bpp;
            switch (page.pixelFormat) {
            case Gray8:
                px[0] = r;
                break;
            case Rgb24:
            // Alpha is left as it is, so a page from solidPage stays opaque.
            case Rgba32:
                px[0] = r, px[1] = g, px[2] = b;
                break;
            case Bgra32:
                px[0] = b, px[1] = g, px[2] = r;
                break;
            default:
                break;
            }
        }
    }
}

} // namespace doc::convert::testing
