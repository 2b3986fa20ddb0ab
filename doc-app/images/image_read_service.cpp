/*
 * Reads stored images and makes thumbnails of them in background jobs, delivering each answer on
 * the application's thread. A request joins or creates the job for its key, pump starts waiting
 * jobs up to a limit, runJob does the reading without holding the mutex, and deliver hands the
 * result to those who have not cancelled. Thumbnails come from a memory cache, a disk copy, pixels
 * already decoded or, last, the asset file. One mutex in the shared State guards the queue,
 * tickets and cache, and jobs hold that State themselves, so they can outlast the service.
 */
#include "doc-app/images/image_read_service.h"

#include "doc-domain/concurrency/background_work.h"
#include "doc-fileio/assets/asset_hash.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/assets/png_deflate.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace doc::app {

using doc::fileio::ImageAssetLease;
using doc::fileio::ImageAssetStore;
using doc::integration::ImagePixelLease;
using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

namespace {

// 48 MiB of pixel data, counted per service; cacheStore evicts down to this limit.
constexpr qint64 kServiceThumbnailCacheBytes = 50'331'648;
constexpr int kMaxRunningJobs = 6;
// A floor of 1 MiB, so that a decode whose estimate is tiny or zero still reserves something.
constexpr quint64 kMinimumDecodeReservation = 1'048'576;

QString originalKey(const ImageAssetRef& ref)
{
    // Trimming and lowercasing make " AB12" and "ab12" share one job, under the key
    // "ab12/original".
    return ref.hash.trimmed().toLower() + QStringLiteral("/original");
}

QString thumbnailKey(const ImageAssetRef& ref, const ThumbnailSpec& shape)
{
    return ref.hash.trimmed().toLower() + QLatin1Char('/') + shape.key();
}

// Image and lease sit in one shared object, so the charge lasts exactly as long as that object has
// holders. A null image gives an empty result without an error; callers add the error afterwards,
// because this replaces the whole result.
ImageReadResult makePixelResult(const QImage& image, ImageResourceKind kind, const QString& cachePath)
{
    ImageReadResult result;
    if (image.isNull()) {
        return result;
    }
    auto pixels = std::make_shared<ImagePixelLease>();
    pixels->image = image;
    pixels->lease = ImageResourceGovernor::instance()->leaseImage(image, kind);
    result.pixels = std::move(pixels);
    result.cachePath = cachePath;
    return result;
}

// Each source pixel's share of the (at most two) target pixels it falls in
// along one axis, when `from` pixels are reduced to `to`.
struct AreaShare {
    int first = 0;
    float weight = 1.0f; // of `first`; the rest goes to first + 1
};

// Needs to <= from, otherwise a source pixel could span more than two targets. Reducing 5 to 2
// gives a scale of 0.4: pixel 2 covers 0.8 to 1.2, so first is 0 and its weight is (1.0 - 0.8) /
// 0.4 = 0.5, the other half going to target 1.
std::vector<AreaShare> areaShares(int from, int to)
{
    std::vector<AreaShare> shares(static_cast<std::size_t>(from));
    const double scale = double(to) / from;
    for (int i = 0; i < from; ++i) {
        const double start = i * scale;
        const double end = (i + 1) * scale;
        // The minimum catches a start that rounding pushes up to the end of the axis. The last
        // target also takes full weight below, since it has no neighbour to share with.
        const int first = std::min(to - 1, int(start));
        const double boundary = first + 1.0;
        shares[std::size_t(i)] = {first, end <= boundary || first == to - 1
                                              ? 1.0f
                                              : float((boundary - start) / (end - start))};
    }
    return shares;
}

// The source averaged over the area each target pixel covers, read in bands
// of rows: Qt scales only 32-bit images directly and would first convert the
// whole source, which on a camera photo costs more than the scaling itself.
QImage areaReduced(const QImage& source, const QSize& target)
{
    const bool alpha = source.hasAlphaChannel();
    // Premultiplied colours let transparent pixels add nothing to the average; with plain ARGB
    // their hidden colour would tint the edges.
    const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage reduced(target, format);
    if (reduced.isNull()) {
        return {};
    }
    const std::vector<AreaShare> columns = areaShares(source.width(), target.width());
    const std::vector<AreaShare> rows = areaShares(source.height(), target.height());
    const std::size_t stride = std::size_t(target.width()) * 4;
    // One spare row here and one spare pixel in the line buffer absorb the write to first + 1,
    // which takes place even when its weight is 0.
    std::vector<float> sums(stride * std::size_t(target.height()) + stride, 0.0f);
    std::vector<float> line(stride + 4);
    constexpr int kBand = 32;
    for (int top = 0; top < source.height(); top += kBand) {
        const int count = std::min(kBand, source.height() - top);
        // Describes up to 32 rows of the source's own memory, so the source must stay alive and
        // unchanged meanwhile. A height of 100 gives bands of 32, 32, 32 and 4 rows.
        QImage band(source.constScanLine(top), source.width(), count, source.bytesPerLine(), source.format());
        // Indexed images store only palette positions, so the band needs the colour table before
        // it can be converted.
        band.setColorTable(source.colorTable());
        band = band.convertToFormat(format);
        for (int y = 0; y < count; ++y) {
            std::fill(line.begin(), line.end(), 0.0f);
            const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const AreaShare share = columns[std::size_t(x)];
                // The order is alpha, red, green, blue; the final loop reads the sums back by the
                // same positions.
                const float value[4] = {float(qAlpha(pixels[x])), float(qRed(pixels[x])), float(qGreen(pixels[x])),
                                        float(qBlue(pixels[x]))};
                float* into = &line[std::size_t(share.first) * 4];
                for (int c = 0; c < 4; ++c) {
                    into[c] += value[c] * share.weight;
                    into[c + 4] += value[c] * (1.0f - share.weight);
                }
            }
            // The finished line is spread over the target rows in the same way as pixels over
            // columns, using the row's position in the whole source and not in the band.
            const AreaShare share = rows[std::size_t(top + y)];
            float* first = &sums[std::size_t(share.first) * stride];
            for (std::size_t i = 0; i < stride; ++i) {
                first[i] += line[i] * share.weight;
                first[i + stride] += line[i] * (1.0f - share.weight);
            }
        }
    }
    // Every target pixel covers the same area.
    const float area = float(source.width()) * source.height() / (float(target.width()) * target.height());
    // Reducing 4000x3000 to 400x300 makes the area 100, so a uniform value of 80 sums to 8000 and
    // comes back as 80. Adding 0.5 rounds to nearest, and the clamp catches float error at the
    // ends.
    for (int y = 0; y < target.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        const float* sum = &sums[std::size_t(y) * stride];
        const auto mean = [area](float total) { return std::clamp(int(total / area + 0.5f), 0, 255); };
        for (int x = 0; x < target.width(); ++x) {
            const float* p = sum + std::size_t(x) * 4;
            out[x] = qRgba(mean(p[1]), mean(p[2]), mean(p[3]), alpha ? mean(p[0]) : 255);
        }
    }
    return reduced;
}

