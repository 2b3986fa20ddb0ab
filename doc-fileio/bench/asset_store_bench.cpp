/*
 * Measures how long the store takes to put and to read one large synthetic page, next to two plain
 * Qt baselines. The page is built once and shared; the writing benchmarks alter a copy per
 * iteration while the clock is paused. Each benchmark that touches the disk works in its own
 * temporary folder.
 */
#include "doc-fileio/assets/content_addressed_image_asset_store.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using doc::fileio::ContentAddressedImageAssetStore;
using doc::fileio::ImageAssetMetadata;
using doc::fileio::ImageAssetRef;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// A page takes 6000 * 4000 * 4 = 96,000,000 bytes and would fit this limit, so the limit of 0
// images passed beside it is the tighter one.
constexpr qint64 kCacheBytes = 256LL * 1024 * 1024;

// A 24-megapixel page as a camera delivers it: off-white paper with sensor
// noise and dark lines of "text", so the encoder has realistic work to do.
const QImage& page()
{
    // Built on the first call, which the benchmarks make outside the timed part. The fixed seed
    // repeats the same noise on each run.
    static const QImage image = [] {
        QImage result(kWidth, kHeight, QImage::Format_RGB32);
        std::minstd_rand random(42);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (int y = 0; y < kHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            // Rows alternate in bands of 40, and a text band starts with 9 blank rows: 40 to 48
            // are paper, 49 to 79 text, 80 to 119 paper.
            const bool textRow = (y / 40) % 2 == 1 && y % 40 > 8;
            for (int x = 0; x < kWidth; ++x) {
                // Words are 92 pixels wide with gaps of 23, and the last term breaks up the
                // strokes. In row 49, x = 345 falls in a gap (345 / 23 = 15), and x = 369 is ink
                // (2632 % 11 = 3).
                const bool ink = textRow && x > 300 && x < kWidth - 300 && (x / 23) % 5 != 0 && (x * 7 + y) % 11 < 6;
                const int base = ink ? 40 : 236;
                const int v = std::clamp(base + noise(random), 0, 255);
                line[x] = qRgb(v, v, std::clamp(v - 4, 0, 255));
            }
        }
        // 11811 dots per metre is 300 dpi, the value the metadata also gives.
        result.setDotsPerMeterX(11811);
        result.setDotsPerMeterY(11811);
        return result;
    }();
    return image;
}

// Each iteration stores new bytes, as a fresh capture would.
QImage variant(int iteration)
{
    QImage image = page();
    // Writing a pixel detaches the copy from the shared page, which copies all its pixels; callers
    // therefore pause the clock. Position and red value together repeat only after 96,000
    // iterations.
    image.setPixel(iteration % kWidth, 0, qRgb(iteration & 0xff, 1, 2));
    return image;
}

void putPage(benchmark::State& state, int encodeJpeg)
{
    QTemporaryDir dir;
    ContentAddressedImageAssetStore store(dir.filePath(QStringLiteral("assets")), {}, kCacheBytes, 0, kCacheBytes);
    int iteration = 0;
    qint64 encodedBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QImage image = variant(iteration++);
        state.ResumeTiming();
        const auto result = store.put(image, ImageAssetMetadata{300, encodeJpeg, 90});
        state.PauseTiming();
        if (!result.isOk()) {
            state.SkipWithError(result.error.toStdString().c_str());
            break;
        }
        // The size is read before the release, which deletes the file at zero references.
        encodedBytes += QFile(result.ref.path).size();
        store.release(result.ref);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["encodedMB"] =
        benchmark::Counter(static_cast<double>(encodedBytes) / 1e6 / std::max<double>(1, iteration));
    // The library multiplies this by the iterations and divides by the measured time: two puts in
    // a second show as 192 MB/s of raw pixels.
    state.counters["pixelMB/s"] = benchmark::Counter(static_cast<double>(page().sizeInBytes()) / 1e6,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AssetPutPng(benchmark::State& state)
{
    putPage(state, 0);
}

void BM_AssetPutJpeg(benchmark::State& state)
{
    putPage(state, 1);
}

// A disk read as after a restart: verify the hash of the file, then decode.
void BM_AssetReadUncached(benchmark::State& state)
{
    QTemporaryDir dir;
    ImageAssetRef ref;
    {
        // This store is gone before the reading one is built, so no decoded pixels carry over. Its
        // reference is not released, as that would delete the file.
        ContentAddressedImageAssetStore writer(dir.filePath(QStringLiteral("assets")), {}, kCacheBytes, 0,
                                               kCacheBytes);
        ref = writer.put(page(), ImageAssetMetadata{300, 0, 0}).ref;
    }
    ContentAddressedImageAssetStore store(dir.filePath(QStringLiteral("assets")), {}, kCacheBytes, 0, kCacheBytes);
    // The new store starts without references, so the file is counted here first.
    store.adoptExisting(ref);
    for (auto _ : state) {
        QString error;
        const QImage image = store.read(ref, &error);
        if (image.isNull()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    // Counts the encoded file's bytes, not the decoded pixels.
    state.SetBytesProcessed(state.iterations() * QFile(ref.path).size());
}

// The plain work the store's put is measured against: encode to a file,
// then hash the file in a second pass.
void BM_BaselinePngEncodeThenSha256(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QImage image = variant(iteration++);
        state.ResumeTiming();
        {
            // The scope ends the writer, and with it closes the file, before the hash pass opens
            // it.
            QImageWriter writer(path, "PNG");
            // On Qt's scale 1 * 9 / 91 is 0, so the pixels are stored without compression.
            writer.setCompression(1);
            if (!writer.write(image)) {
                state.SkipWithError("encode failed");
                break;
            }
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetItemsProcessed(state.iterations());
}

// Encodes to memory, so the gap to the previous baseline is the cost of the file and the hash.
void BM_BaselinePngEncodeOnly(benchmark::State& state)
{
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QImage image = variant(iteration++);
        state.ResumeTiming();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.setCompression(1);
        writer.write(image);
        benchmark::DoNotOptimize(buffer.data().constData());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Each benchmark repeats until at least three seconds are measured, as single iterations are slow
// and few.
BENCHMARK(BM_AssetPutPng)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_AssetPutJpeg)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_AssetReadUncached)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BaselinePngEncodeThenSha256)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BaselinePngEncodeOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
