// The office writers on a planned 50-page document: every page with a title,
// body paragraphs in Latin and Chinese, a table with merged cells, a picture
// and a footer row. Run through scripts/bench.sh doc-convert-core-bench.

#include "doc-convert-core/office/docx_writer.h"
#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/office/xlsx_writer.h"
#include "doc-convert-core/tests/planned_document.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace doc::convert {
namespace {

std::filesystem::path outputPath(const char* name)
{
    return std::filesystem::temp_directory_path() / ("quillo-bench-" + std::to_string(getpid()) + "-" + name);
}

void BM_WriteDocx50Pages(benchmark::State& state)
{
    DocumentAnalysis document = testing::reportDocument(50);
    AnalyzeOptions options;
    if (state.range(0) != 0) {
        // Each page also behind its kept page image (A4 at 150 dpi, RGB).
        options.docx.visualReferenceLayer = true;
        for (PageAnalysis& page : document.pages) {
            page.hasFullPageReferenceImage = true;
            page.fullPageReferenceImage = testing::solidImage(testing::kPageWidthPx, testing::kPageHeightPx, Rgb24,
                                                              {250, 250, 245});
        }
    }
    const auto path = outputPath("report.docx");
    for (auto _ : state) {
        const Status status = writeDocx(document, path, options);
        if (!status.ok()) {
            state.SkipWithError(status.message.c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteDocx50Pages)->Arg(0)->Arg(1)->ArgName("referenceLayer")->Unit(benchmark::kMillisecond);

void BM_WriteXlsx50Sheets(benchmark::State& state)
{
    WorkbookPlan plan;
    if (!planWorkbook(testing::reportDocument(50), &plan).ok() || plan.size() != 50) {
        state.SkipWithError("the plan does not have 50 sheets");
        return;
    }
    const auto path = outputPath("tables.xlsx");
    for (auto _ : state) {
        const Status status = writeXlsx(plan, path);
        if (!status.ok()) {
            state.SkipWithError(status.message.c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteXlsx50Sheets)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace doc::convert
