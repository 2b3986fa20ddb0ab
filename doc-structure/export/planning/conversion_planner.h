#pragma once

#include "doc-structure/export/planning/export_conversion_plan.h"
#include "doc-structure/export/registry/export_format_registry.h"

namespace doc::structure {

// Derives the plan of an export from its format row; holds no state.
class ConversionPlanner {
public:
    ExportConversionPlan plan(int pageCount, const ExportOutputFormat& format) const;
};

int executorKindForFormat(const QString& formatId);

} // namespace doc::structure
