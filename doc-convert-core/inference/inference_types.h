#pragma once

#include "doc-convert-core/core/status.h"

#include <cstdint>
#include <string>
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

} // namespace doc::convert
