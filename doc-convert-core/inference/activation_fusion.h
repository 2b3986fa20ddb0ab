#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace doc::convert {

// The operator domain and name of the fused activation written into a model
// by fuseAffineHardSwish; the inference engine registers a kernel for it.
inline constexpr const char* kFusedOpDomain = "quillo.fused";
inline constexpr const char* kAffineHardSwishOp = "AffineHardSwish";

struct FusedModel {
    std::string bytes;     // the rewritten model; empty when nothing was fused
    std::size_t fused = 0; // chains replaced
};

// Rewrites a serialised ONNX model so that every chain
//   a = Add(x, 3); c = Clip(a, 0, 6); m = Mul(x, c); d = Div(m, 6);
//   s = Mul(d, scale); y = Add(s, bias)
// (a hard swish followed by a scalar affine step, as the OCR models write
// their activations) becomes one AffineHardSwish node with the attributes
// "scale" and "bias"; when x itself is Add(Mul(v, inputScale), inputBias)
// read by nothing else, that step joins the node too ("input_scale",
// "input_bias"). The runtime runs such a chain as up to eight passes over
// the tensor; the fused node runs the same float operations in the same
// order in one pass, so the results stay bit for bit the same. Chains whose
// intermediate values are used elsewhere are left alone. A model that cannot
// be read, or holds no such chain, gives an empty result.
FusedModel fuseAffineHardSwish(std::string_view model);

// The domain of the runtime's operators on tensors in its blocked channel
// layout (channels in groups of the vector width).
inline constexpr const char* kBlockedLayoutDomain = "com.microsoft.nchwc";

struct BypassedModel {
    std::string bytes;     // the rewritten model; empty when nothing changed
    std::size_t bypassed = 0; // fused nodes that now work on blocked tensors
};

// Rewrites a model the runtime has already optimised for its blocked channel
// layout. The runtime knows nothing of the fused activation, so it converts
// every such node's input to the plain layout and its output back. The
// activation is elementwise, so where the blocked tensor holds no padding
// channels it gives the same numbers on the blocked tensor directly, and both
// conversions go. Everything else stays as it is; a model that cannot be
// read, or has no such pair, gives an empty result.
BypassedModel bypassBlockedReorders(std::string_view model);

struct AffineHardSwish {
    float scale = 1.0f;
    float bias = 0.0f;
    bool inputAffine = false;
    float inputScale = 1.0f;
    float inputBias = 0.0f;
};

// y = ((v * clip(v + 3, 0, 6)) / 6) * scale + bias with v = x, or
// v = x * inputScale + inputBias, operation by operation as the unfused
// chain computes it.
void affineHardSwish(const float* x, float* y, std::size_t count, const AffineHardSwish& parameters);

} // namespace doc::convert
