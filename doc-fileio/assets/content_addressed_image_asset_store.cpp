/*
 * Keeps images as files named by 64 hex digits, with reference counts, a bounded memory cache of
 * pixels and a byte budget for the files. put names a file by the SHA-256 of its bytes, while
 * putReconstructableSource draws a random name and normally leaves the encoding to a one-thread
 * pool. Reads try the memory cache, then pixels awaiting their write, then the disk, and
 * concurrent reads of one hash share one load. mutex_ guards this state and is let go around
 * encoding, decoding and rebuilding. A source page's file may be deleted for the budget and made
 * again when next wanted.
 */
#include "doc-fileio/assets/content_addressed_image_asset_store.h"

#include "doc-domain/concurrency/background_work.h"
#include "doc-domain/records/error_text.h"
#include "doc-fileio/assets/asset_hash.h"
#include "doc-fileio/assets/png_deflate.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace doc::fileio {

using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

namespace {

using doc::domain::setError;

void clearError(QString* error)
{
    if (error != nullptr) {
        error->clear();
    }
}

// Static initialisation runs before main: close enough to the start of the
// process to tell an earlier run's files from this run's.
const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

// A function-local static is built at first use, so a store constructed during another source
// file's static initialisation still finds the mutex and the list ready.
std::mutex& liveRootsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// To be touched only under liveRootsMutex(). A root is listed once per live store, so two stores
// on one directory leave two equal entries and destroying one store takes away one of them.
QStringList& liveRootList()
{
    static QStringList roots;
    return roots;
}

// Keeps the first failure of a sweep and drops later ones, while the sweep goes on deleting what
// it can.
void noteFirstError(ImageAssetSweepResult& result, const QString& message)
{
    if (result.error.isEmpty()) {
        result.error = message;
    }
}

// The counterpart of stageFileName(): a change to the prefix or suffix there must be made here
// too, or the sweep no longer recognises stage files left by earlier runs.
bool isStageFileName(const QString& name)
{
    return name.startsWith(QLatin1String(".asset-stage-")) && name.endsWith(QLatin1String(".tmp"));
}

constexpr double kInchesPerMetre = 39.37007874015748;
constexpr qint64 kHashChunkBytes = 1'048'576;
// Floor for the reservation taken before decoding, however small the estimate from the image
// header turns out.
constexpr quint64 kMinimumDecodeReservation = 1'048'576;
// Enough for the pages a save has just finished with to be decoded into
// again: two 300-dpi A3 pages.
constexpr int kIdlePixelBuffers = 2;
// 4961 x 3508 is 17,403,188 pixels, at 4 bytes each 69,612,752 bytes a page, so two pages come to
// 139,225,504 bytes.
constexpr std::size_t kIdlePixelBufferBytes = 2 * std::size_t(4961) * 3508 * 4;

// Adding 0.5 before the cast rounds a positive value to the nearest integer: 300 dpi is about
// 11811.02 dots per metre and becomes 11811, which resolveAssetDpi turns back into 300.
int dotsPerMeterForDpi(int dpi)
{
    return static_cast<int>(dpi * kInchesPerMetre + 0.5);
}

// The caller's dpi wins, then the image's horizontal density, then 300. The result is at least 1:
// an image with 10 dots per metre has about 0.25 dpi, which rounds to 0 and is raised to 1.
int resolveAssetDpi(const QImage& image, int metadataDpi)
{
    if (metadataDpi > 0) {
        return metadataDpi;
    }
    if (image.dotsPerMeterX() <= 0) {
        return 300;
    }
    return std::max(1, static_cast<int>(std::round(image.dotsPerMeterX() / kInchesPerMetre)));
}

// Clears the error and normalises the reference's hash; an invalid hash
// comes back empty with its message.
QString checkedHash(const ImageAssetRef& ref, QString* error)
{
    clearError(error);
    const QString hash = normalizeAssetHash(ref.hash);
    if (hash.isEmpty()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产内容哈希无效"));
    }
    return hash;
}

// A reference without a valid size accepts whatever size is found. QSize counts -1 x -1, its
// default, as invalid but 0 x 0 as valid.
bool sizeMatches(const ImageAssetRef& ref, const QImage& image)
{
    return !ref.size.isValid() || ref.size == image.size();
}

// A fresh UUID keeps concurrent writers in one directory apart, and the NewOnly flag at the open
// calls refuses a name that is taken after all.
QString stageFileName()
{
    return QStringLiteral(".asset-stage-%1.tmp").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

double milliseconds(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1'000'000.0;
}

// Hashes exactly the bytes the stage file accepts while the encoder writes,
// so the file never has to be read back to learn its name.
class HashingWriteDevice final : public QIODevice {
public:
    explicit HashingWriteDevice(QIODevice* target)
        : target_(target)
    {
        timer_.start();
    }

    // Rules out seeking: the digest covers bytes in the order they arrive, so an encoder going
    // back to rewrite a header would leave a name that does not match the file.
    bool isSequential() const override { return true; }

    QString hexResult() { return hash_.hexResult(); }

    qint64 writeNanoseconds = 0;
    qint64 hashNanoseconds = 0;
    qint64 bytesWritten = 0;
    qint64 writeCalls = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }

    // The target gets the bytes first and only the count it accepted is hashed, so a short write
    // leaves the digest and the file in step. Three clock readings split the time between the
    // target and the hash.
    qint64 writeData(const char* data, qint64 length) override
    {
        if (length < 0 || target_ == nullptr) {
            return -1;
        }
        const qint64 writeStart = timer_.nsecsElapsed();
        const qint64 written = target_->write(data, length);
        const qint64 hashStart = timer_.nsecsElapsed();
        if (written > 0) {
            hash_.addData(QByteArrayView(data, written));
        }
        const qint64 hashEnd = timer_.nsecsElapsed();
        writeNanoseconds += hashStart - writeStart;
        hashNanoseconds += hashEnd - hashStart;
        // written is -1 after a failure, and max keeps that from lowering the total.
        bytesWritten += std::max<qint64>(0, written);
        ++writeCalls;
        return written;
    }

private:
    // Borrowed, not owned: the target must outlive this device.
    QIODevice* target_;
    AssetSha256 hash_;
    QElapsedTimer timer_;
};

QString hashFailedMessage()
{
    return QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                       "计算图像资产哈希失败");
}

// Hashes from the device's current position to its end in pieces of 1,048,576 bytes, so memory use
// does not grow with the file. An empty return means failure; a device with nothing left still
// gives a valid 64-digit digest.
QString sha256HexOfDevice(QIODevice& device, QString* error)
{
    if (!device.isOpen() || !device.isReadable()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产哈希输入不可读"));
        return {};
    }
    AssetSha256 hash;
    QByteArray buffer(kHashChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 count = device.read(buffer.data(), buffer.size());
        if (count == -1) {
            setError(error,
                     QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                 "读取图像资产哈希输入失败：%1")
                         .arg(device.errorString()));
            return {};
        }
        if (count <= 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer.constData(), count));
    }
    const QString hex = hash.hexResult();
    if (hex.isEmpty()) {
        setError(error, hashFailedMessage());
    }
    return hex;
}

QString missingAssetMessage(const QString& path)
{
    return QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                       "图像资产不存在：%1")
        .arg(path);
}

QString unreadableAssetMessage(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                       "无法读取图像资产 %1：%2")
        .arg(path, reason);
}

QString hashMismatchMessage(const QString& path)
{
    return QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                       "图像资产内容哈希校验失败：%1")
        .arg(path);
}

// Reads the whole file, so the cost grows with the asset, and put and retain pay it while holding
// the store's mutex. hash must be in the lower-case form of normalizeAssetHash, because the
// comparison is case-sensitive.
bool verifyAssetFile(const QString& path, const QString& hash, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        setError(error, missingAssetMessage(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, unreadableAssetMessage(path, file.errorString()));
        return false;
    }
    const QString actual = sha256HexOfDevice(file, error);
    if (actual.isEmpty()) {
        return false;
    }
    if (actual != hash) {
        setError(error, hashMismatchMessage(path));
        return false;
    }
    return true;
}

// Hands the decoder the file's bytes and hashes each of them once as it
// passes, so the file is read once and the bytes that are checked are the
// bytes that were decoded. Sequential on purpose: a decoder that seeks back
// is served from the device's own buffer instead of reading the file again.
class HashingReadDevice final : public QIODevice {
public:
    explicit HashingReadDevice(QFile& source)
        : source_(source)
    {
    }

    bool isSequential() const override { return true; }

