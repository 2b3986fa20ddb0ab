// The page canvas on the GUI thread: how long one repaint of the viewport
// takes at each zoom, and how long the GUI thread is kept busy while the
// display pixmap of a 4000 x 3000 page is re-rendered for a new zoom (the
// scaling itself runs on the thread pool).
//
// Build and run (benchmarks are not part of the test suite):
//   QUILLO_BUILD_DIR=build-bench QUILLO_CMAKE_ARGS=-DQUILLO_BUILD_BENCHMARKS=ON \
//       bash scripts/build.sh doc-ui-bench && taskset -c 4,5 build-bench/bin/doc-ui-bench
// Give it two cores: the display pixmap is scaled on the thread pool beside
// the GUI thread. The times are CPU time of the GUI thread, which a busy
// machine inflates less than wall time; the wall time of the longest pass is
// reported beside it.
// Give it two cores: the display pixmap is scaled on the thread pool, beside
// the GUI thread.

#include "doc-ui/widgets/imageviewer.h"
#include "resources/resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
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

// CPU time of the calling thread: on a busy machine the GUI thread's own
// work is what matters, not how long others kept it from running.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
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
    // the longest single pass of the loop in GUI-thread CPU time (the longest
    // the GUI thread worked without returning to the loop).
    double settle(double* busyMs = nullptr, double* longestWallMs = nullptr)
    {
        QElapsedTimer total;
        total.start();
        double longest = 0;
        double longestWall = 0;
        double busy = 0;
        QSize last = viewer.displayPixmapSize();
        QElapsedTimer quiet;
        quiet.start();
        // Quiet means no display change for 200 ms and no render in flight.
        const auto rendering = [this]() { return !viewer.findChildren<QFutureWatcherBase*>().isEmpty(); };
        while ((quiet.elapsed() < 200 || rendering()) && total.elapsed() < 20000) {
            QElapsedTimer wall;
            wall.start();
            const double before = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double ms = threadCpuMs() - before;
            longest = std::max(longest, ms);
            longestWall = std::max(longestWall, wall.nsecsElapsed() / 1e6);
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
        if (longestWallMs) {
            *longestWallMs = longestWall;
        }
        return longest;
    }

    ImageViewer viewer;
};

Canvas* sharedCanvas = nullptr;

// One canvas serves every case. It goes with the application object, as a
// widget must: a static one was destroyed at exit after it and crashed.
Canvas& canvas()
{
    if (!sharedCanvas) {
        sharedCanvas = new Canvas;
        qAddPostRoutine([] {
            delete sharedCanvas;
            sharedCanvas = nullptr;
        });
    }
    return *sharedCanvas;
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

// The first repaint after each zoom step, before any re-render.
void BM_RepaintAfterZoomStep(benchmark::State& state)
{
    Canvas& c = canvas();
    c.zoomTo(zoomFor(state));
    c.settle();
    int direction = 1;
    for (auto _ : state) {
        state.PauseTiming();
        c.wheel(direction);
        direction = -direction;
        state.ResumeTiming();
        c.viewer.viewport()->repaint();
    }
    state.counters["zoom_percent"] = c.viewer.zoomPercent();
}

// Doubling (or halving, at the lowest zooms) the zoom in nine wheel notches
// to arrive at the given zoom, and everything the GUI thread does until the
// new display pixmap is drawn. The scaling itself runs on the thread pool;
// what the GUI thread pays is the wheel steps, taking over the rendered
// pixmap and the repaints.
void BM_RerenderAtZoom(benchmark::State& state)
{
    Canvas& c = canvas();
    const double target = zoomFor(state);
    const bool zoomingOut = target <= 0.2;
    double worstPass = 0;
    double worstWall = 0;
    int rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.zoomTo(zoomingOut ? target * 2 : target / 2);
        c.settle();
        const QSize before = c.viewer.displayPixmapSize();
        state.ResumeTiming();
        const double start = threadCpuMs();
        c.wheel(zoomingOut ? -9 : 9);
        const double wheelMs = threadCpuMs() - start;
        double busy = 0;
        double wall = 0;
        worstPass = std::max({worstPass, wheelMs, c.settle(&busy, &wall)});
        worstWall = std::max(worstWall, wall);
        rendered += c.viewer.displayPixmapSize() != before ? 1 : 0;
        state.SetIterationTime((wheelMs + busy) / 1000.0);
    }
    state.counters["longest_pass_cpu_ms"] = worstPass;
    state.counters["longest_pass_wall_ms"] = worstWall;
    state.counters["rerendered"] = rendered;
    state.counters["zoom_percent"] = c.viewer.zoomPercent();
    state.counters["pixmap_width"] = c.viewer.displayPixmapSize().width();
}

constexpr int kZooms[] = {10, 20, 50, 100, 200, 400, 1000};

void zoomArguments(benchmark::internal::Benchmark* b)
{
    for (int zoom : kZooms) {
        b->Arg(zoom);
    }
}

BENCHMARK(BM_RepaintAtZoom)->Apply(zoomArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAfterZoomStep)->Apply(zoomArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RerenderAtZoom)->Apply(zoomArguments)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
