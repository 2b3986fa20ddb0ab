#include "doc-integration/scanner/scanner_entrance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStorageInfo>

#include <chrono>
#include <functional>
#include <mutex>

namespace doc::integration {

namespace {

constexpr int kPageLimit = 2000;
constexpr quint64 kDiskReserve = 1'073'741'824ULL;
constexpr quint64 kBudgetCap = 17'179'869'184ULL;
constexpr qint64 kMeasureIntervalNs = 999'999'999;

struct EntranceState {
    std::mutex mutex;
    int activePages = 0;
    quint64 budget = 0;
    quint64 freeBytes = 0;
    quint64 queuedBytes = 0;
    qint64 lastMeasurementNs = 0;
    bool measured = false;
    quint64 bytesSinceMeasurement = 0;
    std::function<quint64()> freeSpaceProbe;
};

EntranceState& entrance()
{
    static EntranceState* state = new EntranceState;
    return *state;
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint64 measureFreeBytes(const EntranceState& state)
{
    if (state.freeSpaceProbe) {
        return state.freeSpaceProbe();
    }
    const QStorageInfo storage(QDir::tempPath());
    if (!storage.isValid() || !storage.isReady()) {
        return 0;
    }
    return static_cast<quint64>(std::max<qint64>(0, storage.bytesAvailable()));
}

// Touches the file system at most once a second unless forced.
void measure(EntranceState& state, bool forced)
{
    const qint64 now = steadyNs();
    if (forced || !state.measured || now - state.lastMeasurementNs > kMeasureIntervalNs) {
        state.freeBytes = measureFreeBytes(state);
        state.lastMeasurementNs = now;
        state.measured = true;
        state.bytesSinceMeasurement = 0;
    }
}

bool grant(EntranceState& state, quint64 bytes)
{
    measure(state, false);
    const quint64 budgetLeft = state.queuedBytes >= state.budget ? 0 : state.budget - state.queuedBytes;
    const quint64 diskLeft = state.freeBytes > kDiskReserve + state.bytesSinceMeasurement
                                 ? state.freeBytes - kDiskReserve - state.bytesSinceMeasurement
                                 : 0;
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
    std::shared_ptr<ScannerEntranceReservation> reservation(new ScannerEntranceReservation(bytes));
    reservation->active_ = true;
    return reservation;
}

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
    return QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service",
                                       "本次扫描已停止，已扫描页面会继续处理。处理完成后，请继续扫描剩余纸张。");
}

QString scannerSpoolDirectory()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("QuilloTool-scanner-spool"));
}

namespace detail {

void setScannerEntranceFreeSpaceProbe(std::function<quint64()> probe)
{
    EntranceState& state = entrance();
    const std::lock_guard lock(state.mutex);
    state.freeSpaceProbe = std::move(probe);
    state.measured = false;
}

} // namespace detail

} // namespace doc::integration
