// Reads text regions through the program's OCR cropped as its OCR stage crops
// them (the region grown by max(2 px, 1 % of its shorter side)), with a
// border of white paper round the crop of a given share of the region's line
// height (0: none; the OCR stage itself now adds 0.15 inch), to see how much
// blank paper the OCR wants round a line: borders.py writes the regions and
// scores what comes back.
//     read_crops <models folder> <dpi> <border, fraction of the region's line height> <regions.txt>
// regions.txt: "<page.png> <x> <y> <width> <height> <line height>" a line;
// prints "<index>\t<text>" for every line read, in the order of the regions.
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "page_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <models folder> <dpi> <border> <regions.txt>\n", argv[0]);
        return 2;
    }
    const double dpi = std::atof(argv[2]);
    const double border = std::atof(argv[3]);
    doc::convert::CoreOnnxOcrEngine ocr;
    doc::convert::InferenceOptions inference;
    inference.intraOpThreads = 2;
    const doc::convert::Status loaded =
        ocr.initialize(doc::convert::ModelLocator(std::filesystem::path(argv[1]).wstring(), 1), inference);
    if (!loaded.ok()) {
        std::fprintf(stderr, "OCR not loaded: %s\n", loaded.message.c_str());
        return 1;
    }
    std::ifstream list(argv[4]);
    std::map<std::string, doc::convert::PageImage> pages;
    std::string line;
    int index = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string png;
        double x = 0, y = 0, w = 0, h = 0, lineHeight = 0;
        if (!(fields >> png >> x >> y >> w >> h >> lineHeight)) {
            continue;
        }
        auto page = pages.find(png);
        if (page == pages.end()) {
            page = pages.emplace(png, readPage(png, dpi)).first;
        }
        const double margin = std::max(2.0, 0.01 * std::min(w, h));
        const doc::convert::PageImage image =
            doc::convert::cropPageImage(page->second, {x - margin, y - margin, w + 2.0 * margin, h + 2.0 * margin},
                                        "#text", static_cast<int>(border * lineHeight + 0.5))
                .image;
        std::vector<doc::convert::OcrLine> read;
        if (image.width > 0 && image.height > 0 && ocr.recognize(image, &read).ok()) {
            for (const doc::convert::OcrLine& l : read) {
                std::printf("%d\t%s\n", index, l.text.c_str());
            }
        }
        ++index;
    }
    return 0;
}
