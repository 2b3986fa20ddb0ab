/*
 * Passes recognition's reads and full-page results on to the edit workspace, turning away other
 * kinds of result first.
 */
#include "doc-app/controllers/edit_workspace_recognition_port.h"

#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/error_text.h"

namespace doc::app {

WorkspaceSnapshot EditWorkspaceRecognitionPort::currentSnapshot() const
{
    return workspace_.snapshot();
}

bool EditWorkspaceRecognitionPort::storePageAnalysis(const OperationContext& context,
                                                     const WorkspacePageAnalysis& analysis, QString* error)
{
    clearError(error);
    // The page id is tested here because it is dereferenced below.
    if (!context.isValid() || !context.pageId.has_value()
        || (context.kind != OperationKind::PageText && context.kind != OperationKind::PageBarcodes)) {
        return failWith(error, QStringLiteral("Only full-page OCR or barcode results may update analysis"));
    }
    // The generation and page revision recorded with the job go along, since this port does not
    // compare them itself.
    return workspace_.setPageAnalysis(context.workspaceId, context.generation, *context.pageId, context.pageRevision,
                                      analysis, error);
}

} // namespace doc::app
