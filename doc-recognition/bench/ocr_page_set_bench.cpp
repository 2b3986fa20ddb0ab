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
// differed from the first pass's: it must be 0.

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
#include <chrono>
#include <optional>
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

void BM_OcrPageSet(benchmark::State& state)
{
    const QString folderPath = qEnvironmentVariable("QUILLO_OCR_PAGE_SET");
    if (folderPath.isEmpty()) {
        state.SkipWithError("QUILLO_OCR_PAGE_SET names no folder of page pictures");
        return;
    }
    const QDir folder(folderPath);
    writeSamplePages(folder);
    const QStringList files = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    const auto gateway = doc::recognition::createProductionRecognitionGateway(QString::fromUtf8(QUILLO_TEST_MODELS_DIR));

    // The first pass loads the models and records what each page reads.
    std::vector<QString> firstTexts;
    const auto firstStart = std::chrono::steady_clock::now();
    for (const QString& file : files) {
        const doc::recognition::TextRecognitionResult result = gateway->recognizeText(QImage(folder.filePath(file)));
        if (!result.errorMessage.isEmpty()) {
            state.SkipWithError(qPrintable(file + QStringLiteral(": ") + result.errorMessage));
            return;
        }
        firstTexts.push_back(result.text);
        writeText(folder.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".ours.txt")), result.text + QLatin1Char('\n'));
    }
    const double firstPass = secondsSince(firstStart);

    double decodeSeconds = 0.0;
    long changes = 0;
    for (auto _ : state) {
        double seconds = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(files.size()); ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::optional<doc::convert::PerfStage> decodeStage(std::in_place, "bench.decode_file");
            const QImage image(folder.filePath(files[static_cast<qsizetype>(i)]));
            decodeStage.reset();
            decodeSeconds += secondsSince(start);
            const doc::recognition::TextRecognitionResult result = gateway->recognizeText(image);
            seconds += secondsSince(start);
            changes += result.text != firstTexts[i] ? 1 : 0;
        }
        state.SetIterationTime(seconds);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double pages = static_cast<double>(std::max<qsizetype>(1, files.size()));
    state.counters["pages"] = pages;
    state.counters["decode_s_per_page"] = benchmark::Counter(decodeSeconds / pages, benchmark::Counter::kAvgIterations);
    state.counters["first_pass_s"] = firstPass;
    state.counters["text_changes"] = static_cast<double>(changes);
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_OcrPageSet)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kSecond)->Iterations(1)
    ->ComputeStatistics("min", [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    });

} // namespace
