// A 500-page PDF opened through the edit workspace facade as start-up
// composes it (production executors, 300 dpi, the program's asset store
// limits): how long until page 1's thumbnail is there, beside pdftoppm
// rendering page 1 at the same size, and how much memory the process holds
// at its peak while the user scrolls through every page's thumbnail.
//
// Run: scripts/bench.sh doc-app-bench, or
//   taskset -c 2,3,4 build-bench/bin/doc-app-bench --benchmark_filter=FirstThumbnail
//   taskset -c 2,3,4 build-bench/bin/doc-app-bench --benchmark_filter=Scroll
// (the scroll benchmark on its own, so that its peak is its own).

#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "testing/generated_pdf.h"
#include "testing/process_memory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using process_memory::resetPeakResident;
using process_memory::statusMiB;

using namespace doc::app;

constexpr int kPages = 500;
constexpr int kRenderDpi = 300;
// Pages reported as visible at once. The scroll benchmark advances by half of this, so
// neighbouring windows share six pages.
constexpr int kWindow = 12;

QTemporaryDir& scratch()
{
    // Made on first use and shared by the PDF and pdftoppm's output; the directory is deleted when
    // the process exits.
    static QTemporaryDir dir;
    return dir;
}

// A4 pages of text, a ruled table and a page number, as office letters are.
const QString& documentPdf()
{
    // Written once per process, on the first call, so callers fetch the path before their timed
    // loops. An empty path means the write failed.
    static const QString path = [] {
        const QString target = scratch().filePath(QStringLiteral("pages500.pdf"));
        return generated_pdf::write(target, QPageSize::A4, kPages, 11, [](QPainter& painter, int page) {
            painter.drawText(60, 60, QStringLiteral("Quarterly report, page %1 of %2").arg(page + 1).arg(kPages));
            for (int line = 0; line < 40; ++line) {
                // The account numbers run on from page to page: page 0 uses 1000 to 1039, page 1
                // starts at 1040. No two pages look alike, which matters because thumbnails are
                // looked up by image hash.
                painter.drawText(60, 100 + line * 14,
                                 QStringLiteral("Line %1: the figures below are taken from the ledger of account %2.")
                                     .arg(line + 1)
                                     .arg(1000 + page * 40 + line));
            }
            // Nine rules from y = 680 to 680 + 8 * 16 = 808, where the column lines also end. The
            // last text line sits at 100 + 39 * 14 = 646, clear of the table.
            for (int row = 0; row <= 8; ++row) {
                painter.drawLine(60, 680 + row * 16, 535, 680 + row * 16);
            }
            for (int column = 0; column <= 4; ++column) {
                painter.drawLine(60 + column * 118, 680, 60 + column * 118, 808);
            }
        });
    }();
    return path;
}

// Polls the condition while running this thread's event loop, so that work queued to this thread
// can be delivered; a plain sleep would hold it up. Returns false on timeout.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so a result that arrives in the last round of
    // events still counts.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The resident set figures of this process, in MiB.
// What the edit page's presenter would do: keep the last view state and
// report the pages it shows as soon as a document is open.
class ScrollingObserver : public EditWorkspaceFacadeObserver {
public:
    void workspaceStateChanged(const WorkspaceViewState& state) override
    {
        // Stored before the callback runs: if the callback sets off another notification, the
        // newer state is not overwritten by this older one on the way back.
        last = state;
        if (onState) {
            onState(state);
        }
    }
    void workspaceEventOccurred(const doc::ui::EditUiEvent&) override {}

    WorkspaceViewState last;
    // May be empty; the benchmarks set it to react to states and clear it once they only need the
    // last one.
    std::function<void(const WorkspaceViewState&)> onState;
};

// One facade with its own empty asset store in a temporary directory, so no run finds pages cached
// by an earlier one. The directory is declared first and therefore removed last, after the store
// and the facade are gone.
struct ProductionFacade {
    QTemporaryDir cache;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store;
    std::unique_ptr<EditWorkspaceFacade> facade;
    ScrollingObserver observer;

    ProductionFacade()
    {
        // The limits start-up gives the program's store.
        store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            cache.filePath(QStringLiteral("edit-workspace/assets")), nullptr, 268435456, 5, 268435456);
        QString error;
        // The facade stays null on failure, so callers must check it before calling open().
        facade = EditWorkspaceFacade::createProduction(store, kRenderDpi, &error);
        if (facade) {
            facade->setObserver(&observer);
        }
    }
    ~ProductionFacade()
    {
        // The observer is declared after the facade and would be destroyed before it. Detaching it
        // and then destroying the facade here ensures that no notification reaches a dead
        // observer.
        if (facade) {
            facade->setObserver(nullptr);
        }
        facade.reset();
    }

    bool open()
    {
        WorkspaceOpenRequest request;
        request.kind = 3;
        request.sourcePath = documentPdf();
        // A valid result means only that the request was accepted. The document itself arrives
        // later through the observer, so callers go on to wait for it.
        return facade->openDocument(request).isValid();
    }

    bool hasThumbnail(const PageId& id) const
    {
        // Thumbnails are keyed by image hash, not page id. The page is looked up in the latest
        // snapshot, so the hash is the one it has now; an unknown page counts as having no
        // thumbnail.
        const doc::domain::PageRecord* page = observer.last.snapshot.findPage(id);
        return page != nullptr && observer.last.thumbnails.contains(page->imageAsset.hash);
    }
};

