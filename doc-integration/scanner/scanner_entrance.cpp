/*
 * Admits scanned pages to the disk spool and keeps the spool folder private to the user. Every
 * admission goes through one process-wide state under one mutex: a page needs a free slot, room in
 * the byte budget and room on the disk above a fixed reserve. The reservation object returned
 * stands for that share, and its destructor gives it back. Staging a file takes the reservation
 * first, then checks the folder, then renames or copies the file and hands the reservation to the
 * page file object, so an early return on a failure releases it without further code.
 */
#include "doc-integration/scanner/scanner_entrance.h"

#include "doc-domain/concurrency/steady_time.h"
#include "doc-integration/scanner/scanner_failure.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>

namespace doc::integration {

namespace {

constexpr int kPageLimit = 2000;
// 1 GiB that the entrance leaves free on the volume; the cap below is 16 GiB, reached once 33 GiB
// are free, since the budget is half of what lies above the reserve.
constexpr quint64 kDiskReserve = 1'073'741'824ULL;
constexpr quint64 kBudgetCap = 17'179'869'184ULL;
// Compared with a strict greater-than on whole nanoseconds, so a new measurement is due after
// exactly one full second.
constexpr qint64 kMeasureIntervalNs = 999'999'999;

// Shared by all reservations of the process; every field is read and written with the mutex held.
// While pages are alive, queuedBytes is the sum of what their reservations hold, and the budget
// stays as it was set for the first of them.
struct EntranceState {
    std::mutex mutex;
    int activePages = 0;
    quint64 budget = 0;
    quint64 freeBytes = 0;
    quint64 queuedBytes = 0;
    qint64 lastMeasurementNs = 0;
    bool measured = false;
    // Bytes granted since freeBytes was taken. They may not have reached the disk yet, so grant
    // subtracts them from the measured value; a new measurement starts the count again.
    quint64 bytesSinceMeasurement = 0;
    std::function<quint64()> freeSpaceProbe;
};

// The state is allocated once and never destroyed, so a reservation released during program
// shutdown still finds a valid mutex.
EntranceState& entrance()
{
    static EntranceState* state = new EntranceState;
    return *state;
}

// Runs with the entrance mutex held, so a probe must not call back into the entrance: the mutex is
// not recursive. A result of 0 means that nothing is admitted.
quint64 measureFreeBytes(const EntranceState& state)
{
    if (state.freeSpaceProbe) {
        return state.freeSpaceProbe();
    }
    // The spool's volume, measured at its nearest folder that exists.
    QString folder = scannerSpoolDirectory();
    // The spool may not have been created yet. The walk goes up one parent at a time and ends at
    // the root, whose absolutePath is itself.
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder) {
        folder = QFileInfo(folder).absolutePath();
    }
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady()) {
        return 0;
    }
    return static_cast<quint64>(std::max<qint64>(0, storage.bytesAvailable()));
}

// Touches the file system at most once a second unless forced.
void measure(EntranceState& state, bool forced)
{
    const qint64 now = doc::domain::steadyNs();
    if (forced || !state.measured || now - state.lastMeasurementNs > kMeasureIntervalNs) {
        state.freeBytes = measureFreeBytes(state);
        state.lastMeasurementNs = now;
        state.measured = true;
        state.bytesSinceMeasurement = 0;
    }
}

// The caller holds the mutex. Either both counters rise by the full amount or neither changes.
// With 5 GiB free, a 2 GiB budget and 1.5 GiB queued, a request for 0.6 GiB is refused because
// only 0.5 GiB of the budget is left, although the disk has room.
bool grant(EntranceState& state, quint64 bytes)
{
    measure(state, false);
    // The values are unsigned, so each difference is taken only after a comparison; otherwise an
    // exhausted budget would wrap round to a huge allowance.
    const quint64 budgetLeft = state.queuedBytes >= state.budget ? 0 : state.budget - state.queuedBytes;
    const quint64 diskLeft = state.freeBytes > kDiskReserve + state.bytesSinceMeasurement
                                 ? state.freeBytes - kDiskReserve - state.bytesSinceMeasurement
                                 : 0;
    // The tests on the budget and the reserve are not covered by the two comparisons of bytes: a
    // request for 0 bytes passes those even when nothing is left.
    if (state.budget > 0 && bytes <= budgetLeft && state.freeBytes > kDiskReserve && bytes <= diskLeft) {
        state.bytesSinceMeasurement += bytes;
        state.queuedBytes += bytes;
        return true;
    }
    qWarning().noquote() << QStringLiteral("[PERF][scanner.entrance] reject additionalBytes=%1 queuedBytes=%2 "
                                           "queuedPages=%3 budgetBytes=%4 diskAvailableBytes=%5")
                                .arg(bytes)
                                .arg(state.queuedBytes)
                                .arg(state.activePages)
                                .arg(state.budget)
                                .arg(state.freeBytes);
    return false;
}

} // namespace

ScannerEntranceReservation::ScannerEntranceReservation(quint64 bytes)
    : bytes_(bytes)
{
}

