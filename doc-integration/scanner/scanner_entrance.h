#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace doc::integration {

// One page slot and some bytes of the scanner entrance's disk budget, given
// back when the last owner lets go.
class ScannerEntranceReservation {
public:
    ~ScannerEntranceReservation();
    ScannerEntranceReservation(const ScannerEntranceReservation&) = delete;
    ScannerEntranceReservation& operator=(const ScannerEntranceReservation&) = delete;

    quint64 bytes() const { return bytes_; }
    bool isActive() const { return active_; }

private:
    friend std::shared_ptr<ScannerEntranceReservation> reserveScannerEntrance(quint64 bytes);
    friend bool growScannerEntranceReservation(ScannerEntranceReservation& reservation, quint64 total);
    explicit ScannerEntranceReservation(quint64 bytes);

    quint64 bytes_ = 0;
    bool active_ = false;
};

// Admission of scanned pages that wait on disk: a budget from the free space
// of the temporary directory's volume and at most 2000 pages alive. Null
// when the entrance has no room.
std::shared_ptr<ScannerEntranceReservation> reserveScannerEntrance(quint64 bytes);
// Raises a reservation to `total` bytes; true when it already holds as much.
bool growScannerEntranceReservation(ScannerEntranceReservation& reservation, quint64 total);

QString scannerEntranceStoppedMessage();
// "QuilloTool-scanner-spool" in the temporary directory.
QString scannerSpoolDirectory();

namespace detail {

// Replaces the free-space measurement (tests); an empty function restores it.
void setScannerEntranceFreeSpaceProbe(std::function<quint64()> probe);

} // namespace detail

} // namespace doc::integration