QImage scaledThumbnail(const QImage& source, const ThumbnailSpec& shape)
{
    const QSize target = shape.targetSize(source.size());
    const bool direct = source.format() == QImage::Format_RGB32
                        || source.format() == QImage::Format_ARGB32_Premultiplied;
    // The area average is used only for a smooth reduction to half or less on both axes, from a
    // format Qt would have to convert first. A width of 4000 to 200 can qualify, 300 to 200
    // cannot.
    if (!direct && !target.isEmpty() && 2 * target.width() <= source.width()
        && 2 * target.height() <= source.height() && shape.transformationMode == Qt::SmoothTransformation) {
        const QImage reduced = areaReduced(source, target);
        // If the target image could not be allocated, Qt's own scaling below is tried.
        if (!reduced.isNull()) {
            return reduced;
        }
    }
    if (shape.fitWidth) {
        return source.scaledToWidth(shape.size.width(), shape.transformationMode);
    }
    return source.scaled(shape.size, Qt::KeepAspectRatio, shape.transformationMode);
}

bool hasImage(const ImageReadResult& result)
{
    return result.pixels && !result.pixels->image.isNull();
}

} // namespace

// Owned jointly by the service and the background jobs. The store pointer is set before the state
// is shared and is then read without the mutex; the other members are touched only while it is
// held.
struct ImageReadService::State {
    struct Waiter {
        quint64 ticket = 0;
        // Turns null when the receiver is destroyed, which is how abandoned requests are noticed.
        QPointer<QObject> receiver;
        std::function<void(ImageReadResult)> callback;
    };

