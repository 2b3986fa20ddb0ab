#pragma once

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::integration {

// Scanners through SANE, in process. Created on the thread that scans
// (a pool thread of the back end's task). SANE back ends are not made for
// concurrent use: listing, opening, capability reads, closing and the end of
// a run take one process-wide lock; a run's own option, start and read calls
// go without it, as they only touch the open handle and the page refuses
// discovery while a scan runs.
class SaneWrapper : public QObject {
    Q_OBJECT

public:
    struct Device {
        QString name;
        QString vendor;
        QString model;
        QString type;
    };

    explicit SaneWrapper(QObject* parent = nullptr);
    ~SaneWrapper() override;

    // The devices SANE knows, scanners only (cameras left out).
    static QList<Device> listDevices(QString* error = nullptr);
    // Opens the device for a moment and reads what it offers: its sources,
    // modes and resolutions; false when it cannot be opened.
    static bool readCapabilities(const QString& deviceId, ScannerCapabilities* capabilities);

    bool open(const QString& deviceId);
    // Remembers the settings for the next scanAll; always 0.
    int setScanSettings(const ScannerScanSettings& settings);
    // Pages delivered; a flatbed gives one, a feeder until it is empty or
    // `maxPages` is reached. Each page carries the resolution the device
    // used. A source the device lacks is refused, never swapped.
    int scanAll(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel = {});
    void close();

    QString errorText() const { return errorText_; }
    // "no-documents" when the feeder was empty before the first page.
    QString statusText() const { return statusText_; }

signals:
    void scanProgress(int percent);
    void pageScanned(const doc::integration::ScannerPageDescriptor& page);
    void errorOccurred(const QString& error);

private:
    struct Private;

    void reportError(const QString& error);
    bool applySettings(const ScannerScanSettings& settings);
    ScannerPageDescriptor scanPage(const std::shared_ptr<std::atomic<bool>>& cancel, int dpi, bool* stop);

    std::unique_ptr<Private> d;
    ScannerScanSettings settings_;
    QString errorText_;
    QString statusText_;
    int usedDpi_ = 300;
    bool feederEmpty_ = false;
};

namespace detail {

// Whether a SANE frame can be taken: one pass of grey or RGB at 1 (grey
// only), 8 or 16 bits, with lines at least as long as their pixels need.
bool saneFrameUsable(bool rgb, bool gray, bool lastFrame, int depth, int pixelsPerLine, int bytesPerLine);

} // namespace detail

} // namespace doc::integration
