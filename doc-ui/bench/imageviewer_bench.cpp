// The page canvas on the GUI thread: how long one repaint of the viewport
// takes at each zoom, and how long the GUI thread is kept busy while the
// display pixmap of a 4000 x 3000 page is re-rendered for a new zoom (the
// scaling itself runs on the thread pool).
//
// Build and run (benchmarks are not part of the test suite):
//   QUILLO_BUILD_DIR=build-bench QUILLO_CMAKE_ARGS=-DQUILLO_BUILD_BENCHMARKS=ON \
//       bash scripts/build.sh doc-ui-bench && taskset -c 2 build-bench/bin/doc-ui-bench

#include "doc-ui/widgets/imageviewer.h"
#include "resources/resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

QImage makePage()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb((x * 7 + y * 3) & 0xFF, ((x * 13) ^ (y * 5)) & 0xFF, (x + y * 11) & 0xFF);
        }
    }
    return image;
}

class Canvas {
public:
    Canvas()
    {
        doc::resources::ensureResourcesLinked();
        viewer.resize(1280, 800);
        viewer.show();
        viewer.setImage(makePage());
        settle();
    }

    void wheel(int notches)
    {
        const QPoint at = viewer.viewport()->rect().center();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(QPointF(at), QPointF(viewer.viewport()->mapToGlobal(at)), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(viewer.viewport(), &event);
        }
    }

    // Zoom near `scale`, from 100 % with whole wheel notches.
    void zoomTo(double scale)
    {
        viewer.zoomReset();
        wheel(static_cast<int>(std::lround(std::log(scale) / std::log(1.08))));
    }

    // Runs the event loop until the display pixmap stops changing; returns
    // the longest single pass of the loop (the longest the GUI thread was
    // busy without returning to it).
    double settle(double* busyMs = nullptr)
    {
        QElapsedTimer total;
        total.start();
        double longest = 0;
        double busy = 0;
        QSize last = viewer.displayPixmapSize();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 200 && total.elapsed() < 5000) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double ms = pass.nsecsElapsed() / 1e6;
            longest = std::max(longest, ms);
            // Idle passes only poll; what counts is the work the page does.
            if (ms > 0.05) {
                busy += ms;
            }
            if (viewer.displayPixmapSize() != last) {
                last = viewer.displayPixmapSize();
                quiet.restart();
            }
        }
        if (busyMs) {
            *busyMs = busy;
        }
        return longest;
    }

    ImageViewer viewer;
};

Canvas& canvas()
{
    static Canvas instance;
    return instance;
}

double zoomFor(const benchmark::State& state)
{
    return state.range(0) / 100.0;
}

void BM_RepaintAtZoom(benchmark::State& state)
{
    Canvas& c = canvas();
    c.zoomTo(zoomFor(state));
    c.settle();
    for (auto _ : state) {
        c.viewer.viewport()->repaint();
    }
    state.counters["zoom_percent"] = c.viewer.zoomPercent();
    state.counters["pixmap_width"] = c.viewer.displayPixmapSize().width();
}

// One zoom step to the given zoom and everything the GUI thread does until
// the new display pixmap is drawn; the scaling itself is on the pool.
void BM_RerenderAtZoom(benchmark::State& state)
{
    Canvas& c = canvas();
    double worstStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Start 25 % away so every round really re-renders.
        c.zoomTo(zoomFor(state) * 1.25);
        c.settle();
        state.ResumeTiming();
        QElapsedTimer step;
        step.start();
        c.wheel(-3);
        const double wheelMs = step.nsecsElapsed() / 1e6;
        double busy = 0;
        const double stall = std::max(wheelMs, c.settle(&busy));
        worstStall = std::max(worstStall, stall);
        state.SetIterationTime((wheelMs + busy) / 1000.0);
    }
    state.counters["longest_stall_ms"] = worstStall;
    state.counters["zoom_percent"] = c.viewer.zoomPercent();
}

constexpr int kZooms[] = {10, 20, 50, 100, 200, 400, 1000};

void zoomArguments(benchmark::internal::Benchmark* b)
{
    for (int zoom : kZooms) {
        b->Arg(zoom);
    }
}

BENCHMARK(BM_RepaintAtZoom)->Apply(zoomArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RerenderAtZoom)->Apply(zoomArguments)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
