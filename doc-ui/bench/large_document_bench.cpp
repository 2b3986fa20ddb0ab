// Long documents in the edit page over the production workspace, as a user
// meets them: a 500-page text PDF (different text on every page) and a
// 100-page PDF of 300-dpi scans.
//
//   Idle       open, look at page 1 for 30 s: cache on disk, processor time
//              of the process, resident memory (now and at its peak);
//   Jumps      drag the page list to page 250, then 450 (scans: 50 and 90),
//              ten times: until every tile in view shows its thumbnail,
//              median and p95;
//   Scroll     the page list from top to bottom, a view at a time, waiting
//              at each for its thumbnails: peak resident, cache at the end,
//              pages whose thumbnail was shown;
//   FirstPage  open until page 1 is on screen, beside `pdftoppm -r 300` for
//              page 1 of the same file.
//
// Each case wants a process of its own (its peak, its processor time):
//   taskset -c 2,3,4 build-bench/bin/doc-ui-bench --benchmark_filter=BM_Idle/scan:0
// The documents are written once into $TMPDIR/quillo-large-documents.
// Figures: counters, in MiB, seconds and milliseconds.

#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/shell/apptheme.h"
#include "doc-ui/widgets/filepanel.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/pagethumbnail.h"
#include "resources/resources.h"
#include "testing/generated_pdf.h"
#include "testing/process_memory.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using process_memory::resetPeakResident;
using process_memory::statusMiB;

// These counts also decide when the page list is complete, since the benchmarks wait for exactly
// this many tiles. A changed count needs a new file name below, or the PDF already in the folder
// is used with its old number of pages.
constexpr int kTextPages = 500;
constexpr int kScanPages = 100;

QString documentsFolder()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("quillo-large-documents"));
    QDir().mkpath(folder);
    return folder;
}

// Office pages: a heading, forty lines whose words change from page to
// page, and a ruled table.
QString textDocument()
{
    const QString path = QDir(documentsFolder()).filePath(QStringLiteral("text-500.pdf"));
    // An existing file is taken by its name alone, so after a change to the page drawing the old
    // PDF has to be deleted by hand.
    if (QFileInfo::exists(path)) {
        return path;
    }
    static const QStringList words = {
        QStringLiteral("ledger"),   QStringLiteral("account"),  QStringLiteral("balance"), QStringLiteral("invoice"),
        QStringLiteral("quarter"),  QStringLiteral("payment"),  QStringLiteral("contract"), QStringLiteral("supplier"),
        QStringLiteral("shipment"), QStringLiteral("warehouse"), QStringLiteral("customs"), QStringLiteral("audit")};
    return generated_pdf::write(path, QPageSize::A4, kTextPages, 11, [](QPainter& painter, int page) {
        // The seed comes from the page number alone (page 0 gives 17, page 1 gives 7936), so pages
        // differ from each other while a regenerated file has the same text as before.
        QRandomGenerator random(static_cast<quint32>(page) * 7919U + 17U);
        painter.drawText(60, 60, QStringLiteral("Annual report, section %1, page %2").arg(page / 20 + 1).arg(page + 1));
        for (int line = 0; line < 40; ++line) {
            QStringList text;
            // Six to thirteen words, followed by a number below 100000.
            const int count = 6 + static_cast<int>(random.bounded(8));
            for (int w = 0; w < count; ++w) {
                text.append(words.at(static_cast<int>(random.bounded(words.size()))));
            }
            text.append(QString::number(random.bounded(100000)));
            painter.drawText(60, 100 + line * 14, text.join(QLatin1Char(' ')));
        }
        for (int row = 0; row <= 8; ++row) {
            painter.drawLine(60, 680 + row * 16, 535, 680 + row * 16);
        }
        for (int column = 0; column <= 4; ++column) {
            painter.drawLine(60 + column * 118, 680, 60 + column * 118, 808);
        }
    });
}

