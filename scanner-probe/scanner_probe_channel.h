#pragma once

#include "doc-integration/scanner/scanner_probe_client.h"
#include "doc-integration/scanner/twain_scan_process.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

class QWidget;

namespace doc::probe {

// The private output channel: a stream on a duplicate of the standard output
// the process was started with. The process's own standard output is then
// pointed at standard error, so whatever a driver or library prints can no
// longer reach the protocol. Null when any step fails.
std::FILE* openProbeOutputChannel();
// 0 written, 3 too large (nothing written), 4 the write or flush failed.
int writeProbeReply(const doc::integration::ScannerProbeReply& reply, std::FILE* stream);
// True when the whole line was written and flushed.
bool writeScanEvent(const doc::integration::TwainScanEvent& event, std::FILE* stream);

// Feeds bytes read from standard input; true once a line "cancel" (blanks
// around it allowed) has been seen. Lines longer than 1 KiB are dropped.
class CancelLineReader {
public:
    bool feed(const char* bytes, qsizetype size);

private:
    QByteArray buffer_;
};

// A thread that turns a "cancel" line on standard input into the shared
// cancel flag. It never blocks on a read: it polls and reads only what is
// waiting, so stop() returns within about 20 ms.
class StdinCancelWatcher {
public:
    explicit StdinCancelWatcher(std::shared_ptr<std::atomic<bool>> cancel, int descriptor = 0);
    ~StdinCancelWatcher();
    void stop();

private:
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The slots through which the TWAIN back end's signals become scan events.
class ScanEventWriter : public QObject {
    Q_OBJECT

public:
    ScanEventWriter(std::FILE* stream, std::shared_ptr<std::atomic<bool>> cancel, QWidget* hostWindow);

    bool channelGood() const { return channelGood_; }
    bool write(const doc::integration::TwainScanEvent& event);

    void handleScanError(const QString& error);
    void handlePageScanned(const doc::integration::ScannerPageDescriptor& page);
    void handleSessionPhase(const QString& phase);

private:
    std::FILE* stream_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QWidget* hostWindow_;
    bool channelGood_ = true;
    bool readyWritten_ = false;
};

} // namespace doc::probe
