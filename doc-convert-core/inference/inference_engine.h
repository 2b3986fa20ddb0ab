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
};

} // namespace doc::convert
