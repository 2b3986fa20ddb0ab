#pragma once

#include <QtCore/QString>

#include <memory>

class QLockFile;

namespace doc::integration {

// Keeps two processes of the program from driving capture devices at once.
// Inside one process every holder shares one lease; the lock file goes away
// with the last reference.
class CaptureProcessLease {
public:
    ~CaptureProcessLease();
    CaptureProcessLease(const CaptureProcessLease&) = delete;
    CaptureProcessLease& operator=(const CaptureProcessLease&) = delete;

    // Null, with the reason in `error`, when another process holds the lock.
    static std::shared_ptr<CaptureProcessLease> acquire(QString* error);
    static std::shared_ptr<CaptureProcessLease> acquireAt(const QString& lockFilePath, QString* error);

private:
    explicit CaptureProcessLease(const QString& absolutePath);

    std::unique_ptr<QLockFile> lockFile_;
};

// "Quillo/QuilloTool/capture.lock" under the generic data location.
QString captureLockFilePath();

} // namespace doc::integration
