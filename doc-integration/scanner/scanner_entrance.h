#pragma once

#include "doc-integration/scanner/scanner_page_file.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace doc::integration {

// One page slot and some bytes of the scanner entrance's disk budget, given
// back when the last owner lets go.
struct ScannerEntranceReservation {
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
// of the spool's volume and at most 2000 pages alive. Null
// when the entrance has no room.
std::shared_ptr<ScannerEntranceReservation> reserveScannerEntrance(quint64 bytes);
// Raises a reservation to `total` bytes; true when it already holds as much.
bool growScannerEntranceReservation(ScannerEntranceReservation& reservation, quint64 total);

QString scannerEntranceStoppedMessage();
// "QuilloTool-scanner-spool" in the user's cache folder (without a home, in
// a private runtime folder): not in the temporary folder every user of the
// machine shares, where another user could take the name first.
QString scannerSpoolDirectory();
// Creates the spool folder (mode 0700) and checks that it is a folder, not a
// link, and owned by this user; anything else is refused, as pages written
// there could be read or redirected by another user.
bool ensureScannerSpoolDirectory(QString* error = nullptr);
// Removes what a crashed program or probe left in the spool: stage files
// and pages nobody holds, all but `kept` (the files capture sessions keep
// for a retry). Only at start, while no scan runs; the number removed.
int sweepScannerSpool(const QSet<QString>& kept);
// A fresh page path "page-<uuid>.<suffix>" in the spool folder.
QString makeScannerSpoolPagePath(const QString& suffix);
// Admits an encoded page file into the spool, renaming it when it lies on the
// spool's volume and `moveSource` is set, else copying it; an empty
// descriptor with the reason on failure.
ScannerPageDescriptor stageScannerPageFile(const QString& sourcePath, int dpi, QString* error = nullptr,
                                           bool moveSource = false);

namespace detail {

// Replaces the free-space measurement (tests); an empty function restores it.
void setScannerEntranceFreeSpaceProbe(std::function<quint64()> probe);

} // namespace detail

} // namespace doc::integration
