#pragma once

#include "doc-convert-core/core/status.h"
#include "doc-convert-core/inference/inference_types.h"

#include <string>
#include <vector>

namespace doc::convert {

class IInferenceEngine {
public:
    virtual ~IInferenceEngine() = default;

    virtual Status initialize(const std::wstring& modelPath, const InferenceOptions& options) = 0;
    virtual bool isLoaded() const = 0;
    virtual std::string backendName() const = 0;
    virtual std::wstring modelPath() const = 0;
    virtual InferenceResult run(const std::vector<InferenceTensor>& inputs) const = 0;

    // Runs like run() and, on success only, hands the outputs to the visitor
    // in model order before their memory is released; the result is run()'s
    // status. Engines that can read outputs in place override it; this one
    // copies them first.
    virtual Status runInPlace(const std::vector<InferenceTensor>& inputs, const InferenceOutputVisitor& visit) const;
};

} // namespace doc::convert
