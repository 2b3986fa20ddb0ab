// Seconds per A4 page at 300 dpi through text detection and line recognition
// with the installed OCR models: three generated pages (Chinese and English
// invoice, English report, slanted Chinese contract), at 1 and 2 inference
// threads, on a cold engine (its first page after loading) and on a warm one.
// The engine gets the session options the recognition gateway gives it at
// that thread count. Time is wall time of recognize() alone; the CPU column
// is the whole process's (every thread, and on a cold engine the loading
// too), and page_faults counts pages touched for the first time, which a
// cold engine pays for its working memory. With --benchmark_repetitions the
// fastest repetition is reported as "min" beside the mean and median. Each
// page is also written as "ocr_bench_<name>.png" in the build folder so other
// OCR programs can be timed on the same pixels.

#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-recognition/recognition/recognition_gateway.h"
#include "doc-recognition/tests/ocr_sample_pages.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using quillo::testing::ocrSamplePages;
using quillo::testing::pageImageOf;

const quillo::testing::OcrSamplePage& samplePage(std::size_t index)
{
    static const bool saved = [] {
        for (const quillo::testing::OcrSamplePage& page : ocrSamplePages()) {
            page.image.save(QStringLiteral(QUILLO_TEST_BINARY_DIR "/ocr_bench_%1.png").arg(QString::fromLatin1(page.name)));
        }
        return true;
    }();
    (void)saved;
    return ocrSamplePages().at(index);
}

std::unique_ptr<doc::convert::CoreOnnxOcrEngine> loadEngine(int threads, std::string* error)
{
    auto engine = std::make_unique<doc::convert::CoreOnnxOcrEngine>();
    const doc::convert::Status status =
        engine->initialize(doc::convert::ModelLocator(QString::fromUtf8(QUILLO_TEST_MODELS_DIR).toStdWString(), 1),
                           doc::recognition::ocrInferenceOptions(threads, false));
    if (status.code != 0) {
        *error = status.message;
        return nullptr;
    }
    return engine;
}

// Pages the process touched for the first time; each costs a trip to the kernel.
long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OcrPage(benchmark::State& state, std::size_t pageIndex, int threads, bool warm)
{
    const doc::convert::PageImage page = pageImageOf(samplePage(pageIndex).image);
    std::string error;
    std::unique_ptr<doc::convert::CoreOnnxOcrEngine> engine;
    std::vector<doc::convert::OcrLine> lines;
    if (warm) {
        engine = loadEngine(threads, &error);
        for (std::size_t i = 0; engine && i < ocrSamplePages().size(); ++i) {
            engine->recognize(pageImageOf(samplePage(i).image), &lines);
        }
    }
    double loadSeconds = 0.0;
    long pageFaults = 0;
    for (auto _ : state) {
        if (!warm) {
            const auto loadStart = std::chrono::steady_clock::now();
            engine = loadEngine(threads, &error);
            loadSeconds += secondsSince(loadStart);
        }
        if (!engine) {
            state.SkipWithError(error.c_str());
            return;
        }
        const long faultsBefore = minorPageFaults();
        const auto start = std::chrono::steady_clock::now();
        const doc::convert::Status status = engine->recognize(page, &lines);
        state.SetIterationTime(secondsSince(start));
        pageFaults += minorPageFaults() - faultsBefore;
        if (status.code != 0) {
            state.SkipWithError(status.message.c_str());
            return;
        }
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(pageFaults), benchmark::Counter::kAvgIterations);
    if (!warm) {
        state.counters["load_s"] = benchmark::Counter(loadSeconds, benchmark::Counter::kAvgIterations);
    }
}

const bool registered = [] {
    const char* const names[] = {"invoice", "report", "skewed-contract"};
    for (std::size_t page = 0; page < 3; ++page) {
        for (const int threads : {1, 2}) {
            for (const bool warm : {false, true}) {
                const std::string name = std::string("BM_OcrPage/") + names[page] + "/threads:" +
                                         std::to_string(threads) + (warm ? "/warm" : "/cold");
                benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name.c_str(), BM_OcrPage, page, threads, warm);
                bench->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kSecond);
                // On a busy machine the fastest repetition is the steadiest figure.
                bench->ComputeStatistics("min", [](const std::vector<double>& values) {
                    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
                });
                if (warm) {
                    bench->MinTime(2.0);
                } else {
                    bench->Iterations(3);
                }
            }
        }
    }
    return true;
}();

} // namespace
