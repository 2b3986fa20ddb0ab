#pragma once

#include "doc-ppstructure/inference_engine.h"

#include <memory>

namespace doc::convert {
class OnnxInferenceEngine;
}

namespace doc::ppstructure {

// The structure pipeline's engine on ONNX Runtime, with the inference thread
// count of the settings and full graph optimisation. It shares no session
// with the conversion core's engines. Runtime errors are caught inside and
// reported as a failed load or an empty run.
class OnnxEngine final : public IInferenceEngine {
public:
    OnnxEngine();
    ~OnnxEngine() override;

    OnnxEngine(const OnnxEngine&) = delete;
    OnnxEngine& operator=(const OnnxEngine&) = delete;

    bool loadModel(const QString& directory) override;
    bool isLoaded() const override;
    QString backendName() const override;
    QString modelPath() const override;
    std::vector<Tensor> run(const std::vector<Tensor>& inputs) override;

private:
    std::unique_ptr<doc::convert::OnnxInferenceEngine> m_session;
    QString m_modelPath;
};

} // namespace doc::ppstructure
