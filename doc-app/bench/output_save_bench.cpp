// Overwrite saves through the workspace output gateway.
//
// BM_SaveOverSource: a 20-page document of 300-dpi A4 pages (2480 x 3508,
// stored lossless in the asset store as the editor stores pages) saved over
// its own file, as image PDF and as multi-page LZW TIFF. The global thread
// pool is limited to two threads; pin the run to two cores as well:
//   taskset -c 2,3 build-bench/bin/doc-app-bench --benchmark_filter=BM_SaveOverSource
// After the timed runs every written PDF passes qpdf --check and every TIFF
// tiffinfo (the counters pdfChecked / tiffChecked are 1).
//
// BM_ComposePage: one page read back from the store and composed, the
// work a save does per page before encoding.
//
// BM_SaveScannedPdfOneEdited: a 20-page PDF of grey 300-dpi A4 scans, as
// a scanner writes them (one grey JPEG per page), opened with every page
// materialised, page 1 turned, saved over itself. The untouched pages are
// copied from the file; before, every page was composed and encoded again.
//   taskset -c 2,3 build/bin/doc-app-bench --benchmark_filter=BM_SaveScannedPdfOneEdited
//
// The kill test of the save is doc-app/bench/kill_save.sh.

#include "doc-app/controllers/document_output_records.h"
#include "doc-app/output/output_page_composition.h"
#include "doc-app/output/workspace_output_gateway.h"
#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "testing/generated_pdf.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <random>

#include <sys/resource.h>
#include <unistd.h>

using namespace doc::app;
using doc::domain::OutputDocumentSnapshot;
using doc::domain::PageRecord;
using doc::domain::WorkspaceSnapshot;

namespace {

// A 300-dpi A4 document page as the editor holds it after rendering a PDF
// page: clean paper, a head band, lines of dark "words" with soft edges and
// a textured picture block. Pages differ by the seed.
QImage documentPage(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    std::minstd_rand random(static_cast<unsigned>(seed) + 11U);
    std::uniform_int_distribution<int> texture(-20, 20);
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        const int row = y % 60;
        const bool textRow = (y / 60) % 2 == 1 && row > 12 && y > h / 10 && y < h * 9 / 10;
        const bool picture = y > h / 2 && y < h / 2 + h / 6;
        for (int x = 0; x < w; ++x) {
            int v = 252;
            if (y < h / 14 && x > w / 10 && x < w * 9 / 10) {
                v = 150 + (x + seed * 37) % 40;
            } else if (picture && x > w / 8 && x < w / 2) {
                v = 90 + ((x * 3 + y * 2 + seed) / 7) % 90 + texture(random);
            } else if (textRow && x > w / 10 && x < w * 9 / 10 && (x / 34 + y / 120 + seed) % 6 != 0
                       && (x * 5 + y) % 9 < 5) {
                v = row == 13 || row == 59 ? 140 : 40;
            }
            v = std::clamp(v, 0, 255);
            line[3 * x] = uchar(v);
            line[3 * x + 1] = uchar(v);
            line[3 * x + 2] = uchar(std::max(v - 4, 0));
        }
    }
    return image;
}

// A workspace of stored pages, as the edit model holds them once every page
// has been materialised.
struct BenchDocument {
    QTemporaryDir scratch;
    QString folder;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store;
    WorkspaceSnapshot workspace;

    BenchDocument(const QString& givenFolder, int pages, QSize size, int dpi, int cachedImages = 5)
        : folder(givenFolder.isEmpty() ? scratch.filePath(QStringLiteral("docs")) : givenFolder)
        // The program's own cache limits: 256 MiB and five decoded pages.
        , store(std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
              scratch.filePath(QStringLiteral("assets")), nullptr, 268435456, cachedImages, 268435456))
    {
        QDir().mkpath(folder);
        workspace.workspaceId = doc::domain::WorkspaceId::create();
        workspace.generation = 1;
        for (int i = 0; i < pages; ++i) {
            doc::fileio::ImageAssetMetadata metadata;
            metadata.dpi = dpi;
            const doc::fileio::ImageAssetPutResult put = store->put(documentPage(size, i), metadata);
            PageRecord page;
            page.id = doc::domain::PageId::create();
            page.source = {QString(), i};
            page.imageAsset = put.ref;
            page.imageRevision = static_cast<quint64>(i + 1);
            page.pixelSize = put.ref.size;
            page.dpi = dpi;
            page.physicalSize = QSizeF(size.width() * 72.0 / dpi, size.height() * 72.0 / dpi);
            page.materializationState = 2;
            workspace.pages.append(page);
        }
    }

    void setSource(int kind, const QString& name)
    {
        workspace.sourceKind = kind;
        workspace.sourcePath = QDir(folder).filePath(name);
        for (PageRecord& page : workspace.pages) {
            page.source.path = workspace.sourcePath;
        }
    }

    OutputGatewayResult save(QtWorkspaceOutputGateway& gateway, const QString& format)
    {
        const auto snapshot = doc::domain::buildOutputDocumentSnapshot(workspace).snapshot;
        OutputRequest request;
        request.targetPath = workspace.sourcePath;
        request.format = format;
        OutputGatewayResult result;
        QEventLoop loop;
        gateway.submit(request, snapshot, std::make_shared<OutputCancellationToken>(),
                       [&](OutputGatewayResult r) {
                           result = r;
                           loop.quit();
                       });
        loop.exec();
        return result;
    }
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool toolAccepts(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0
        && process.readAllStandardError().trimmed().isEmpty();
}

