#pragma once

#include <QString>

#include <memory>

class QProcess;

namespace doc::integration {

class CaptureProcessLease;

// The process object holds a share of the capture lease until it is
// destroyed, so a child still winding down keeps other processes away from
// the device.
void holdLeaseWithProcess(QProcess* process, std::shared_ptr<CaptureProcessLease> lease);
// Copies what the child printed on standard error into the runtime log as a
// warning after `tag`.
void logChildStandardError(QProcess* process, const char* tag);
// For an owner going away: the application object takes the child, kills it
// and deletes it once it has finished (killing it again after 1000 ms).
void abandonScannerChildProcess(QProcess* process, QObject* owner);

} // namespace doc::integration