    // What is left of the file counts too, so atEnd() means the file's end.
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + source_.bytesAvailable(); }

    // Reads and hashes what the decoder left, then gives the digest of the
    // whole file; empty with the error set when the file could not be read.
    QString finish(QString* error)
    {
        // Draining goes through read() on this device and not through source_, so bytes the
        // decoder left in the QIODevice buffer are used up first. Those were hashed when readData
        // fetched them and are not hashed a second time.
        QByteArray chunk(kHashChunkBytes, Qt::Uninitialized);
        for (;;) {
            const qint64 count = read(chunk.data(), chunk.size());
            // A count of 0 alone does not prove the end: failed_ is asked as well, since
            // QIODevice::read can return what it already had when a fetch behind it fails.
            if (count == 0 && !failed_) {
                break;
            }
            if (count < 0 || failed_) {
                setError(error, unreadableAssetMessage(source_.fileName(), source_.errorString()));
                return {};
            }
        }
        const QString hex = hash_.hexResult();
        if (hex.isEmpty()) {
            setError(error, hashFailedMessage());
        }
        return hex;
    }

protected:
    // Each fetch from the file passes here once, whether it fills the QIODevice buffer or the
    // reader's own memory. At the end of the file the count is 0, which adds nothing to the hash.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = source_.read(data, maxSize);
        if (count < 0) {
            failed_ = true;
            return -1;
        }
        hash_.addData(QByteArrayView(data, count));
        return count;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Borrowed: the file must stay open until finish() has read the rest of it.
    QFile& source_;
    AssetSha256 hash_;
    bool failed_ = false;
};

// Deletes the files in the .thumbnails directory beside the asset whose names join this hash with
// "-v1-" and end in .jpg or .png. A directory that is itself a link is left alone, so nothing
// behind the link is deleted. A thumbnail that cannot be removed is not reported.
void deleteAssetThumbnails(const QString& hash, const QString& assetPath)
{
    const QString directory = QDir(QFileInfo(assetPath).absolutePath()).absoluteFilePath(QStringLiteral(".thumbnails"));
    if (QFileInfo(directory).isSymLink()) {
        return;
    }
    const QStringList filters{hash + QStringLiteral("-v1-*.jpg"), hash + QStringLiteral("-v1-*.png")};
    const QFileInfoList files =
        QDir(directory).entryInfoList(filters, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        QFile::remove(file.absoluteFilePath());
    }
}

// A read-only view over the caller's pixels that carries everything the
// encoder writes besides them, so a JPEG write needs no pixel copy.
QImage metadataView(const QImage& image, int dotsPerMeter)
{
    // The view borrows the pixels through constBits(), so it may be used only while image lives
    // and keeps its buffer.
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    if (image.colorCount() > 0) {
        view.setColorTable(image.colorTable());
    }
    view.setColorSpace(image.colorSpace());
    view.setDevicePixelRatio(image.devicePixelRatio());
    view.setOffset(image.offset());
    for (const QString& key : image.textKeys()) {
        view.setText(key, image.text(key));
    }
    view.setDotsPerMeterX(dotsPerMeter);
    view.setDotsPerMeterY(dotsPerMeter);
    return view;
}

QImage withDotsPerMeter(const QImage& image, int dotsPerMeter)
{
    // The copy shares its pixels with the caller's image. A density that is right already is not
    // set again, because a setter on a shared QImage can detach it and copy the whole page.
    QImage result = image;
    if (result.dotsPerMeterX() != dotsPerMeter) {
        result.setDotsPerMeterX(dotsPerMeter);
    }
    if (result.dotsPerMeterY() != dotsPerMeter) {
        result.setDotsPerMeterY(dotsPerMeter);
    }
    return result;
}

// Formats whose channels hold more than 8 bits. allGray() judges them on
// values cut to 8 bits, so a one-channel 8-bit copy would drop precision.
bool deeperThanEightBits(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB30:
    case QImage::Format_BGR30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Source pages are kept without loss; gray pages shrink to one channel.
// The writer's thread is not one of Qt's global pool, so the conversion is
// kept on it: split onto that pool, a page's pieces held the threads the GUI
// thread's painting waits for, while pages opened.
QImage losslessSourceImage(const QImage& image)
{
    // The cheap tests come first, since allGray() may have to visit every pixel. Alpha would be
    // lost in Grayscale8, and an image already in that format needs no conversion.
    if (image.hasAlphaChannel() || deeperThanEightBits(image.format())
        || image.format() == QImage::Format_Grayscale8 || !image.allGray()) {
        return image;
    }
    return doc::domain::convertedOnThisThread(image, QImage::Format_Grayscale8);
}

// What a re-made source page must match: its size, format and every pixel.
// The encoded bytes could differ in a header field without the page
// differing, so the pixels are compared, not the file.
QString pixelDigest(const QImage& image)
{
    AssetSha256 hash;
    // The shape goes in ahead of the pixels, for example "2480x3508/" followed by the format's
    // number, so the same bytes under another width or format give another digest.
    const QByteArray shape = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + '/'
        + QByteArray::number(static_cast<int>(image.format()));
    hash.addData(QByteArrayView(shape));
    // Only bytes that hold pixels are hashed, because the padding at the end of a scan line has no
    // defined content. The division rounds up to whole bytes: 10 pixels of 1 bit give 17 / 8 = 2,
    // and 10 pixels of 24 bits give 247 / 8 = 30.
    const qsizetype lineBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), lineBytes));
    }
    // Indexed pixels are only numbers into the colour table, so two pages with equal indexes and
    // other colours must differ here.
    if (image.colorCount() > 0) {
        const QList<QRgb> table = image.colorTable();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(table.constData()), table.size() * sizeof(QRgb)));
    }
    return hash.hexResult();
}

// Writes the page to a stage file beside its target and renames it over
// the target; the bytes written, or -1 with the failure.
qint64 publishSourcePage(const QImage& image, const QString& target, QString* failure)
{
    // The stage lies in the target's own directory, which keeps the rename within one file system
    // and makes a full copy unnecessary.
    const QString stagePath = QDir(QFileInfo(target).absolutePath()).absoluteFilePath(stageFileName());
    QFile stage(stagePath);
    if (!stage.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setError(failure, QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                      "无法创建来源页面缓存 stage：%1")
                              .arg(stage.errorString()));
        return -1;
    }
    QImageWriter writer(&stage, QByteArrayLiteral("PNG"));
    writer.setCompression(kFastestPngDeflate);
    const bool encodedOk = writer.write(image);
    const bool flushed = encodedOk && stage.flush();
    const qint64 bytes = stage.size();
    stage.close();
    // QFile::rename does not replace an existing file, so the target must be absent, as it is once
    // a page has been dropped. On any failure the stage file is taken away again.
    if (!encodedOk || !flushed || !QFile::rename(stagePath, target)) {
        QFile::remove(stagePath);
        setError(failure, QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                      "无法原子发布来源页面缓存：%1")
                              .arg(target));
        return -1;
    }
    return bytes;
}

} // namespace

// What the store keeps for source pages: their entries, the pool that writes them and the budget
// for pixels not yet on disk. The store's mutex_ guards the entries, and changed is signalled when
// a page is written, rebuilt or released.
struct ContentAddressedImageAssetStore::ReconstructableSourceState {
    // Bytes of kept pixels charged against the source-page budget. It is
    // atomic because a reservation may die outside the store mutex.
    struct Reservation {
        // Shares ownership of the counter, so a reservation that outlives the store still has
        // something to subtract from.
        std::shared_ptr<std::atomic<qint64>> pendingBytes;
        qint64 bytes = 0;

        // Gives back exactly what was charged. bytes stays 0 until putReconstructableSource has
        // added to the counter, so a reservation dropped before that subtracts nothing.
        ~Reservation()
        {
            if (pendingBytes && bytes != 0) {
                pendingBytes->fetch_sub(bytes);
            }
        }
    };

    // One source page from submission to release. It starts with its pixels in image; once the
    // file is in place it gives up image, lease and reservation together. After a failed write
    // published stays false and the pixels stay, so reads go on from memory. Copies of an entry
    // share the reservation and the lease.
    struct SourcePageEntry {
        std::shared_ptr<Reservation> reservation;
        std::shared_ptr<ImageResourceGovernor::Lease> pixelLease;
        QImage image;
        QSize size;
        int dpi = 300;
        // Set when the write attempt is over, whether it went well or not; published tells which.
        // filePath waits for this flag.
        bool written = false;
        bool published = false;
        QString error;
        // How to make the page again, and what it must then look like.
        std::function<QImage()> rebuild;
        // Stays empty for a page without a rebuild function, and enforceStoredByteBudget then
        // leaves its file alone.
        QString pixelDigest;
        QImage::Format storedFormat = QImage::Format_Invalid;
        // Drawn from useCounter_, as in the memory cache, so a larger number means a more recent
        // use.
        quint64 lastUse = 0;
        // The file was deleted to keep the cache within its budget.
        bool dropped = false;
        // One thread is making the page again. Others wait on changed instead of starting a second
        // rebuild.
        bool rebuilding = false;
        // Its document is being written over: the file stays.
        bool kept = false;
    };

