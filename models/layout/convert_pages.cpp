// Exports page images to Word through the conversion core as the program
// does (orientation, layout and tables on), each page to a DOCX of its own
// (a workbook where the output's name ends in .xlsx), with the models of
// the folder given: end_to_end.py builds and runs it to see how much of a
// page's text a layout graph lets through, office_pages.py to see how a
// page's tables come out in Excel.
//     convert_pages [--table-box left,top,right,bottom] <models folder> <dpi> <page.png> <out.docx> [...]
// --table-box moves each side of every table box the layout finds out by
// that many pixels before the table is read (office_pages.py --table-box).
// With EVIDENCE_DIR set, each page's analysis evidence (layout regions, the
// OCR's lines and candidates, ink bands no line covers) is written to
// EVIDENCE_DIR/<out.docx's name>/, to see where a region loses its text.
#include "doc-convert-core/converter/document_converter.h"
#include "page_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    doc::convert::ConversionOptions options;
    if (argc > 2 && std::string(argv[1]) == "--table-box") {
        auto& m = options.tableBoxMargins;
        if (std::sscanf(argv[2], "%lf,%lf,%lf,%lf", &m.left, &m.top, &m.right, &m.bottom) != 4) {
            std::fprintf(stderr, "--table-box wants left,top,right,bottom\n");
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr, "usage: %s [--table-box l,t,r,b] <models folder> <dpi> <page.png> <out.docx> [...]\n",
                     argv[0]);
        return 2;
    }
    const double dpi = std::atof(argv[2]);
    options.modelsRoot = argv[1];
    options.inferenceThreads = 2;
    doc::convert::DocumentConverter converter;
    int failed = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const doc::convert::PageImage page = readPage(argv[i], dpi);
        if (page.width == 0) {
            std::fprintf(stderr, "%s: not read\n", argv[i]);
            ++failed;
            continue;
        }
        if (const char* evidence = std::getenv("EVIDENCE_DIR"); evidence != nullptr && *evidence != '\0') {
            options.writeDiagnostics = true;
            options.diagnosticsDirectory =
                std::filesystem::path(evidence) / std::filesystem::path(argv[i + 1]).stem();
            std::filesystem::create_directories(options.diagnosticsDirectory);
        }
        const std::string output = argv[i + 1];
        const auto result = output.ends_with(".xlsx") ? converter.convertXlsx({page}, output, options)
                                                      : converter.convertDocx({page}, output, options);
        if (!result.status.ok()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], result.status.message.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
