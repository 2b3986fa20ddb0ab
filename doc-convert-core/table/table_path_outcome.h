#pragma once

#include "doc-convert-core/core/status.h"
#include "doc-convert-core/table/recognized_table.h"

#include <optional>

namespace doc::convert {

// What one recognition path made of a table region: a failure, a table, or
// nothing (the region yields no table from this path).
struct TablePathOutcome {
    Status status;
    std::optional<RecognizedTable> table;
};

} // namespace doc::convert
