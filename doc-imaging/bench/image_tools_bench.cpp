// The geometry tools, deskew, document enhancement and the combined colour
// adjustment on a 12-megapixel page (3000 x 4000, an A4 page at about
// 360 dpi) at two OpenCV threads, through the calls the editor makes.
//
// Each tool writes its result into fresh full-page buffers; on virtual
// machines where the first touch of every 4 KiB page traps to the
// hypervisor those faults alone cost hundreds of milliseconds (see
// BM_PageCopyBaseline). Run with GLIBC_TUNABLES=glibc.malloc.hugetlb=1 to
// measure the tools rather than the faults. The CPU column is the time of
// all threads together.

#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/tests/tool_fixtures.h"
#include "doc-imaging/tools/deskewer.h"
#include "doc-imaging/tools/document_enhance_tool.h"
#include "doc-imaging/tools/image_transform.h"
#include "doc-imaging/tools/page_split_merge.h"
#include "doc-imaging/tools/scan_cleanup_tool.h"
#include "doc-imaging/tools/transform_tool.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// A text page tilted by 3 degrees, with a dark scanner margin on the left.
const QImage& twelveMegapixelPage()
{
    static const QImage page = [] {
        QImage tilted = turnedPage(textPage(3000, 4000), 3.0).convertToFormat(QImage::Format_RGB32);
        QPainter(&tilted).fillRect(0, 0, 40, 4000, QColor(25, 25, 28));
        return tilted;
    }();
    return page;
}

void twoThreads()
{
    cv::setNumThreads(2);
}

// What one full-page copy costs on this machine right now, to read the other
// figures against when the machine is busy.
void BM_PageCopyBaseline(benchmark::State& state)
{
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.copy());
    }
}
BENCHMARK(BM_PageCopyBaseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Deskew(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(applyDeskewTool(page, {}, &mapping));
    }
}
BENCHMARK(BM_Deskew)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_QuickTransform(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    const QVariantMap params{{"commands", state.range(0) == 0 ? QStringList{"right90"} : QStringList{"flip-h"}}};
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(applyQuickTransform(QStringLiteral("quick-transform"), page, params, &mapping));
    }
    state.SetLabel(state.range(0) == 0 ? "right90" : "flip-h");
}
BENCHMARK(BM_QuickTransform)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_RotateCustom(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(applyQuickTransform(QStringLiteral("rotate-custom"), page, {{"angle", 7.0}}, &mapping));
    }
}
BENCHMARK(BM_RotateCustom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Crop(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(applyCropTool(page, {{"selection", QRectF(0.05, 0.05, 0.9, 0.9)}}, &mapping));
    }
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Resize(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    const char* modes[] = {"fit", "fill", "stretch"};
    const QVariantMap params{{"width", 2480}, {"height", 3508}, {"scaleMode", modes[state.range(0)]}};
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(applyResizeTool(page, params, &mapping));
    }
    state.SetLabel(modes[state.range(0)]);
}
BENCHMARK(BM_Resize)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_RemoveBorder(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(applyRemoveBorderTool(page, {}, &mapping));
    }
}
BENCHMARK(BM_RemoveBorder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_QuadrilateralWarp(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    const QPolygonF quad({{120, 90}, {2900, 160}, {2960, 3900}, {60, 3850}});
    for (auto _ : state) {
        GeometryMapping mapping;
        benchmark::DoNotOptimize(ImageTransform().warpQuadrilateral(page, quad, &mapping));
    }
}
BENCHMARK(BM_QuadrilateralWarp)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SplitAndMerge(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    for (auto _ : state) {
        GeometryMapping mapping;
        const QList<QImage> halves = splitPageImage(page, Qt::Vertical, 2000, &mapping);
        benchmark::DoNotOptimize(mergePageImages(halves[0], halves[1], Qt::Vertical, &mapping));
    }
}
BENCHMARK(BM_SplitAndMerge)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_DocumentEnhance(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    const char* modes[] = {"bw", "gray", "color"};
    const QVariantMap params{{"mode", modes[state.range(0)]}, {"removeBorder", false}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(applyDocumentEnhanceTool(QStringLiteral("document-enhance"), page, params));
    }
    state.SetLabel(modes[state.range(0)]);
}
BENCHMARK(BM_DocumentEnhance)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ColorAdjustCombo(benchmark::State& state)
{
    twoThreads();
    const QImage& page = twelveMegapixelPage();
    const ColorOptimizer optimizer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(optimizer.applyAdjustCombo(page, 20, 30, 20, 15, 1.0));
    }
}
BENCHMARK(BM_ColorAdjustCombo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
