// The shipped models through the program's own inference path: page
// instance segmentation of a 12-megapixel camera photograph (scaling, the
// network, decoding and the full-size masks), and automatic orientation of
// a scanned page (views, tensors and six classifier runs). The inference
// thread count is the program's (AppConfig), shown as a counter.

#include "doc-domain/config/app_config.h"
#include "doc-imaging/orientation/auto_orient.h"
#include "doc-imaging/tests/realistic_scenes.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-recognition/tests/ocr_sample_pages.h"

#include <benchmark/benchmark.h>

using namespace doc::imaging::testing;

namespace {

const QString kRoot = QStringLiteral(QUILLO_TEST_SOURCE_DIR "/models/shipped");

const QImage& twelveMegapixelPhoto()
{
    static const QImage photo = [] {
        RealisticScene scene;
        scene.imageSize = QSize(4000, 3000);
        return makeRealisticPhoto(rotatedRect(2000, 1500, 1800, 2500, 4.0), scene);
    }();
    return photo;
}

// Argument 1: performance variant (input 512); 0: quality variant (640).
void BM_SegmentPhoto(benchmark::State& state)
{
    doc::vision::RtmdetPageInstanceSegmenter segmenter(kRoot, state.range(0) != 0);
    const QImage& photo = twelveMegapixelPhoto();
    for (auto _ : state) {
        const doc::vision::PageInstanceResult result = segmenter.segment(photo, nullptr);
        if (result.status != doc::vision::PageInstanceStatus::Ok) {
            state.SkipWithError("segmentation failed");
            break;
        }
        benchmark::DoNotOptimize(result.pages);
    }
    state.counters["threads"] = AppConfig::instance().inferenceThreads();
}

// Argument: page width in pixels of an A4 page (2480: 300 dpi; 1240: 150 dpi).
void BM_AutoOrient(benchmark::State& state)
{
    const AutoOrient orient(kRoot, nullptr);
    const QImage page = orient.rotateImage(
        quillo::testing::reportPage().scaledToWidth(int(state.range(0)), Qt::SmoothTransformation), 90);
    benchmark::DoNotOptimize(orient.detect(page, AutoOrient::ModelOnly));
    for (auto _ : state) {
        const AutoOrientResult result = orient.detect(page, AutoOrient::ModelOnly);
        if (result.method != QStringLiteral("model")) {
            state.SkipWithError("orientation failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["threads"] = AppConfig::instance().inferenceThreads();
}

} // namespace

BENCHMARK(BM_SegmentPhoto)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoOrient)->Arg(2480)->Arg(1240)->Unit(benchmark::kMillisecond)->UseRealTime();
