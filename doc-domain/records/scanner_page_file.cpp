/*
 * Deletes the spooled file on destruction unless it was handed over, then drops the reservation.
 */
#include "doc-domain/records/scanner_page_file.h"

#include <QFile>

namespace doc::domain {

ScannerPageFile::ScannerPageFile(const QString& filePath, std::shared_ptr<void> entranceReservation)
    : path(filePath)
    , reservation(std::move(entranceReservation))
{
}

ScannerPageFile::~ScannerPageFile()
{
    // An empty path names no file.
    if (!path.isEmpty() && !handedOver.load()) {
        QFile::remove(path);
    }
    reservation.reset();
}

} // namespace doc::domain
