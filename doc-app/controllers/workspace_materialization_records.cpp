/*
 * Decides whether a page job carries enough to run: a page, a non-zero revision and usable render
 * settings.
 */
#include "doc-app/controllers/workspace_materialization_records.h"

namespace doc::app {

namespace {

bool isPageMaterializationContext(const OperationContext& context)
{
    return context.isValid() && context.kind == OperationKind::PageMaterialization && context.pageId.has_value()
        && context.pageRevision != 0;
}

} // namespace

// previewMaxEdge counts only in mode 1: 0 passes with mode 0 and fails with mode 1.
bool WorkspaceMaterializationTask::isValid() const
{
    return isPageMaterializationContext(context) && !sourcePath.isEmpty() && pageIndex >= 0
        && (mode == 0 || mode == 1) && dpi > 0 && (mode != 1 || previewMaxEdge > 0) && cancellation != nullptr;
}

bool WorkspaceMaterializationJob::isValid() const
{
    return isPageMaterializationContext(operation);
}

} // namespace doc::app