    explicit ReconstructableSourceState(qint64 budget)
        : byteBudget(budget)
    {
        // One thread: pages are written one at a time, in submission order.
        pool.setMaxThreadCount(1);
        // An idle writer thread ends after 30,000 ms; the next page starts a new one.
        pool.setExpiryTimeout(30'000);
    }

    QThreadPool pool;
    // Waited on with the store's mutex_, which also guards what the waiters test.
    std::condition_variable changed;
    QHash<QString, SourcePageEntry> entries;
    const qint64 byteBudget;
    std::shared_ptr<std::atomic<qint64>> pendingBytes = std::make_shared<std::atomic<qint64>>(0);
};

// An empty root stays empty, because QDir would turn it into the current directory; writes then
// stop in ensureRootDirectory. A negative image count becomes 0, and with 0 the memory cache
// evicts an image as soon as it is added.
ContentAddressedImageAssetStore::ContentAddressedImageAssetStore(const QString& root,
                                                                 std::function<bool(int)> failpoint,
                                                                 qint64 maxCachedBytes, int maxCachedImages,
                                                                 qint64 sourceByteBudget)
    : root_(root.isEmpty() ? QString() : QDir(root).absolutePath())
    , failpoint_(std::move(failpoint))
    , maxCachedImages_(std::max(0, maxCachedImages))
    , maxCachedBytes_(maxCachedBytes)
    , sourceState_(std::make_unique<ReconstructableSourceState>(sourceByteBudget))
    , pixelBuffers_(std::make_shared<PixelBufferPool>(kIdlePixelBuffers, kIdlePixelBufferBytes))
{
    if (!root_.isEmpty()) {
        std::lock_guard lock(liveRootsMutex());
        liveRootList().append(root_);
    }
}

// The queued tasks capture this and use mutex_ and the entries, so none may still be running when
// the members are destroyed. The -1 waits without a time limit, and destruction can therefore take
// as long as the remaining pages need.
ContentAddressedImageAssetStore::~ContentAddressedImageAssetStore()
{
    // Queued source pages must reach the disk before the store goes away.
    sourceState_->pool.waitForDone(-1);
    if (!root_.isEmpty()) {
        std::lock_guard lock(liveRootsMutex());
        liveRootList().removeOne(root_);
    }
}

// Returns a copy without duplicates, so the caller can walk it without the lock while stores come
// and go.
QStringList ContentAddressedImageAssetStore::liveRoots()
{
    std::lock_guard lock(liveRootsMutex());
    QStringList roots = liveRootList();
    roots.removeDuplicates();
    return roots;
}

// sweepUnreferenced calls the check with mutex_ held. The mutex is not recursive, so the check
// must not call store methods that lock it.
void ContentAddressedImageAssetStore::setSoleCacheUserCheck(std::function<bool()> check)
{
    std::unique_lock lock(mutex_);
    soleCacheUser_ = std::move(check);
}

// A negative value becomes 0, which enforceStoredByteBudget takes as no limit. A lower budget acts
// at once, and no page is exempt from it.
void ContentAddressedImageAssetStore::setStoredByteBudget(qint64 bytes)
{
    std::unique_lock lock(mutex_);
    storedByteBudget_ = std::max<qint64>(0, bytes);
    enforceStoredByteBudget(QString());
}

// A hash beginning with 3fa9 gives the path 3f/3fa9….png below the root, which spreads the files
// over at most 256 directories. The hash must be normalised first: upper-case digits would name
// another file on a case-sensitive file system.
QString ContentAddressedImageAssetStore::canonicalAssetPath(const QString& normalizedHash) const
{
    if (normalizedHash.isEmpty() || root_.isEmpty()) {
        return {};
    }
    return QDir(root_).filePath(normalizedHash.left(2) + QLatin1Char('/') + normalizedHash + QStringLiteral(".png"));
}

// mkpath also succeeds when the directory exists, so this can run before each write and brings
// back a root deleted in the meantime.
bool ContentAddressedImageAssetStore::ensureRootDirectory(QString* error) const
{
    if (root_.isEmpty()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产根目录为空"));
        return false;
    }
    if (!QDir().mkpath(root_)) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "无法创建图像资产根目录：%1")
                     .arg(root_));
        return false;
    }
    return true;
}

bool ContentAddressedImageAssetStore::failpointTriggered(int stage)
{
    // The hook is const after construction; it is called without the lock
    // so a test hook may block or call back into the store.
    return failpoint_ && failpoint_(stage);
}

// Encodes into a stage file and learns the name only when the last byte is written, so equal bytes
// end up as one file however often they are put. Success gives the caller one reference, to be
// returned with release. Encoding runs without mutex_, so puts on several threads can encode side
// by side.
ImageAssetPutResult ContentAddressedImageAssetStore::put(const QImage& image, const ImageAssetMetadata& metadata)
{
    QElapsedTimer timer;
    timer.start();
    ImageAssetPutResult result;
    if (image.isNull()) {
        result.error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                   "不能保存空图像资产");
        return result;
    }
    if (!ensureRootDirectory(&result.error)) {
        return result;
    }

    const qint64 prepareStart = timer.nsecsElapsed();
    const int dpi = resolveAssetDpi(image, metadata.dpi);
    const int dotsPerMeter = dotsPerMeterForDpi(dpi);
    const bool jpeg = metadata.encodeJpeg != 0;
    QImage encoded;
    // PNG pixels may go into the memory cache afterwards, so they need an image that keeps its
    // data alive. JPEG pixels are not cached, and a view borrowed from the caller is enough for
    // them.
    if (!jpeg) {
        encoded = withDotsPerMeter(image, dotsPerMeter);
    } else if (image.dotsPerMeterX() == dotsPerMeter && image.dotsPerMeterY() == dotsPerMeter) {
        encoded = image;
    } else {
        encoded = metadataView(image, dotsPerMeter);
    }
    const bool copiedPixels = encoded.constBits() != image.constBits();
    const qint64 prepareImageNs = timer.nsecsElapsed() - prepareStart;

    if (failpointTriggered(BeforeStage)) {
        result.error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                   "图像资产写入在 stage 前由 failpoint 中止");
        return result;
    }

    const QString stagePath = QDir(root_).absoluteFilePath(stageFileName());
    {
        // Registered before the file exists, so a sweep on another thread cannot take it for a
        // leftover.
        std::unique_lock lock(mutex_);
        activeStageFiles_.insert(stagePath);
    }
    // Runs on each way out below, after the QFile declared later has been closed. A stage file
    // that is still there then could not be removed or renamed, and sweepUnreferenced will try it
    // again.
    const auto stageGuard = qScopeGuard([this, &stagePath] {
        std::unique_lock lock(mutex_);
        activeStageFiles_.remove(stagePath);
        if (QFileInfo::exists(stagePath)) {
            abandonedStageFiles_.insert(stagePath);
        }
    });
    const auto fail = [&result, &stagePath](const QString& message) {
        QFile::remove(stagePath);
        result.error = message;
        return result;
    };

    QFile stage(stagePath);
    if (!stage.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        result.error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                   "无法创建图像资产 stage：%1")
                           .arg(stage.errorString());
        return result;
    }
    HashingWriteDevice device(&stage);
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QImageWriter writer(&device, jpeg ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG"));
    if (jpeg) {
        // Values outside 1 to 100 move to the nearer end: 0 encodes at 1 and 150 at 100.
        writer.setQuality(std::clamp(metadata.jpegQuality, 1, 100));
    } else {
        writer.setCompression(kFastestPngDeflate);
    }

    const qint64 encodeStart = timer.nsecsElapsed();
    const bool encodedOk = writer.write(encoded);
    const qint64 encodeEnd = timer.nsecsElapsed();
    // QFile holds written bytes in a buffer, so an error such as a full disk may show only here
    // and not in the writer's result.
    const bool flushed = encodedOk && stage.flush();
    // Copied now because close() clears the device's error text.
    const QString stageError = stage.errorString();
    stage.close();
    const qint64 closeEnd = timer.nsecsElapsed();
    if (!encodedOk) {
        return fail(QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                "编码图像资产失败：%1")
                        .arg(writer.errorString()));
    }
    if (!flushed) {
        return fail(QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                "写入图像资产 stage 失败：%1")
                        .arg(stageError));
    }
    if (failpointTriggered(AfterStageWritten)) {
        return fail(QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                "图像资产写入在 stage 后由 failpoint 中止"));
    }
    if (failpointTriggered(BeforePublish)) {
        return fail(QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                "图像资产发布由 failpoint 中止"));
    }

    const qint64 finalizeStart = timer.nsecsElapsed();
    const QString hash = device.hexResult();
    const qint64 hashFinalizeNs = timer.nsecsElapsed() - finalizeStart;
    if (hash.isEmpty()) {
        return fail(hashFailedMessage());
    }
    const QString target = canonicalAssetPath(hash);
    const QString targetDirectory = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(targetDirectory)) {
        return fail(QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                "无法创建图像资产目录：%1")
                        .arg(targetDirectory));
    }

    {
        // Held from the existence check to the new reference, so a release of the same hash cannot
        // delete the file in between. The inner scope matters: stageGuard locks mutex_ itself, and
        // this lock must be gone before it runs, on the early return as well.
        std::unique_lock lock(mutex_);
        QString verifyError;
        bool published = false;
        if (QFileInfo::exists(target)) {
            // Same bytes already stored: the existing file is the asset, but
            // only when it really holds them.
            published = verifyAssetFile(target, hash, &verifyError);
            // The stage file is surplus whether or not the stored file passed its check.
            QFile::remove(stagePath);
        } else if (QFile::rename(stagePath, target)) {
            published = true;
        } else {
            // Another process may have published the same bytes meanwhile.
            published = QFileInfo::exists(target) && verifyAssetFile(target, hash, &verifyError);
            QFile::remove(stagePath);
        }
        if (!published) {
            // verifyError is empty when the rename failed and no file was found under the target
            // name; otherwise it tells what was wrong with the file that is there.
            result.error = verifyError.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                              "无法原子发布图像资产：%1")
                      .arg(target)
                : verifyError;
            return result;
        }
        // Each successful put counts one more reference, even when the file was already stored.
        referenceCounts_[hash] += 1;
        noteFileBytes(hash, QFileInfo(target).size());
        // JPEG loses detail, so caching the pixels that went in would make a cached read differ
        // from one decoded from the file.
        if (!jpeg) {
            insertMemoryCache(hash, encoded);
        }
        // An ordinary asset counts toward the stored total, so saving one may cost older source
        // pages their files.
        enforceStoredByteBudget(hash);
    }

    result.ref.hash = hash;
    result.ref.path = target;
    result.ref.size = image.size();
    result.ref.dpi = dpi;

    const qint64 total = timer.nsecsElapsed();
    const qint64 encodeWriteNs = encodeEnd - encodeStart;
    // The writer's time contains the device's, so writing and hashing are taken off: 50 ms in all,
    // with 8 ms writing and 6 ms hashing, leaves 36 ms of encoding.
    const qint64 netEncodeNs = std::max<qint64>(0, encodeWriteNs - device.writeNanoseconds - device.hashNanoseconds);
    qInfo().noquote() << QStringLiteral(
                             "[PERF][asset.put] hash=%1 encoding=%2 width=%3 height=%4 prepareMs=%5 encodeWriteMs=%6 "
                             "flushMs=%7 publishMs=%8 totalMs=%9 encodeMs=%10 writeMs=%11 hashMs=%12 "
                             "hashFinalizeMs=%13 encodedBytes=%14 writeCalls=%15 prepareImageMs=%16 copiedPixels=%17")
                             .arg(hash.left(12), jpeg ? QStringLiteral("jpeg") : QStringLiteral("png"))
                             .arg(image.width())
                             .arg(image.height())
                             .arg(milliseconds(encodeStart))
                             .arg(milliseconds(encodeWriteNs))
                             .arg(milliseconds(closeEnd - encodeEnd))
                             .arg(milliseconds(total - closeEnd))
                             .arg(milliseconds(total))
                             .arg(milliseconds(netEncodeNs))
                             .arg(milliseconds(device.writeNanoseconds))
                             .arg(milliseconds(device.hashNanoseconds))
                             .arg(milliseconds(hashFinalizeNs))
                             .arg(device.bytesWritten)
                             .arg(device.writeCalls)
                             .arg(milliseconds(prepareImageNs))
                             .arg(copiedPixels ? 1 : 0);
    return result;
}

