#pragma once

#include "doc-convert-core/inference/inference_engine.h"

#include <memory>

namespace doc::convert {

// One ONNX Runtime session on the CPU. run() only reads the engine and may
// be called from several threads; initialize() and destruction must not
// overlap any other call (owners serialise them). Engines of one model file
// with the same settings and a single thread each share one session.
class OnnxInferenceEngine final : public IInferenceEngine {
public:
    OnnxInferenceEngine();
    ~OnnxInferenceEngine() override;

    OnnxInferenceEngine(const OnnxInferenceEngine&) = delete;
    OnnxInferenceEngine& operator=(const OnnxInferenceEngine&) = delete;

    Status initialize(const std::wstring& modelPath, const InferenceOptions& options) override;
    bool isLoaded() const override;
    std::string backendName() const override;
    std::wstring modelPath() const override;
    InferenceResult run(const std::vector<InferenceTensor>& inputs) const override;
    // Hands the runtime's own output buffers to the visitor: no copy.
    Status runInPlace(const std::vector<InferenceTensor>& inputs, const InferenceOutputVisitor& visit) const override;

private:
    struct SessionRun;
    Status runSession(const std::vector<InferenceTensor>& inputs, SessionRun& run) const;

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace doc::convert