void BM_SaveOverSource(benchmark::State& state)
{
    const bool pdf = state.range(0) == 0;
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    BenchDocument document(QString(), 20, QSize(2480, 3508), 300);
    document.setSource(pdf ? 2 : 1, pdf ? QStringLiteral("scan.pdf") : QStringLiteral("scan.tif"));
    QtWorkspaceOutputGateway gateway(document.store);
    bool saved = true;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        saved = document.save(gateway, pdf ? QStringLiteral("pdf") : QStringLiteral("tif")).status == 0 && saved;
        cpu += processCpuSeconds() - before;
    }
    // CPU time of every thread of the process: what the save costs, apart
    // from how long a busy machine made it wait.
    state.counters["cpuSeconds"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["saved"] = saved ? 1 : 0;
    state.counters["MB"] = QFileInfo(document.workspace.sourcePath).size() / 1e6;
    if (pdf) {
        state.counters["pdfChecked"] = toolAccepts(QStringLiteral("qpdf"), {QStringLiteral("--check"),
                                                                           document.workspace.sourcePath});
    } else {
        state.counters["tiffChecked"] = toolAccepts(QStringLiteral("tiffinfo"), {QStringLiteral("-D"),
                                                                                document.workspace.sourcePath});
    }
}
BENCHMARK(BM_SaveOverSource)->ArgName("tiff")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveScannedPdfOneEdited(benchmark::State& state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    constexpr int kPages = 20;
    const QSize a4(2480, 3508);
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("scan.pdf"));
    const QString original = scratch.filePath(QStringLiteral("original.pdf"));
    auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        scratch.filePath(QStringLiteral("assets")), nullptr, 268435456, 5, 268435456);
    WorkspaceSnapshot workspace;
    workspace.workspaceId = doc::domain::WorkspaceId::create();
    workspace.generation = 1;
    workspace.sourceKind = 2;
    workspace.sourcePath = pdf;
    QList<QImage> scans;
    for (int i = 0; i < kPages; ++i) {
        scans.append(generated_pdf::scannedPage(a4, i));
        doc::fileio::ImageAssetMetadata metadata;
        metadata.dpi = 300;
        const doc::fileio::ImageAssetPutResult put = store->put(scans.last(), metadata);
        PageRecord page;
        page.id = doc::domain::PageId::create();
        page.source = {pdf, i};
        page.imageAsset = put.ref;
        page.imageRevision = static_cast<quint64>(i + 1);
        page.pixelSize = a4;
        page.dpi = 300;
        page.physicalSize = QSizeF(595.28, 841.89);
        page.colorMode = QStringLiteral("Grayscale");
        page.materializationState = 2;
        workspace.pages.append(page);
    }
    generated_pdf::writeScans(original, scans);
    WorkspaceSnapshot opened = workspace;
    // Page 1 turned a quarter, as the rotate tool leaves it.
    doc::fileio::ImageAssetMetadata metadata;
    metadata.dpi = 300;
    const doc::fileio::ImageAssetPutResult turned =
        store->put(scans.first().transformed(QTransform().rotate(90)), metadata);
    workspace.pages[0].imageAsset = turned.ref;
    workspace.pages[0].pixelSize = turned.ref.size;
    workspace.pages[0].imageRevision = kPages + 1;
    QtWorkspaceOutputGateway gateway(store);
    bool saved = true;
    double cpu = 0;
    for (auto _ : state) {
        // Each save is the first of a newly opened workspace over the
        // original file.
        state.PauseTiming();
        QFile::remove(pdf);
        QFile::copy(original, pdf);
        WorkspaceSnapshot reopened = opened;
        workspace.workspaceId = reopened.workspaceId = doc::domain::WorkspaceId::create();
        const auto snapshot = doc::domain::buildOutputDocumentSnapshot(workspace, reopened).snapshot;
        state.ResumeTiming();
        const double before = processCpuSeconds();
        OutputRequest request;
        request.targetPath = pdf;
        request.format = QStringLiteral("pdf");
        OutputGatewayResult result;
        QEventLoop loop;
        gateway.submit(request, snapshot, std::make_shared<OutputCancellationToken>(), [&](OutputGatewayResult r) {
            result = r;
            loop.quit();
        });
        loop.exec();
        saved = result.status == 0 && saved;
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpuSeconds"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["saved"] = saved ? 1 : 0;
    state.counters["MB"] = QFileInfo(pdf).size() / 1e6;
    state.counters["sourceMB"] = QFileInfo(original).size() / 1e6;
    state.counters["pdfChecked"] = toolAccepts(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
}
BENCHMARK(BM_SaveScannedPdfOneEdited)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One page read back from the store and composed, the work a save does
// per page before encoding, with the store's memory cache switched off.
void BM_ComposePage(benchmark::State& state)
{
    BenchDocument document(QString(), 2, QSize(2480, 3508), 300, 0);
    const auto snapshot = doc::domain::buildOutputDocumentSnapshot(document.workspace).snapshot;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(composeOutputPage(snapshot->pages.at(i++ % 2), *document.store));
    }
    state.counters["pngMB"] = QFileInfo(document.store->filePath(snapshot->pages.at(0).imageAsset)).size() / 1e6;
}
BENCHMARK(BM_ComposePage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
