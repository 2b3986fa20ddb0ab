// The shipped models through the program's own inference path: page
// instance segmentation of a 12-megapixel camera photograph (scaling, the
// network, decoding and the full-size masks), and automatic orientation of
// a scanned page (views, tensors and six classifier runs). The inference
// thread count is the program's (AppConfig), shown as a counter; on fewer
// than five processors the automatic profile gives one thread, and a
// settings file under XDG_CONFIG_HOME (Quillo/QuilloTool.ini,
// [inference] resourceProfile=2) gives two, as the preferences do.
// Layout regions and table cells of an A4 page run as the conversion core
// runs them, at two inference threads, and the page's ruled grids. The page
// geometry of the 12-megapixel photograph is what a document-mode shot
// costs: orientation, the geometry network and the rendered flat page. One
// straightening pass of an A4 page at 300 dpi, the size a flattened
// 12-megapixel shot leaves (contract, network, enlarged field, remap).
// The finger mask of a book page of that size: the sharpened proxy and the
// hand-occlusion network, the book clean-up's share that runs on every page.
// The book clean-up of that page with a finger over its margin: the three
// clean-up models, the paper colour and the composite (the whole of it
// needs the hand model shipped too), its two proxies of the page, and the
// content and repair networks alone through the program's model runner.

#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/layout/core_onnx_layout_detector.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"
#include "doc-domain/config/app_config.h"
#include "doc-imaging/book/finger_removal.h"
#include "doc-imaging/document_straightener.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/orientation/auto_orient.h"
#include "doc-imaging/tests/layout_sample_page.h"
#include "doc-imaging/tests/realistic_scenes.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-recognition/tests/ocr_sample_pages.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <opencv2/imgproc.hpp>

using namespace doc::imaging::testing;

