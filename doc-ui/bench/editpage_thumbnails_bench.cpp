// The edit page over the production workspace while a 500-page PDF opens and
// the user scrolls its page list from top to bottom, again and again: the
// longest time the GUI thread stays away from its event loop until every
// page has had a thumbnail.
// Thumbnails are rendered and scaled off the GUI thread, so no single pass
// of the loop should take long enough for the page to feel stuck.
//
// Build and run (benchmarks are not part of the test suite):
//   QUILLO_BUILD_DIR=build-bench QUILLO_CMAKE_ARGS=-DQUILLO_BUILD_BENCHMARKS=ON \
//       bash scripts/build.sh doc-ui-bench
//   taskset -c 4,5,6 build-bench/bin/doc-ui-bench --benchmark_filter=Thumbnails
// It stops when every page has had a thumbnail or after 180 s
// (QUILLO_BENCH_SECONDS).
// The longest pass is reported in wall time and in GUI-thread CPU time; a
// busy machine inflates the first more than the second. For the longest pass
// in wall time it also gives the GUI thread's CPU time in it and how often
// the thread waited (voluntary context switches: a lock, a semaphore, I/O)
// or was preempted by other threads (involuntary ones).
// QUILLO_BENCH_TRACE=1 prints every pass of 8 ms or more and each new
// longest one with their start on the monotonic clock, to find them in
// `perf record -k CLOCK_MONOTONIC` (-e sched:sched_switch --call-graph dwarf
// shows what the GUI thread waited for, -e cpu-clock what it did).

#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/shell/apptheme.h"
#include "doc-ui/widgets/filepanel.h"
#include "resources/resources.h"
#include "testing/generated_pdf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <ctime>

namespace {

constexpr int kPages = 500;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct ThreadSwitches {
    long waits = 0;
    long preemptions = 0;
};

ThreadSwitches threadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// A4 pages of text with a page number, written once.
QString writeDocument(const QString& path)
{
    return generated_pdf::write(path, QPageSize::A4, kPages, 11, [](QPainter& painter, int page) {
        painter.drawText(60, 60, QStringLiteral("Page %1 of %2").arg(page + 1).arg(kPages));
        for (int line = 0; line < 40; ++line) {
            painter.drawText(60, 100 + line * 14,
                             QStringLiteral("Line %1 of the ledger, account %2.").arg(line + 1).arg(page * 40 + line));
        }
    });
}

// The workspace keeps thumbnails of the pages near the list's view, so a
// page counts once its thumbnail has been there.
void noteThumbnails(const doc::ui::EditViewState& state, QSet<doc::domain::PageId>& seen)
{
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        if (!entry.thumbnail.isNull()) {
            seen.insert(entry.pageId);
        }
    }
}

// A page gets its thumbnail only once it has been rendered at full
// resolution, which the workspace does page by page in document order; how
// far it got tells whether thumbnails were waiting for that or for the list.
int materializedPages(const doc::ui::EditViewState& state)
{
    int count = 0;
    for (const doc::ui::EditViewPageEntry& entry : state.pages) {
        count += entry.materialization == static_cast<int>(doc::domain::PageMaterializationState::Materialized) ? 1 : 0;
    }
    return count;
}

