#pragma once

#include "doc-structure/export/planning/export_conversion_plan.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace doc::structure {

// Completes the target's extension, plans the export and applies the
// caller's options. Empty on rejection, with the reason in *error.
std::optional<ExportRequest> buildExportRequest(int pageCount, QString targetPath, const ExportOutputFormat& format,
                                                int outputMode, const QString& textEncoding,
                                                const QVariantMap& options, QString* error);

} // namespace doc::structure
