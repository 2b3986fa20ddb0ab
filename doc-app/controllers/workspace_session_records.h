#pragma once

#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/page_record.h"
#include "doc-domain/records/workspace_snapshot.h"
#include "doc-fileio/assets/image_asset_lease.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>

namespace doc::app {

// What the user asked to open.
struct WorkspaceOpenRequest {
    // 0 single image, 1 image sequence, 2 multi-page TIFF, 3 PDF, 4 OFD.
    int kind = 0;
    // The file, or for an image sequence its folder (or one file).
    QString sourcePath;
    // Explicit files of an image sequence; they win over sourcePath.
    QStringList imagePaths;
    int initialPageIndex = 0;
    // 0 or negative: the loader's default.
    int renderDpi = 0;

    bool isValid() const;
};

struct WorkspaceOpenHandle {
    quint64 requestToken = 0;
    OperationContext operation;

    bool isValid() const { return requestToken != 0 && operation.isValid(); }
};

// Shared between the controller, which sets it, and the loader on its pool
// thread, which reads it between steps.
struct WorkspaceOpenCancellation {
    std::atomic<bool> cancelled{false};

    bool isCancelled() const { return cancelled.load(); }
};

// The pending open; the loader works on its own copy.
struct WorkspaceLoadRequest {
    quint64 requestToken = 0;
    OperationContext operation;
    WorkspaceOpenRequest request;
    WorkspaceId previousWorkspaceId;
    quint64 previousGeneration = 0;
    std::shared_ptr<WorkspaceOpenCancellation> cancellation;

    bool isCancelled() const { return cancellation && cancellation->isCancelled(); }
};

enum class WorkspaceLoadStatus : int {
    Succeeded = 0,
    Cancelled = 1,
    Failed = 2,
};

struct WorkspaceLoadResult {
    quint64 requestToken = 0;
    QUuid operationId;
    int status = static_cast<int>(WorkspaceLoadStatus::Failed);
    // 0 single image, 1 multi-page images, 2 PDF, 3 OFD, 4 unknown.
    int sourceKind = 4;
    QString sourcePath;
    bool capabilityA = true;
    bool capabilityB = true;
    bool capabilityC = true;
    bool editable = true;
    bool needsMaterialization = false;
    bool textLayer = false;
    // A PDF whose first pages carry no text but whose later pages were not
    // asked yet: the first page to ask (0 when the text probe is complete).
    // textLayer becomes true when one of them has text.
    qint32 textProbeResumePage = 0;
    QList<doc::domain::PageRecord> pages;
    // Every asset the loader stored for the pages; may be empty.
    std::unique_ptr<doc::fileio::ImageAssetLease> lease;
    QString message;
};

enum class WorkspaceSessionMessageKind : int {
    Opened = 0,
    Failed = 1,
    Cancelled = 2,
    Rejected = 3,
    SubmitFailed = 4,
    InvalidResult = 5,
};

struct WorkspaceSessionMessage {
    WorkspaceSessionMessageKind kind = WorkspaceSessionMessageKind::Opened;
    WorkspaceOpenHandle handle;
    QString message;
};

// Pages to materialise in the background: the current page first, then the
// others in document order.
struct WorkspaceMaterializationPlan {
    quint64 requestToken = 0;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    QList<PageId> pageIds;
};

// Implemented by the facade.
class WorkspaceSessionEventSink {
public:
    virtual ~WorkspaceSessionEventSink() = default;
    virtual void sessionStateChanged(bool opening) = 0;
    virtual void documentLoaded(const WorkspaceOpenHandle& handle, const WorkspaceSnapshot& snapshot) = 0;
    virtual void materializationRequested(const WorkspaceMaterializationPlan& plan) = 0;
    // The loaded document's text probe goes on after the first page is
    // shown, from page `resumePage` of `sourcePath`.
    virtual void textProbeDeferred(const WorkspaceId& workspaceId, quint64 generation, const QString& sourcePath,
                                   qint32 resumePage)
    {
        Q_UNUSED(workspaceId);
        Q_UNUSED(generation);
        Q_UNUSED(sourcePath);
        Q_UNUSED(resumePage);
    }
    virtual void sessionMessage(const WorkspaceSessionMessage& message) = 0;
};

} // namespace doc::app
