/*
 * Turns a page count, a target path and a chosen format into one ExportRequest, or into nothing
 * when a check fails. The path is checked and completed first, then ConversionPlanner drafts the
 * plan, and the caller's settings are written over that draft last. Both rejections put a
 * translated message in *error, which may be null.
 */
#include "doc-structure/export/planning/export_request_builder.h"

#include "doc-structure/export/planning/conversion_planner.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace doc::structure {

std::optional<ExportRequest> buildExportRequest(int pageCount, QString targetPath, const ExportOutputFormat& format,
                                                int outputMode, const QString& textEncoding,
                                                const QVariantMap& options, QString* error)
{
    if (targetPath.isEmpty()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-structure/export/planning/export_request_builder",
                                                 "未选择保存位置");
        }
        return std::nullopt;
    }
    // An existing suffix is kept even when it differs from the format's own.
    if (QFileInfo(targetPath).suffix().isEmpty()) {
        targetPath += format.extension;
    }
    ExportConversionPlan plan = ConversionPlanner().plan(pageCount, format);
    if (plan.formatId.isEmpty() || plan.executorKind == 0) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-structure/export/planning/export_request_builder",
                                                 "导出计划无效");
        }
        return std::nullopt;
    }
    // Formats with multiPage 0 ignore the caller's outputMode and get 1.
    plan.outputMode = format.multiPage != 0 ? outputMode : 1;
    plan.textEncoding = textEncoding;
    plan.compression = options.value(QStringLiteral("compression"), QStringLiteral("lzw")).toString();
    plan.colorMode = options.value(QStringLiteral("colorMode"), QStringLiteral("color")).toString();
    return ExportRequest{targetPath, plan};
}

} // namespace doc::structure
