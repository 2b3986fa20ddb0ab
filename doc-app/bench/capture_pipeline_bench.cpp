// One capture job through its mode's pipeline on the worker, as the capture
// coordinator runs it: a 12-megapixel photograph of a flat sheet and a
// photograph of an open book. The label holds a digest of the page's pixels. OpenCV gets the threads given with
// --threads=N (default 2); pin the process to as many cores.

#include "doc-app/capture/capture_pipeline.h"
#include "doc-imaging/cv_engine.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/vision/page_instance_segmenter_factory.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <benchmark/benchmark.h>

namespace {

using namespace doc::imaging::testing;

const QString& modelsRoot()
{
    static const QString root = QStringLiteral(QUILLO_TEST_MODELS_DIR);
    return root;
}

// A 4000 x 3000 photograph of a text page lying slightly turned on a desk.
const QImage& sheetPhoto()
{
    static const QImage photo = [] {
        SceneOptions options;
        options.imageSize = QSize(4000, 3000);
        options.shadow = true;
        return makePagePhoto(rotatedRect(2000, 1500, 1900, 2690, 3.0), options);
    }();
    return photo;
}

CaptureJobRequest cameraRequest(CaptureMode mode, const QImage& image)
{
    CaptureJobRequest request;
    request.mode = static_cast<int>(mode);
    request.image = image;
    request.applyColorMode = true;
    request.colorMode = 8;
    request.postProcess.qualityCheck = false;
    request.modelsRoot = modelsRoot();
    request.timeoutMs = 0;
    return request;
}

// The start of a SHA-1 of the page's pixels: a change meant only to be faster
// must leave it as it was.
std::string pixelDigest(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(image.format()) + ' ' + QByteArray::number(image.width()) + 'x'
                 + QByteArray::number(image.height()));
    const qsizetype rowBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y) {
        hash.addData(QByteArrayView(image.constScanLine(y), rowBytes));
    }
    return "pixels " + hash.result().toHex().left(12).toStdString();
}

void run(benchmark::State& state, const CaptureJobRequest& request,
         const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& segmenter = nullptr)
{
    CvEngine::setThreadCount(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const CaptureJobResult result = processCaptureJob(1, request, std::make_shared<CaptureTaskState>(), segmenter);
        if (result.status != 0 || result.pages.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("status %1: %2").arg(result.status).arg(result.message)));
            break;
        }
        benchmark::DoNotOptimize(result.pages.first().image.constBits());
        state.counters["pages"] = static_cast<double>(result.pages.size());
        state.counters["pageWidth"] = result.pages.first().image.width();
        state.counters["pageHeight"] = result.pages.first().image.height();
        state.SetLabel(pixelDigest(result.pages.first().image));
    }
}

// The flat single-sheet mode: page geometry (skipped while its model is
// missing), orientation by text, colour optimisation and the page checks.
void BM_FlatSheetDocumentMode(benchmark::State& state)
{
    run(state, cameraRequest(CaptureMode::Document, sheetPhoto()));
}

// The same sheet in the ID-card mode: found and cut out along its physical
// edges without a model (detector, planar crop), then oriented and
// colour-optimised. The flat single-sheet mode has no such model-free crop.
void BM_IdCardModeDetectCropEnhance(benchmark::State& state)
{
    run(state, cameraRequest(CaptureMode::IdCard, sheetPhoto()));
}

// An open book, both pages found by the installed page instance model (its
// accurate variant, or with 1 its performance one), flattened, cleaned and
// colour-optimised.
void BM_CurvedBookSpread(benchmark::State& state)
{
    static const BookScene scene = makeBookSpreadScene(QSize(4000, 3000));
    const auto segmenter = doc::vision::createPageInstanceSegmenter(modelsRoot(), state.range(1) != 0);
    CaptureJobRequest request = cameraRequest(CaptureMode::Book, scene.photo);
    request.postProcess.autoCrop = false;
    run(state, request, segmenter);
}

} // namespace

BENCHMARK(BM_FlatSheetDocumentMode)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_IdCardModeDetectCropEnhance)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurvedBookSpread)->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