// Returns the slot and the bytes, including those added by growing. It takes the entrance mutex,
// so the last share must not be dropped by code that already holds it.
ScannerEntranceReservation::~ScannerEntranceReservation()
{
    if (!active_) {
        return;
    }
    EntranceState& state = entrance();
    const std::lock_guard lock(state.mutex);
    state.queuedBytes = state.queuedBytes >= bytes_ ? state.queuedBytes - bytes_ : 0;
    state.activePages = std::max(0, state.activePages - 1);
}

std::shared_ptr<ScannerEntranceReservation> reserveScannerEntrance(quint64 bytes)
{
    EntranceState& state = entrance();
    const std::lock_guard lock(state.mutex);
    if (state.activePages == 0) {
        // A budget period starts with the first page while none is alive.
        measure(state, true);
        // With 5 GiB free the budget is (5 - 1) / 2 = 2 GiB; with 1 GiB or less it is 0 and grant
        // refuses every page. It is not recomputed until all pages are gone, whereas the free
        // space is measured again along the way.
        state.budget = state.freeBytes <= kDiskReserve ? 0 : std::min((state.freeBytes - kDiskReserve) / 2, kBudgetCap);
        qInfo().noquote() << "[PERF][scanner.entrance] budgetBytes=" << state.budget << "pageLimit=" << kPageLimit
                          << "diskAvailableBytes=" << state.freeBytes;
    }
    if (state.activePages >= kPageLimit) {
        qWarning().noquote() << "[PERF][scanner.entrance] page limit reached:" << state.activePages;
        return {};
    }
    if (!grant(state, bytes)) {
        return {};
    }
    ++state.activePages;
    // The constructor is private and open only to the friend functions, which is why make_shared
    // cannot be used. The object becomes active only after its share has been counted, so the
    // destructor never gives back something that was not taken.
    std::shared_ptr<ScannerEntranceReservation> reservation(new ScannerEntranceReservation(bytes));
    reservation->active_ = true;
    return reservation;
}

// Charges only the difference: going from 10 MB to 12 MB asks for 2 MB. On refusal the reservation
// keeps its old size and its slot. A smaller total is accepted but releases nothing.
bool growScannerEntranceReservation(ScannerEntranceReservation& reservation, quint64 total)
{
    EntranceState& state = entrance();
    const std::lock_guard lock(state.mutex);
    if (reservation.bytes_ >= total) {
        return true;
    }
    if (!grant(state, total - reservation.bytes_)) {
        return false;
    }
    reservation.bytes_ = total;
    return true;
}

QString scannerEntranceStoppedMessage()
{
    return QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "本次扫描已停止，已扫描页面会继续处理。处理完成后，请继续扫描剩余纸张。");
}

QString scannerSpoolDirectory()
{
    // A name of our own in the shared temporary folder could be taken first
    // by another user; the user's cache folder cannot. It is on disk and
    // lasts as long as the capture sessions whose retry files it keeps. Both
    // programs run as the user and find the same folder.
    static const QString name = QStringLiteral("QuilloTool-scanner-spool");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (QDir::isAbsolutePath(cache)) {
        return QDir(cache).filePath(name);
    }
    // Without a home: the runtime folder when it is private by its rules.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // lstat looks at the path itself, so a symbolic link is not accepted as the runtime folder,
    // and the mode test refuses any access for group or others.
    struct stat info {};
    if (runtime.startsWith('/') && ::lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0) {
        return QDir(QFile::decodeName(runtime)).filePath(name);
    }
    // Last: a per-user name in the temporary folder, used only when the
    // checks of ensureScannerSpoolDirectory pass.
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral("-%1").arg(static_cast<qulonglong>(::geteuid())));
}

bool ensureScannerSpoolDirectory(QString* error)
{
    const QString path = scannerSpoolDirectory();
    const QByteArray native = QFile::encodeName(path);
    // Only the parent is made here. The last component is left to mkdir below, which sets the mode
    // and reports a name that is already taken.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // mkdir never follows a link that is already there, and a folder it
    // creates is private from the first moment.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "无法创建扫描入口暂存目录"), false);
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "无法创建扫描入口暂存目录"), false);
    }
    // An existing entry passes mkdir as EEXIST, so its type and owner have to be checked before it
    // is used.
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        qWarning().noquote() << "[ScannerServiceBackend] refusing spool folder not owned by this user:" << path;
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "扫描入口暂存目录不属于当前用户，已拒绝使用"), false);
    }
    // A folder of this user with a wider mode is narrowed instead of refused: 0755 has the bits
    // 055 in the mask and becomes 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "扫描入口暂存目录不属于当前用户，已拒绝使用"), false);
    }
    return true;
}