// Takes a page whose file can wait. It gets a name, one reference and an entry with its pixels,
// and the pool writes it later. The path in the result may not exist yet, so a caller that needs
// the file must ask filePath, which waits for it; a failed write is reported there too and not
// here.
ImageAssetPutResult ContentAddressedImageAssetStore::putReconstructableSource(const QImage& image,
                                                                              const ImageAssetMetadata& metadata)
{
    using Reservation = ReconstructableSourceState::Reservation;
    ImageAssetPutResult result;
    if (image.isNull()) {
        result.error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                   "不能保存空的来源页面资产");
        return result;
    }
    if (!ensureRootDirectory(&result.error)) {
        return result;
    }

    ReconstructableSourceState& state = *sourceState_;
    auto reservation = std::make_shared<Reservation>();
    reservation->pendingBytes = state.pendingBytes;
    const qint64 bytes = image.sizeInBytes();
    {
        std::unique_lock lock(mutex_);
        // The first test keeps the subtraction in the second from going below zero, and
        // subtracting avoids an overflowing sum. With a budget of 100 and 70 pending, a page of 30
        // fits, as 70 > 70 is false, and one of 31 does not, as 70 > 69 is true.
        if (bytes > state.byteBudget || state.pendingBytes->load() > state.byteBudget - bytes) {
            // put locks mutex_ itself, so the lock must be free by then. The page becomes an
            // ordinary asset without an entry or a rebuild function, and its file is then not a
            // candidate for dropping.
            lock.unlock();
            // Pages that do not fit wait for nobody: written now, so memory
            // cannot grow when pages come faster than they are written.
            return put(image, ImageAssetMetadata{metadata.dpi, 0, 100});
        }
        state.pendingBytes->fetch_add(bytes);
        reservation->bytes = bytes;
    }

    const int dpi = resolveAssetDpi(image, metadata.dpi);
    const QImage kept = withDotsPerMeter(image, dotsPerMeterForDpi(dpi));

    // Not a content hash: the page is named before it is encoded.
    QString hash;
    QString path;
    do {
        // The digest of a random UUID has the same 64-digit form as a content hash, so
        // normalizeAssetHash and canonicalAssetPath handle both alike. A name whose file exists is
        // drawn again, to keep the page off a stored asset.
        hash = QString::fromLatin1(
            QCryptographicHash::hash(QUuid::createUuid().toRfc4122(), QCryptographicHash::Sha256).toHex());
        path = canonicalAssetPath(hash);
    } while (QFileInfo::exists(path));

    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory)) {
        // Returning here destroys the last share of the reservation, which gives the charged bytes
        // back to the budget.
        result.error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                   "无法创建来源页面资产目录：%1")
                           .arg(directory);
        return result;
    }

    {
        std::unique_lock lock(mutex_);
        ReconstructableSourceState::SourcePageEntry entry;
        entry.reservation = reservation;
        entry.pixelLease = ImageResourceGovernor::instance()->leaseImage(kept, ImageResourceKind::assetPixels);
        entry.image = kept;
        entry.size = kept.size();
        entry.dpi = dpi;
        entry.rebuild = metadata.rebuild;
        entry.lastUse = ++useCounter_;
        state.entries.insert(hash, entry);
        referenceCounts_[hash] = 1;
        // The entry lets its pixels go once the file is published; the cache can go on serving
        // reads after that without a decode.
        insertMemoryCache(hash, kept);
    }
    try {
        // The entry must be in place before the task starts, because a task that finds no entry
        // takes the page for released and writes nothing.
        state.pool.start([this, hash] { writeReconstructableSource(hash); });
    } catch (const std::exception& exception) {
        // Without a task the page would never be marked as written and filePath would wait for it
        // forever, so the entry, the count and the cached pixels are all taken back.
        std::unique_lock lock(mutex_);
        state.entries.remove(hash);
        referenceCounts_.remove(hash);
        removeMemoryCache(hash);
        result.error = QString::fromUtf8(exception.what());
        return result;
    }

    result.ref.hash = hash;
    result.ref.path = path;
    result.ref.size = image.size();
    result.ref.dpi = dpi;
    return result;
}

