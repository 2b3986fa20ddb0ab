#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-imaging/book/single_page_rectification_engine.h"

namespace doc::app {

WorkspacePageRectifier EditWorkspaceFacade::productionPageRectifier()
{
    return [](const QImage& page, const std::atomic<bool>* cancelRequested) {
        // The engine of the default models directory over the process-wide
        // page segmenter; every page it finds is flattened.
        const doc::imaging::SinglePageRectificationEngine engine;
        const doc::imaging::SinglePageRectificationResult result = engine.rectify(page, true, cancelRequested);
        WorkspacePageRectificationResult rectified;
        rectified.cancelled = result.failure == doc::imaging::SinglePageRectificationFailure::Cancelled;
        if (result.pages.isEmpty() || result.failure != doc::imaging::SinglePageRectificationFailure::None
            || !result.message.isEmpty() || result.originalKept) {
            rectified.message = result.message;
        }
        for (const doc::imaging::RectifiedPage& flattened : result.pages) {
            if (!flattened.image.isNull()) {
                rectified.pages.append(flattened.image);
            }
        }
        return rectified;
    };
}

void EditWorkspaceFacade::cancelPendingRectification(State& s)
{
    if (!s.pendingRectification) {
        return;
    }
    if (s.pendingRectification->cancelRequested) {
        s.pendingRectification->cancelRequested->store(true);
    }
    s.operations.cancel(s.pendingRectification->context);
    s.pendingRectification.reset();
}

} // namespace doc::app
