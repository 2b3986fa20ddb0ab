// Quad detection and planar cropping on a 12-megapixel camera photograph.

#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/planar_rect_cropper.h"
#include "doc-imaging/tests/realistic_scenes.h"

#include <benchmark/benchmark.h>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

struct Scene {
    QImage photo;
    QList<QPointF> preview;
};

// 4000 x 3000 photographs. Kind 0: a page under a shadow with a thumb over
// its right edge, tilted; kind 1: the same page seen at an angle; kind 2: a
// busy page on light wood under uneven light, decoded from a JPEG (32-bit
// pixels, as camera files load).
const Scene& twelveMegapixelScene(int kind)
{
    static const auto make = [](int sceneKind) {
        const Corners truth = sceneKind == 1
            ? Corners{QPointF(1250, 380), QPointF(2750, 400), QPointF(3120, 2740), QPointF(880, 2720)}
            : rotatedRect(2000, 1500, 1800, 2500, 4.0);
        Scene scene;
        if (sceneKind == 2) {
            RealisticScene realistic;
            realistic.imageSize = QSize(4000, 3000);
            scene.photo = makeRealisticPhoto(truth, realistic);
        } else {
            SceneOptions options;
            options.imageSize = QSize(4000, 3000);
            options.shadow = true;
            options.thumbSide = 1;
            scene.photo = makePagePhoto(truth, options);
        }
        const QPolygonF quad = DocumentDetector().detectDocument(scene.photo);
        scene.preview = QList<QPointF>(quad.begin(), quad.end());
        return scene;
    };
    static const Scene scenes[] = {make(0), make(1), make(2)};
    return scenes[kind];
}

void BM_DetectDocument(benchmark::State& state)
{
    const Scene& scene = twelveMegapixelScene(int(state.range(0)));
    const DocumentDetector detector;
    for (auto _ : state) {
        benchmark::DoNotOptimize(detector.detectDocument(scene.photo));
    }
}

void BM_CropPlanarRect(benchmark::State& state)
{
    const Scene& scene = twelveMegapixelScene(int(state.range(0)));
    PlanarRectCropOptions options;
    options.previewQuad = scene.preview;
    options.detectWhenNoQuad = false;
    for (auto _ : state) {
        const PlanarRectCropResult result = cropPlanarRect(scene.photo, options);
        if (result.image.isNull()) {
            state.SkipWithError("crop failed");
            break;
        }
        benchmark::DoNotOptimize(result.image);
    }
}

void BM_DetectAndCrop(benchmark::State& state)
{
    const Scene& scene = twelveMegapixelScene(int(state.range(0)));
    for (auto _ : state) {
        const QList<QPolygonF> quads = detectDocumentCorners(scene.photo, 0, false);
        PlanarRectCropOptions options;
        options.detectWhenNoQuad = false;
        if (!quads.isEmpty()) {
            options.previewQuad = QList<QPointF>(quads.first().begin(), quads.first().end());
        }
        benchmark::DoNotOptimize(cropPlanarRect(scene.photo, options));
    }
}

} // namespace

// Argument 0: tilted page (deskew branch); 1: page seen at an angle
// (perspective branch); 2: JPEG photograph of a page on light wood.
BENCHMARK(BM_DetectDocument)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropPlanarRect)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectAndCrop)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