// Runs on the pool's one thread. It copies what it needs from the entry under the lock, encodes
// and renames without it, and locks again to record the outcome. The page may be released at any
// point in between, so the entry is looked up afresh at the end.
void ContentAddressedImageAssetStore::writeReconstructableSource(const QString& hash)
{
    ReconstructableSourceState& state = *sourceState_;
    const QString target = canonicalAssetPath(hash);
    try {
        std::shared_ptr<ReconstructableSourceState::Reservation> reservation;
        std::shared_ptr<ImageResourceGovernor::Lease> pixelLease;
        QImage image;
        {
            std::unique_lock lock(mutex_);
            const auto it = state.entries.constFind(hash);
            // Released before its turn came, so there is nothing to write.
            if (it == state.entries.constEnd() || referenceCounts_.value(hash) <= 0) {
                return;
            }
            // These shares keep the pixels charged to the budget while they are being encoded,
            // even if release drops the entry meanwhile.
            reservation = it->reservation;
            pixelLease = it->pixelLease;
            image = it->image;
        }

        QString failure;
        bool published = false;
        QString digest;
        QImage::Format storedFormat = QImage::Format_Invalid;
        qint64 fileBytes = 0;
        if (failpointTriggered(BeforeStage)) {
            failure = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                  "来源页面缓存写入在 stage 前由 failpoint 中止");
        } else {
            const QString stagePath = QDir(QFileInfo(target).absolutePath()).absoluteFilePath(stageFileName());
            {
                std::unique_lock lock(mutex_);
                activeStageFiles_.insert(stagePath);
            }
            // After a successful rename nothing is left under this name, so the removal does
            // nothing; after a failure it takes the partial file away. What cannot be removed is
            // left to sweepUnreferenced.
            const auto stageGuard = qScopeGuard([this, &stagePath] {
                QFile::remove(stagePath);
                std::unique_lock lock(mutex_);
                activeStageFiles_.remove(stagePath);
                if (QFileInfo::exists(stagePath)) {
                    abandonedStageFiles_.insert(stagePath);
                }
            });

            QFile stage(stagePath);
            if (!stage.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                failure = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                      "无法创建来源页面缓存 stage：%1")
                              .arg(stage.errorString());
            } else {
                QImageWriter writer(&stage, QByteArrayLiteral("PNG"));
                writer.setCompression(kFastestPngDeflate);
                const QImage lossless = losslessSourceImage(image);
                const bool encodedOk = writer.write(lossless);
                const bool flushed = encodedOk && stage.flush();
                const QString stageError = stage.errorString();
                fileBytes = stage.size();
                stage.close();
                // Only a page that can be made again needs to be recognised then.
                std::function<QImage()> rebuild;
                {
                    std::unique_lock lock(mutex_);
                    // value() gives a default entry when the page was released meanwhile. rebuild
                    // is then empty and no digest is computed.
                    rebuild = state.entries.value(hash).rebuild;
                }
                if (encodedOk && rebuild) {
                    // Taken from the image as encoded, after any reduction to gray, because
                    // restoreDroppedSource puts the page it makes through the same step before
                    // comparing.
                    digest = pixelDigest(lossless);
                    storedFormat = lossless.format();
                }
                if (!encodedOk) {
                    failure =
                        QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "无损编码来源页面缓存失败：%1")
                            .arg(writer.errorString());
                } else if (!flushed) {
                    failure =
                        QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "写入来源页面缓存失败：%1")
                            .arg(stageError);
                } else if (failpointTriggered(AfterStageWritten)) {
                    failure =
                        QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "来源页面缓存写入在 stage 后由 failpoint 中止");
                } else if (failpointTriggered(BeforePublish)) {
                    failure =
                        QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "来源页面缓存发布由 failpoint 中止");
                } else if (!QFile::rename(stagePath, target)) {
                    failure =
                        QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "无法原子发布来源页面缓存：%1")
                            .arg(target);
                } else {
                    published = true;
                }
            }
        }

        // The local shares go before the lock is taken. If release has dropped the entry, they may
        // be the last ones, and the page's memory is then freed outside mutex_.
        image = QImage();
        pixelLease.reset();
        reservation.reset();

        bool deleteTarget = false;
        {
            std::unique_lock lock(mutex_);
            const auto it = state.entries.find(hash);
            if (it != state.entries.end() && referenceCounts_.value(hash) > 0) {
                // Set on failure as well; otherwise filePath would wait without end.
                it->written = true;
                it->published = published;
                it->error = failure;
                // Without a file the entry keeps image, lease and reservation. Later reads depend
                // on those pixels, which go on counting against the source budget until the page
                // is released.
                if (published) {
                    // The file is the asset now; the memory cache may still
                    // hold the pixels for reads.
                    it->image = QImage();
                    it->pixelLease.reset();
                    it->reservation.reset();
                    it->pixelDigest = digest;
                    it->storedFormat = storedFormat;
                    noteFileBytes(hash, fileBytes);
                    // The new page is not exempt: if dropping less recently used pages is not
                    // enough, its own file may go right after it was written.
                    enforceStoredByteBudget(QString());
                }
            } else {
                if (it != state.entries.end()) {
                    state.entries.erase(it);
                }
                deleteTarget = published;
            }
            // Wakes callers in filePath, including one whose page was released: it finds no entry
            // and stops waiting.
            state.changed.notify_all();
        }
        // Released while it was being written: nobody may find this file.
        if (deleteTarget && !QFile::remove(target) && QFileInfo::exists(target)) {
            std::unique_lock lock(mutex_);
            abandonedAssetFiles_.insert(target);
        }
    } catch (...) {
        // A failed write keeps the pixels readable from memory; it shows
        // when somebody asks for the file.
        std::unique_lock lock(mutex_);
        const auto it = state.entries.find(hash);
        if (it != state.entries.end()) {
            it->written = true;
            it->published = false;
            it->error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "来源页面缓存写入异常，已保留当前页面像素");
        }
        state.changed.notify_all();
    }
}

// Serves a cache hit, joins a load of the same hash that is under way, or starts one that others
// can join. If ten threads ask for one uncached page at once, one decodes it and nine wait for
// that result.
QImage ContentAddressedImageAssetStore::read(const ImageAssetRef& ref, QString* error)
{
    const QString hash = checkedHash(ref, error);
    if (hash.isEmpty()) {
        return {};
    }

    std::unique_lock lock(mutex_);
    const QImage cached = memoryCacheHit(hash);
    if (!cached.isNull()) {
        if (sizeMatches(ref, cached)) {
            return cached;
        }
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产尺寸与引用元数据不一致"));
        return {};
    }

    // The map holds shared pointers and joined is one more share, so the flight stays alive for
    // its waiters after the loading thread has taken it out of the map.
    if (const auto joined = readFlights_.value(hash)) {
        ++readJoins_;
        // wait() lets mutex_ go while it sleeps and can wake without a signal, so done is tested
        // again each time.
        while (!joined->done) {
            joined->finished.wait(lock);
        }
        setError(error, joined->error);
        // The load checked the size against the reference of the thread that started it; this
        // caller's reference may state another one.
        if (!joined->image.isNull() && !sizeMatches(ref, joined->image)) {
            setError(error,
                     QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                 "图像资产尺寸与引用元数据不一致"));
            return {};
        }
        return joined->image;
    }

    const auto flight = std::make_shared<ReadFlight>();
    readFlights_.insert(hash, flight);
    lock.unlock();

    // Whatever happens, the flight ends and its waiters wake.
    const auto finishFlight = qScopeGuard([this, &hash, &flight] {
        // done is set under the lock, so a waiter that has just found it false is already asleep
        // when the signal comes and cannot miss it.
        std::unique_lock relock(mutex_);
        flight->done = true;
        if (readFlights_.value(hash) == flight) {
            readFlights_.remove(hash);
        }
        flight->finished.notify_all();
    });
    try {
        // Written without the lock, which works because waiters do not look at image or error
        // until done has been set under it.
        flight->image = loadAssetImage(ref, &flight->error);
    } catch (const std::exception& exception) {
        flight->image = QImage();
        const QString message = QString::fromUtf8(exception.what());
        flight->error = message.isEmpty() ? QCoreApplication::translate(
                            "Quillo::doc-fileio/assets/content_addressed_image_asset_store", "图像读取失败")
                                          : message;
    } catch (...) {
        flight->image = QImage();
        flight->error = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                    "图像读取失败");
    }
    setError(error, flight->error);
    return flight->image;
}

