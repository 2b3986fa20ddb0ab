#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace doc::ppstructure {

enum TensorDataType : int32_t {
    Float32 = 0,
    Int64 = 1,
    Int32 = 2,
};

// Elements row-major in the list that dataType selects; outputs always
// come back as Float32 with the model's output name.
struct Tensor {
    QString name;
    std::vector<int64_t> shape;
    TensorDataType dataType = Float32;
    std::vector<float> floatData;
    std::vector<int64_t> int64Data;
    std::vector<int32_t> int32Data;
};

// One model at a time, shared by the stages of a structure system: loading
// a stage folder replaces whatever model the engine held.
class IInferenceEngine {
public:
    virtual ~IInferenceEngine() = default;

    // Loads the first "*.onnx" file (by name) of a directory.
    virtual bool loadModel(const QString& directory) = 0;
    virtual bool isLoaded() const = 0;
    virtual QString backendName() const = 0;
    virtual QString modelPath() const = 0;
    // Inputs are bound by position in the model's input order; an empty
    // result means nothing ran.
    virtual std::vector<Tensor> run(const std::vector<Tensor>& inputs) = 0;
};

} // namespace doc::ppstructure
