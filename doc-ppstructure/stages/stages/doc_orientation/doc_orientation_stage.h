#pragma once

#include "doc-ppstructure/stages/model_stage_state.h"
#include "doc-ppstructure/stages/pipeline_stage.h"

namespace doc::ppstructure {

// Classifies the page as turned by 0, 90, 180 or 270 degrees and, when sure
// enough, returns it upright; the class, its confidence and label go into
// the output data ("angle_degrees", "confidence", "label").
class DocOrientationStage final : public IPipelineStage {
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
