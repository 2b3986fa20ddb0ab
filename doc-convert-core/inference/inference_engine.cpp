/*
 * Fallback for engines that do not override it: run() makes owned outputs, and the visitor gets
 * views into them that end with the result.
 */
#include "doc-convert-core/inference/inference_engine.h"

namespace doc::convert {

Status IInferenceEngine::runInPlace(const std::vector<InferenceTensor>& inputs, const InferenceOutputVisitor& visit) const
{
    InferenceResult result = run(inputs);
    if (result.status.code == 0) {
        std::vector<InferenceTensorView> views;
        views.reserve(result.outputs.size());
        for (const InferenceTensor& output : result.outputs) {
            views.push_back(viewOf(output));
        }
        visit(views);
    }
    return result.status;
}

} // namespace doc::convert
