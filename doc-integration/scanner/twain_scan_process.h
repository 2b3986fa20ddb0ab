#pragma once

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QProcess;
class QTimer;

namespace doc::integration {

enum class TwainScanEventType : int {
    Ready = 0,
    Status = 1,
    Page = 2,
    Error = 3,
    Completed = 4,
};

// One parsed event line of the probe program's scan stream.
struct TwainScanEvent {
    TwainScanEventType type = TwainScanEventType::Ready;
    ScannerPageDescriptor page;
    QString error;
    QString phase;
    int pageCount = 0;
    bool canceled = false;
};

// A page event adopts its spool file (and pays the entrance for it), so a
// refused event deletes a file it adopted; `error` gets a fixed English text.
bool parseTwainScanEvent(const QByteArray& line, TwainScanEvent* event, QString* error);
// The canonical path of an existing regular file inside the scanner spool.
bool resolveSpoolPagePath(const QString& path, QString& resolved);

// The desktop's "full-window dragging" setting, which some TWAIN drivers
// switch off and forget. Desktops without such a setting read nothing.
struct FullWindowDraggingPort {
    std::function<std::optional<bool>()> read;
    std::function<bool(bool)> write;
};
void setFullWindowDraggingPort(FullWindowDraggingPort port);

// One TWAIN scan run in the probe program: settings on its command line,
// one JSON event per line back, pages handed over as spool files, "cancel"
// on its standard input. Watched by a start, an inactivity and a
// cancellation grace timer. Lives on the GUI thread.
class TwainScanProcess : public QObject {
    Q_OBJECT

public:
    explicit TwainScanProcess(QObject* parent = nullptr, const QString& programPath = QString(),
                              int startTimeoutMs = 30000, int cancelGraceMs = 15000, int inactivityTimeoutMs = 120000);
    ~TwainScanProcess() override;

    bool start(const QString& deviceId, const ScannerScanSettings& settings);
    void cancel();
    bool isRunning() const;
    QString lastError() const { return lastError_; }

signals:
    void pageScanned(const doc::integration::ScannerPageDescriptor& page);
    void scanPhaseChanged(const QString& phase);
    void scanFinished(int pageCount, const QString& error, bool canceled);

private:
    void onStandardOutput(QProcess* process);
    void onStandardError(QProcess* process);
    void onStartTimeout(QProcess* process);
    void onInactivityTimeout(QProcess* process);
    void onErrorOccurred(QProcess* process, int error);
    void onChildFinished(QProcess* process, int exitCode, int exitStatus);
    void readEvents();
    void onProcessFinished(int exitCode, int exitStatus);
    void finish();
    void noteError(const QString& error);
    void restartInactivityTimer();
    void killChild();
    void restoreFullWindowDragging();

    QString programPath_;
    int startTimeoutMs_;
    int cancelGraceMs_;
    int inactivityTimeoutMs_;
    QProcess* process_ = nullptr;
    QTimer* startTimer_ = nullptr;
    QTimer* inactivityTimer_ = nullptr;
    QByteArray buffer_;
    QString error_;
    int pageCount_ = 0;
    bool readySeen_ = false;
    bool completedSeen_ = false;
    bool completedCanceled_ = false;
    bool cancelRequested_ = false;
    bool forcedKill_ = false;
    bool finished_ = false;
    QString phase_;
    QElapsedTimer forcedKillTimer_;
    QElapsedTimer runTimer_;
    QString lastError_;
    bool savedDragging_ = false;
    bool draggingSaved_ = false;
};

} // namespace doc::integration