// A4 scans at 300 dpi: off-white paper with sensor noise, lines of dark
// "print" and a stamp, each page a little different.
QImage scannedPage(int page)
{
    // A4 at 300 dpi, about 33 MiB in memory at four bytes a pixel. scanDocument() draws into a
    // rectangle of the same size, so the two have to change together.
    QImage image(2480, 3508, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(page) * 104729U + 3U);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 keeps each pixel as one QRgb, which allows writing the row directly instead
        // of calling setPixel for 8.7 million pixels.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // n runs from -4 to 4, so red stays within 242..250 and no channel passes 255. A fresh
            // value per pixel matters: flat paper would compress to almost nothing, unlike a scan.
            const int n = static_cast<int>(random.bounded(9)) - 4;
            line[x] = qRgb(246 + n, 243 + n, 234 + n);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(42);
    painter.setFont(font);
    painter.setPen(QColor(35, 32, 30));
    for (int line = 0; line < 55; ++line) {
        painter.drawText(240, 320 + line * 56,
                         QStringLiteral("Scanned record %1, line %2: received and filed under number %3.")
                             .arg(page + 1)
                             .arg(line + 1)
                             .arg(random.bounded(1000000)));
    }
    painter.setPen(QPen(QColor(190, 40, 40), 8));
    // The stamp moves 40 pixels left per page and starts again after seven: x is 1900 on page 0,
    // 1660 on page 6 and 1900 on page 7.
    painter.drawEllipse(QPoint(1900 - (page % 7) * 40, 3100), 180, 180);
    // Painting has to end before the image is changed further and returned.
    painter.end();
    // 300 dots per inch divided by 0.0254 metres per inch is 11811 dots per metre.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

QString scanDocument()
{
    const QString path = QDir(documentsFolder()).filePath(QStringLiteral("scan-100.pdf"));
    if (QFileInfo::exists(path)) {
        return path;
    }
    // The pages go to a side file that gets the real name only when complete. A run cut off
    // halfway therefore leaves nothing under the name that the check above would accept.
    const QString stage = path + QStringLiteral(".part");
    {
        // The inner block ends the painter and then the writer, which completes the PDF on disk
        // before the rename.
        QPdfWriter writer(stage);
        // At 300 dpi one painter unit is one scan pixel, and with no margins the origin is the
        // paper's corner, so the scans fill the page without being resampled to another size.
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int page = 0; page < kScanPages; ++page) {
            // The writer starts on a page of its own; a call before the first image would put a
            // blank page in front.
            if (page > 0) {
                writer.newPage();
            }
            painter.drawImage(QRect(0, 0, 2480, 3508), scannedPage(page));
        }
    }
    // QFile::rename does not overwrite, so it also fails if the name has been taken meanwhile. The
    // empty string tells the caller that there is no document.
    return QFile::rename(stage, path) ? path : QString();
}

// The argument is the "scan" value set in documents(): 0 for text, 1 for scans. pagesFor() must
// make the same choice, or the waits for the page list would expect the wrong number of tiles.
QString documentFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? textDocument() : scanDocument();
}

int pagesFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? kTextPages : kScanPages;
}

// User plus system time of all threads since the process began, so only the difference between two
// calls says something about a benchmark. Seconds and microseconds are summed apart: 2 s + 1 s and
// 600000 + 500000 µs give 4.1.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Adds up file lengths, not disk blocks, through all subfolders and with hidden files. An empty
// folder gives 0.
double folderMiB(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes / (1024.0 * 1024.0);
}

// Sleeps in the event loop between looks at the condition: a loop that
// spins on processEvents would count its own polling as the program's
// processor time.
bool runUntil(const std::function<bool()>& condition, qint64 timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is looked at before the deadline, so one that already holds returns true
    // without entering the event loop, even with no time left.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The nested loop lets the page's timers and queued signals run. Looking every 5 ms also
        // means that a measured wait can come out some milliseconds too long.
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return true;
}

void runFor(qint64 ms)
{
    // This condition never holds, so runUntil comes back only through its deadline; the false it
    // returns is no failure here.
    runUntil([] { return false; }, ms);
}

