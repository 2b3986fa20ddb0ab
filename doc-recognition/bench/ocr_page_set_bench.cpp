// Seconds for a folder of A4 page pictures through the editor's text
// recognition (the time column is the whole folder's), so that other OCR programs can be timed on the same files (see
// ocr_vs_tesseract.sh beside this file). QUILLO_OCR_PAGE_SET names the
// folder; the generated sample pages are written into it first, each with
// its drawn text as "<name>.truth.txt". Every "*.png" there is then decoded
// and recognised through the recognition gateway with its own thread
// settings (every processor the process may use), and the text of each page
// is written as "<name>.ours.txt". The first pass loads the models
// (first_pass_s); the timed passes after it include decoding the files, as
// another program reading them would. text_changes counts pages whose text
// differed from the first pass's: it must be 0. BM_OcrPageSet reads the
// pages one after another; BM_OverlappedOcrPageSet keeps two in flight.
// With QUILLO_PERF_LOG=1 QUILLO_PERF_CPU=1 the stage lines show where a
// page's time goes and how many processors work in each stage.

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-recognition/recognition/recognition_gateway.h"
#include "doc-recognition/tests/ocr_sample_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

void writeSamplePages(const QDir& folder)
{
    for (const quillo::testing::OcrSamplePage& page : quillo::testing::ocrSamplePages()) {
        const QString name = QString::fromLatin1(page.name);
        page.image.save(folder.filePath(name + QStringLiteral(".png")));
        writeText(folder.filePath(name + QStringLiteral(".truth.txt")), page.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

// The page set read once: the models loaded and what each page reads.
struct PageSet {
    QDir folder;
    QStringList files;
    std::shared_ptr<doc::recognition::RecognitionGateway> gateway;
    std::vector<QString> firstTexts;
    double firstPass = 0.0;
};

bool loadPageSet(benchmark::State& state, PageSet& set)
{
    const QString folderPath = qEnvironmentVariable("QUILLO_OCR_PAGE_SET");
    if (folderPath.isEmpty()) {
        state.SkipWithError("QUILLO_OCR_PAGE_SET names no folder of page pictures");
        return false;
    }
    set.folder = QDir(folderPath);
    writeSamplePages(set.folder);
    set.files = set.folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    set.gateway = doc::recognition::createProductionRecognitionGateway(QString::fromUtf8(QUILLO_TEST_MODELS_DIR));
    const auto firstStart = std::chrono::steady_clock::now();
    for (const QString& file : set.files) {
        const doc::recognition::TextRecognitionResult result =
            set.gateway->recognizeText(QImage(set.folder.filePath(file)));
        if (!result.errorMessage.isEmpty()) {
            state.SkipWithError(qPrintable(file + QStringLiteral(": ") + result.errorMessage));
            return false;
        }
        set.firstTexts.push_back(result.text);
        writeText(set.folder.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".ours.txt")),
                  result.text + QLatin1Char('\n'));
    }
    set.firstPass = secondsSince(firstStart);
    return true;
}

QImage decodePage(const PageSet& set, std::size_t i)
{
    const doc::convert::PerfStage decodeStage("bench.decode_file");
    return QImage(set.folder.filePath(set.files[static_cast<qsizetype>(i)]));
}

void setCounters(benchmark::State& state, const PageSet& set, double decodeSeconds, long changes)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double pages = static_cast<double>(std::max<qsizetype>(1, set.files.size()));
    state.counters["pages"] = pages;
    state.counters["decode_s_per_page"] = benchmark::Counter(decodeSeconds / pages, benchmark::Counter::kAvgIterations);
    state.counters["first_pass_s"] = set.firstPass;
    state.counters["text_changes"] = static_cast<double>(changes);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One page after another, as the editor reads the page it is asked for.
void BM_OcrPageSet(benchmark::State& state)
{
    PageSet set;
    if (!loadPageSet(state, set)) {
        return;
    }
    double decodeSeconds = 0.0;
    long changes = 0;
    for (auto _ : state) {
        double seconds = 0.0;
        for (std::size_t i = 0; i < set.firstTexts.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const QImage image = decodePage(set, i);
            decodeSeconds += secondsSince(start);
            const doc::recognition::TextRecognitionResult result = set.gateway->recognizeText(image);
            seconds += secondsSince(start);
            changes += result.text != set.firstTexts[i] ? 1 : 0;
        }
        state.SetIterationTime(seconds);
    }
    setCounters(state, set, decodeSeconds, changes);
}

// Two pages in flight, as a document's pages read in turn can be: the next
// page is decoded and searched for text while the lines of the one before
// are read, on the processors that stretch leaves idle.
void BM_OverlappedOcrPageSet(benchmark::State& state)
{
    PageSet set;
    if (!loadPageSet(state, set)) {
        return;
    }
    std::atomic<double> decodeSeconds{0.0};
    std::atomic<long> changes{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::atomic<std::size_t> next{0};
        const auto reader = [&] {
            for (std::size_t i = next++; i < set.firstTexts.size(); i = next++) {
                const auto decodeStart = std::chrono::steady_clock::now();
                const QImage image = decodePage(set, i);
                decodeSeconds += secondsSince(decodeStart);
                changes += set.gateway->recognizeText(image).text != set.firstTexts[i] ? 1 : 0;
            }
        };
        std::thread other(reader);
        reader();
        other.join();
        state.SetIterationTime(secondsSince(start));
    }
    setCounters(state, set, decodeSeconds.load(), changes.load());
}

const auto fastest = [](const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
};

BENCHMARK(BM_OcrPageSet)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kSecond)->Iterations(1)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_OverlappedOcrPageSet)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kSecond)->Iterations(1)
    ->ComputeStatistics("min", fastest);

} // namespace