    // Requests for the same key share one job, each with its own waiter. The result is written
    // together with finished under the mutex, so a thumbnail may read its source's result only
    // once finished is set.
    struct Job {
        QString key;
        ImageAssetRef ref;
        ThumbnailSpec shape;
        bool fullSize = false;
        bool started = false;
        bool finished = false;
        // The full-size read of the same asset whose pixels this thumbnail
        // reuses instead of decoding the file again.
        std::shared_ptr<Job> source;
        ImageReadResult result;
        QList<Waiter> waiters;
    };

    // Guards one thumbnail production. It is separate from Job because thumbnailFor produces
    // thumbnails directly, without a job, and may meet a background job on the same key.
    struct Flight {
        std::condition_variable ready;
        bool done = false;
        ImageReadResult result;
    };

    struct CacheEntry {
        ImageReadResult result;
        quint64 lastUse = 0;
    };

    std::shared_ptr<ImageAssetStore> store;
    std::mutex mutex;
    bool closing = false;
    // Starts at 1 because 0 is the answer to a refused request.
    quint64 nextTicket = 1;
    quint64 useCounter = 0;
    qint64 cachedBytes = 0;
    int running = 0;
    QHash<QString, CacheEntry> thumbnailCache;
    QHash<QString, std::shared_ptr<Flight>> flights;
    QHash<QString, std::shared_ptr<Job>> jobs;
    // Weak, so that a leftover ticket does not keep a job and its pixels alive.
    QHash<quint64, std::weak_ptr<Job>> tickets;
    std::deque<std::shared_ptr<Job>> pending;

    // The helpers below expect the mutex to be held.
    ImageReadResult cacheLookup(const QString& key)
    {
        const auto it = thumbnailCache.find(key);
        if (it == thumbnailCache.end()) {
            return {};
        }
        // A lookup counts as a use and moves the entry away from eviction.
        it->lastUse = ++useCounter;
        return it->result;
    }

    void cacheStore(const QString& key, const ImageReadResult& result)
    {
        // Failures are not cached, so a later request tries again; the byte counts below also rely
        // on each entry having pixels.
        if (!hasImage(result)) {
            return;
        }
        const auto existing = thumbnailCache.find(key);
        if (existing != thumbnailCache.end()) {
            // Without this subtraction a replaced entry would be counted twice, and the cache
            // would evict too early from then on.
            cachedBytes -= existing->result.pixels->image.sizeInBytes();
            thumbnailCache.erase(existing);
        }
        thumbnailCache.insert(key, CacheEntry{result, ++useCounter});
        cachedBytes += result.pixels->image.sizeInBytes();
        // Evicts the entry with the smallest lastUse until the total fits. A single image above
        // the limit ends up evicting itself too, leaving the cache empty with 0 bytes; whoever
        // holds its result keeps the pixels.
        while (cachedBytes > kServiceThumbnailCacheBytes && !thumbnailCache.isEmpty()) {
            auto oldest = thumbnailCache.begin();
            for (auto it = thumbnailCache.begin(); it != thumbnailCache.end(); ++it) {
                if (it->lastUse < oldest->lastUse) {
                    oldest = it;
                }
            }
            cachedBytes -= oldest->result.pixels->image.sizeInBytes();
            thumbnailCache.erase(oldest);
        }
    }

    void forgetJob(const std::shared_ptr<Job>& job)
    {
        const auto it = jobs.find(job->key);
        // After a cancel the key may already belong to a newer job, which an older one finishing
        // late must not remove.
        if (it != jobs.end() && it.value() == job) {
            jobs.erase(it);
        }
    }

