// The 20-file mixed folder (17 images, a 3-page PDF, a 3-page TIFF and a
// 2-page OFD; 25 pages) run as two folder batches, deskew into one folder
// and grayscale from there into another, as the batch runner runs them.
// The counter is seconds per page over both batches.
//
// Run on two cores: taskset -c 2,3 build-bench/bin/doc-app-bench --benchmark_filter=FolderBatch

#include "doc-app/batch/browse_batch_processor.h"
#include "doc-app/tests/batch_folder_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void FolderBatchDeskewGray(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList files = batch_fixture::makeMixedFolder(dir.filePath(QStringLiteral("in")));
    const auto progress = [](int, int, const QString&, const QString&) {};
    int pages = 0;
    int round = 0;
    for (auto _ : state) {
        const QString a = dir.filePath(QStringLiteral("a%1").arg(round));
        const QString b = dir.filePath(QStringLiteral("b%1").arg(round++));
        doc::app::BrowseBatchProcessor deskew(files, QStringLiteral("deskew"), {}, {}, {}, false, a, 150, nullptr);
        const doc::app::BrowseBatchProcessResult first = deskew.run(progress);
        doc::app::BrowseBatchProcessor gray(first.outputPaths, QStringLiteral("document-enhance"),
                                            {{QStringLiteral("mode"), QStringLiteral("gray")}}, {}, {}, false, b, 150,
                                            nullptr);
        const doc::app::BrowseBatchProcessResult second = gray.run(progress);
        if (first.successCount != 20 || second.successCount != 20) {
            state.SkipWithError("batch failed");
            return;
        }
        pages += 25;
        state.PauseTiming();
        QDir(a).removeRecursively();
        QDir(b).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["s_per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FolderBatchDeskewGray)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
