#pragma once

// The outcomes the edit workspace facade reports to its observer, one record
// per kind of finished (or progressing) operation. Records the controllers
// build themselves (the session message, the materialisation outcome) live
// beside their controllers; these are the facade's own.

#include "doc-app/controllers/recognition_records.h"
#include "doc-app/facade/edit_leave_action.h"
#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-recognition/recognition/recognition_results.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace doc::app {

using doc::domain::PageId;
using doc::domain::WorkspaceId;

enum class PageStructureEditKind : int {
    Split = 0,
    Merge = 1,
};

enum class PageStructureDirection : unsigned int {
    LeftRight = 0,
    TopBottom = 1,
};

enum class WorkspacePageRectificationDisposition : int {
    KeepOriginal = 0,
    ReplaceOriginal = 1,
};

// An image preview (operation kind 4) or apply (5) ended.
struct WorkspaceImageEditOutcome {
    quint64 requestId = 0;
    int operationKind = 0;
    // Present only when the outcome's context was consistent.
    std::optional<OperationContext> operation;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    int status = 0;
    QString title;
    QString message;
};

// An asynchronous annotation layer change: 0 committed, 1 failed, 2 cancelled.
struct WorkspaceAnnotationEditOutcome {
    OperationContext context;
    int status = 0;
    QString message;
};

// A document batch ended: 0 applied as one history step, 2 failed, other
// values cancelled.
struct WorkspaceDocumentBatchOutcome {
    quint64 batchId = 0;
    OperationContext operation;
    WorkspaceId workspaceId;
    qint64 generation = 0;
    doc::domain::ToolType tool = doc::domain::ToolType::Rotate;
    QList<PageId> pages;
    int status = 2;
    QString message;
};

struct WorkspaceTextRecognitionReady {
    OperationContext operation;
    doc::recognition::TextRecognitionResult result;
};

struct WorkspaceBarcodeRecognitionReady {
    OperationContext operation;
    doc::recognition::BarcodeRecognitionResult result;
};

// Text recognised in a selection, for the clipboard.
struct WorkspaceClipboardTextReady {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    QString text;
};

struct WorkspaceRecognitionMessage {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    RecognitionMessage message;
};

struct WorkspaceBlankPageDetectionOutcome {
    OperationContext operation;
    BlankPageDetectionResult result;
};

// Pages inserted (status 0) or not (1). sourceKind: 0 images, 1 files,
// 2 a capture session.
struct WorkspaceInsertPagesOutcome {
    OperationContext context;
    int sourceKind = 0;
    QList<PageId> insertedPages;
    int status = 1;
    QStringList warnings;
    QString message;
};

// An automatic flattening: 0 succeeded, 1 cancelled, 2 failed.
struct WorkspacePageRectificationOutcome {
    OperationContext context;
    WorkspacePageRectificationDisposition disposition = WorkspacePageRectificationDisposition::KeepOriginal;
    QList<PageId> resultPages;
    int status = 2;
    QString message;
};

// A split or merge: 0 succeeded, 1 failed.
struct WorkspacePageStructureOutcome {
    OperationContext context;
    PageStructureEditKind editKind = PageStructureEditKind::Split;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
    QList<PageId> sourcePages;
    QList<PageId> resultPages;
    int status = 1;
    QString message;
};

// A save: 0 succeeded, 1 cancelled, 2 failed.
struct WorkspaceOutputOutcome {
    int kind = 0;
    WorkspaceId workspaceId;
    QByteArray fingerprint;
    int status = 2;
    QString message;
};

struct WorkspaceExportProgress {
    OperationContext operation;
    QString heading;
    QString stage;
    QString detail;
    int current = 0;
    int total = 0;
    bool indeterminate = false;
    bool finished = false;
};

// kind: 0 status line, 1 information, 2 error.
struct WorkspaceExportNotice {
    OperationContext operation;
    int kind = 0;
    QString title;
    QString message;
};

// status: 0 completed, 1 cancelled, 2 failed.
struct WorkspaceExportOutcome {
    OperationContext operation;
    int status = 2;
    QString filePath;
    QString message;
    int snapshotJob = 0;
};

// The answer to a safe-leave request: 0 completed, 1 cancelled or
// discarded, 2 failed.
struct SafeLeaveOutcome {
    EditLeaveAction action = EditLeaveAction::Back;
    bool approved = false;
    int status = 0;
    QString message;
    bool saveAttempted = false;
};

} // namespace doc::app