    void dropFromPending(const std::shared_ptr<Job>& job)
    {
        const auto it = std::find(pending.begin(), pending.end(), job);
        if (it != pending.end()) {
            pending.erase(it);
        }
    }
};

namespace {

using State = ImageReadService::State;

// Keeps the asset in the store while it is read; a refusal becomes the
// result's error.
std::unique_ptr<ImageAssetLease> leaseForRead(State& state, const ImageAssetRef& ref, ImageReadResult* result)
{
    QString error;
    auto lease = ImageAssetLease::acquire(state.store, {ref}, &error);
    if (!lease) {
        result->error = error;
    }
    return lease;
}

ImageReadResult readOriginalOf(State& state, const ImageAssetRef& ref)
{
    ImageReadResult result;
    // The lease stays in this local until the function returns, so it covers the whole read.
    const auto lease = leaseForRead(state, ref, &result);
    if (!lease) {
        return result;
    }
    QString readError;
    const QImage image = state.store->read(ref, &readError);
    result = makePixelResult(image, ImageResourceKind::assetPixels, QString());
    // Set after makePixelResult, which would otherwise overwrite it; an error can stand beside
    // valid pixels.
    result.error = readError;
    return result;
}

// Decodes the asset file straight at the thumbnail's size.
QImage decodeThumbnail(State& state, const ImageAssetRef& ref, const ThumbnailSpec& shape, const QSize& target,
                       QString* lastError)
{
    const quint64 estimate = ImageResourceGovernor::estimateImageBytes(ref.size, 4);
    // Held until the function returns, so the memory is accounted for during the decode and a
    // possible rescale.
    auto reservation = ImageResourceGovernor::instance()->acquire(ImageResourceKind::decodeReservation,
                                                                  std::max(estimate, kMinimumDecodeReservation));
    const QString verified = state.store->verifiedFilePath(ref, lastError);
    if (verified.isEmpty()) {
        return {};
    }
    QImageReader reader(verified);
    // The image format is taken from the bytes, not from the file's suffix.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setScaledSize(target);
    QImage image = reader.read();
    // The result must match the target exactly, because a disk copy of another size is rejected
    // when it is looked up later.
    if (!image.isNull() && image.size() != target) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, shape.transformationMode);
    }
    if (image.isNull()) {
        *lastError = reader.errorString();
    }
    return image;
}

void writeDiskThumbnail(const QImage& thumbnail, const QString& directory, const QString& file, int quality)
{
    // Only the thumbnail folder is made, never the asset's own: a thumbnail
    // finished after the cache was cleared must not bring the cache back.
    const QFileInfo folder(directory);
    if (!folder.isDir() && !QDir(folder.absolutePath()).mkdir(folder.fileName())) {
        return;
    }
    // The data goes to a temporary file that replaces the target only on commit, so a reader never
    // meets a half-written thumbnail.
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly)) {
        return;
    }
    // A quality of 0 or more means JPEG, a negative one PNG. produceThumbnailUnshared picks the
    // suffix by the same test, and both must change together.
    QImageWriter writer(&save, quality >= 0 ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG"));
    if (quality >= 0) {
        writer.setQuality(quality);
    } else {
        writer.setCompression(doc::fileio::kFastestPngDeflate);
    }
    // A disk copy is only a shortcut: a failure leaves no partial file and
    // is not reported.
    if (!writer.write(thumbnail)) {
        // Once writing is cancelled, the commit below discards the temporary file and leaves the
        // target alone.
        save.cancelWriting();
    }
    save.commit();
}