// The paths in kept must be absolute and cleaned as by QDir::cleanPath, since they are compared as
// strings; a path in another form would not protect its file. Subfolders are not listed and stay.
int sweepScannerSpool(const QSet<QString>& kept)
{
    const QString spool = scannerSpoolDirectory();
    // Nothing is removed from a folder that is not ours.
    if (!QFileInfo::exists(spool) || !ensureScannerSpoolDirectory()) {
        return 0;
    }
    int removed = 0;
    const QFileInfoList entries =
        QDir(spool).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!kept.contains(QDir::cleanPath(entry.absoluteFilePath())) && QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    qInfo().noquote() << "[ScannerServiceBackend] spool sweep removed=" << removed << "kept=" << kept.size();
    return removed;
}

// Lower-cases the suffix and replaces it with "bin" when it is empty, longer than 8 characters or
// holds anything but letters and digits, so it cannot add a path separator: "JPG" gives "jpg",
// "a/b" gives "bin". The UUID keeps pages with equal suffixes apart.
QString makeScannerSpoolPagePath(const QString& suffix)
{
    QString cleaned = suffix.toLower();
    const bool usable = !cleaned.isEmpty() && cleaned.size() <= 8
                        && std::all_of(cleaned.cbegin(), cleaned.cend(), [](QChar c) {
                               return c.unicode() < 128 ? (c.isDigit() || (c >= u'a' && c <= u'z'))
                                                        : c.isLetterOrNumber();
                           });
    if (!usable) {
        cleaned = QStringLiteral("bin");
    }
    return QDir(scannerSpoolDirectory())
        .filePath(QStringLiteral("page-%1.%2").arg(QUuid::createUuid().toString(QUuid::WithoutBraces), cleaned));
}

ScannerPageDescriptor stageScannerPageFile(const QString& sourcePath, int dpi, QString* error, bool moveSource)
{
    const QFileInfo source(sourcePath);
    // The room is taken before any byte is written. A source that does not exist has size 0 and is
    // turned away later, when it cannot be opened.
    std::shared_ptr<ScannerEntranceReservation> reservation =
        reserveScannerEntrance(static_cast<quint64>(std::max<qint64>(0, source.size())));
    if (!reservation) {
        return fail(error, scannerEntranceStoppedMessage(), ScannerPageDescriptor());
    }
    // Moves the reservation into the page file, so it may run only once per call; each path that
    // uses it returns at once. The pixel size comes from the image reader without decoding the
    // page, and a dpi below 1 becomes 300.
    const auto staged = [&](const QString& target) {
        ScannerPageDescriptor descriptor;
        descriptor.file = makeScannerPageFile(target, std::move(reservation));
        descriptor.size = QImageReader(target).size();
        descriptor.dpi = dpi < 1 ? 300 : dpi;
        descriptor.byteCount = QFileInfo(target).size();
        descriptor.encoding = 0;
        return descriptor;
    };

    QString directoryError;
    const bool spoolReady = ensureScannerSpoolDirectory(&directoryError);
    if (moveSource && spoolReady) {
        const QString target = makeScannerSpoolPagePath(source.suffix());
        const QStorageInfo from(sourcePath);
        const QStorageInfo to(scannerSpoolDirectory());
        // The devices are compared first because QFile::rename falls back to a copy across
        // volumes. If the rename fails, the copy below is tried.
        if (from.isValid() && to.isValid() && from.device() == to.device() && QFile::rename(sourcePath, target)) {
            return staged(target);
        }
    }

    QFile input(sourcePath);
    if (!input.open(QIODevice::ReadOnly) || !spoolReady) {
        if (error != nullptr && error->isEmpty()) {
            *error = spoolReady ? QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "无法读取扫描仪入口文件：%1").arg(input.errorString()) : directoryError;
        }
        return {};
    }
    const QString target = makeScannerSpoolPagePath(source.suffix());
    // QSaveFile writes to a temporary file and gives it the target name on commit, so a
    // half-copied page never appears under a page name.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        return fail(error, output.errorString(), ScannerPageDescriptor());
    }
    QByteArray chunk;
    while (!input.atEnd()) {
        // At most 1 MiB is held in memory at a time, whatever the size of the page.
        chunk = input.read(1'048'576);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            break;
        }
        if (output.write(chunk) != chunk.size()) {
            break;
        }
    }
    // The commit stands last in the chain, so it is not reached after a read or write error or
    // before the end of the input.
    const bool copied = input.error() == QFileDevice::NoError && output.error() == QFileDevice::NoError
                        && input.atEnd() && output.commit();
    if (!copied) {
        output.cancelWriting();
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service", "扫描页复制到入口暂存区失败，可能是磁盘空间不足"), ScannerPageDescriptor());
    }
    input.close();
    // The source goes only after the commit, so a failed copy leaves the caller's file in place.
    if (moveSource) {
        QFile::remove(sourcePath);
    }
    return staged(target);
}

namespace detail {

void setScannerEntranceFreeSpaceProbe(std::function<quint64()> probe)
{
    EntranceState& state = entrance();
    const std::lock_guard lock(state.mutex);
    state.freeSpaceProbe = std::move(probe);
    // Makes the next request measure with the new probe instead of using a recent value. A budget
    // already set stays until the next period begins.
    state.measured = false;
}

} // namespace detail

} // namespace doc::integration