// Nearest-rank percentile on a sorted copy; -1 stands for no values. With ten values, 0.5 gives
// rank 5, the fifth smallest, and 0.95 gives ceil(9.5) = 10, the largest. With five values the
// median is the third.
double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<qsizetype>(std::ceil(fraction * values.size()));
    return values.at(std::clamp<qsizetype>(rank - 1, 0, values.size() - 1));
}

// The edit page in a window of 1280 x 800 over the program's own store and
// facade, with the program's look.
struct Session {
    // Declared first and so destroyed last: the folder is removed after the page and the window
    // are gone.
    QTemporaryDir cache;
    QWidget window;
    // Stays null if the facade could not be made, with the reason in error. openAndShowFirstPage()
    // checks this; the methods below that use page do not.
    EditPage* page = nullptr;
    QScrollArea* list = nullptr;
    QString error;

    Session()
    {
        doc::resources::ensureResourcesLinked();
        AppTheme::installApplicationStyle();
        qApp->setStyleSheet(AppTheme::applicationStyleSheet());
        auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            cache.filePath(QStringLiteral("edit-workspace/assets")), nullptr, 268435456, 5, 268435456);
        // The program's default page cache budget.
        store->setStoredByteBudget(2048LL * 1024 * 1024);
        auto facade = doc::app::EditWorkspaceFacade::createProduction(store, 300, &error);
        if (!facade) {
            return;
        }
        window.resize(1280, 800);
        page = new EditPage(std::make_unique<doc::ui::EditWorkspacePresenter>(std::move(facade)),
                            std::make_unique<PrintService>(), &window);
        page->resize(window.size());
        window.show();
        // The loop below picks by isVisible(), which is true only once the window has been shown.
        // If several scroll areas are visible, the last one found is kept.
        QCoreApplication::processEvents();
        for (QScrollArea* area : page->filePanel()->findChildren<QScrollArea*>()) {
            list = area->isVisible() ? area : list;
        }
    }
    ~Session()
    {
        // The page goes while its window and cache folder still exist, and events already queued
        // are handled before those two follow.
        delete page;
        QCoreApplication::processEvents();
    }

    bool open(const QString& path)
    {
        doc::app::WorkspaceOpenRequest request;
        request.kind = 3;
        request.sourcePath = path;
        return page->openDocument(request, &error);
    }

    // Asks both the presenter and the widgets: the state must hold an image for page 0, and a
    // visible viewer must have an image too, since an image in the state alone is not yet on
    // screen.
    bool firstPageShown() const
    {
        const doc::ui::EditViewState state = page->presenter()->state();
        if (!state.documentOpen || state.currentPageIndex != 0 || state.currentPageImage.isNull()) {
            return false;
        }
        for (ImageViewer* viewer : page->findChildren<ImageViewer*>()) {
            if (viewer->isVisible() && viewer->hasImage()) {
                return true;
            }
        }
        return false;
    }

    // Searched afresh on each call, so no pointer to a tile is kept across a turn of the event
    // loop, in which the list may change.
    QList<PageThumbnail*> tiles() const { return page->filePanel()->findChildren<PageThumbnail*>(); }

    PageThumbnail* tile(int index) const
    {
        for (PageThumbnail* t : tiles()) {
            if (t->pageIndex() == index) {
                return t;
            }
        }
        return nullptr;
    }

    QList<PageThumbnail*> tilesInView() const
    {
        QList<PageThumbnail*> shown;
        if (!list) {
            return shown;
        }
        const QRect view(QPoint(0, 0), list->viewport()->size());
        for (PageThumbnail* t : tiles()) {
            // A tile scrolled out of sight still reports isVisible(), so its rectangle is compared
            // with the viewport as well. A tile 200 high at y = -150 still shows its lower edge
            // and counts; at y = -250 it does not.
            if (t->isVisible() && QRect(t->mapTo(list->viewport(), QPoint(0, 0)), t->size()).intersects(view)) {
                shown.append(t);
            }
        }
        return shown;
    }

    bool viewShowsThumbnails() const
    {
        const QList<PageThumbnail*> shown = tilesInView();
        // all_of is true for an empty range, so without the first test a list that has no tiles
        // laid out yet would pass as finished.
        return !shown.isEmpty()
            && std::all_of(shown.begin(), shown.end(), [](PageThumbnail* t) { return !t->thumbnail().isNull(); });
    }

    bool scrollTo(int index)
    {
        PageThumbnail* target = tile(index);
        if (!target || !list) {
            return false;
        }
        // The scroll bar holds the value to its range, so a tile near the end may come to rest
        // below the top edge.
        list->verticalScrollBar()->setValue(target->geometry().top());
        return true;
    }
};