// Tries the cheapest source first: pixels passed in or cached by the store, then the disk copy,
// then an image the store still has pending, and a decode of the file last. The mutex is taken
// only to store the result, never during the slow work.
ImageReadResult produceThumbnailUnshared(State& state, const ImageAssetRef& ref, const ThumbnailSpec& shape,
                                         const QString& key, const QImage& decoded)
{
    ImageReadResult result;
    const auto lease = leaseForRead(state, ref, &result);
    if (!lease) {
        return result;
    }

    QImage source = decoded.isNull() ? state.store->cachedImage(ref) : decoded;
    // With pixels at hand but no asset file at ref.path, the thumbnail is made in memory only and
    // its cachePath stays empty.
    if (!source.isNull() && !QFileInfo::exists(ref.path)) {
        result = makePixelResult(scaledThumbnail(source, shape), ImageResourceKind::thumbnailPixels, QString());
        std::unique_lock lock(state.mutex);
        state.cacheStore(key, result);
        return result;
    }

    QString lastError;
    const QString assetFile = state.store->filePath(ref, &lastError);
    if (assetFile.isEmpty()) {
        result.error = lastError;
        return result;
    }
    const QString directory = QDir(QFileInfo(assetFile).absolutePath()).absoluteFilePath(QStringLiteral(".thumbnails"));
    // Named by the normalised hash, the same name the store deletes when the
    // asset goes, so no thumbnail outlives its asset.
    const QString file = QDir(directory).absoluteFilePath(doc::fileio::normalizeAssetHash(ref.hash) + QLatin1Char('-')
                                                          + shape.key()
                                                          + (shape.quality >= 0 ? QStringLiteral(".jpg")
                                                                               : QStringLiteral(".png")));
    // Computed from the size recorded in the reference, so it is known before anything is decoded.
    const QSize target = shape.targetSize(ref.size);
    if (!target.isValid()) {
        result.error = QCoreApplication::translate("Quillo::doc-app/images/image_read_service", "缩略图尺寸无效");
        return result;
    }

    QImage thumbnail;
    // A copy of the wrong size is skipped, and one that cannot be read leaves the thumbnail null;
    // both lead to a new one being made and written over it.
    if (QFileInfo::exists(file)) {
        QImageReader cached(file);
        if (cached.size() == target) {
            thumbnail = cached.read();
        }
    }
    if (thumbnail.isNull()) {
        if (source.isNull()) {
            source = state.store->cachedOrPendingImage(ref);
        }
        thumbnail = source.isNull() ? decodeThumbnail(state, ref, shape, target, &lastError)
                                    : scaledThumbnail(source, shape);
        if (!thumbnail.isNull()) {
            writeDiskThumbnail(thumbnail, directory, file, shape.quality);
        }
    }

    // Checked after the write, so cachePath names a file only if one is really there; the pixels
    // are returned even when writing failed.
    result = makePixelResult(thumbnail, ImageResourceKind::thumbnailPixels,
                             QFileInfo::exists(file) ? file : QString());
    // An error left over from an earlier step is dropped when a thumbnail came out in the end.
    if (!hasImage(result)) {
        result.error = lastError;
    }
    std::unique_lock lock(state.mutex);
    state.cacheStore(key, result);
    return result;
}

// One production per key at a time: a second caller waits for the first
// and shares its result.
ImageReadResult produceThumbnail(State& state, const ImageAssetRef& ref, const ThumbnailSpec& shape,
                                 const QImage& decoded)
{
    const QString key = thumbnailKey(ref, shape);
    std::shared_ptr<State::Flight> flight;
    {
        std::unique_lock lock(state.mutex);
        ImageReadResult cached = state.cacheLookup(key);
        if (hasImage(cached)) {
            return cached;
        }
        if (const auto running = state.flights.value(key)) {
            // The wait releases the mutex and may wake without cause, hence the loop. The local
            // pointer keeps the flight alive after its producer has removed it from the map.
            while (!running->done) {
                running->ready.wait(lock);
            }
            return running->result;
        }
        flight = std::make_shared<State::Flight>();
        state.flights.insert(key, flight);
    }

    ImageReadResult result;
    // The flight has to end on each way out, or callers waiting for this key would block forever.
    const auto endFlight = qScopeGuard([&state, &key, &flight, &result] {
        std::unique_lock lock(state.mutex);
        flight->result = result;
        flight->done = true;
        if (state.flights.value(key) == flight) {
            state.flights.remove(key);
        }
        flight->ready.notify_all();
    });
    try {
        result = produceThumbnailUnshared(state, ref, shape, key, decoded);
    } catch (const std::exception& exception) {
        result = ImageReadResult{};
        result.error = QString::fromUtf8(exception.what());
    } catch (...) {
        result = ImageReadResult{};
        result.error = QCoreApplication::translate("Quillo::doc-app/images/image_read_service", "缩略图生成失败");
    }
    return result;
}

