#pragma once

#include <onnxruntime_cxx_api.h>

namespace doc::convert {

// Makes the fused activations that fuseAffineHardSwish writes into a model
// runnable by sessions created with these options.
void addFusedActivationOps(Ort::SessionOptions& options);

} // namespace doc::convert
