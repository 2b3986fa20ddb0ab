#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <mutex>
#include <optional>

namespace doc::app {

using doc::domain::PageId;
using doc::domain::WorkspaceId;
using doc::domain::WorkspaceSnapshot;

// What a background request of the editor does. 2, 3 and 13 are valid kinds
// that nothing registers.
enum class OperationKind : std::int32_t {
    WorkspaceOpen = 0,
    PageMaterialization = 1,
    ImagePreview = 4,
    ImageApply = 5,
    AnnotationAssets = 6,
    PageText = 7,
    SelectionText = 8,
    PageBarcodes = 9,
    BlankPages = 10,
    PageStructure = 11,
    DocumentBatch = 12,
    Save = 14,
    Export = 15,
    Print = 16,
};

inline constexpr std::uint32_t kLastOperationKind = 16;

enum class OperationState : std::int32_t {
    Unknown = 0,
    Running = 1,
    Finished = 2,
    Cancelled = 3,
    Superseded = 4,
};

// The identity of one registered request. It travels with the work and comes
// back with the result, so every field is compared when the result is
// judged: a copy that differs anywhere belongs to no running operation.
struct OperationContext {
    QUuid operationId;
    OperationKind kind = OperationKind::WorkspaceOpen;
    QString key;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    std::optional<PageId> pageId;
    quint64 pageRevision = 0;

    bool isValid() const;

    friend bool operator==(const OperationContext& a, const OperationContext& b);
    friend bool operator!=(const OperationContext& a, const OperationContext& b) { return !(a == b); }
};

// Records which request currently owns each key and whether it still runs.
// A newer request under a key supersedes the older one without telling it;
// the older result is dropped when its owner asks whether it is current.
// Every member takes the one mutex for its whole duration.
class OperationRegistry {
public:
    // Ended operations remembered for state(); older ones are forgotten.
    static constexpr qsizetype kRetiredLimit = 1024;

    OperationContext begin(OperationKind kind, QString key, const WorkspaceId& workspaceId, quint64 generation,
                           const std::optional<PageId>& pageId = std::nullopt, quint64 pageRevision = 0);

    bool isCurrent(const OperationContext& context) const;
    bool isCurrentForWorkspace(const OperationContext& context, const WorkspaceSnapshot& snapshot) const;
    bool isCurrentForPage(const OperationContext& context, const WorkspaceSnapshot& snapshot) const;

    bool finish(const OperationContext& context);
    bool cancel(const OperationContext& context);
    int cancelWorkspace(const WorkspaceId& workspaceId);

    OperationState state(const QUuid& operationId) const;
    QList<OperationContext> runningOperations() const;
    bool hasRunning(OperationKind kind) const;

private:
    struct Entry {
        OperationContext context;
        OperationState state = OperationState::Running;
    };

    bool isCurrentLocked(const OperationContext& context) const;
    bool transitionLocked(const OperationContext& context, OperationState target);
    void retireLocked(const QUuid& operationId);

    mutable std::mutex mutex_;
    QHash<QUuid, Entry> operations_;
    QHash<QString, QUuid> currentByKey_;
    QQueue<QUuid> retiredIds_;
};

} // namespace doc::app