// Declared early because pump and runJob need each other: pump starts jobs, and each finished job
// pumps again.
void pump(const std::shared_ptr<State>& state);

void deliver(const std::shared_ptr<State>& state, const State::Waiter& waiter, const ImageReadResult& result)
{
    {
        std::unique_lock lock(state->mutex);
        // Removing the ticket claims the delivery. If cancel took it first, nothing is removed and
        // the callback does not run, even though the result was already queued.
        if (state->closing || state->tickets.remove(waiter.ticket) == 0) {
            return;
        }
    }
    // Called without the mutex, so the callback may itself request or cancel images, both of which
    // lock it.
    if (waiter.receiver && waiter.callback) {
        waiter.callback(result);
    }
}

void runJob(const std::shared_ptr<State>& state, const std::shared_ptr<State::Job>& job)
{
    ImageReadResult result;
    bool wanted = false;
    QImage sourcePixels;
    {
        std::unique_lock lock(state->mutex);
        wanted = !state->closing
            && std::any_of(job->waiters.cbegin(), job->waiters.cend(),
                           [](const State::Waiter& waiter) { return !waiter.receiver.isNull(); });
        // Forgetting the job under the same lock keeps a new request from joining one that will
        // read nothing.
        if (!wanted) {
            state->forgetJob(job);
        } else if (job->source) {
            // The source has finished by now. If it failed or was cancelled its image is null, and
            // the thumbnail looks for pixels elsewhere.
            sourcePixels = job->source->result.image();
        }
    }
    if (wanted) {
        try {
            result = job->fullSize ? readOriginalOf(*state, job->ref)
                                   : produceThumbnail(*state, job->ref, job->shape, sourcePixels);
        } catch (...) {
            result = ImageReadResult{};
            result.error = QCoreApplication::translate("Quillo::doc-app/images/image_read_service", "图像读取失败");
        }
    }

    QList<State::Waiter> waiters;
    {
        // Waiters that joined during the read are taken along here. Forgetting the job in the same
        // locked section sends later requests to a new job, so no waiter is left on a finished
        // one.
        std::unique_lock lock(state->mutex);
        job->result = result;
        job->finished = true;
        --state->running;
        state->forgetJob(job);
        waiters.swap(job->waiters);
    }
    for (const State::Waiter& waiter : waiters) {
        if (waiter.receiver) {
            // Queued to the application's thread, where receivers live, so a callback never runs
            // on a worker or inside the request call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state, waiter, result] { deliver(state, waiter, result); },
                Qt::QueuedConnection);
        } else {
            // No delivery will follow for a destroyed receiver, so its ticket is removed here.
            std::unique_lock lock(state->mutex);
            state->tickets.remove(waiter.ticket);
        }
    }
    // Fills the freed slot and releases thumbnails that were waiting for this job as their source.
    pump(state);
}

