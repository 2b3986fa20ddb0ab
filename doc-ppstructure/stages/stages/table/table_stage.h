#pragma once

#include "doc-ppstructure/stages/pipeline_stage.h"
#include "doc-ppstructure/stages/stages/table/table_structure_decoding.h"

namespace doc::ppstructure {

// Recovers the structure and text of every "table" region (or of the whole
// page when there are no regions) and returns them under "tables" (with
// "table_count"), in region order.
class TableStage final : public IPipelineStage {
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
    TableStageState m_state;
};

} // namespace doc::ppstructure
