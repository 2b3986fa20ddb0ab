#pragma once

#include <QString>

#include <atomic>
#include <memory>

namespace doc::domain {

// A scanned page file in the scanner spool. The file goes with the last
// owner unless somebody took it over; the spool room it pays for (held
// opaquely: the domain knows no scanner entrance) is given back only after
// the file is gone.
class ScannerPageFile {
public:
    ScannerPageFile(const QString& path, std::shared_ptr<void> reservation);
    ~ScannerPageFile();

    ScannerPageFile(const ScannerPageFile&) = delete;
    ScannerPageFile& operator=(const ScannerPageFile&) = delete;

    QString path;
    std::shared_ptr<void> reservation;
    std::atomic<bool> handedOver{false};
};

} // namespace doc::domain
