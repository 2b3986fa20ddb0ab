#pragma once

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::integration {

// The TWAIN data source manager's wrapper. Its page transfers (an image
// announced through the native event filter becomes a raster spool file)
// are shared by both programs; loading the manager, opening a source and
// running a scan happen only in the probe program, so that TWAIN drivers
// never run inside the desktop program.
class TwainWrapper : public QObject {
    Q_OBJECT

public:
    explicit TwainWrapper(QObject* parent = nullptr);
    ~TwainWrapper() override;

    // Loads the manager library from an absolute path (never through the
    // library search path) and opens it.
    bool ensureDsmLoaded(const QString& libraryPath);
    // Opens the source whose product name is `sourceName`.
    bool openSource(const QString& sourceName);
    // One headless scan of the open source; the pages delivered.
    int scan(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel = {});
    QString lastStartError() const;

    class Private;

signals:
    void pageScanned(const doc::integration::ScannerPageDescriptor& page);
    void errorOccurred(const QString& error);
    void sessionPhaseChanged(const QString& phase);

private:
    Q_INVOKABLE void runTransferStep();

    std::unique_ptr<Private> d;
};

// The translated text of a TWAIN condition code, `fallback` for codes
// without their own.
QString twainConditionMessage(quint16 conditionCode, const QString& fallback);

// Spools one native DIB (header, palette, rows) as a raster page. A size of
// 0 means the driver did not say how large the block is: refused, as the
// header's claims could not be checked against it.
ScannerPageDescriptor spoolTwainDib(const void* dib, quint64 sizeBytes, int dpi, QString* error,
                                    std::shared_ptr<struct ScannerEntranceReservation> reservation);

} // namespace doc::integration
