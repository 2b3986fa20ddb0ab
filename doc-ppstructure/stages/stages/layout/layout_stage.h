#pragma once

#include "doc-ppstructure/stages/model_stage_state.h"
#include "doc-ppstructure/stages/pipeline_stage.h"

namespace doc::ppstructure {

// Finds the layout regions of a page with the layout detection model and
// returns them under "regions" (with "region_count"), in the model's row
// order, in pixels of the page: score at least 0.3, a known class, more than
// one pixel wide and high after clipping to the page.
class LayoutStage final : public IPipelineStage {
public:
    QString id() const override;
    QString displayName() const override;
    bool isAnalysisStage() const override;
    QStringList dependencies() const override;
    QStringList requiredModels() const override;
    bool initialize(IInferenceEngine* engine, const QString& modelsRoot) override;
    bool isInitialized() const override;
    void setProvider(const char* name, void* provider) override;
    StageOutput process(const StageInput& input) override;

private:
    ModelStageState m_state;
};

} // namespace doc::ppstructure
