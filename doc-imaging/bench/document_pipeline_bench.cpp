// Blank-page analysis and the pixel work around the document pipeline models
// (contract sampling, enhancement rendering, straightening remap) on a
// 12-megapixel camera photograph. The models are the tiny stand-ins of
// tests/tools/make_test_models.py, so the figures are the page work, not a
// real network's inference time; QUILLO_BENCH_MODELS_DIR names a models
// root of trained graphs instead (ONNX/document_pipeline_v1 below it), to
// time them whole.

#include "doc-imaging/blank_page_analysis.h"
#include "doc-imaging/document_model_contract.h"
#include "doc-imaging/document_straightener.h"
#include "doc-imaging/smart_document_enhancer.h"
#include "doc-imaging/tests/realistic_scenes.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <opencv2/core/utility.hpp>

#include <cstring>
#include <vector>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

const QString kModels = QStringLiteral(QUILLO_TEST_BINARY_DIR "/doc-imaging-bench-models");

// A models root holding the stand-ins under the pipeline's file names.
const QString& modelRoot()
{
    static const QString root = [] {
        const QString trained = qEnvironmentVariable("QUILLO_BENCH_MODELS_DIR");
        if (!trained.isEmpty()) {
            return trained;
        }
        const QString generated = kModels + QStringLiteral("/generated");
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-imaging/tests/tools/make_test_models.py"), generated});
        python.waitForFinished(120000);
        const QString folder = kModels + QStringLiteral("/root/ONNX/document_pipeline_v1/");
        QDir().mkpath(folder);
        const std::pair<const char*, const char*> models[] = {
            {"illumination_pooled.onnx", "document_enhance_v1.onnx"},
            {"gate_negative.onnx", "black_level_gate_v1.onnx"},
            {"black_pooled.onnx", "black_level_map_v1.onnx"},
            {"straighten_sine.onnx", "page_straighten_v1.onnx"},
        };
        for (const auto& [standIn, name] : models) {
            QFile::remove(folder + QLatin1String(name));
            QFile::copy(generated + QStringLiteral("/pipeline/") + QLatin1String(standIn), folder + QLatin1String(name));
        }
        return kModels + QStringLiteral("/root");
    }();
    return root;
}

// 4000 x 3000: a busy page on light wood under uneven light, as a camera
// JPEG decodes (32-bit pixels), and the same pixels as RGB888.
const QImage& photo(bool packed)
{
    static const QImage decoded = [] {
        RealisticScene scene;
        scene.imageSize = QSize(4000, 3000);
        return makeRealisticPhoto(rotatedRect(2000, 1500, 2200, 2900, 2.0), scene);
    }();
    static const QImage rgb = decoded.convertToFormat(QImage::Format_RGB888);
    return packed ? rgb : decoded;
}

const QImage& whitePage()
{
    static const QImage page = [] {
        QImage image(3000, 4000, QImage::Format_RGB888);
        image.fill(QColor(246, 246, 244));
        return image;
    }();
    return page;
}

class TwoThreads {
public:
    TwoThreads()
        : m_saved(cv::getNumThreads())
    {
        cv::setNumThreads(2);
    }
    ~TwoThreads() { cv::setNumThreads(m_saved); }

private:
    int m_saved;
};

void BM_AnalyzeBlankPage(benchmark::State& state)
{
    const TwoThreads threads;
    const QImage& image = state.range(0) == 2 ? whitePage() : photo(state.range(0) == 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyzeBlankPage(image, 0));
    }
}

void BM_DownsizeAreaContract(benchmark::State& state)
{
    const TwoThreads threads;
    const detail::ContractRaster raster = detail::prepareContractRaster(photo(true));
    std::vector<doc::convert::InferenceTensor> inputs = detail::makeContractInputs();
    cv::Mat contract = detail::contractView(inputs.front());
    for (auto _ : state) {
        detail::downsizeAreaContract(raster.rgb, contract);
        benchmark::ClobberMemory();
    }
}

void BM_SmartEnhance(benchmark::State& state)
{
    const TwoThreads threads;
    const QString& root = modelRoot();
    const bool darken = state.range(0) != 0;
    // The program keeps its sessions: the first call's loading is not timed.
    benchmark::DoNotOptimize(SmartDocumentEnhancer::process(photo(false), root, darken));
    for (auto _ : state) {
        const SmartDocumentEnhanceResult result = SmartDocumentEnhancer::process(photo(false), root, darken);
        if (result.status != 0) {
            state.SkipWithError(result.message.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(result.image);
    }
}

void BM_Straighten(benchmark::State& state)
{
    const TwoThreads threads;
    const QString& root = modelRoot();
    for (auto _ : state) {
        const DocumentStraightenResult result = DocumentStraightener::process(photo(false), int(state.range(0)), root);
        if (result.status != 0) {
            state.SkipWithError(result.message.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(result.image);
    }
}

// The floor under every 12-megapixel result: allocating a fresh buffer and
// touching each of its pages once (on two threads, as the tools write
// them). On virtual machines whose page faults are slow this dominates the
// figures above.
void BM_FreshBuffer(benchmark::State& state)
{
    const TwoThreads threads;
    const size_t bytes = size_t(4000) * 3000 * size_t(state.range(0));
    for (auto _ : state) {
        std::vector<uchar> buffer;
        buffer.reserve(bytes);
        uchar* data = buffer.data();
        cv::parallel_for_(cv::Range(0, 3000), [&](const cv::Range& rows) {
            const size_t row = bytes / 3000;
            std::memset(data + size_t(rows.start) * row, 0, size_t(rows.end - rows.start) * row);
        });
        benchmark::DoNotOptimize(data);
    }
}

} // namespace

// Argument: bytes a pixel (3: RGB888, 4: RGBA8888, 8: a CV_32FC2 map).
BENCHMARK(BM_FreshBuffer)->Arg(3)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument 0: the photograph as decoded (RGB32); 1: as RGB888; 2: a white RGB888 page.
BENCHMARK(BM_AnalyzeBlankPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownsizeAreaContract)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: darkenText (the black-level gate and map run too).
BENCHMARK(BM_SmartEnhance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: passes.
BENCHMARK(BM_Straighten)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
