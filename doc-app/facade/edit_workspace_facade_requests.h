#pragma once

#include "doc-app/document/document_export_coordinator.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/records/annotation_layer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace doc::app {

// Cut one page in two along the guide line the user dragged; the guide is
// a thin rectangle in page-relative coordinates (0 one edge, 1 the other).
struct WorkspacePageSplitRequest {
    WorkspaceId workspaceId;
    qint64 generation = 0;
    PageId page;
    quint64 expectedImageRevision = 0;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
    QRectF guide;
};

// Join two pages into one; the earlier page of the document comes first.
struct WorkspacePageMergeRequest {
    WorkspaceId workspaceId;
    qint64 generation = 0;
    PageId firstPage;
    quint64 firstImageRevision = 0;
    PageId secondPage;
    quint64 secondImageRevision = 0;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
};

// The pixels of one newly placed sticker or raster annotation.
struct AnnotationImageInput {
    doc::domain::AnnotationId id;
    QImage image;
};

// The complete new annotation layer of one page, drawn on one page image
// revision; one undoable step.
struct AnnotationEditRequest {
    WorkspaceId workspaceId;
    qint64 workspaceGeneration = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    doc::domain::AnnotationLayer layer;
    QList<AnnotationImageInput> newImages;
    QString historyName;
};

struct AnnotationEditResult {
    bool accepted = false;
    bool changed = false;
    QString message;
    // The new pixels are being stored; the outcome follows as an event.
    bool pending = false;
};

// Flatten a page on which several document pages were found.
struct WorkspacePageRectificationRequest {
    WorkspaceId workspaceId;
    qint64 generation = 0;
    PageId page;
    quint64 expectedImageRevision = 0;
    WorkspacePageRectificationDisposition disposition = WorkspacePageRectificationDisposition::KeepOriginal;
};

// An export of the open workspace. A non-empty fingerprint is the content
// the user confirmed in the export preview; a changed document is refused.
struct WorkspaceExportRequest {
    WorkspaceId workspaceId;
    qint64 generation = 0;
    QByteArray confirmedFingerprint;
    SnapshotExportRequest request;
};

enum class SafeLeaveChoice : int {
    Save = 0,
    Discard = 1,
    Cancel = 2,
};

// Asks the user, synchronously, what to do with unsaved changes.
class ISafeLeavePrompt {
public:
    virtual ~ISafeLeavePrompt() = default;
    virtual SafeLeaveChoice ask(EditLeaveAction action) = 0;
};

} // namespace doc::app