// SkipWithError only marks the run as failed and does not leave the benchmark, so a caller has to
// return as soon as this gives false.
bool openAndShowFirstPage(Session& session, benchmark::State& state, const QString& path)
{
    if (!session.page) {
        state.SkipWithError(session.error.toStdString().c_str());
        return false;
    }
    if (!session.open(path)) {
        state.SkipWithError("the open was refused");
        return false;
    }
    if (!runUntil([&] { return session.firstPageShown(); }, 120000)) {
        state.SkipWithError("page 1 was not shown within two minutes");
        return false;
    }
    return true;
}

void BM_Idle(benchmark::State& state)
{
    const QString path = documentFor(state);
    if (path.isEmpty()) {
        state.SkipWithError("could not write the document");
        return;
    }
    for (auto _ : state) {
        Session session;
        // Measuring starts with the Session already built, which keeps the making of the window,
        // style and facade out of the processor time.
        resetPeakResident();
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        if (!openAndShowFirstPage(session, state, path)) {
            return;
        }
        runFor(30000 - clock.elapsed());
        // The counters are read while the Session lives; its end deletes the cache folder and
        // frees the memory being measured.
        state.counters["cache_MiB"] = folderMiB(session.cache.path());
        state.counters["cpu_s"] = processCpuSeconds() - cpuBefore;
        state.counters["resident_MiB"] = statusMiB("VmRSS:");
        state.counters["peak_resident_MiB"] = statusMiB("VmHWM:");
    }
}

void BM_Jumps(benchmark::State& state)
{
    const QString path = documentFor(state);
    const int pages = pagesFor(state);
    // Zero-based indexes: 249 and 449 are pages 250 and 450 of the text, 49 and 89 are pages 50
    // and 90 of the scans.
    const int first = pages == kTextPages ? 249 : 49;
    const int second = pages == kTextPages ? 449 : 89;
    for (auto _ : state) {
        Session session;
        if (!openAndShowFirstPage(session, state, path)) {
            return;
        }
        // Page 1 can be on screen before the list is filled, and scrollTo() can only reach a tile
        // that exists.
        if (!runUntil([&] { return session.tiles().size() == pages; }, 60000)) {
            state.SkipWithError("the page list did not get all its tiles");
            return;
        }
        // Lets the thumbnails of the opening view finish first, so their work does not count
        // towards the first jump. The jumps go ahead even if this wait runs out.
        runUntil([&] { return session.viewShowsThumbnails(); }, 60000);
        QList<double> latencies;
        int late = 0;
        for (int jump = 0; jump < 10; ++jump) {
            // Each jump lands a few pages further on, on tiles not shown yet.
            const int index = (jump % 2 == 0 ? first : second) + (jump / 2) * 6;
            QElapsedTimer timer;
            timer.start();
            session.scrollTo(index);
            // A jump that runs out of time is counted in late and also keeps its 60 seconds in the
            // latencies, so it raises the percentiles instead of dropping out of them.
            if (!runUntil([&] { return session.viewShowsThumbnails(); }, 60000)) {
                ++late;
            }
            latencies.append(timer.nsecsElapsed() / 1e6);
            // A pause outside the timer, so that work still running after one jump weighs less on
            // the next.
            runFor(300);
        }
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p95_ms"] = percentile(latencies, 0.95);
        state.counters["max_ms"] = percentile(latencies, 1.0);
        state.counters["over_60s"] = late;
    }
}

