#pragma once

#include "doc-integration/scanner/scanner_types.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class QProcess;

namespace doc::integration {

enum ScannerProbeOperation : int {
    WiaEnumerate = 0,
    WiaCapabilities = 1,
    TwainEnumerate = 2,
    TwainCapabilities = 3,
    TwainScan = 4,
};

struct ScannerProbeDevice {
    QString backend;
    QString id;
    QString name;
    QString vendor;
    QString type;
};

// The validated answer of one probe run.
struct ScannerProbeReply {
    ScannerProbeOperation operation = WiaEnumerate;
    bool ok = false;
    QString error;
    quint32 nativeErrorCode = 0;
    QList<ScannerProbeDevice> devices;
    ScannerCapabilities capabilities;
};

// A null text for a value outside the five operations.
QString scannerProbeOperationName(ScannerProbeOperation operation);
// Exact, case-sensitive; `operation` is untouched on failure.
bool scannerProbeOperationFromName(const QString& name, ScannerProbeOperation* operation);
// Nothing is written to `reply` on failure; `error` gets a fixed English text.
bool parseScannerProbeReply(const QByteArray& output, ScannerProbeOperation expected, ScannerProbeReply* reply,
                            QString* error);
ScannerCapabilities parseScannerCapabilities(const QJsonValue& value);
// Availability of a device whose WIA capability probe failed with `code`.
int scannerAvailabilityFromNativeError(int code);
// "QuilloScannerProbe" beside the running program.
QString defaultScannerProbeProgram();

// Runs one-shot operations of the probe program, one child process per
// request, bounded by a time-out and a 1 MiB output cap. Lives on the GUI
// thread; several requests may run at once.
class ScannerProbeClient : public QObject {
    Q_OBJECT

public:
    explicit ScannerProbeClient(QObject* parent = nullptr, const QString& programPath = QString(),
                                int timeoutMs = 5000);
    ~ScannerProbeClient() override;

    // Ends in exactly one operationFinished unless canceled first.
    void begin(quint64 generation, ScannerProbeOperation operation, const QString& requestKey,
               const QString& deviceId);
    // Canceled requests report nothing.
    void cancel();

signals:
    void operationFinished(quint64 generation, const QString& requestKey,
                           const doc::integration::ScannerProbeReply& reply, bool timedOut);

private:
    struct Request;

    void onStandardOutput(QProcess* process);
    void onStandardError(QProcess* process);
    void onFinished(QProcess* process, int exitCode, int exitStatus);
    void onError(QProcess* process, int error);
    void requestCompletion(QProcess* process, const ScannerProbeReply& reply, bool timedOut);
    void complete(QProcess* process, const ScannerProbeReply& reply, bool timedOut);
    void cancelRequest(QProcess* process);
    ScannerProbeReply failedReply(ScannerProbeOperation operation, const QString& error) const;

    QString programPath_;
    int timeoutMs_;
    QHash<QProcess*, std::shared_ptr<Request>> requests_;
};

} // namespace doc::integration

Q_DECLARE_METATYPE(doc::integration::ScannerProbeReply)
