#pragma once

#include "doc-app/controllers/recognition_controller.h"

namespace doc::app {

class EditWorkspace;

// Recognition's view of the edit workspace: a copy of the current snapshot,
// and analysis storage for full-page OCR and barcode results only.
class EditWorkspaceRecognitionPort : public RecognitionWorkspacePort {
public:
    explicit EditWorkspaceRecognitionPort(EditWorkspace& workspace)
        : workspace_(workspace)
    {
    }

    WorkspaceSnapshot currentSnapshot() const override;
    bool storePageAnalysis(const OperationContext& context, const WorkspacePageAnalysis& analysis,
                           QString* error) override;

private:
    EditWorkspace& workspace_;
};

} // namespace doc::app
