// Curved-page flattening of 12-megapixel photographs, masks given: a
// two-page spread into two pages, a single curved page, and the text-line
// unwarp of one page by its boundary. Run pinned to two cores, for example
//   taskset -c 2,3 build-bench/bin/doc-imaging-bench --benchmark_filter=Book
// (OpenCV's thread count follows QUILLO_BENCH_THREADS, default 2).

#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-imaging/unwarp/page_unwarp.h"

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

const QSize kTwelveMegapixels(4000, 3000);

// An unset, non-numeric, zero or negative value falls back to 2. The setting is global to the
// process, so each benchmark applies it before its loop.
void useBenchThreads()
{
    bool ok = false;
    const int threads = qEnvironmentVariableIntValue("QUILLO_BENCH_THREADS", &ok);
    cv::setNumThreads(ok && threads > 0 ? threads : 2);
}

struct Prepared {
    BookScene scene;
    std::shared_ptr<MaskFileSegmenter> segmenter;
};

// The static is built on the first call, which benchmarks make before their timed loop, so making
// the scene is not measured. Later calls, including repeated runs of the same benchmark, reuse it.
const Prepared& spread()
{
    static const Prepared prepared = [] {
        Prepared p;
        p.scene = makeBookSpreadScene(kTwelveMegapixels);
        p.segmenter = std::make_shared<MaskFileSegmenter>(p.scene.masks, QList<float>{0.95f, 0.95f});
        p.segmenter->instancesFor(kTwelveMegapixels);
        return p;
    }();
    return prepared;
}

// Two benchmarks share this scene, and whichever runs first builds it outside its timed loop.
const Prepared& curvedPage()
{
    static const Prepared prepared = [] {
        Prepared p;
        p.scene = makeCurvedPageScene(kTwelveMegapixels);
        p.segmenter = std::make_shared<MaskFileSegmenter>(p.scene.masks, QList<float>{0.95f});
        p.segmenter->instancesFor(kTwelveMegapixels);
        return p;
    }();
    return prepared;
}

void BM_BookSpreadIntoTwoPages(benchmark::State& state)
{
    useBenchThreads();
    const Prepared& p = spread();
    const SinglePageRectificationEngine engine(QStringLiteral("/nonexistent-models"), p.segmenter);
    for (auto _ : state) {
        const SinglePageRectificationResult result = engine.rectify(p.scene.photo, true, nullptr);
        // Without this check, a run that gave up early would be reported as a fast time. The size
        // is tested first so that pages[0] exists.
        if (result.pages.size() != 2 || result.pages[0].method != RectificationMethod::CurvedUnwarp) {
            state.SkipWithError("the spread was not flattened into two pages");
            // The loop must be left after SkipWithError, which only marks the run as failed.
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_BookSingleCurvedPage(benchmark::State& state)
{
    useBenchThreads();
    const Prepared& p = curvedPage();
    const SinglePageRectificationEngine engine(QStringLiteral("/nonexistent-models"), p.segmenter);
    for (auto _ : state) {
        const SinglePageRectificationResult result = engine.rectify(p.scene.photo, false, nullptr);
        if (!result.isReliableSinglePage()) {
            state.SkipWithError("the curved page was not flattened");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

// The text-line unwarp alone: a 12-MP page whose boundary is known.
void BM_BookTextLineUnwarp(benchmark::State& state)
{
    useBenchThreads();
    const Prepared& p = curvedPage();
    // Looking up the instance and fitting the boundary happen once, ahead of the loop, so that
    // only the unwarp is timed.
    const doc::vision::PageInstance instance = p.segmenter->instancesFor(kTwelveMegapixels).value(0);
    const SinglePageBoundaryFit fit = fitSinglePageBoundary(instance, kTwelveMegapixels, {});
    if (!fit.error.isEmpty()) {
        state.SkipWithError("no boundary");
        return;
    }
    for (auto _ : state) {
        // A fresh mapping for each iteration keeps one run from reusing the output of the one
        // before.
        GeometryMapping mapping;
        benchmark::DoNotOptimize(unwarpPageWithBoundary(p.scene.photo, fit.region.boundary, nullptr, &mapping));
    }
}

} // namespace

// Wall-clock time is used because OpenCV may spread the work over several threads, which the main
// thread's CPU time would not show. The minimum of three seconds gives slow iterations a chance to
// repeat.
BENCHMARK(BM_BookSpreadIntoTwoPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BookSingleCurvedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BookTextLineUnwarp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

#include "doc-imaging/unwarp/boundary_map.h"
#include "doc-imaging/unwarp/text_line_analysis.h"

namespace {

// Makes an undistorted outline whose output size equals its input size. Top and bottom run left to
// right and the sides run top to bottom, so neighbouring edges share their corner points.
DocumentUnwarpBoundary rectangleBoundary(const QSize& size)
{
    DocumentUnwarpBoundary b;
    // The last pixel is at width - 1, and dividing by 63 puts the 64th point exactly on it: for a
    // width of 1900, the top edge ends at x = 1899.
    const double w = size.width() - 1;
    const double h = size.height() - 1;
    for (int i = 0; i < 64; ++i) {
        b.top.append(QPointF(w * i / 63, 0));
        b.bottom.append(QPointF(w * i / 63, h));
    }
    for (int i = 0; i < 48; ++i) {
        b.left.append(QPointF(0, h * i / 47));
        b.right.append(QPointF(w, h * i / 47));
    }
    b.outputSize = size;
    return b;
}

void BM_BookBoundaryMap(benchmark::State& state)
{
    useBenchThreads();
    const DocumentUnwarpBoundary b = rectangleBoundary(QSize(1900, 2640));
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::makeBoundaryMap(b));
    }
}

void BM_BookGridGuidedMap(benchmark::State& state)
{
    useBenchThreads();
    const DocumentUnwarpBoundary b = rectangleBoundary(QSize(1900, 2640));
    // One node per grid point, 97 rows by 65 columns, each holding an x, y pair of floats.
    cv::Mat grid(97, 65, CV_32FC2);
    for (int i = 0; i < 97; ++i) {
        for (int j = 0; j < 65; ++j) {
            const float x = 2.0f * j / 64 - 1.0f;
            const float y = 2.0f * i / 96 - 1.0f;
            // Nodes span -1 to 1 in both directions, so column 48 has x = 0.5 and row 48 has y =
            // 0. There the vertical shift is 0.01 * sin(1.5), about 0.01. The factor 1 - y * y
            // brings it to zero in the first and last rows, so the bend leaves the top and bottom
            // edges in place.
            grid.at<cv::Point2f>(i, j) = cv::Point2f(x, y + 0.01f * std::sin(3.0f * x) * (1.0f - y * y));
        }
    }
    for (auto _ : state) {
        bool used = false;
        benchmark::DoNotOptimize(detail::makeGridGuidedBoundaryMap(grid, b, nullptr, &used));
        // A refused grid would mean the time does not describe grid-guided mapping, so the run is
        // marked as failed.
        if (!used) {
            state.SkipWithError("grid refused");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_BookBoundaryMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BookGridGuidedMap)->Unit(benchmark::kMillisecond)->UseRealTime();
