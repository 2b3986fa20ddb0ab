#pragma once

#include "doc-app/controllers/document_output_records.h"

#include <functional>
#include <memory>

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::app {

class EditWorkspace;

// Starts every save, save-as, export, print and output preview of the open
// workspace from an immutable output snapshot, after proving that the
// snapshot still belongs to the workspace and is consistent, with its
// assets leased for the whole job. One job per output kind runs at a time;
// a successful save marks exactly the saved state.
class DocumentOutputController {
public:
    using Callback = std::function<void(SaveOutcome)>;

    DocumentOutputController(EditWorkspace& workspace, OperationRegistry& registry,
                             doc::fileio::ImageAssetStore& store, IOutputGateway& gateway);
    ~DocumentOutputController();

    DocumentOutputController(const DocumentOutputController&) = delete;
    DocumentOutputController& operator=(const DocumentOutputController&) = delete;

    OutputJob startWithSnapshot(const OutputRequest& request,
                                std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                                Callback onFinished);
    bool cancel(const OutputJob& job);

    class State;

private:
    std::shared_ptr<State> state_;
};

} // namespace doc::app