void BM_ThumbnailsOf500PagesWhileScrolling(benchmark::State& state)
{
    doc::resources::ensureResourcesLinked();
    // The program's own look, as its main window sets it: what the style
    // paints (slim flat scroll bars, say) is part of every pass.
    AppTheme::installApplicationStyle();
    qApp->setStyleSheet(AppTheme::applicationStyleSheet());
    QTemporaryDir scratch;
    const QString pdf = writeDocument(scratch.filePath(QStringLiteral("pages500.pdf")));
    if (pdf.isEmpty()) {
        state.SkipWithError("could not write the PDF");
        return;
    }
    double longestWall = 0;
    double longestCpu = 0;
    double longestWallCpu = 0;
    ThreadSwitches longestWallSwitches;
    double secondsToAll = 0;
    double longestAt = 0;
    int shown = 0;
    // QUILLO_BENCH_SECONDS shortens the run when only the stalls matter.
    bool limitSet = false;
    const int limitSeconds = qEnvironmentVariableIntValue("QUILLO_BENCH_SECONDS", &limitSet);
    const qint64 limitMs = (limitSet && limitSeconds > 0 ? limitSeconds : 180) * qint64(1000);
    int materialized = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir cache;
        // The limits start-up gives the program's store.
        auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            cache.filePath(QStringLiteral("assets")), nullptr, 268435456, 5, 268435456);
        QString error;
        auto facade = doc::app::EditWorkspaceFacade::createProduction(store, 300, &error);
        if (!facade) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        QWidget window;
        window.resize(1280, 800);
        auto* page = new EditPage(std::make_unique<doc::ui::EditWorkspacePresenter>(std::move(facade)),
                                           std::make_unique<PrintService>(), &window);
        page->resize(window.size());
        window.show();
        QCoreApplication::processEvents();
        QScrollArea* list = nullptr;
        for (QScrollArea* area : page->filePanel()->findChildren<QScrollArea*>()) {
            list = area->isVisible() ? area : list;
        }
        state.ResumeTiming();

        doc::app::WorkspaceOpenRequest request;
        request.kind = 3;
        request.sourcePath = pdf;
        page->openDocument(request, &error);
        QSet<doc::domain::PageId> seen;
        qint64 nextLook = 0;
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < limitMs) {
            QElapsedTimer wall;
            wall.start();
            timespec monoStart{};
            clock_gettime(CLOCK_MONOTONIC, &monoStart);
            const double before = threadCpuMs();
            const ThreadSwitches switchesBefore = threadSwitches();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double cpuMs = threadCpuMs() - before;
            const double passMs = wall.nsecsElapsed() / 1e6;
            longestCpu = std::max(longestCpu, cpuMs);
            if (passMs >= 8 && qEnvironmentVariableIsSet("QUILLO_BENCH_TRACE")) {
                fprintf(stderr, "pass at %.3f s (monotonic %.6f): %.1f ms wall, %.1f ms cpu\n", total.elapsed() / 1000.0,
                        monoStart.tv_sec + monoStart.tv_nsec / 1e9, passMs, cpuMs);
            }
            if (passMs > longestWall) {
                const ThreadSwitches switchesAfter = threadSwitches();
                longestWall = passMs;
                longestAt = total.elapsed() / 1000.0;
                longestWallCpu = cpuMs;
                if (qEnvironmentVariableIsSet("QUILLO_BENCH_TRACE")) {
                    timespec monoEnd{};
                    clock_gettime(CLOCK_MONOTONIC, &monoEnd);
                    fprintf(stderr, "longest pass %.6f .. %.6f (%.1f ms)\n", monoStart.tv_sec + monoStart.tv_nsec / 1e9,
                            monoEnd.tv_sec + monoEnd.tv_nsec / 1e9, passMs);
                }
                longestWallSwitches = {switchesAfter.waits - switchesBefore.waits,
                                       switchesAfter.preemptions - switchesBefore.preemptions};
            }
            // The user scrolls on steadily, a little every 20 ms, and from the
            // bottom starts again at the top: pages are rendered at full
            // resolution far more slowly than one pass scrolls past them, and
            // only a page in view gets its thumbnail.
            if (list && total.elapsed() / 20 > 0) {
                QScrollBar* bar = list->verticalScrollBar();
                const qint64 travelled = total.elapsed() / 20 * 40;
                bar->setValue(bar->maximum() > 0 ? int(travelled % (qint64(bar->maximum()) + 1)) : 0);
            }
            if (total.elapsed() >= nextLook) {
                nextLook = total.elapsed() + 100;
                noteThumbnails(page->presenter()->state(), seen);
                if (seen.size() == kPages) {
                    break;
                }
            }
        }
        secondsToAll = total.elapsed() / 1000.0;
        shown = static_cast<int>(seen.size());
        materialized = materializedPages(page->presenter()->state());
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_pass_wall_ms"] = longestWall;
    state.counters["longest_pass_cpu_ms"] = longestCpu;
    state.counters["longest_pass_at_s"] = longestAt;
    state.counters["longest_wall_pass_cpu_ms"] = longestWallCpu;
    state.counters["longest_wall_pass_waits"] = static_cast<double>(longestWallSwitches.waits);
    state.counters["longest_wall_pass_preemptions"] = static_cast<double>(longestWallSwitches.preemptions);
    state.counters["thumbnails"] = shown;
    state.counters["materialized"] = materialized;
    state.counters["seconds_to_all"] = secondsToAll;
}

} // namespace

BENCHMARK(BM_ThumbnailsOf500PagesWhileScrolling)->Unit(benchmark::kSecond)->Iterations(1);
