#pragma once

#include "doc-app/controllers/workspace_session_records.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-app/facade/edit_workspace_facade_requests.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-ui/pages/edit/edit_view_state.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>

namespace doc::ui {

struct SelectPageRequest {
    doc::domain::PageId pageId;
};

// Null beforePageId places the page last.
struct MovePageRequest {
    doc::domain::PageId pageId;
    doc::domain::PageId beforePageId;
};

// Null nextCurrentPageId lets the workspace choose; an empty label gives
// the workspace's own step name.
struct DeletePagesRequest {
    QList<doc::domain::PageId> pageIds;
    doc::domain::PageId nextCurrentPageId;
    QString label;
};

// A single-page image tool on the page revision the user saw.
struct ImageToolRequestFields {
    EditPageIdentity target;
    doc::domain::ToolType tool = doc::domain::ToolType::Rotate;
    doc::domain::ToolParameters parameters;
    std::optional<QRectF> selection;
    QString label;
    double previewScale = 1.0;
};

struct ImagePreviewRequest : ImageToolRequestFields {
};

// The preview scale is ignored: an apply always runs at full size.
struct ImageApplyRequest : ImageToolRequestFields {
};

// A whole new page image made by a region action; same pixel size.
struct SelectionResultCommitRequest {
    EditPageIdentity target;
    QImage result;
    QString label;
};

using BatchPageTarget = EditPageIdentity;

struct PageBatchRequest {
    QList<BatchPageTarget> targets;
    doc::domain::ToolType tool = doc::domain::ToolType::Rotate;
    doc::domain::ToolParameters parameters;
    QString label;
    std::optional<QRectF> selection;
};

struct CancelDocumentBatchRequest {
    quint64 jobId = 0;
};

using BlankPageDetectionRequest = doc::app::WorkspaceBlankPageDetectionRequest;

// Text (0) or barcodes (2) of the page as shown.
struct PageRecognitionRequest {
    EditPageIdentity target;
    int kind = 0;
    QImage image;
};

struct CancelImagePreviewRequest {
    quint64 previewRequestId = 0;
};

struct UndoRequest {
};
struct RedoRequest {
};
struct ResetToOriginalRequest {
};
struct SaveRequest {
};
struct CancelSaveRequest {
};
struct CancelExportRequest {
};

// Every request the edit page sends; the order of the alternatives is part
// of the contract with the page.
using EditUiRequest = std::variant<doc::app::WorkspaceOpenRequest,         // 0
                                   SelectPageRequest,                      // 1
                                   MovePageRequest,                        // 2
                                   DeletePagesRequest,                     // 3
                                   doc::app::WorkspacePageSplitRequest,    // 4
                                   doc::app::WorkspacePageMergeRequest,    // 5
                                   doc::app::AnnotationEditRequest,        // 6
                                   ImagePreviewRequest,                    // 7
                                   ImageApplyRequest,                      // 8
                                   SelectionResultCommitRequest,           // 9
                                   PageBatchRequest,                       // 10
                                   CancelDocumentBatchRequest,             // 11
                                   BlankPageDetectionRequest,              // 12
                                   PageRecognitionRequest,                 // 13
                                   doc::app::WorkspaceInsertPagesRequest,  // 14
                                   doc::app::WorkspacePageRectificationRequest, // 15
                                   CancelImagePreviewRequest,              // 16
                                   UndoRequest,                            // 17
                                   RedoRequest,                            // 18
                                   ResetToOriginalRequest,                 // 19
                                   SaveRequest,                            // 20
                                   CancelSaveRequest,                      // 21
                                   doc::app::WorkspaceExportRequest,       // 22
                                   CancelExportRequest>;                   // 23

// The presenter's immediate answer to a request.
struct EditRequestResult {
    bool accepted = false;
    QString message;
    // Preview request id, batch job id or image-apply job id; 0 otherwise.
    quint64 requestId = 0;
    // Only annotation edits: the change completes later, as an event.
    bool pending = false;
};

} // namespace doc::ui
