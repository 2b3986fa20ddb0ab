#pragma once

#include <QString>

#include <atomic>
#include <memory>

namespace doc::integration {
struct ScannerEntranceReservation;
}

namespace doc::domain {

// A scanned page file in the scanner spool. The file goes with the last
// owner unless somebody took it over; the spool room it pays for is given
// back only after the file is gone.
class ScannerPageFile {
public:
    ScannerPageFile(const QString& path, std::shared_ptr<doc::integration::ScannerEntranceReservation>& reservation);
    ~ScannerPageFile();

    ScannerPageFile(const ScannerPageFile&) = delete;
    ScannerPageFile& operator=(const ScannerPageFile&) = delete;

    QString path;
    std::shared_ptr<doc::integration::ScannerEntranceReservation> reservation;
    std::atomic<bool> handedOver{false};
};

} // namespace doc::domain
