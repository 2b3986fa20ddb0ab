// Reads page pictures through the program's OCR engine as the editor's text
// recognition and the exporters call it (CoreOnnxOcrEngine::recognize, the
// page labelled 300 dpi as the editor labels it unless a dpi is given), and
// writes each page's lines with their boxes for read_score.py.
//     read_pages <models folder> <dpi> <out folder> <page.png> [<page.png> ...]
// Writes <out folder>/<page stem>.ocr.json: [{"text": ..., "box": [x1, y1, x2, y2]}, ...].
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "page_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <models folder> <dpi> <out folder> <page.png> [...]\n", argv[0]);
        return 2;
    }
    const double dpi = std::atof(argv[2]);
    doc::convert::InferenceOptions options;
    options.intraOpThreads = 2;
    options.interOpThreads = 1;
    options.graphOptimization = true;
    options.cpuMemArena = true;
    options.allowSpinning = false;
    doc::convert::CoreOnnxOcrEngine engine;
    const doc::convert::ModelLocator locator(std::filesystem::path(argv[1]).wstring(), 1);
    if (const auto status = engine.initialize(locator, options); !status.ok()) {
        std::fprintf(stderr, "OCR engine: %s\n", status.message.c_str());
        return 1;
    }
    int failed = 0;
    for (int i = 4; i < argc; ++i) {
        const doc::convert::PageImage page = readPage(argv[i], dpi);
        std::vector<doc::convert::OcrLine> lines;
        if (page.width == 0 || !engine.recognize(page, &lines).ok()) {
            std::fprintf(stderr, "%s: not read\n", argv[i]);
            ++failed;
            continue;
        }
        std::ofstream out(std::filesystem::path(argv[3]) / (std::filesystem::path(argv[i]).stem().string() + ".ocr.json"));
        out << "[";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const auto& line = lines[k];
            out << (k ? ",\n" : "") << "{\"text\": " << quoted(line.text) << ", \"box\": [" << line.x << ", " << line.y
                << ", " << line.x + line.width << ", " << line.y + line.height << "]}";
        }
        out << "]\n";
    }
    return failed == 0 ? 0 : 1;
}
