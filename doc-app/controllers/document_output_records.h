#pragma once

#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/output/output_document_snapshot.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace doc::app {

enum class OutputKind : std::uint32_t {
    Save = 0,
    SaveAs = 1,
    Export = 2,
    Print = 3,
    Preview = 4,
};

inline constexpr std::uint32_t kLastOutputKind = 4;

enum class OutputStatus : int {
    Succeeded = 0,
    Cancelled = 1,
    Failed = 2,
};

struct OutputRequest {
    OutputKind kind = OutputKind::Save;
    // For a save the gateway requires the snapshot's own source path.
    QString targetPath;
    // The file suffix ("pdf", "ofd", "tif", ...), read by the gateway.
    QString format;
};

// Cancel and publish race through one compare-and-swap each: a job is either
// stopped before its output becomes visible or completes.
class OutputCancellationToken {
public:
    enum State : int {
        Running = 0,
        Cancelled = 1,
        Publishing = 2,
        Published = 3,
    };

    bool isCancelled() const { return state_.load() == Cancelled; }
    // The gateway, just before it makes the output visible.
    bool tryBeginPublish() const;
    // The gateway, once the output is in place.
    void finishPublish() const;
    // The controller's own swap from running to cancelled.
    bool cancel() const;
    int state() const { return state_.load(); }

private:
    // Shared as a pointer to const between controller and gateway; the state
    // is the one thing both sides change.
    mutable std::atomic<int> state_{Running};
};

struct OutputGatewayResult {
    int status = static_cast<int>(OutputStatus::Failed);
    QString message;
};

struct SaveOutcome {
    WorkspaceId workspaceId;
    QByteArray workspaceFingerprint;
    int status = static_cast<int>(OutputStatus::Failed);
    QString message;
};

struct OutputJob {
    OperationContext context;
    OutputKind kind = OutputKind::Save;
    std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot;

    bool isValid() const;
    QByteArray workspaceFingerprint() const;
    QByteArray contentFingerprint() const;
};

class IOutputGateway {
public:
    virtual ~IOutputGateway() = default;
    // Calls onFinished exactly once per accepted submission, on any thread;
    // may throw.
    virtual void submit(const OutputRequest& request,
                        std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                        std::shared_ptr<const OutputCancellationToken> token,
                        std::function<void(OutputGatewayResult)> onFinished) = 0;
};

} // namespace doc::app
