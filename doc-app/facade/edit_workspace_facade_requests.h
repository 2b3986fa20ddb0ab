#pragma once

// Requests and answers of the facade's page-structure, annotation, output
// and leave operations.

#include "doc-app/document/document_export_coordinator.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-app/output/output_page_composition.h"
#include "doc-app/output/workspace_print_snapshot.h"
#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/records/annotation_layer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace doc::app {

// Flatten the page the user saw at expectedImageRevision into the pages it
// holds.
struct WorkspacePageRectificationRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId page;
    // 0 never matches a page.
    quint64 expectedImageRevision = 0;
    WorkspacePageRectificationDisposition disposition = WorkspacePageRectificationDisposition::KeepOriginal;
};

// Cut one page in two along the guide the user dragged over it.
struct WorkspacePageSplitRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId page;
    quint64 expectedImageRevision = 0;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
    // A thin rectangle in page-relative coordinates (0 the left or top edge,
    // 1 the right or bottom edge); only its centre and size are read.
    QRectF guide;
};

// Join two pages; the one earlier in the document comes first, whatever
// the order given here.
struct WorkspacePageMergeRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId firstPage;
    quint64 firstImageRevision = 0;
    PageId secondPage;
    quint64 secondImageRevision = 0;
    PageStructureDirection direction = PageStructureDirection::LeftRight;
};

// Pixels of a newly placed sticker or raster annotation.
struct AnnotationImageInput {
    doc::domain::AnnotationId id;
    QImage image;
};

// The whole new annotation layer of one page, drawn on the page state it
// names.
struct AnnotationEditRequest {
    WorkspaceId workspaceId;
    // 0 counts as missing.
    quint64 workspaceGeneration = 0;
    PageId pageId;
    // 0 counts as missing.
    quint64 imageRevision = 0;
    doc::domain::AnnotationLayer layer;
    // One entry per new sticker or raster annotation whose asset is blank.
    QList<AnnotationImageInput> newImages;
    QString historyName;
};

struct AnnotationEditResult {
    // Committed, equal to the current layer, or its pixels are being stored.
    bool accepted = false;
    // The commit changed the workspace fingerprint.
    bool changed = false;
    QString message;
    // The pixels are being stored; the outcome follows as an event.
    bool pending = false;
};

// An export of the open workspace, checked against what the export preview
// showed.
struct WorkspaceExportRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    // The output fingerprint the user confirmed in the preview; compared
    // only when it is a SHA-256 digest.
    QByteArray confirmedFingerprint;
    SnapshotExportRequest request;
};

using OutputPreviewResult = OutputPreview;
// Scope 0 the whole document, 1 the listed pages, 2 refused.
using WorkspacePrintRequest = PrintSnapshotRequest;

enum class SafeLeaveChoice : int {
    Save = 0,
    Discard = 1,
    Cancel = 2,
};

// The edit page's question whether to save unsaved changes before leaving.
class ISafeLeavePrompt {
public:
    virtual ~ISafeLeavePrompt() = default;
    // Returns only once the user has answered.
    virtual SafeLeaveChoice ask(EditLeaveAction action) = 0;
};

} // namespace doc::app