void BM_FacadeFirstThumbnail(benchmark::State& state)
{
    if (documentPdf().isEmpty()) {
        state.SkipWithError("could not write the PDF");
        return;
    }
    for (auto _ : state) {
        ProductionFacade session;
        if (!session.facade) {
            state.SkipWithError("the facade could not be made");
            return;
        }
        bool reported = false;
        qint64 openNs = 0;
        QElapsedTimer timer;
        session.observer.onState = [&](const WorkspaceViewState& view) {
            if (!reported && view.documentOpen && !view.snapshot.pages.isEmpty()) {
                // Set before updateVisiblePages, so a notification raised from inside that call
                // cannot report the pages a second time.
                reported = true;
                openNs = timer.nsecsElapsed();
                QList<PageId> visible;
                for (int i = 0; i < kWindow && i < view.snapshot.pages.size(); ++i) {
                    visible.append(view.snapshot.pages.at(i).id);
                }
                session.facade->updateVisiblePages(view.snapshot.workspaceId, view.snapshot.generation, visible);
            }
        };
        // Started before the open because the callback reads it, possibly before open() returns.
        timer.start();
        if (!session.open()) {
            state.SkipWithError("the open was refused");
            return;
        }
        // The check of reported comes first because it guarantees a non-empty page list; first()
        // must not be called on an empty one.
        const bool ready = waitFor(
            [&] { return reported && session.hasThumbnail(session.observer.last.snapshot.pages.first().id); }, 120000);
        const qint64 totalNs = timer.nsecsElapsed();
        state.SetIterationTime(totalNs / 1e9);
        state.counters["openMs"] = openNs / 1e6;
        // The wait after the document opened. With 400 ms to open and 1500 ms in total this is
        // 1100. The counters keep the last iteration's values, while the benchmark time covers all
        // iterations.
        state.counters["thumbnailMs"] = (totalNs - openNs) / 1e6;
        if (!ready) {
            state.SkipWithError("no thumbnail within two minutes");
            return;
        }
        session.observer.onState = nullptr;
        const auto& first = session.observer.last.snapshot.pages.first();
        state.counters["pageWidth"] = first.pixelSize.width();
        state.counters["pageHeight"] = first.pixelSize.height();
    }
}

// pdftoppm writes page 1 at the facade's resolution: -png compresses like
// the facade's lossless page asset, the plain form only renders.
void BM_PdftoppmFirstPage(benchmark::State& state)
{
    const QString pdf = documentPdf();
    const bool png = state.range(0) != 0;
    const QString prefix = scratch().filePath(QStringLiteral("poppler"));
    for (auto _ : state) {
        QProcess pdftoppm;
        QStringList arguments = {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-f"),
                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")};
        if (png) {
            arguments.append(QStringLiteral("-png"));
        }
        // The time includes starting the process and writing the image. Each iteration reuses the
        // same prefix and so replaces the earlier output.
        pdftoppm.start(QStringLiteral("pdftoppm"), arguments + QStringList{pdf, prefix});
        if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
    state.SetLabel(png ? "png" : "ppm");
}

void BM_FacadeScrollAllThumbnails(benchmark::State& state)
{
    if (documentPdf().isEmpty()) {
        state.SkipWithError("could not write the PDF");
        return;
    }
    for (auto _ : state) {
        // Done before the session is made, so the peak leaves out the memory used briefly for
        // writing the PDF.
        resetPeakResident();
        ProductionFacade session;
        if (!session.facade || !session.open()
            || !waitFor([&] { return session.observer.last.documentOpen; }, 120000)) {
            state.SkipWithError("the document did not open");
            return;
        }
        // A copy, because the observer's last state is replaced by each notification while the
        // loop still needs the ids and generation from the opening.
        const WorkspaceViewState opened = session.observer.last;
        QList<PageId> ids;
        for (const auto& page : opened.snapshot.pages) {
            ids.append(page.id);
        }
        int shown = 0;
        QList<PageId> visible;
        // The page list reports what it shows whenever it redraws.
        session.observer.onState = [&](const WorkspaceViewState& view) {
            // The window is captured by reference, so each report names the pages currently
            // scrolled to.
            session.facade->updateVisiblePages(view.snapshot.workspaceId, view.snapshot.generation, visible);
        };
        // Starts run 0, 6, 12 up to 498. The final window holds only pages 498 and 499, and shown
        // ends at 498 + 2 = 500. A start is below the page count, so the window is never empty.
        for (int start = 0; start < ids.size(); start += kWindow / 2) {
            visible = ids.mid(start, kWindow);
            session.facade->setCurrentPage(visible.first());
            session.facade->updateVisiblePages(opened.snapshot.workspaceId, opened.snapshot.generation, visible);
            const bool ready = waitFor(
                [&] {
                    // The whole window must have thumbnails in the same state; pages scrolled past
                    // may have lost theirs.
                    for (const PageId& id : visible) {
                        if (!session.hasThumbnail(id)) {
                            return false;
                        }
                    }
                    return true;
                },
                300000);
            if (!ready) {
                state.SkipWithError("a window of thumbnails did not arrive within five minutes");
                return;
            }
            shown = start + visible.size();
        }
        session.observer.onState = nullptr;
        state.counters["pages"] = shown;
        // Read while the session is still alive, so both figures include the facade and its
        // caches.
        state.counters["peakResidentMiB"] = statusMiB("VmHWM:");
        state.counters["residentAtEndMiB"] = statusMiB("VmRSS:");
    }
}

// Manual time takes the value given to SetIterationTime, which leaves out building and tearing
// down the facade.
BENCHMARK(BM_FacadeFirstThumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// Real time is needed because the rendering happens in a child process, whose work this thread's
// CPU time would not show.
BENCHMARK(BM_PdftoppmFirstPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacadeScrollAllThumbnails)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