// Called by read on the thread that owns the flight, with mutex_ free. It tries the cache again,
// then the source page's entry, then the file. A content-addressed file is hashed while it is
// decoded; a source page's name says nothing about its bytes, so that check is left out for it.
QImage ContentAddressedImageAssetStore::loadAssetImage(const ImageAssetRef& ref, QString* error)
{
    const QString hash = normalizeAssetHash(ref.hash);
    if (hash.isEmpty()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产内容哈希无效"));
        return {};
    }
    const QString path = canonicalAssetPath(hash);

    bool publishedSource = false;
    {
        std::unique_lock lock(mutex_);
        // Another thread, for example one putting the same bytes, may have filled the cache since
        // read let go of the lock.
        const QImage cached = memoryCacheHit(hash);
        if (!cached.isNull()) {
            if (sizeMatches(ref, cached)) {
                return cached;
            }
            setError(error,
                     QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                 "图像资产尺寸与引用元数据不一致：%1")
                         .arg(path));
            return {};
        }
        const auto entry = sourceState_->entries.constFind(hash);
        if (entry != sourceState_->entries.constEnd()) {
            // The write has not finished or has failed, and the entry still holds the pixels.
            // Returning them avoids waiting for the file.
            if (!entry->image.isNull()) {
                if (sizeMatches(ref, entry->image)) {
                    return entry->image;
                }
                setError(error,
                         QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                     "来源页面资产尺寸与引用元数据不一致：%1")
                             .arg(path));
                return {};
            }
            if (!entry->published) {
                setError(error,
                         entry->error.isEmpty() ? QCoreApplication::translate(
                             "Quillo::doc-fileio/assets/content_addressed_image_asset_store", "来源页面缓存尚不可读取")
                                                : entry->error);
                return {};
            }
            publishedSource = true;
            QImage rebuilt;
            // This may let mutex_ go and take it again, and the page may be released meanwhile, so
            // the entry iterator must not be used after the call.
            if (!restoreDroppedSource(hash, lock, error, &rebuilt)) {
                return {};
            }
            // rebuilt is filled only when this call made the page. When the file was in place, or
            // another thread has just restored it, rebuilt stays null and the file is decoded
            // below.
            if (!rebuilt.isNull()) {
                if (!sizeMatches(ref, rebuilt)) {
                    setError(error, QCoreApplication::translate(
                                        "Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                        "来源页面资产尺寸与引用元数据不一致：%1")
                                        .arg(path));
                    return {};
                }
                if (referenceCounts_.value(hash) > 0) {
                    insertMemoryCache(hash, rebuilt);
                }
                return rebuilt;
            }
        }
    }

    // The device buffers for the decoder; the file needs no buffer of its own.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(error, unreadableAssetMessage(path, file.errorString()));
        return {};
    }
    HashingReadDevice device(file);
    device.open(QIODevice::ReadOnly);

    // JPEG assets carry the .png suffix too: only the content decides.
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // The header gives the size, so the memory is reserved before any pixels are decoded.
    const QSize size = reader.size();
    const quint64 estimate = ImageResourceGovernor::estimateImageBytes(size, 4);
    auto reservation = ImageResourceGovernor::instance()->acquire(
        ImageResourceKind::decodeReservation, std::max(estimate, kMinimumDecodeReservation));
    // The decoder fills a pooled image of the size and format it announced
    // in place, or makes its own when they turn out different.
    QImage image = pixelBuffers_->image(size, reader.imageFormat());
    if (image.isNull()) {
        image = reader.read();
    } else if (!reader.read(&image)) {
        // A failed decode may have filled part of the image; dropping it keeps half a page from
        // being returned.
        image = QImage();
    }
    const QString decodeError = reader.errorString();
    // The reservation covers the decoding only. An image that enters the cache gets a lease of its
    // own in insertMemoryCache.
    reservation.reset();
    // The content hash settles the matter before the decoder's verdict: a
    // damaged file is reported as damaged, and its pixels are never handed out.
    if (!publishedSource) {
        // A decoder may stop before the last bytes of a file, but the hash covers all of them, so
        // finish() reads the remainder.
        const QString actual = device.finish(error);
        if (actual.isEmpty()) {
            return {};
        }
        if (actual != hash) {
            setError(error, hashMismatchMessage(path));
            return {};
        }
    }
    if (image.isNull()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产编码无效 %1：%2")
                     .arg(path, decodeError));
        return {};
    }
    {
        std::unique_lock lock(mutex_);
        ++diskDecodes_;
    }
    if (!sizeMatches(ref, image)) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产尺寸与引用元数据不一致：%1")
                     .arg(path));
        return {};
    }

    std::unique_lock lock(mutex_);
    // The same image may have been cached while this one was decoded. Handing out the cached one
    // lets callers share a buffer and frees the second copy.
    const QImage meanwhile = memoryCacheHit(hash);
    if (!meanwhile.isNull()) {
        return meanwhile;
    }
    // An image nobody references is not cached, because release, which takes an image out of the
    // cache with its last reference, would not run for it.
    if (referenceCounts_.value(hash) > 0) {
        insertMemoryCache(hash, image);
    }
    return image;
}

// Answers from memory alone, with no disk access and no wait for a running load. A null image can
// mean an invalid hash, pixels not in memory or a size other than the reference's.
QImage ContentAddressedImageAssetStore::cachedImage(const ImageAssetRef& ref)
{
    const QString hash = normalizeAssetHash(ref.hash);
    std::unique_lock lock(mutex_);
    const QImage image = keptImage(hash);
    return sizeMatches(ref, image) ? image : QImage();
}

// Like cachedImage, but waits for a load that is already running. It does not start one, so with
// no load under way the answer comes at once and may be null. A load's error is not passed on
// either; the caller just gets a null image.
QImage ContentAddressedImageAssetStore::cachedOrPendingImage(const ImageAssetRef& ref)
{
    const QString hash = normalizeAssetHash(ref.hash);
    std::unique_lock lock(mutex_);
    QImage image = keptImage(hash);
    const auto flight = image.isNull() ? readFlights_.value(hash) : nullptr;
    if (flight) {
        ++readJoins_;
        while (!flight->done) {
            flight->finished.wait(lock);
        }
        image = flight->image;
    }
    return sizeMatches(ref, image) ? image : QImage();
}

// Returns a path only when a file is there. For a source page it first waits for the write,
// reports a write that failed and makes a dropped page again, so the call can take as long as
// encoding or rendering the page. The content is not checked; verifiedFilePath does that.
QString ContentAddressedImageAssetStore::filePath(const ImageAssetRef& ref, QString* error)
{
    const QString hash = checkedHash(ref, error);
    if (hash.isEmpty()) {
        return {};
    }
    std::unique_lock lock(mutex_);
    const QString path = canonicalAssetPath(hash);
    for (;;) {
        // Looked up afresh on each round, since waiting lets mutex_ go and the page may be
        // released meanwhile.
        const auto entry = sourceState_->entries.constFind(hash);
        if (entry == sourceState_->entries.constEnd()) {
            break;
        }
        if (!entry->written) {
            sourceState_->changed.wait(lock);
            continue;
        }
        if (!entry->published) {
            setError(error,
                     entry->error.isEmpty() ? QCoreApplication::translate(
                         "Quillo::doc-fileio/assets/content_addressed_image_asset_store", "来源页面缓存发布失败")
                                            : entry->error);
            return {};
        }
        if (!restoreDroppedSource(hash, lock, error, nullptr)) {
            return {};
        }
        // Counts as a use, so the byte budget takes pages that were left alone for longer first.
        touchSource(hash);
        break;
    }
    if (!QFileInfo(path).isFile()) {
        setError(error, missingAssetMessage(path));
        return {};
    }
    return path;
}

QString ContentAddressedImageAssetStore::verifiedFilePath(const ImageAssetRef& ref, QString* error)
{
    const QString path = filePath(ref, error);
    if (path.isEmpty()) {
        return {};
    }
    const QString hash = normalizeAssetHash(ref.hash);
    {
        std::unique_lock lock(mutex_);
        // A source page carries no content hash to verify.
        if (sourceState_->entries.contains(hash)) {
            return path;
        }
    }
    // Hashed after mutex_ has been let go, so a large file does not hold up other calls on the
    // store.
    return verifyAssetFile(path, hash, error) ? path : QString();
}

// The first reference to a content-addressed file costs a full read and hash of it. Later ones
// only raise the count and rely on that first check. On failure no reference is added.
bool ContentAddressedImageAssetStore::retain(const ImageAssetRef& ref, QString* error)
{
    const QString hash = checkedHash(ref, error);
    if (hash.isEmpty()) {
        return false;
    }
    std::unique_lock lock(mutex_);
    const auto entry = sourceState_->entries.constFind(hash);
    if (entry != sourceState_->entries.constEnd()) {
        // The name of a source page cannot vouch for its content, so the reference's size and dpi
        // must agree with the entry instead. An invalid size or a dpi of 0 or less counts as not
        // stated.
        const bool sizeAgrees = !ref.size.isValid() || ref.size == entry->size;
        const bool dpiAgrees = ref.dpi <= 0 || ref.dpi == entry->dpi;
        if (!sizeAgrees || !dpiAgrees) {
            setError(error,
                     QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                 "来源页面资产元数据与引用不一致"));
            return false;
        }
        referenceCounts_[hash] += 1;
        return true;
    }
    // operator[] adds a zero for an unknown hash, which is why the failure path below removes it
    // again. The reference stays valid because nothing called before its last use changes
    // referenceCounts_.
    qint64& count = referenceCounts_[hash];
    if (count > 0) {
        ++count;
        return true;
    }
    if (!verifyAssetFile(canonicalAssetPath(hash), hash, error)) {
        referenceCounts_.remove(hash);
        return false;
    }
    count = 1;
    noteFileBytes(hash, QFileInfo(canonicalAssetPath(hash)).size());
    return true;
}

// A lighter way than retain to take a reference on a file already on disk: it reads only the
// header and compares the size, without hashing the content. Damage further into the file shows
// when loadAssetImage hashes it.
bool ContentAddressedImageAssetStore::adoptExisting(const ImageAssetRef& ref, QString* error)
{
    const QString hash = checkedHash(ref, error);
    if (hash.isEmpty()) {
        return false;
    }
    std::unique_lock lock(mutex_);
    const QString path = canonicalAssetPath(hash);
    if (!QFileInfo(path).isFile()) {
        setError(error, missingAssetMessage(path));
        return false;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // QSize counts 0 x 0 as valid, so isEmpty() is asked as well to turn away an image without
    // pixels.
    if (!size.isValid() || size.isEmpty()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产头无效 %1：%2")
                     .arg(path, reader.errorString()));
        return false;
    }
    if (ref.size.isValid() && ref.size != size) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产尺寸与恢复清单不一致：%1")
                     .arg(path));
        return false;
    }
    referenceCounts_[hash] += 1;
    noteFileBytes(hash, QFileInfo(path).size());
    return true;
}