namespace {

const QString kRoot = QStringLiteral(QUILLO_TEST_SOURCE_DIR "/models/shipped");

// QUILLO_SHIPPED_MODELS_DIR names another models root for the book clean-up
// and the page geometry (candidate graphs, or one with a stand-in for a model
// not shipped yet).
QString candidateRoot()
{
    const QString other = qEnvironmentVariable("QUILLO_SHIPPED_MODELS_DIR");
    return other.isEmpty() ? kRoot : other;
}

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

// Argument: network runs, 1 (one look) or 2 (the second look at the page cut out).
void BM_PageGeometry(benchmark::State& state)
{
    const QImage& photo = twelveMegapixelPhoto();
    doc::imaging::PageGeometryOptions options;
    options.secondLook = state.range(0) == 2;
    for (auto _ : state) {
        const doc::imaging::PageGeometryOutput flat =
            doc::imaging::applyPageGeometry(photo, candidateRoot(), false, options);
        if (flat.status != doc::imaging::PageGeometryApplied) {
            state.SkipWithError(flat.message.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(flat.image);
        state.counters["model_ms"] = double(flat.inferenceMs);
        state.counters["orientation_ms"] = double(flat.orientationMs);
        state.counters["looks"] = double(flat.looks);
    }
    state.counters["threads"] = AppConfig::instance().inferenceThreads();
}

doc::convert::ModelLocator shippedLocator()
{
    return doc::convert::ModelLocator((kRoot + QStringLiteral("/ONNX")).toStdWString(), 1);
}

doc::convert::InferenceOptions twoThreads()
{
    doc::convert::InferenceOptions options;
    options.intraOpThreads = 2;
    return options;
}

// Argument: page width in pixels of an A4 page (the drawn page is scaled to it).
void BM_LayoutRegions(benchmark::State& state)
{
    doc::convert::CoreOnnxLayoutDetector layout;
    if (layout.initialize(shippedLocator(), twoThreads()).code != 0) {
        state.SkipWithError("layout model unavailable");
        return;
    }
    const QImage image = quillo::testing::drawnLayoutPage().image.scaledToWidth(int(state.range(0)),
                                                                                Qt::SmoothTransformation);
    doc::convert::PageImage page = quillo::testing::pageImageOf(image);
    page.dpiX = page.dpiY = 150.0 * image.width() / 1240.0;
    std::vector<doc::convert::LayoutRegion> regions;
    for (auto _ : state) {
        if (layout.detect(page, &regions).code != 0) {
            state.SkipWithError("layout detection failed");
            break;
        }
        benchmark::DoNotOptimize(regions);
    }
    state.counters["regions"] = double(regions.size());
}

// The ruled table of the drawn A4 page (150 dpi) through the cell detector's
// path: crop, network, grid; no OCR.
void BM_TableCells(benchmark::State& state)
{
    doc::convert::CoreOnnxTableRecognizer tables;
    if (tables.initialize(shippedLocator(), twoThreads()).code != 0) {
        state.SkipWithError("table models unavailable");
        return;
    }
    const quillo::testing::DrawnLayoutPage drawn = quillo::testing::drawnLayoutPage();
    doc::convert::PageImage page = quillo::testing::pageImageOf(drawn.image);
    page.dpiX = page.dpiY = 150.0;
    doc::convert::LayoutRegion region;
    region.type = "table";
    region.bbox = {drawn.table.x() - 6, drawn.table.y() - 6, drawn.table.width() + 12, drawn.table.height() + 12};
    region.confidence = 0.9;
    std::vector<doc::convert::RecognizedTable> found;
    for (auto _ : state) {
        if (tables.recognize(page, {region}, nullptr, &found).code != 0 || found.size() != 1) {
            state.SkipWithError("table not read");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["cells"] = found.empty() ? 0.0 : double(found[0].cells.size());
}

// Argument: page width in pixels of the drawn A4 page. The page's ruled
// grids, which the analysis takes into the layout's regions as tables.
void BM_RuledGrids(benchmark::State& state)
{
    const QImage image = quillo::testing::drawnLayoutPage().image.scaledToWidth(int(state.range(0)),
                                                                                Qt::SmoothTransformation);
    doc::convert::PageImage page = quillo::testing::pageImageOf(image);
    page.dpiX = page.dpiY = 150.0 * image.width() / 1240.0;
    std::vector<doc::convert::Box> grids;
    for (auto _ : state) {
        grids = doc::convert::findRuledGrids(page);
        benchmark::DoNotOptimize(grids);
    }
    state.counters["grids"] = double(grids.size());
}


// The report page at 300 dpi on cream paper, a finger over its left margin.
const QImage& heldBookPage()
{
    static const QImage page = [] {
        QImage image = quillo::testing::reportPage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(image.rect(), QColor(236, 226, 200));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(214, 158, 128));
        painter.drawRoundedRect(QRectF(-120, 800, 760, 200), 100, 100);
        return image;
    }();
    return page;
}

void BM_BookCleanup(benchmark::State& state)
{
    const QImage& page = heldBookPage();
    // The program keeps its sessions: the first call's loading is not timed.
    benchmark::DoNotOptimize(doc::imaging::cleanupBookPage(page, page, candidateRoot()));
    for (auto _ : state) {
        const doc::imaging::FingerRemovalResult result = doc::imaging::cleanupBookPage(page, page, candidateRoot());
        if (!result.message.isEmpty()) {
            state.SkipWithError("book clean-up models unavailable");
            break;
        }
        benchmark::DoNotOptimize(result.image);
    }
}

// Argument 1: the sharpened proxy the hand and content networks read; 0: the
// plain one the repair reads.
void BM_BookCleanupProxy(benchmark::State& state)
{
    const QImage& page = heldBookPage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc::imaging::detail::pageCleanupProxy(page, state.range(0) != 0));
    }
}

// Argument 0: the content network on the grey proxy; 1: the repair network.
void BM_BookCleanupNetwork(benchmark::State& state)
{
    namespace detail = doc::imaging::detail;
    const QDir folder(candidateRoot() + QStringLiteral("/ONNX/book_cleanup_v1"));
    cv::Mat input = detail::pageCleanupProxy(heldBookPage(), state.range(0) == 0);
    if (state.range(0) == 0) {
        cv::cvtColor(input, input, cv::COLOR_RGBA2GRAY);
    } else {
        // The repair paints where the fourth channel is 1: a finger-sized band.
        std::vector<cv::Mat> planes;
        cv::split(input, planes);
        planes[3].setTo(0.0f);
        planes[3](cv::Rect(0, 60, 90, 30)).setTo(1.0f);
        cv::merge(planes, input);
    }
    const bool content = state.range(0) == 0;
    const QString file = content ? QStringLiteral("page_content_v1.onnx") : QStringLiteral("page_repair_v1.onnx");
    const char* given = content ? "image_gray" : "image_and_mask";
    const char* answer = content ? "content_mask" : "repaired_rgba";
    try {
        for (auto _ : state) {
            benchmark::DoNotOptimize(detail::runCleanupModel(folder, file, given, input, answer, content ? 1 : 4));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_StraightenPage(benchmark::State& state)
{
    const QImage page = quillo::testing::reportPage().convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        const doc::imaging::DocumentStraightenResult result = doc::imaging::DocumentStraightener::process(page, 1, kRoot);
        if (result.status != 0) {
            state.SkipWithError("straightening failed");
            break;
        }
        benchmark::DoNotOptimize(result.image);
    }
    state.counters["threads"] = AppConfig::instance().inferenceThreads();
}

void BM_HandOcclusionMask(benchmark::State& state)
{
    const QImage page = quillo::testing::reportPage()
                            .scaled(2480, 3508, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB888);
    const QDir folder(candidateRoot() + QStringLiteral("/ONNX/book_cleanup_v1"));
    for (auto _ : state) {
        try {
            const cv::Mat proxy = doc::imaging::detail::pageCleanupProxy(page, true);
            benchmark::DoNotOptimize(doc::imaging::detail::runCleanupModel(
                folder, QStringLiteral("hand_occlusion_v1.onnx"), "image_rgba", proxy, "occlusion_mask", 1));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.counters["threads"] = AppConfig::instance().inferenceThreads();
}

} // namespace

BENCHMARK(BM_HandOcclusionMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StraightenPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BookCleanup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BookCleanupProxy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BookCleanupNetwork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayoutRegions)->Arg(1240)->Arg(2480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableCells)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RuledGrids)->Arg(1240)->Arg(2480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SegmentPhoto)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageGeometry)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoOrient)->Arg(2480)->Arg(1240)->Unit(benchmark::kMillisecond)->UseRealTime();
