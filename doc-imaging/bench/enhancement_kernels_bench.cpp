// The page kernels of the enhancement tools on a 12-megapixel scan (3000 x
// 4000, an A4 page at about 360 dpi) at two OpenCV threads.
//
// Every kernel converts the page into a fresh 36 MB matrix and its result
// into a fresh image. On virtual machines where each first touch of a 4 KiB
// page traps to the hypervisor, those faults alone can cost hundreds of
// milliseconds; run with GLIBC_TUNABLES=glibc.malloc.hugetlb=1 to see the
// kernels rather than the page faults. The CPU column is the time of all
// threads together: on a busy machine wall time over-states, and CPU / 2 is
// what two idle cores would need for the parallel parts.

#include "doc-imaging/src/opencv/auto_color_optimizer.h"
#include "doc-imaging/src/opencv/doc_head_mask.h"
#include "doc-imaging/src/opencv/doc_head_recolor.h"
#include "doc-imaging/src/opencv/punch_hole_fill.h"
#include "doc-imaging/src/opencv/scan_border_removal.h"
#include "doc-imaging/tests/official_document.h"
#include "doc-imaging/tools/watermark_tool.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Red head, rule and seal, body text, three punched holes, a dark margin on
// the left and a dark wedge in the top-right corner.
const QImage& twelveMegapixelPage()
{
    static const QImage page = [] {
        OfficialDocumentOptions options;
        options.size = cv::Size(3000, 4000);
        options.punchHoles = 3;
        options.leftMargin = 40;
        options.darkCorner = 260;
        return makeOfficialDocument(options).image;
    }();
    return page;
}

void twoThreads()
{
    cv::setNumThreads(2);
}

void BM_HoleFill(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    PunchHoleFillSettings settings;
    settings.minDiameter = 40;
    settings.maxDiameter = 160;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fillPunchHoles(page, settings));
    }
}
BENCHMARK(BM_HoleFill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BorderRemoval(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        // BorderRemover's default strength and its 3 % limits.
        benchmark::DoNotOptimize(removeScanBorder(page, static_cast<int>(BorderRemovalLevel::Adaptive), QSize(90, 120)));
    }
}
BENCHMARK(BM_BorderRemoval)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_AutoOptimizeColors(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(autoOptimizeColors(page));
    }
}
BENCHMARK(BM_AutoOptimizeColors)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_EnhanceColors(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(enhanceColors(page));
    }
}
BENCHMARK(BM_EnhanceColors)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_DocHeadMask(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildDocHeadMask(page, DocHeadRecolorOptions{}));
    }
}
BENCHMARK(BM_DocHeadMask)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_DocHeadRecolor(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(recolorDocHead(page, DocHeadRecolorOptions{}));
    }
}
BENCHMARK(BM_DocHeadRecolor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Tiled text, the default and most crowded layout.
void BM_WatermarkText(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    const QVariantMap params{{QStringLiteral("text"), QStringLiteral("内部资料 Harrowmere")}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(applyWatermarkTool(QStringLiteral("watermark"), page, params));
    }
}
BENCHMARK(BM_WatermarkText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A half-transparent logo repeated over the page.
void BM_WatermarkImage(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    QTemporaryDir dir;
    QImage logo(240, 120, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30, 255));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    logo.save(path);
    const QVariantMap params{{QStringLiteral("type"), QStringLiteral("image")},
                             {QStringLiteral("imagePath"), path},
                             {QStringLiteral("opacity"), 40}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(applyWatermarkTool(QStringLiteral("watermark"), page, params));
    }
}
BENCHMARK(BM_WatermarkImage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
