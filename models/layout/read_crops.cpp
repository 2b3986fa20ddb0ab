// Reads text regions through the program's OCR as its OCR stage crops them
// (the region grown by max(2 px, 1 % of its shorter side)), optionally with a
// border of white paper added round the crop, to see whether the OCR wants
// blank paper round a line rather than a region that takes in more of the
// page: borders.py writes the regions and scores what comes back.
//     read_crops <models folder> <dpi> <border, fraction of the region's line height> <regions.txt>
// regions.txt: "<page.png> <x> <y> <width> <height> <line height>" a line;
// prints "<index>\t<text>" for every line read, in the order of the regions.
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

doc::convert::PageImage pageOf(const cv::Mat& rgb, double dpi, const std::string& id)
{
    doc::convert::PageImage page;
    page.width = rgb.cols;
    page.height = rgb.rows;
    page.dpiX = page.dpiY = dpi;
    page.widthPt = rgb.cols * 72.0 / dpi;
    page.heightPt = rgb.rows * 72.0 / dpi;
    page.pixelFormat = doc::convert::Rgb24;
    page.stride = static_cast<int>(rgb.step[0]);
    page.ownedPixels.assign(rgb.data, rgb.data + rgb.step[0] * rgb.rows);
    page.sourceId = id;
    return page;
}

} // namespace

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
    std::map<std::string, cv::Mat> pages;
    std::string line;
    int index = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string png;
        double x = 0, y = 0, w = 0, h = 0, lineHeight = 0;
        if (!(fields >> png >> x >> y >> w >> h >> lineHeight)) {
            continue;
        }
        if (!pages.count(png)) {
            cv::Mat bgr = cv::imread(png, cv::IMREAD_COLOR), rgb;
            cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
            pages[png] = rgb;
        }
        const doc::convert::PageImage page = pageOf(pages[png], dpi, png);
        const double margin = std::max(2.0, 0.01 * std::min(w, h));
        doc::convert::PageCrop crop =
            doc::convert::cropPageImage(page, {x - margin, y - margin, w + 2.0 * margin, h + 2.0 * margin}, "#text");
        doc::convert::PageImage image = crop.image;
        const int pad = static_cast<int>(border * lineHeight + 0.5);
        if (pad > 0 && image.width > 0 && image.height > 0) {
            const cv::Mat inner(image.height, image.width, CV_8UC3, image.ownedPixels.data(), image.stride);
            cv::Mat padded;
            cv::copyMakeBorder(inner, padded, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
            image = pageOf(padded, dpi, png + "#text");
        }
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
