#pragma once

#include "doc-convert-core/core/status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

// Session settings; the owner of an engine fills them from its own settings.
struct InferenceOptions {
    int intraOpThreads = 0;
    int interOpThreads = 0;
    bool graphOptimization = true;
    bool cpuMemArena = true;
    bool memoryPattern = true;
    bool disableKleidiAi = false;
    bool allowSpinning = true;
};

enum class TensorElementType : int {
    Float32 = 0,
    Int64 = 1,
    Int32 = 2,
    UInt8 = 3,
};

// A named tensor; only the vector of its own element type is used.
struct InferenceTensor {
    std::string name;
    std::vector<int64_t> shape;
    TensorElementType elementType = TensorElementType::Float32;
    std::vector<float> floatData;
    std::vector<int64_t> int64Data;
    std::vector<int32_t> int32Data;
    std::vector<uint8_t> uint8Data;
};

struct InferenceResult {
    Status status;
    std::vector<InferenceTensor> outputs;
};

// An output of a run read where the runtime left it, without a copy; valid
// only while the visitor it was handed to runs.
struct InferenceTensorView {
    std::string_view name;
    std::vector<int64_t> shape;
    TensorElementType elementType = TensorElementType::Float32;
    const void* data = nullptr;
    std::size_t elementCount = 0;

    // The values of a Float32 output, else null.
    const float* floats() const
    {
        return elementType == TensorElementType::Float32 ? static_cast<const float*>(data) : nullptr;
    }
};

// A view of an owned tensor (its own element type's vector).
InferenceTensorView viewOf(const InferenceTensor& tensor);

using InferenceOutputVisitor = std::function<void(const std::vector<InferenceTensorView>& outputs)>;

} // namespace doc::convert
