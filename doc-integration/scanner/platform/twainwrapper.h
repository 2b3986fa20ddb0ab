#pragma once

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::integration {

// One source the manager lists: id and name are its product name, vendor
// its manufacturer, type its product family.
struct TwainSourceEntry {
    QString id;
    QString vendor;
    QString type;
    QString name;
};

// The decoded answer of one capability read.
struct TwainCapabilityValue {
    bool ok = false;
    bool isRange = false;
    quint16 itemType = 4;
    QList<double> values;
    double minValue = 0;
    double maxValue = 0;
    double stepSize = 0;
    double currentValue = 0;
    double defaultValue = 0;
};

// A raw container item (in the low bytes of `raw`) as a number.
double twainItemToDouble(quint16 itemType, quint32 raw);
// The 32-bit item of a one-value container holding `value`.
quint32 twainEncodeItem(quint16 itemType, double value);
// Decodes a container of `conType` from `bytes`; a size of 0 means unknown.
TwainCapabilityValue twainDecodeContainer(quint16 conType, const uchar* bytes, quint64 size);
// The distinct resolutions a resolution capability offers, ascending.
QList<int> twainResolutionValues(const TwainCapabilityValue& value);
// The manager library: "libtwaindsm.so" beside the program, else the
// absolute path configured in QUILLO_TWAIN_DSM; empty when neither exists.
QString twainDsmLibraryPath(bool* besideProgram = nullptr);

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
    // library search path) and opens it; without a path, from
    // twainDsmLibraryPath(). Failures are reported through errorOccurred.
    bool ensureDsmLoaded(const QString& libraryPath = QString());
    QList<TwainSourceEntry> listSources();
    // Opens the source whose product name equals `sourceName`, ignoring case.
    bool openSource(const QString& sourceName);
    void closeSource();
    // Opens, reads and closes the source; `probed` only when it was read.
    ScannerCapabilities probeCapabilities(const QString& sourceName);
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
