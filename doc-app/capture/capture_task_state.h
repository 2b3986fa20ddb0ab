#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

class QTimer;

namespace doc::integration {
struct ScannerEntranceReservation;
}

enum class CaptureTaskPhase : int {
    Pending = 0,
    TimedOut = 1,
    Processed = 2,
    Persisted = 3,
};

// The progress of one accepted capture job, shared by the coordinator's
// task table, the worker, the time-out, persistence and delivery.
struct CaptureTaskState {
    std::atomic<bool> cancelled{false};
    std::atomic<int> phase{static_cast<int>(CaptureTaskPhase::Pending)};
    // The armed time-out timer; the coordinator's thread only.
    QTimer* timeoutTimer = nullptr;
    // Written once by submit before the job is shared.
    qint64 decodedBytes = 0;
    qint64 scannerEntranceBytes = 0;
    bool holdsScannerEntrance = false;
    // Scanner keep-original jobs may run beside each other.
    bool concurrent = false;
    std::shared_ptr<doc::integration::ScannerEntranceReservation> entranceReservation;
    std::atomic<bool> slotReleased{false};
    std::atomic<bool> budgetReleased{false};
};
