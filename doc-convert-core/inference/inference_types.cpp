/*
 * Turns an owned tensor into a view without copying its values, so the tensor must outlive the
 * view and stay unchanged meanwhile.
 */
#include "doc-convert-core/inference/inference_types.h"

namespace doc::convert {

InferenceTensorView viewOf(const InferenceTensor& tensor)
{
    InferenceTensorView view;
    view.name = tensor.name;
    view.shape = tensor.shape;
    view.elementType = tensor.elementType;
    // The element type picks the one vector read: a Float32 tensor with six floats gives
    // elementCount 6, whatever the other vectors hold.
    switch (tensor.elementType) {
    case TensorElementType::Float32:
        view.data = tensor.floatData.data();
        view.elementCount = tensor.floatData.size();
        break;
    case TensorElementType::Int64:
        view.data = tensor.int64Data.data();
        view.elementCount = tensor.int64Data.size();
        break;
    case TensorElementType::Int32:
        view.data = tensor.int32Data.data();
        view.elementCount = tensor.int32Data.size();
        break;
    case TensorElementType::UInt8:
        view.data = tensor.uint8Data.data();
        view.elementCount = tensor.uint8Data.size();
        break;
    }
    return view;
}

} // namespace doc::convert