// Gives back one reference, and the last one deletes the file, the cached pixels and the
// thumbnails. Releasing more often than was counted is an error and changes nothing. If a source
// page is still being written, its writer later finds the entry gone and deletes the file it has
// just published.
bool ContentAddressedImageAssetStore::release(const ImageAssetRef& ref, QString* error)
{
    const QString hash = checkedHash(ref, error);
    if (hash.isEmpty()) {
        return false;
    }
    // Destroyed after the lock is gone: it gives back the page's budget and
    // its governor lease.
    std::optional<ReconstructableSourceState::SourcePageEntry> taken;
    std::unique_lock lock(mutex_);
    const auto count = referenceCounts_.find(hash);
    if (count == referenceCounts_.end() || count.value() <= 0) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                             "图像资产引用计数已经为零：%1")
                     .arg(hash));
        return false;
    }
    if (--count.value() > 0) {
        return true;
    }
    referenceCounts_.erase(count);
    if (sourceState_->entries.contains(hash)) {
        taken = sourceState_->entries.take(hash);
    }
    sourceState_->changed.notify_all();

    const QString path = canonicalAssetPath(hash);
    // A missing file is no failure: a source page may not be written yet, or its file may have
    // been dropped for the budget.
    if (!QFileInfo::exists(path) || QFile::remove(path)) {
        removeMemoryCache(hash);
        forgetFileBytes(hash);
        deleteAssetThumbnails(hash, path);
        return true;
    }
    // The file is still there, so the state goes back to one reference and the caller can try the
    // release again.
    referenceCounts_.insert(hash, 1);
    if (taken) {
        // The entry put back is a copy that shares the reservation and the lease, so destroying
        // taken afterwards gives neither of them back.
        sourceState_->entries.insert(hash, *taken);
    }
    setError(error,
             QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                         "无法删除不再引用的图像资产：%1")
                 .arg(path));
    return false;
}

// Gives 0 both for an invalid hash and for one that is not known.
qint64 ContentAddressedImageAssetStore::referenceCount(const ImageAssetRef& ref) const
{
    const QString hash = normalizeAssetHash(ref.hash);
    if (hash.isEmpty()) {
        return 0;
    }
    std::unique_lock lock(mutex_);
    return referenceCounts_.value(hash);
}

// Tries again to delete the files that could not be removed earlier, then looks for what ended
// runs left. mutex_ is held throughout, so releases and the publishing step of a put wait until
// the sweep is over. The result carries the counts and the first error.
ImageAssetSweepResult ContentAddressedImageAssetStore::sweepUnreferenced()
{
    ImageAssetSweepResult result;
    std::unique_lock lock(mutex_);
    if (!ensureRootDirectory(&result.error)) {
        return result;
    }

    // Walks a copy, because entries are removed from the set itself inside the loop.
    for (const QString& stagePath : QSet<QString>(abandonedStageFiles_)) {
        if (activeStageFiles_.contains(stagePath)) {
            continue;
        }
        if (!QFileInfo::exists(stagePath)) {
            abandonedStageFiles_.remove(stagePath);
        } else {
            removeSweptStageFile(stagePath, result);
        }
    }

    for (const QString& assetPath : QSet<QString>(abandonedAssetFiles_)) {
        const QString hash = normalizeAssetHash(QFileInfo(assetPath).completeBaseName());
        // The name is in use again, carries no valid hash or has no file any more, so there is
        // nothing left to delete and the path is forgotten.
        if (hash.isEmpty() || referenceCounts_.value(hash) > 0 || !QFileInfo::exists(assetPath)) {
            abandonedAssetFiles_.remove(assetPath);
            continue;
        }
        removeSweptAsset(hash, assetPath, result);
    }

    // Without a check, or when it says no, another process may be using the same directory, and
    // files this store does not know stay where they are.
    if (soleCacheUser_ && soleCacheUser_()) {
        sweepEarlierRunLeftovers(result);
    }
    return result;
}

void ContentAddressedImageAssetStore::sweepEarlierRunLeftovers(ImageAssetSweepResult& result)
{
    // Only this process uses the cache, and files older than it cannot be
    // its own or a live process's: they are what ended runs left. Links are
    // never followed or removed.
    QDirIterator it(root_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // A file with exactly the start time counts as this run's and stays.
        if (info.isSymLink() || !(info.lastModified() < kProcessStart)) {
            continue;
        }
        const QString path = info.absoluteFilePath();
        if (isStageFileName(info.fileName())) {
            if (!activeStageFiles_.contains(path)) {
                removeSweptStageFile(path, result);
            }
            continue;
        }
        const QString hash = normalizeAssetHash(info.completeBaseName());
        // Only a file lying exactly where canonicalAssetPath would put it is removed. A hash-named
        // .png in another directory, or one named with upper-case digits, fails the last
        // comparison and is left alone.
        if (info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0 || hash.isEmpty()
            || referenceCounts_.value(hash) > 0 || sourceState_->entries.contains(hash)
            || canonicalAssetPath(hash) != path) {
            continue;
        }
        removeSweptAsset(hash, path, result);
    }
}

// After a failure the path stays in abandonedStageFiles_ if it was there, so the next sweep tries
// it again.
void ContentAddressedImageAssetStore::removeSweptStageFile(const QString& path, ImageAssetSweepResult& result)
{
    if (QFile::remove(path)) {
        abandonedStageFiles_.remove(path);
        ++result.removedStageFiles;
    } else {
        noteFirstError(result, QCoreApplication::translate(
                                   "Quillo::doc-fileio/assets/content_addressed_image_asset_store", "无法清理图像资产 stage：%1")
                                   .arg(path));
    }
}

void ContentAddressedImageAssetStore::removeSweptAsset(const QString& hash, const QString& path,
                                                       ImageAssetSweepResult& result)
{
    if (QFile::remove(path)) {
        abandonedAssetFiles_.remove(path);
        removeMemoryCache(hash);
        deleteAssetThumbnails(hash, path);
        ++result.removedAssets;
    } else {
        noteFirstError(result, QCoreApplication::translate(
                                   "Quillo::doc-fileio/assets/content_addressed_image_asset_store", "无法清理未引用图像资产：%1")
                                   .arg(path));
    }
}

// The figures are taken under one lock and belong to one moment, save sourcePendingBytes, which a
// dying reservation can lower without the lock.
ImageAssetCacheStatistics ContentAddressedImageAssetStore::cacheStatistics() const
{
    std::unique_lock lock(mutex_);
    ImageAssetCacheStatistics statistics;
    statistics.cachedImages = cachedImages_.size();
    statistics.cachedBytes = cachedBytes_;
    statistics.maxCachedBytes = maxCachedBytes_;
    statistics.diskDecodes = diskDecodes_;
    statistics.readJoins = readJoins_;
    statistics.sourcePendingBytes = sourceState_->pendingBytes->load();
    statistics.sourceByteBudget = sourceState_->byteBudget;
    statistics.storedBytes = storedBytes_;
    statistics.storedByteBudget = storedByteBudget_;
    statistics.droppedSourcePages = droppedSourcePages_;
    statistics.rebuiltSourcePages = rebuiltSourcePages_;
    return statistics;
}

// mutex_ must be held. The source page's last use is refreshed even on a miss, so a page that is
// being looked at keeps its file longer.
QImage ContentAddressedImageAssetStore::memoryCacheHit(const QString& hash)
{
    touchSource(hash);
    const auto it = cachedImages_.find(hash);
    if (it == cachedImages_.end()) {
        return {};
    }
    it->lastUse = ++useCounter_;
    return it->image;
}

// With mutex_ held, looks in the memory cache and then at the pixels of a source page that is
// waiting for its write or whose write failed.
QImage ContentAddressedImageAssetStore::keptImage(const QString& hash)
{
    if (hash.isEmpty()) {
        return {};
    }
    const QImage cached = memoryCacheHit(hash);
    return cached.isNull() ? sourceState_->entries.value(hash).image : cached;
}

// mutex_ must be held. An entry already under this hash is removed first, so its bytes leave the
// total before the new ones are added.
void ContentAddressedImageAssetStore::insertMemoryCache(const QString& hash, const QImage& image)
{
    if (hash.isEmpty() || image.isNull()) {
        return;
    }
    removeMemoryCache(hash);
    CachedAssetImage entry;
    entry.pixelLease = ImageResourceGovernor::instance()->leaseImage(image, ImageResourceKind::assetPixels);
    entry.image = image;
    entry.bytes = image.sizeInBytes();
    entry.lastUse = ++useCounter_;
    cachedBytes_ += entry.bytes;
    cachedImages_.insert(hash, entry);
    enforceMemoryCacheLimits();
}

