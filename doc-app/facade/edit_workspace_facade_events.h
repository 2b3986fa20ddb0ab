#pragma once

#include "doc-app/controllers/recognition_records.h"
#include "doc-app/controllers/workspace_materialization_records.h"
#include "doc-app/controllers/workspace_session_records.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-app/workspace/operation_registry.h"
#include "doc-recognition/recognition/recognition_results.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace doc::app {

// The end of an image-tool preview or apply, or its refusal.
struct WorkspaceImageEditOutcome {
    // The preview id of a preview, the task id of an apply.
    quint64 requestId = 0;
    // 4 preview, 5 apply.
    int operationKind = static_cast<int>(OperationKind::ImagePreview);
    // Only when the outcome's context is consistent with what it reports.
    std::optional<OperationContext> operation;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    // 0 preview ready, 1 applied, 2 unchanged, 3 cancelled or stale, 4 failed.
    int status = 4;
    QString title;
    QString message;
};

struct WorkspaceAnnotationEditOutcome {
    OperationContext context;
    // 0 succeeded, 1 failed, 2 cancelled.
    int status = 1;
    QString message;
};

struct WorkspaceDocumentBatchOutcome {
    quint64 batchId = 0;
    OperationContext operation;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    doc::domain::ToolType tool = doc::domain::ToolType::Rotate;
    // The batch's targets in the controller's order.
    QList<PageId> pages;
    // 0 committed, 1 not applied without an error, 2 failed.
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

struct WorkspaceInsertPagesOutcome {
    OperationContext context;
    // 0 images, 1 files, 2 capture session.
    int sourceKind = 0;
    // In document order; empty unless succeeded.
    QList<PageId> insertedPages;
    // 0 succeeded, 1 failed.
    int status = 1;
    // The file loader's notes, also on success.
    QStringList warnings;
    QString message;
};

struct WorkspacePageRectificationOutcome {
    OperationContext context;
    WorkspacePageRectificationDisposition disposition = WorkspacePageRectificationDisposition::KeepOriginal;
    QList<PageId> resultPages;
    // 0 succeeded, 1 cancelled, 2 failed.
    int status = 2;
    QString message;
};

struct WorkspacePageStructureOutcome {
    OperationContext context;
    PageStructureEditKind editKind = PageStructureEditKind::Split;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
    QList<PageId> sourcePages;
    QList<PageId> resultPages;
    // 0 succeeded, 1 failed.
    int status = 1;
    QString message;
};

struct WorkspaceOutputOutcome {
    // 0 save.
    int kind = 0;
    WorkspaceId workspaceId;
    QByteArray fingerprint;
    // 0 succeeded, 1 cancelled, 2 failed.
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

struct WorkspaceExportNotice {
    OperationContext operation;
    // 0 status line, 1 information, 2 error.
    int kind = 0;
    QString title;
    QString message;
};

struct WorkspaceExportOutcome {
    OperationContext operation;
    // 0 completed, 1 cancelled, 2 failed.
    int status = 2;
    QString filePath;
    QString message;
    // 1 when the finished job was a completed snapshot export.
    int snapshotJob = 0;
};

struct SafeLeaveOutcome {
    EditLeaveAction action = EditLeaveAction::BackToWelcome;
    bool approved = false;
    // 0 completed, 1 cancelled or discarded, 2 failed.
    int status = 2;
    QString message;
    // The outcome follows a save started or awaited for the leave.
    bool saveAttempted = false;
};

} // namespace doc::app

namespace doc::ui {

// Everything the editor reports besides its view state. The order of the
// alternatives is part of the contract with the edit page.
using EditUiEvent = std::variant<doc::app::WorkspaceSessionMessage,
                                 doc::app::WorkspaceMaterializationOutcome,
                                 doc::app::WorkspaceImageEditOutcome,
                                 doc::app::WorkspaceAnnotationEditOutcome,
                                 doc::app::WorkspaceDocumentBatchOutcome,
                                 doc::app::WorkspaceTextRecognitionReady,
                                 doc::app::WorkspaceBarcodeRecognitionReady,
                                 doc::app::WorkspaceClipboardTextReady,
                                 doc::app::WorkspaceRecognitionMessage,
                                 doc::app::WorkspaceBlankPageDetectionOutcome,
                                 doc::app::WorkspaceInsertPagesOutcome,
                                 doc::app::WorkspacePageRectificationOutcome,
                                 doc::app::WorkspacePageStructureOutcome,
                                 doc::app::WorkspaceOutputOutcome,
                                 doc::app::WorkspaceExportProgress,
                                 doc::app::WorkspaceExportNotice,
                                 doc::app::WorkspaceExportOutcome,
                                 doc::app::SafeLeaveOutcome>;

} // namespace doc::ui

Q_DECLARE_METATYPE(doc::ui::EditUiEvent)
