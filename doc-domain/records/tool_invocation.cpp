/*
 * Reads the variant's index, throwing first so that variant_npos is never cast to int.
 */
#include "doc-domain/records/tool_invocation.h"

namespace doc::domain {

int toolParameterKind(const ToolParameters& parameters)
{
    if (parameters.valueless_by_exception()) {
        throw std::bad_variant_access();
    }
    return static_cast<int>(parameters.index());
}

} // namespace doc::domain
