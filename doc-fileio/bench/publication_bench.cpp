// Exports of a 10-page document over an existing 3-page file, through the
// paths the program publishes with: the export service for PDF and OFD, the
// output-file transaction for a multi-page TIFF. Each iteration first puts
// the 3-page file back (untimed), then exports the 10 pages over it (timed).
//
// QUILLO_PUBLISH_BENCH_DIR names the folder to export into and leaves it in
// place afterwards; doc-fileio/bench/kill_publication.sh runs these
// benchmarks as the child it kills at random moments.
//
// BM_PublishFile times the publication alone: a stage of the given size
// replacing an existing target.

#include "doc-domain/document/document.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/export/export_service_backend.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using doc::fileio::OutputFileTransaction;
using doc::fileio::ExportRasterWriter;
using doc::fileio::ExportServiceBackend;

namespace {

enum class Format { Pdf, Tiff, Ofd };

// An A4 page at 150 dpi: rows of dark "words" on off-white paper with noise,
// so JPEG and LZW have realistic work. Every page shares it: the kill test
// starts the child hundreds of times, and copies would dominate its start.
const QImage& benchPage()
{
    static const QImage paper = [] {
        QImage image(1240, 1754, QImage::Format_RGB888);
        std::minstd_rand random(7);
        std::uniform_int_distribution<int> noise(-5, 5);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            const bool textRow = (y / 30) % 2 == 1 && y % 30 > 6 && y > 150 && y < 1600;
            for (int x = 0; x < image.width(); ++x) {
                const bool ink = textRow && x > 120 && x < 1120 && (x / 17 + y / 60) % 6 != 0 && (x * 5 + y) % 9 < 5;
                const int v = std::clamp((ink ? 50 : 238) + noise(random), 0, 255);
                line[3 * x] = uchar(v);
                line[3 * x + 1] = uchar(v);
                line[3 * x + 2] = uchar(std::max(v - 4, 0));
            }
        }
        return image;
    }();
    return paper;
}

std::unique_ptr<Document> benchDocument(int pageCount)
{
    auto document = std::make_unique<Document>();
    for (int i = 0; i < pageCount; ++i) {
        Page page;
        page.setDpi(150);
        document->addPageSilent(page);
        document->page(i)->setCurrentImage(benchPage());
    }
    return document;
}

QString benchFolder()
{
    const QString given = qEnvironmentVariable("QUILLO_PUBLISH_BENCH_DIR");
    if (!given.isEmpty()) {
        QDir().mkpath(given);
        return given;
    }
    static QTemporaryDir scratch;
    return scratch.path();
}

// Runs one export job of the export service to its end.
bool exportThroughService(const Document* document, const QString& format, const QString& target)
{
    ExportServiceBackend backend;
    QSemaphore done;
    bool finished = false;
    QObject::connect(&backend, &ExportServiceBackend::exportFinished, &backend,
                     [&](const QString&) {
                         finished = true;
                         done.release();
                     },
                     Qt::DirectConnection);
    QObject::connect(&backend, &ExportServiceBackend::exportError, &backend, [&](const QString&) { done.release(); },
                     Qt::DirectConnection);
    QObject::connect(&backend, &ExportServiceBackend::exportCancelled, &backend, [&] { done.release(); },
                     Qt::DirectConnection);
    backend.exportDocument(document, format, target, 85);
    done.acquire();
    return finished;
}

bool exportTiff(Document* document, const QString& target)
{
    const QString stage = OutputFileTransaction::stagePathFor(target);
    ExportRasterWriter::TiffWriteOptions options;
    options.compression = QStringLiteral("lzw");
    options.colorMode = QStringLiteral("color");
    const ExportRasterWriter::PageProvider provider = [document](int index, int* dpi) {
        *dpi = 150;
        return document->page(index)->currentImage();
    };
    OutputFileTransaction transaction;
    if (!ExportRasterWriter::writeMultipageTiffPages(document->pageCount(), provider, stage, nullptr, options)) {
        transaction.discardStaged();
        return false;
    }
    transaction.append(stage, target);
    return transaction.publish(nullptr);
}

bool exportAs(Format format, Document* document, const QString& target)
{
    switch (format) {
    case Format::Pdf:
        return exportThroughService(document, QStringLiteral("pdf"), target);
    case Format::Ofd:
        return exportThroughService(document, QStringLiteral("ofd"), target);
    case Format::Tiff:
        return exportTiff(document, target);
    }
    return false;
}

void BM_ExportOverExisting(benchmark::State& state, Format format)
{
    static const std::unique_ptr<Document> three = benchDocument(3);
    static const std::unique_ptr<Document> ten = benchDocument(10);
    const QString suffix = format == Format::Pdf ? QStringLiteral("pdf")
        : format == Format::Ofd                  ? QStringLiteral("ofd")
                                                 : QStringLiteral("tif");
    const QString target = QDir(benchFolder()).filePath(QStringLiteral("export.") + suffix);
    for (auto _ : state) {
        state.PauseTiming();
        if (!exportAs(format, three.get(), target)) {
            state.SkipWithError("3-page export failed");
            break;
        }
        state.ResumeTiming();
        if (!exportAs(format, ten.get(), target)) {
            state.SkipWithError("10-page export failed");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_ExportOverExisting, pdf, Format::Pdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportOverExisting, tiff, Format::Tiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportOverExisting, ofd, Format::Ofd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishFile(benchmark::State& state)
{
    const QByteArray bytes(qsizetype(state.range(0)) << 20, 'q');
    const QString target = QDir(benchFolder()).filePath(QStringLiteral("publish.bin"));
    for (auto _ : state) {
        state.PauseTiming();
        const QString stage = OutputFileTransaction::stagePathFor(target);
        QFile file(stage);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the stage");
            break;
        }
        file.close();
        OutputFileTransaction transaction;
        transaction.append(stage, target);
        state.ResumeTiming();
        if (!transaction.publish(nullptr)) {
            state.SkipWithError("publication failed");
            break;
        }
    }
}
BENCHMARK(BM_PublishFile)->Arg(1)->Arg(32)->ArgName("MiB")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