// Evicts the image with the lowest lastUse until both limits hold; each round scans the whole
// cache. An image too large on its own ends up evicted too, after the others: with a limit of 100
// bytes and 60 cached, adding 150 removes first the 60 and then the 150.
void ContentAddressedImageAssetStore::enforceMemoryCacheLimits()
{
    while (!cachedImages_.isEmpty()
           && (cachedImages_.size() > maxCachedImages_ || cachedBytes_ > maxCachedBytes_)) {
        auto oldest = cachedImages_.begin();
        for (auto it = cachedImages_.begin(); it != cachedImages_.end(); ++it) {
            if (it->lastUse < oldest->lastUse) {
                oldest = it;
            }
        }
        cachedBytes_ = std::max<qint64>(0, cachedBytes_ - oldest->bytes);
        cachedImages_.erase(oldest);
    }
}

void ContentAddressedImageAssetStore::removeMemoryCache(const QString& hash)
{
    const auto it = cachedImages_.find(hash);
    if (it == cachedImages_.end()) {
        return;
    }
    cachedBytes_ = std::max<qint64>(0, cachedBytes_ - it->bytes);
    cachedImages_.erase(it);
}

// Keeps the pages present now out of reach of the byte budget. The mark lasts as long as the
// entry, and pages added later do not get it.
void ContentAddressedImageAssetStore::keepSourcePages()
{
    // A page dropped already is made again by the next read, which the
    // write of the document does before it replaces the file.
    std::unique_lock lock(mutex_);
    for (auto it = sourceState_->entries.begin(); it != sourceState_->entries.end(); ++it) {
        it->kept = true;
    }
}

// mutex_ must be held. For a hash without an entry, such as an ordinary asset's, this does
// nothing.
void ContentAddressedImageAssetStore::touchSource(const QString& hash)
{
    const auto entry = sourceState_->entries.find(hash);
    if (entry != sourceState_->entries.end()) {
        entry->lastUse = ++useCounter_;
    }
}

// Adds only the difference from what was noted before, so noting a file again does not count it
// twice: 500 bytes known and 700 now raise the total by 200. An unknown hash starts from 0.
void ContentAddressedImageAssetStore::noteFileBytes(const QString& hash, qint64 bytes)
{
    const qint64 known = std::max<qint64>(0, bytes);
    storedBytes_ += known - fileBytes_.value(hash);
    fileBytes_.insert(hash, known);
}

// take() gives 0 for an unknown hash, so forgetting a file twice leaves the total as it is.
void ContentAddressedImageAssetStore::forgetFileBytes(const QString& hash)
{
    storedBytes_ -= fileBytes_.take(hash);
}

// Deletes the files of source pages, least recently used first, until the total fits or no
// candidate is left. Ordinary assets count toward the total but are not candidates, so it can stay
// above the budget. A budget of 0 means no limit. mutex_ must be held.
void ContentAddressedImageAssetStore::enforceStoredByteBudget(const QString& exempt)
{
    if (storedByteBudget_ <= 0 || storedBytes_ <= storedByteBudget_) {
        return;
    }
    // A page anybody besides its owner holds (an output, a read, a tool) is
    // in use and keeps its file.
    QList<std::pair<quint64, QString>> candidates;
    for (auto it = sourceState_->entries.cbegin(); it != sourceState_->entries.cend(); ++it) {
        // A page can go only if its file is published, it can be made again and recognised by its
        // digest, it has exactly one reference and no read of it is running. exempt spares the
        // page the caller is dealing with at the moment.
        if (it.key() == exempt || !it->published || it->dropped || it->rebuilding || it->kept || !it->rebuild
            || it->pixelDigest.isEmpty() || referenceCounts_.value(it.key()) != 1 || readFlights_.contains(it.key())) {
            continue;
        }
        candidates.append({it->lastUse, it.key()});
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [lastUse, hash] : std::as_const(candidates)) {
        if (storedBytes_ <= storedByteBudget_) {
            break;
        }
        const QString path = canonicalAssetPath(hash);
        // A file that cannot be deleted is passed over and goes on counting. One that is already
        // gone is treated as dropped.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            continue;
        }
        const qint64 bytes = fileBytes_.value(hash);
        // The entry and its reference stay, so the page still exists for its owner; the flag makes
        // the next read or filePath call restore the file.
        sourceState_->entries[hash].dropped = true;
        forgetFileBytes(hash);
        ++droppedSourcePages_;
        qInfo().noquote() << QStringLiteral("[PERF][asset.drop] hash=%1 bytes=%2 storedBytes=%3 budget=%4")
                                 .arg(hash.left(12))
                                 .arg(bytes)
                                 .arg(storedBytes_)
                                 .arg(storedByteBudget_);
    }
}

// Called with lock held and returns with it held, but lets it go while the page is made, so
// callers must not keep iterators across the call. True means the hash is not a dropped source
// page or its file is in place again. rebuilt is filled only when this call made the page.
bool ContentAddressedImageAssetStore::restoreDroppedSource(const QString& hash, std::unique_lock<std::mutex>& lock,
                                                           QString* error, QImage* rebuilt)
{
    ReconstructableSourceState& state = *sourceState_;
    // Waits while another thread rebuilds the page. If that went well, neither flag is set any
    // more and this call returns true; if it failed, dropped is still set and this thread makes an
    // attempt of its own.
    for (;;) {
        const auto entry = state.entries.constFind(hash);
        if (entry == state.entries.constEnd() || !(entry->dropped || entry->rebuilding)) {
            return true;
        }
        if (!entry->rebuilding) {
            break;
        }
        state.changed.wait(lock);
    }
    auto entry = state.entries.find(hash);
    // From here other callers wait, and enforceStoredByteBudget passes the page over.
    entry->rebuilding = true;
    // Everything needed later is copied, because the entry may be released while the lock is away.
    const std::function<QImage()> recipe = entry->rebuild;
    const QString expected = entry->pixelDigest;
    const QImage::Format format = entry->storedFormat;
    const QSize size = entry->size;
    const int dpi = entry->dpi;
    const QString target = canonicalAssetPath(hash);
    // The recipe comes from the caller of putReconstructableSource and may take long; run under
    // the lock, it would stall the whole store.
    lock.unlock();

    QElapsedTimer timer;
    timer.start();
    QString failure;
    QImage page;
    qint64 bytes = -1;
    try {
        const QImage made = recipe ? recipe() : QImage();
        if (!made.isNull() && made.size() == size) {
            // The same steps as at the first write, so that an unchanged page reaches the same
            // format and pixels and its digest can agree.
            page = losslessSourceImage(withDotsPerMeter(made, dotsPerMeterForDpi(dpi)));
            // A renderer may hand the same pixels over in another layout.
            if (page.format() != format) {
                page = doc::domain::convertedOnThisThread(page, format);
            }
        }
        // The document may have changed since: a page that is not the one
        // that was dropped is never handed out in its place.
        if (page.isNull() || pixelDigest(page) != expected) {
            page = QImage();
            failure = QCoreApplication::translate("Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                  "原文档已经改变或无法读取，不能重新生成页面：%1")
                          .arg(target);
        } else {
            bytes = publishSourcePage(page, target, &failure);
        }
    } catch (const std::exception& exception) {
        // Turned into a message here so that the code below still clears rebuilding and wakes the
        // waiters.
        page = QImage();
        failure = QString::fromUtf8(exception.what());
    }
    const qint64 elapsedMs = timer.elapsed();

    lock.lock();
    // The old iterator may point nowhere after the stretch without the lock.
    entry = state.entries.find(hash);
    const bool stillHeld = entry != state.entries.end();
    if (stillHeld) {
        entry->rebuilding = false;
        // bytes is still -1 unless the page was published. After a failure dropped therefore stays
        // set, and a later call can try again.
        if (bytes >= 0) {
            entry->dropped = false;
            noteFileBytes(hash, bytes);
            ++rebuiltSourcePages_;
        }
    } else if (bytes >= 0 && !QFile::remove(target) && QFileInfo::exists(target)) {
        // Released while it was made again: nobody may find this file.
        abandonedAssetFiles_.insert(target);
    }
    state.changed.notify_all();
    if (bytes < 0) {
        setError(error, failure.isEmpty() ? QCoreApplication::translate(
                                                "Quillo::doc-fileio/assets/content_addressed_image_asset_store",
                                                "原文档已经改变或无法读取，不能重新生成页面：%1")
                                                .arg(target)
                                          : failure);
        return false;
    }
    // The page was made, but its last reference went meanwhile and the new file was removed again,
    // so the caller hears that the asset does not exist.
    if (!stillHeld) {
        setError(error, missingAssetMessage(target));
        return false;
    }
    qInfo().noquote() << QStringLiteral("[PERF][asset.rebuild] hash=%1 bytes=%2 elapsedMs=%3")
                             .arg(hash.left(12))
                             .arg(bytes)
                             .arg(elapsedMs);
    if (rebuilt != nullptr) {
        *rebuilt = page;
    }
    // The restored file may push the total over the budget again, so other pages make room; this
    // one is exempt because the caller is about to use it.
    enforceStoredByteBudget(hash);
    return true;
}

} // namespace doc::fileio
