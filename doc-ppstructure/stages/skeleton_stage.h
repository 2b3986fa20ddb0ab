#pragma once

#include "doc-ppstructure/stages/model_stage_state.h"
#include "doc-ppstructure/stages/pipeline_stage.h"

namespace doc::ppstructure {

// A stage whose model is loaded at initialisation but not run yet: it hands
// the page back unchanged with a status message.
class SkeletonStage : public IPipelineStage {
public:
    bool isAnalysisStage() const override { return false; }
    QStringList dependencies() const override { return {}; }
    QStringList requiredModels() const override { return {id()}; }
    bool initialize(IInferenceEngine* engine, const QString& modelsRoot) override
    {
        return m_state.initialize(engine, modelsRoot, modelDirectory());
    }
    bool isInitialized() const override { return m_state.initialized; }
    void setProvider(const char*, void*) override {}
    StageOutput process(const StageInput& input) override
    {
        StageOutput output;
        output.success = true;
        output.image = input.image.copy();
        output.message = m_state.ready() ? readyMessage() : skippedMessage();
        return output;
    }

protected:
    virtual QString modelDirectory() const = 0;
    virtual QString readyMessage() const = 0;
    virtual QString skippedMessage() const = 0;

private:
    ModelStageState m_state;
};

} // namespace doc::ppstructure