// Picks jobs under the mutex and starts them after releasing it. A job that must wait for its
// source is stepped over, so it does not hold up those behind it.
void pump(const std::shared_ptr<State>& state)
{
    QList<std::shared_ptr<State::Job>> startable;
    {
        std::unique_lock lock(state->mutex);
        if (state->closing) {
            return;
        }
        auto it = state->pending.begin();
        while (it != state->pending.end() && state->running < kMaxRunningJobs) {
            const std::shared_ptr<State::Job> job = *it;
            job->waiters.removeIf([&state](const State::Waiter& waiter) {
                if (waiter.receiver.isNull()) {
                    state->tickets.remove(waiter.ticket);
                    return true;
                }
                return false;
            });
            if (job->waiters.isEmpty()) {
                // Marked finished although it never ran, so that a thumbnail depending on it does
                // not wait forever.
                job->finished = true;
                it = state->pending.erase(it);
                state->forgetJob(job);
                continue;
            }
            // Looked up again because the full-size read may have been requested after this
            // thumbnail was queued. A cached thumbnail needs no source.
            if (!job->fullSize && !state->thumbnailCache.contains(job->key)) {
                if (const auto original = state->jobs.value(originalKey(job->ref))) {
                    job->source = original;
                }
            }
            // With a full-size read and a thumbnail of one asset queued, the read starts and the
            // thumbnail stays pending; when the read finishes, the next pump starts the thumbnail
            // with its pixels.
            if (!job->source || job->source->finished) {
                it = state->pending.erase(it);
                job->started = true;
                // Counted under the lock before the job starts, so pumps on several threads cannot
                // together exceed the limit.
                ++state->running;
                startable.append(job);
            } else {
                ++it;
            }
        }
    }
    for (const auto& job : startable) {
        doc::domain::startInBackground([state, job] { runJob(state, job); });
    }
}

quint64 request(const std::shared_ptr<State>& state, const ImageAssetRef& ref, const ThumbnailSpec* shape,
                QObject* receiver, std::function<void(ImageReadResult)> callback)
{
    QCoreApplication* application = QCoreApplication::instance();
    // A refused request returns 0 and its callback is never called. The receiver must live in the
    // application's thread, since that is where callbacks run.
    if (receiver == nullptr || !callback || !doc::domain::isNonBlank(ref.hash) || application == nullptr
        || receiver->thread() != application->thread()) {
        return 0;
    }
    quint64 ticket = 0;
    {
        std::unique_lock lock(state->mutex);
        if (state->closing) {
            return 0;
        }
        ticket = state->nextTicket++;
        const QString key = shape == nullptr ? originalKey(ref) : thumbnailKey(ref, *shape);
        // Inserts an empty entry if the key is new, and it is filled before the lock is released.
        // The reference points into the hash, so nothing may be added to jobs while it is in use.
        std::shared_ptr<State::Job>& job = state->jobs[key];
        if (!job) {
            job = std::make_shared<State::Job>();
            job->key = key;
            job->ref = ref;
            job->fullSize = shape == nullptr;
            if (job->fullSize) {
                // The most recent full-size request is the one on screen.
                state->pending.push_front(job);
            } else {
                job->shape = *shape;
                if (!state->thumbnailCache.contains(key)) {
                    job->source = state->jobs.value(originalKey(ref));
                }
                state->pending.push_back(job);
            }
        }
        // A second request for the same key, say ticket 8 after 7, only adds a waiter: one read,
        // two deliveries.
        job->waiters.append(State::Waiter{ticket, receiver, std::move(callback)});
        state->tickets.insert(ticket, job);
    }
    // Comes after the block because pump locks the same mutex.
    pump(state);
    return ticket;
}

std::mutex registryMutex;
std::map<const ImageAssetStore*, std::weak_ptr<ImageReadService>>& registry()
{
    static std::map<const ImageAssetStore*, std::weak_ptr<ImageReadService>> services;
    return services;
}

} // namespace

