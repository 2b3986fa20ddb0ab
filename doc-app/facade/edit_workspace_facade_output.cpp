#include "doc-app/facade/edit_workspace_facade_state.h"

namespace doc::app {

void EditWorkspaceFacade::cancelOutputs(State& s)
{
    if (!s.output) {
        return;
    }
    for (const OutputJob& job : std::as_const(s.runningOutputJobs)) {
        s.output->cancel(job);
    }
    s.runningOutputJobs.removeIf([&s](const OutputJob& job) {
        return !job.isValid() || s.operations.state(job.context.operationId) != OperationState::Running;
    });
}

} // namespace doc::app
