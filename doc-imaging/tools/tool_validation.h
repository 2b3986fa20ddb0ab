#pragma once

#include "doc-domain/records/tool_invocation.h"

#include <QString>

#include <cstdint>

namespace doc::imaging {

enum class ToolValidationCode : std::int32_t {
    Ok = 0,
    NotRegistered = 1,
    ScopeRejected = 2,
    PreviewUnsupported = 3,
    ParameterKindMismatch = 4,
    InvalidValue = 5,
    SelectionRejected = 6,
};

// The verdict on an invocation; the message is empty exactly when the code
// is Ok, and otherwise says in Simplified Chinese why the tool cannot run.
struct ToolValidationResult {
    ToolValidationCode code = ToolValidationCode::Ok;
    QString message;

    bool ok() const { return code == ToolValidationCode::Ok; }
};

// Checks an invocation against its registration and its value ranges, in a
// fixed order, stopping at the first failure.
ToolValidationResult validateToolInvocation(const doc::domain::ToolInvocation& invocation);

// The value ranges of the parameter record held: Ok or InvalidValue.
ToolValidationResult validateToolParameters(const doc::domain::ToolParameters& parameters);

} // namespace doc::imaging
