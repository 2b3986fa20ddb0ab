// A 10-page document drawn at 300 dpi (A4, 11 pt body text, Chinese and
// English lines) converted to DOCX on OCR alone with two inference threads,
// and a drawn invoice on an A4 sheet converted to DOCX and XLSX with every
// stage (orientation, layout, OCR, tables). Models load in a warm-up
// conversion, so the figures are the steady per-page cost. Run through
// scripts/bench.sh doc-convert-core-bench; QUILLO_PERF_LOG=1 prints where a
// page's time goes.

#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/core/wide_path.h"
#include "doc-convert-core/preprocess/document_preprocessor.h"
#include "doc-convert-core/tests/drawn_invoice.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace doc::convert {
namespace {

std::vector<PageImage> renderedDocument(int pageCount)
{
    const std::vector<std::string> chinese = {
        "本合同自双方签字盖章之日起生效，有效期为三年，期满后如无异议自动续期一年。",
        "甲方应于每月五日前支付上月服务费用，逾期支付的按日加收万分之五的滞纳金。",
        "乙方保证所提供的资料真实、准确、完整，并对其中的错误或遗漏承担全部责任。",
    };
    const std::vector<std::string> english = {
        "The parties agree that this contract takes effect on the date of signature.",
        "Invoices are payable within thirty days of receipt unless agreed otherwise.",
        "Either party may terminate the agreement with ninety days written notice.",
    };
    std::vector<PageImage> pages;
    for (int p = 0; p < pageCount; ++p) {
        std::vector<std::string> lines;
        for (int i = 0; i < 20; ++i) {
            const auto& source = (i + p) % 2 == 0 ? chinese : english;
            lines.push_back(source[static_cast<std::size_t>(i + p) % source.size()]);
        }
        pages.push_back(testing::renderTextPage(lines, "Noto Serif CJK SC", 11.0, 300.0, p).image);
    }
    return pages;
}

// Runs `run` once an iteration and reports the seconds a page; a failure
// ends the run with its message.
template <typename Run>
void timePages(benchmark::State& state, std::size_t pages, Run run)
{
    for (auto _ : state) {
        const Status status = run();
        if (!status.ok()) {
            state.SkipWithError(status.message.c_str());
            break;
        }
    }
    state.counters["s_per_page"] = benchmark::Counter(
        static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ConvertDocxOcrOnly10Pages(benchmark::State& state)
{
    const std::vector<PageImage> pages = renderedDocument(10);
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = static_cast<int>(state.range(0));
    options.enablePreprocess = false;
    options.enableLayout = false;
    options.enableTables = false;
    DocumentConverter converter;
    const auto path =
        std::filesystem::temp_directory_path() / ("quillo-bench-" + std::to_string(getpid()) + "-convert.docx");
    if (!converter.convertDocx({pages.front()}, path, options).status.ok()) {
        throw std::runtime_error("warm-up conversion failed");
    }
    timePages(state, pages.size(), [&] { return converter.convertDocx(pages, path, options).status; });
    std::filesystem::remove(path);
}
BENCHMARK(BM_ConvertDocxOcrOnly10Pages)->Arg(2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2)->Repetitions(2);

// The drawn invoice (black rules) in the middle of a white A4 sheet lying
// on its side, which is how the 9-inch form is printed.
PageImage invoiceOnA4(double dpi)
{
    const PageImage invoice = testing::drawInvoice(dpi, testing::kInvoiceInks[0].colour).image;
    const QImage form(invoice.ownedPixels.data(), invoice.width, invoice.height, invoice.stride, QImage::Format_RGB888);
    QImage sheet(static_cast<int>(11.69 * dpi + 0.5), static_cast<int>(8.27 * dpi + 0.5), QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage((sheet.width() - form.width()) / 2, (sheet.height() - form.height()) / 2, form);
    painter.end();
    return testing::pageFromImage(sheet, dpi, "invoice-a4");
}

// Arg 0 writes Word, 1 Excel; the second argument is the inference threads.
void BM_ConvertInvoicePage(benchmark::State& state)
{
    const std::vector<PageImage> pages{invoiceOnA4(300.0)};
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = static_cast<int>(state.range(1));
    options.keepPageImage = false;
    const bool excel = state.range(0) == 1;
    DocumentConverter converter;
    const auto path = std::filesystem::temp_directory_path() /
        ("quillo-bench-" + std::to_string(getpid()) + (excel ? "-invoice.xlsx" : "-invoice.docx"));
    const auto convert = [&] {
        return (excel ? converter.convertXlsx(pages, path, options) : converter.convertDocx(pages, path, options)).status;
    };
    if (!convert().ok()) {
        throw std::runtime_error("warm-up conversion failed");
    }
    timePages(state, pages.size(), convert);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ConvertInvoicePage)->Args({0, 2})->Args({1, 2})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3)->Repetitions(3);

// The orientation step of a conversion on the same pages: the page model and
// the vote of the pages' own text lines.
void BM_PreprocessOrientation10Pages(benchmark::State& state)
{
    const std::vector<PageImage> pages = renderedDocument(10);
    InferenceOptions options;
    options.intraOpThreads = static_cast<int>(state.range(0));
    DocumentPreprocessor preprocessor;
    if (!preprocessor.initialize(ModelLocator(widePath(testing::installedModelsRoot()), 1), options).ok()) {
        throw std::runtime_error("orientation model missing");
    }
    timePages(state, pages.size(), [&] { return preprocessor.process(pages).status; });
}
BENCHMARK(BM_PreprocessOrientation10Pages)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3);

} // namespace
} // namespace doc::convert
