// throwaway experiment 4: interleaved A/B session variants on the recogniser, bit-equality check
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/core_onnx_text_detector.h"
#include "doc-convert-core/ocr/ocr_recognition.h"
#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-recognition/tests/ocr_sample_pages.h"
#include <onnxruntime_cxx_api.h>
#include <QImage>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <time.h>

using namespace doc::convert;
namespace {
// CPU time of the calling thread only, in milliseconds: 2 s and 500000000 ns give 2500. Work done
// on other threads would not be counted, which is why makeSession asks for one thread.
double cpuMs() { timespec ts; clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts); return ts.tv_sec*1e3+ts.tv_nsec/1e6; }

// Builds a session from a variant string searched for keywords, so they combine: "daz+noarena"
// sets both options. A string with no keyword, such as "base", gives a single-threaded session
// with all graph optimisations.
std::unique_ptr<Ort::Session> makeSession(Ort::Env& env, const std::string& path, const std::string& v)
{
    Ort::SessionOptions so; so.SetIntraOpNumThreads(1); so.SetInterOpNumThreads(1);
    if (v.find("daz") != std::string::npos) so.AddConfigEntry("session.set_denormal_as_zero", "1");
    if (v.find("nopattern") != std::string::npos) so.DisableMemPattern();
    if (v.find("noarena") != std::string::npos) so.DisableCpuMemArena();
    if (v.find("ext") != std::string::npos) so.SetGraphOptimizationLevel(ORT_ENABLE_EXTENDED); else so.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
    if (v.find("seqexec") != std::string::npos) so.SetExecutionMode(ORT_SEQUENTIAL);
    return std::make_unique<Ort::Session>(env, path.c_str(), so);
}

// Compares two session variants, named by the environment variables A and B, on the text lines
// detected in the first sample page. Inputs are prepared once, so both variants run on the same
// buffers.
void BM_Exp4(benchmark::State& state)
{
    const QImage& image = quillo::testing::ocrSamplePages().front().image;
    PageImage page = quillo::testing::pageImageOf(image);
    ModelLocator locator(QString::fromUtf8(QUILLO_TEST_MODELS_DIR).toStdWString(), 1);
    auto rec = locator.locate(ModelKind::ocr_recognition);
    CoreOnnxTextDetector detector; InferenceOptions o; o.intraOpThreads = 1; detector.initialize(locator, o);
    std::vector<TextRegion> regions; TextDetectionOptions dopt; dopt.binaryThreshold=0.3; dopt.boxThreshold=0.5; dopt.maxCandidates=1000;
    detector.detect(page, &regions, dopt);
    cv::Mat src = pageImageToRgbRaster(page);
    std::vector<std::vector<float>> inputs; std::vector<int> widths;
    // Each line keeps its own tensor width, and widths[i] must stay paired with inputs[i]: a width
    // of 320 means 3 * 48 * 320 = 46080 floats.
    for (auto& reg : regions) { cv::Mat c = cropTextRegion(src, reg); int w = recognitionTensorWidth(c); widths.push_back(w); inputs.push_back(prepareRecognitionInput(c,3,48,w)); }
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "x");
    auto memInfo = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::string va = std::getenv("A") ? std::getenv("A") : "base";
    std::string vb = std::getenv("B") ? std::getenv("B") : "daz";
    const std::string path = QString::fromStdWString(rec.modelPath).toStdString();
    for (auto _ : state) {
        auto a = makeSession(env, path, va), b = makeSession(env, path, vb);
        std::vector<double> ta, tb; bool identical = true; double maxdiff = 0;
        for (int round = 0; round < 6; ++round) {
            // The variants alternate within each round, so slow drift in machine speed falls on
            // both.
            for (int which = 0; which < 2; ++which) {
                Ort::Session& s = which ? *b : *a;
                auto inName = s.GetInputNameAllocated(0, Ort::AllocatorWithDefaultOptions());
                auto outName = s.GetOutputNameAllocated(0, Ort::AllocatorWithDefaultOptions());
                // These pointers belong to inName and outName, which must live until the runs are
                // done.
                const char* in[] = {inName.get()}; const char* out[] = {outName.get()};
                double c0 = cpuMs();
                std::vector<std::vector<float>> outs;
                for (size_t i = 0; i < inputs.size(); ++i) {
                    int64_t shape[4] = {1,3,48,widths[i]};
                    // The tensor uses the input buffer in place, without a copy.
                    auto t = Ort::Value::CreateTensor<float>(memInfo, inputs[i].data(), inputs[i].size(), shape, 4);
                    auto r = s.Run(Ort::RunOptions{nullptr}, in, &t, 1, out, 1);
                    // Outputs are kept in round 0 only. The copying falls inside the timed span,
                    // for both variants alike.
                    if (round == 0) { auto n = r[0].GetTensorTypeAndShapeInfo().GetElementCount(); const float* d = r[0].GetTensorData<float>(); outs.emplace_back(d, d+n); }
                }
                (which ? tb : ta).push_back(cpuMs() - c0);
                // Static so that A's outputs are still there when B's turn comes in the same
                // round.
                static std::vector<std::vector<float>> first;
                if (round == 0 && which == 0) first = outs;
                // The byte comparison is stricter than maxdiff: 0.0 against -0.0 gives identical=0
                // with maxdiff=0.
                if (round == 0 && which == 1) for (size_t i = 0; i < outs.size(); ++i) { if (outs[i].size() != first[i].size() || memcmp(outs[i].data(), first[i].data(), outs[i].size()*4)) identical = false; for (size_t k = 0; k < std::min(outs[i].size(), first[i].size()); ++k) maxdiff = std::max(maxdiff, (double)std::abs(outs[i][k]-first[i][k])); }
            }
        }
        // With six rounds the median is element 3 of the sorted times, the upper of the middle
        // two: 10, 11, 12, 13, 14, 20 gives 13.
        std::sort(ta.begin(), ta.end()); std::sort(tb.begin(), tb.end());
        fprintf(stderr, "A=%s median=%.1f min=%.1f | B=%s median=%.1f min=%.1f | identical=%d maxdiff=%g\n", va.c_str(), ta[ta.size()/2], ta[0], vb.c_str(), tb[tb.size()/2], tb[0], identical, maxdiff);
    }
}
// The benchmark's own figure spans session creation and both variants together; the comparison is
// in the stderr line.
BENCHMARK(BM_Exp4)->Iterations(1)->Unit(benchmark::kMillisecond);
}