ImageReadService::ImageReadService(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

// The closing flag also stops results already queued for delivery. The lock is a local, so it is
// released before state_ goes; the state itself lives on until the last job lets go of it.
ImageReadService::~ImageReadService()
{
    // Running jobs finish against the state they hold and deliver nothing.
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->tickets.clear();
    for (const auto& job : std::as_const(state_->jobs)) {
        job->waiters.clear();
    }
    for (const auto& job : state_->pending) {
        job->waiters.clear();
    }
    state_->pending.clear();
    state_->thumbnailCache.clear();
    state_->cachedBytes = 0;
}

// Gives callers of the same store one shared service, and so one cache and one job limit. The
// registry holds it weakly, so it ends with its last user. A living service keeps its store alive,
// so the address used as key cannot pass to another store meanwhile.
std::shared_ptr<ImageReadService> ImageReadService::forStore(std::shared_ptr<ImageAssetStore> store)
{
    if (!store) {
        return nullptr;
    }
    std::lock_guard lock(registryMutex);
    auto& services = registry();
    std::weak_ptr<ImageReadService>& entry = services[store.get()];
    if (auto alive = entry.lock()) {
        return alive;
    }
    auto state = std::make_shared<State>();
    state->store = std::move(store);
    std::shared_ptr<ImageReadService> service(new ImageReadService(std::move(state)));
    entry = service;
    // Must follow the assignment to entry: before it, the new entry still counts as expired and
    // would be erased while referenced.
    std::erase_if(services, [](const auto& item) { return item.second.expired(); });
    return service;
}

quint64 ImageReadService::requestOriginal(const ImageAssetRef& ref, QObject* receiver,
                                          std::function<void(ImageReadResult)> callback)
{
    return request(state_, ref, nullptr, receiver, std::move(callback));
}

quint64 ImageReadService::requestThumbnail(const ImageAssetRef& ref, const ThumbnailSpec& shape, QObject* receiver,
                                           std::function<void(ImageReadResult)> callback)
{
    // The pointer is used only during the call; the job stores its own copy of the shape.
    return request(state_, ref, &shape, receiver, std::move(callback));
}

// An unknown or already delivered ticket changes nothing. A job loses its place only when its last
// waiter leaves; one already started runs on, but a later request for the key gets a new job.
void ImageReadService::cancel(quint64 ticket)
{
    {
        std::unique_lock lock(state_->mutex);
        const std::shared_ptr<State::Job> job = state_->tickets.take(ticket).lock();
        if (job) {
            job->waiters.removeIf([ticket](const State::Waiter& waiter) { return waiter.ticket == ticket; });
            if (job->waiters.isEmpty()) {
                state_->forgetJob(job);
                if (!job->started) {
                    // Lets a thumbnail that waits for this read go on without its pixels; the pump
                    // below then starts it.
                    job->finished = true;
                    state_->dropFromPending(job);
                }
            }
        }
    }
    pump(state_);
}

// Reads on the calling thread, outside the queue and its job limit.
ImageReadResult ImageReadService::readOriginal(const ImageAssetRef& ref)
{
    return readOriginalOf(*state_, ref);
}

ImageReadResult ImageReadService::thumbnailFor(const ImageAssetRef& ref, const QImage& image,
                                               const ThumbnailSpec& shape)
{
    if (image.isNull() || !doc::domain::isNonBlank(ref.hash)) {
        return {};
    }
    const QString key = thumbnailKey(ref, shape);
    {
        // The lock ends with this block because produceThumbnail takes the same mutex, which is
        // not recursive.
        std::unique_lock lock(state_->mutex);
        ImageReadResult cached = state_->cacheLookup(key);
        if (hasImage(cached)) {
            return cached;
        }
    }
    if (QFileInfo::exists(ref.path)) {
        ImageReadResult produced = produceThumbnail(*state_, ref, shape, image);
        // A failed production falls through to scaling the image the caller passed in.
        if (hasImage(produced)) {
            return produced;
        }
    }
    // Not on disk yet (a fresh capture): a scaled copy, kept in memory only.
    ImageReadResult result = makePixelResult(scaledThumbnail(image, shape), ImageResourceKind::thumbnailPixels,
                                             QString());
    std::unique_lock lock(state_->mutex);
    state_->cacheStore(key, result);
    return result;
}

// Looks only in memory and starts no work; a miss gives an empty result, while a hit refreshes the
// entry's last use.
ImageReadResult ImageReadService::cachedThumbnail(const ImageAssetRef& ref, const ThumbnailSpec& shape)
{
    std::unique_lock lock(state_->mutex);
    return state_->cacheLookup(thumbnailKey(ref, shape));
}

// Reads straight from a store without a service: no queue, no thumbnail cache and, unlike
// readOriginalOf, no asset lease taken here.
ImageReadResult readAssetImage(ImageAssetStore& store, const ImageAssetRef& ref)
{
    QString error;
    const QImage image = store.read(ref, &error);
    ImageReadResult result = makePixelResult(image, ImageResourceKind::assetPixels, QString());
    result.error = error;
    return result;
}

} // namespace doc::app
