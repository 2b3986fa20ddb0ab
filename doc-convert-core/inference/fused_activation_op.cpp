#include "doc-convert-core/inference/fused_activation_op.h"

#include "doc-convert-core/inference/activation_fusion.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace doc::convert {

namespace {

// Elements per piece of work handed to the session's threads.
constexpr std::size_t kBlock = 16384;

bool optionalFloat(const OrtKernelInfo* info, const char* name, float* value)
{
    OrtStatus* status = Ort::GetApi().KernelInfoGetAttribute_float(info, name, value);
    if (status != nullptr) {
        Ort::GetApi().ReleaseStatus(status);
        return false;
    }
    return true;
}

// Numbers dimension names so that no two ever meet.
std::atomic<uint64_t> dimensionNames{0};

struct AffineHardSwishKernel {
    AffineHardSwish parameters;

    struct Job {
        const float* x;
        float* y;
        std::size_t count;
        AffineHardSwish parameters;
    };

    void Compute(OrtKernelContext* raw)
    {
        Ort::KernelContext context(raw);
        const Ort::ConstValue input = context.GetInput(0);
        const Ort::TensorTypeAndShapeInfo info = input.GetTensorTypeAndShapeInfo();
        const std::vector<int64_t> shape = info.GetShape();
        Ort::UnownedValue output = context.GetOutput(0, shape);
        Job job{input.GetTensorData<float>(), output.GetTensorMutableData<float>(), info.GetElementCount(), parameters};
        const std::size_t blocks = (job.count + kBlock - 1) / kBlock;
        if (blocks <= 1) {
            affineHardSwish(job.x, job.y, job.count, job.parameters);
            return;
        }
        context.ParallelFor(
            [](void* data, std::size_t block) {
                const Job& work = *static_cast<const Job*>(data);
                const std::size_t begin = block * kBlock;
                const std::size_t end = std::min(work.count, begin + kBlock);
                affineHardSwish(work.x + begin, work.y + begin, end - begin, work.parameters);
            },
            blocks, 0, &job);
    }
};

struct AffineHardSwishOp : Ort::CustomOpBase<AffineHardSwishOp, AffineHardSwishKernel> {
    void* CreateKernel(const OrtApi& /*api*/, const OrtKernelInfo* info) const
    {
        const Ort::ConstKernelInfo kernelInfo(info);
        auto* kernel = new AffineHardSwishKernel;
        AffineHardSwish& parameters = kernel->parameters;
        parameters.scale = kernelInfo.GetAttribute<float>("scale");
        parameters.bias = kernelInfo.GetAttribute<float>("bias");
        parameters.inputAffine = optionalFloat(info, "input_scale", &parameters.inputScale) &&
                                 optionalFloat(info, "input_bias", &parameters.inputBias);
        return kernel;
    }
    // The output has the input's shape; without saying so the runtime
    // cannot plan the layout of the operators after it as it does otherwise.
    // Dimensions the runtime does not know come as negative numbers; they go
    // back as names never used before, which claim no equality with any
    // other dimension.
    static OrtStatusPtr InferOutputShape(Ort::ShapeInferContext& context)
    {
        Ort::ShapeInferContext::Shape shape = context.GetInputShape(0);
        std::vector<std::string> names; // the runtime copies them
        names.reserve(shape.size());
        for (auto& dimension : shape) {
            if (dimension.IsInt() && dimension.AsInt() < 0) {
                names.push_back("fused_dim_" + std::to_string(dimensionNames++));
                dimension = Ort::ShapeInferContext::SymbolicInteger(names.back().c_str());
            }
        }
        return context.SetOutputShape(0, shape).release();
    }
    const char* GetName() const { return kAffineHardSwishOp; }
    std::size_t GetInputTypeCount() const { return 1; }
    ONNXTensorElementDataType GetInputType(std::size_t /*index*/) const { return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT; }
    std::size_t GetOutputTypeCount() const { return 1; }
    ONNXTensorElementDataType GetOutputType(std::size_t /*index*/) const { return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT; }
};

} // namespace

void addFusedActivationOps(Ort::SessionOptions& options)
{
    // Sessions refer to the domain for as long as they live, so it lives as
    // long as the process.
    static AffineHardSwishOp* const op = new AffineHardSwishOp;
    static Ort::CustomOpDomain* const domain = [] {
        auto* created = new Ort::CustomOpDomain(kFusedOpDomain);
        created->Add(op);
        return created;
    }();
    options.Add(*domain);
}

} // namespace doc::convert