void BM_Scroll(benchmark::State& state)
{
    const QString path = documentFor(state);
    const int pages = pagesFor(state);
    for (auto _ : state) {
        Session session;
        resetPeakResident();
        QElapsedTimer clock;
        clock.start();
        if (!openAndShowFirstPage(session, state, path)) {
            return;
        }
        if (!runUntil([&] { return session.tiles().size() == pages; }, 60000)) {
            state.SkipWithError("the page list did not get all its tiles");
            return;
        }
        QSet<int> shown;
        int late = 0;
        QScrollBar* bar = session.list->verticalScrollBar();
        // The maximum is read again at each step because it can change as the list is laid out.
        // With a maximum of 1500 and a view of 700 the stops are 0, 700, 1400 and 1500: the last
        // step is cut to the end, handled, and then ends the loop.
        for (int value = 0;; value += session.list->viewport()->height()) {
            bar->setValue(std::min(value, bar->maximum()));
            if (!runUntil([&] { return session.viewShowsThumbnails(); }, 60000)) {
                ++late;
            }
            for (PageThumbnail* t : session.tilesInView()) {
                // After a timeout some tiles in view may still be empty, so each is checked. The
                // set counts a page once even when it lies in two neighbouring views.
                if (!t->thumbnail().isNull()) {
                    shown.insert(t->pageIndex());
                }
            }
            if (value >= bar->maximum()) {
                break;
            }
        }
        // The clock was started before the open, so this covers opening, filling the list and
        // scrolling.
        state.counters["seconds"] = clock.elapsed() / 1000.0;
        state.counters["thumbnails_shown"] = static_cast<double>(shown.size());
        state.counters["views_over_60s"] = late;
        state.counters["cache_MiB"] = folderMiB(session.cache.path());
        state.counters["resident_MiB"] = statusMiB("VmRSS:");
        state.counters["peak_resident_MiB"] = statusMiB("VmHWM:");
    }
}

void BM_FirstPage(benchmark::State& state)
{
    const QString path = documentFor(state);
    QList<double> program;
    QList<double> poppler;
    QTemporaryDir scratch;
    for (auto _ : state) {
        {
            // The block ends the Session before pdftoppm starts, so the two do not compete for the
            // processor. Its teardown falls after the time is taken and is not counted.
            Session session;
            QElapsedTimer timer;
            timer.start();
            if (!openAndShowFirstPage(session, state, path)) {
                return;
            }
            program.append(timer.nsecsElapsed() / 1e6);
        }
        QElapsedTimer timer;
        timer.start();
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                        QStringLiteral("-l"), QStringLiteral("1"), path, scratch.filePath(QStringLiteral("page"))});
        // waitForFinished is also false when the program cannot be started, so a machine without
        // pdftoppm ends here too.
        if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
        poppler.append(timer.nsecsElapsed() / 1e6);
    }
    state.counters["first_page_ms"] = percentile(program, 0.5);
    state.counters["pdftoppm_ms"] = percentile(poppler, 0.5);
    // Ratio of the two medians: above 1 the program took longer than pdftoppm.
    state.counters["ratio"] = percentile(program, 0.5) / percentile(poppler, 0.5);
}

void documents(benchmark::internal::Benchmark* b)
{
    b->ArgName("scan")->Arg(0)->Arg(1);
}

} // namespace

// The iteration count is fixed because the library would otherwise repeat a case until its own
// time target is met. Five runs of BM_FirstPage give its median something to work on.
BENCHMARK(BM_Idle)->Apply(documents)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Jumps)->Apply(documents)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Scroll)->Apply(documents)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FirstPage)->Apply(documents)->Unit(benchmark::kSecond)->Iterations(5);
