#pragma once

#include "doc-app/controllers/image_edit_controller.h"
#include "doc-app/facade/edit_workspace_facade_events.h"
#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

namespace doc::app {

// Everything the edit page needs to draw the editor and to decide what may
// be done now, rebuilt whole after every change. Snapshot and thumbnails are
// implicitly shared, so a publication copies no pages or pixels.
struct WorkspaceViewState {
    WorkspaceSnapshot snapshot;
    // Decoded thumbnails by image asset hash.
    QHash<QString, QImage> thumbnails;
    QList<OperationContext> runningOperations;
    bool documentOpen = false;
    bool opening = false;
    // A capture session workspace whose capture goes on or has pages not yet ready.
    bool capturePending = false;
    QString displayPath;
    bool fromCaptureSession = false;
    QString captureDocumentPath;
    QHash<QUuid, QString> capturePagePaths;
    bool captureSaving = false;
    bool captureSaveChecked = false;
    bool captureSaveAllowed = false;
    QString captureSaveBlockedReason;
    bool imageEditRunning = false;
    bool annotationEditRunning = false;
    bool batchRunning = false;
    bool recognitionRunning = false;
    bool pageStructureRunning = false;
    bool saving = false;
    bool exporting = false;
    // The tool preview of the current page at its current image; default otherwise.
    ImageEditStatus imageEditStatus;
    bool hasUnsavedChanges = false;
    bool canUndo = false;
    bool canRedo = false;
    QString undoDescription;
    QString redoDescription;
};

// The facade's one listener, the edit page's presenter. Both calls come on
// the application thread from inside the facade; the references are valid
// during the call only.
class EditWorkspaceFacadeObserver {
public:
    virtual ~EditWorkspaceFacadeObserver() = default;
    virtual void workspaceStateChanged(const WorkspaceViewState& state) = 0;
    virtual void workspaceEventOccurred(const doc::ui::EditUiEvent& event) = 0;
};

} // namespace doc::app
