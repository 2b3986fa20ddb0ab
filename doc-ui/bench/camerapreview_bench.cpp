// The camera capture page over the simulated document camera:
// - preview: frames shown per second while a 1920 x 1080 stream at 30 fps
//   runs with the live outline analysis of the ID card mode (the flat page
//   analyzer) and of the flat sheet mode;
// - shutter: wall time from the shutter press until the processed page of a
//   12-megapixel (4000 x 3000) still is in the queue.
// A still is taken at the size the preview streams, so the shutter runs
// with the camera streaming 4000 x 3000 at 5 fps, as 12-megapixel document
// cameras do.
//
// Build and run (benchmarks are not part of the test suite):
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 \
//     scripts/bench.sh doc-ui-bench --benchmark_filter=CameraPage --benchmark_repetitions=3
// Pin it (taskset -c) and repeat it: the analysis and the capture job run on
// pools beside the GUI thread. QUILLO_BENCH_LOG=1 with QUILLO_CAMERA_PERF=1
// prints where the frame time goes. The shutter run also reports the
// process's peak resident size during the shots, its resident size once the
// queue has settled and after the page was left.

#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/config/app_config.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-integration/camera/backends/fake_camera_platform.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"
#include "resources/resources.h"
#include "testing/process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

namespace {

using namespace doc::integration;

QImage deskWithSheet(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(70, 74, 80));
    QPainter painter(&image);
    const QRect sheet(size.width() / 5, size.height() / 8, size.width() * 3 / 5, size.height() * 3 / 4);
    painter.fillRect(sheet, QColor(245, 245, 240));
    for (int line = 0; line < 12; ++line) {
        painter.fillRect(sheet.left() + sheet.width() / 10, sheet.top() + sheet.height() / 14 * (line + 1),
                         sheet.width() * 6 / 10, qMax(2, sheet.height() / 90), QColor(40, 40, 40));
    }
    return image;
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Rig {
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository;
    std::unique_ptr<CameraCapturePage> page;

    Rig(int mode, const QSize& stream, float fps)
    {
        doc::resources::ensureResourcesLinked();
        qputenv("QUILLO_CAMERA_BACKEND", "fake");
        qputenv("QUILLO_CAMERA_PREVIEW_PATH", "image");
        FakeCameraSetup camera;
        camera.nativeId = "/dev/video-bench";
        camera.description = QStringLiteral("Bench Document Camera");
        camera.videoFormats = {CameraVideoFormat{stream, std::min(5.0f, fps), fps, QVideoFrameFormat::Format_Jpeg}};
        camera.photoResolutions = {QSize(4000, 3000)};
        camera.source = deskWithSheet(QSize(4000, 3000));
        FakeCameraRig::instance().setDevices({camera});
        AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), dir.filePath(QStringLiteral("out")));
        store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral("assets")), nullptr, 512LL << 20, 8, 512LL << 20);
        repository = std::make_shared<doc::app::CaptureSessionRepository>(dir.filePath(QStringLiteral("sessions")),
                                                                          store, nullptr);
        repository->setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
        page = std::make_unique<CameraCapturePage>(nullptr, repository);
        page->setCaptureMode(mode);
        page->resize(1600, 900);
        page->show();
        const auto ready = [&] {
            return page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"))->isEnabled()
                   && !page->workspacePanel()->cameraFrame().isNull();
        };
        spinUntil(ready, 20000);
    }
};

void runPreview(benchmark::State& state, int mode)
{
    Rig rig(mode, QSize(1920, 1080), 30.0f);
    int frames = 0;
    QObject::connect(rig.page->cameraService(), &CameraCaptureService::frameReady, rig.page.get(),
                     [&frames] { ++frames; });
    double seconds = 0.0;
    for (auto _ : state) {
        frames = 0;
        QElapsedTimer timer;
        timer.start();
        spinUntil([&] { return timer.elapsed() >= 3000; }, 4000);
        seconds = timer.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["shown_fps"] = frames / seconds;
    }
    state.counters["outlines"] = double(rig.page->workspacePanel()->documentQuads().size());
}

void BM_CameraPagePreview1080pIdCardOutline(benchmark::State& state)
{
    runPreview(state, int(CaptureMode::IdCard));
}

void BM_CameraPagePreview1080pFlatSheet(benchmark::State& state)
{
    runPreview(state, int(CaptureMode::Document));
}

void BM_CameraPageShutterToQueue12MP(benchmark::State& state)
{
    Rig rig(int(CaptureMode::Document), QSize(4000, 3000), 5.0f);
    process_memory::resetPeakResident();
    auto* shutter = rig.page->findChild<QPushButton*>(QStringLiteral("CameraPrimaryAction"));
    QSize still;
    QElapsedTimer timer;
    double stillMs = 0.0;
    // Part of the wait is the camera's: the photo's arrival is timed apart.
    QObject::connect(rig.page->cameraService(), &CameraCaptureService::stillImageCaptured, rig.page.get(),
                     [&](const QImage& image) {
                         still = image.size();
                         stillMs += timer.nsecsElapsed() / 1e6;
                     });
    int expected = 0;
    for (auto _ : state) {
        spinUntil([&] { return shutter->isEnabled() && rig.page->jobsInFlight() == 0; }, 30000);
        timer.start();
        shutter->click();
        ++expected;
        const bool done = spinUntil(
            [&] {
                const QList<CaptureItem> items = rig.page->resultQueue()->items();
                return items.size() == expected && !items.last().pending;
            },
            60000);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!done) {
            state.SkipWithError("the page never reached the queue");
            break;
        }
        if (still != QSize(4000, 3000)) {
            state.SkipWithError("the still was not taken at 4000 x 3000");
            break;
        }
    }
    state.counters["photo_ms"] = benchmark::Counter(stillMs, benchmark::Counter::kAvgIterations);
    state.counters["peak_resident_MiB"] = process_memory::statusMiB("VmHWM:");
    QElapsedTimer settle;
    settle.start();
    spinUntil([&] { return settle.elapsed() >= 2000; }, 3000);
    state.counters["resident_MiB"] = process_memory::statusMiB("VmRSS:");
    rig.page->hide();
    settle.restart();
    spinUntil([&] { return settle.elapsed() >= 3000; }, 4000);
    state.counters["resident_after_leaving_MiB"] = process_memory::statusMiB("VmRSS:");
}

} // namespace

BENCHMARK(BM_CameraPagePreview1080pIdCardOutline)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_CameraPagePreview1080pFlatSheet)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_CameraPageShutterToQueue12MP)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
