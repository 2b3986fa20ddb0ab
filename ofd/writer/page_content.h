#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What callers hand to OFDWriter: page areas, image objects and text
// objects, all in millimetres with the origin at the page's top left.
namespace ofd::writer {

class OFDWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Box {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct PageLayout {
    // Throws std::invalid_argument "PageLayout: width and height must be
    // positive" unless both are greater than 0.
    PageLayout(double widthMm, double heightMm);

    double widthMm;
    double heightMm;
    Box contentBox;
};

struct ImageItem {
    std::filesystem::path filePath;
    double x = 0.0;
    double y = 0.0;
    double width = 40.0;
    double height = 30.0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

struct TextItem {
    std::string text;
    double x = 0.0;
    // Baseline; the text spans y - size to y.
    double y = 0.0;
    double size = 3.175;
    std::string fontName = "SimSun";
    // Advance from each character to the next; empty writes none.
    std::vector<double> deltaX;
};

struct PageContent {
    std::optional<PageLayout> layout;
    std::vector<TextItem> texts;
    std::vector<ImageItem> images;
};

// One image file stored in the package.
struct ImageResource {
    std::filesystem::path sourcePath;
    std::int32_t id = 0;
    std::string entryName;
    std::string format;
};

} // namespace ofd::writer
