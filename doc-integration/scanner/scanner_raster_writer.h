#pragma once

#include "doc-integration/scanner/scanner_page_file.h"

#include <QString>

#include <memory>

namespace doc::integration {

struct ScannerEntranceReservation;

// Writes one raw page into the spool as the rows arrive: a staging file
// "<uuid>.part.XXXXXX.drs" with the "DRS1" header, renamed to "<uuid>.drs"
// once every row is there and the file reads back whole. Used by one thread
// at a time.
class ScannerRasterWriter {
public:
    // A null reservation is taken (0 bytes) at begin.
    ScannerRasterWriter(const ScannerRasterLayout& layout, std::shared_ptr<ScannerEntranceReservation> reservation);
    ~ScannerRasterWriter();
    ScannerRasterWriter(const ScannerRasterWriter&) = delete;
    ScannerRasterWriter& operator=(const ScannerRasterWriter&) = delete;

    bool begin(QString* error = nullptr);
    // Pixel bytes in any split; finish wants whole rows in total.
    bool append(const char* data, qint64 length, QString* error = nullptr);
    // An empty descriptor on failure; a file that arrived whole but failed
    // its check stays on disk for inspection.
    ScannerPageDescriptor finish(QString* error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace doc::integration
