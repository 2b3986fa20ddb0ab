#include "doc-structure/export/planning/conversion_planner.h"

#include "doc-domain/config/app_config.h"

#include <QCoreApplication>

namespace doc::structure {

int executorKindForFormat(const QString& formatId)
{
    static const char* const kinds[] = {"pdf", "ofd", "jpg", "png", "bmp", "tiff",
                                        "txt", "docx", "dual_pdf", "xlsx", "dual_ofd"};
    for (int i = 0; i < 11; ++i) {
        if (formatId == QLatin1String(kinds[i])) {
            return i + 1;
        }
    }
    return 0;
}

ExportConversionPlan ConversionPlanner::plan(int pageCount, const ExportOutputFormat& format) const
{
    ExportConversionPlan plan;
    plan.formatId = format.id;
    plan.choiceId = format.choiceId;
    plan.backendPreference = AppConfig::instance().structuredExportBackendPreference();
    plan.label = format.label;
    plan.recognitionLevel = format.recognitionLevel;
    plan.executorKind = executorKindForFormat(format.id);
    plan.steps.append({0, pageCount >= 1 ? QCoreApplication::translate(
                                               "Quillo::doc-structure/export/planning/conversion_planner", "校验当前文档")
                                         : QCoreApplication::translate(
                                               "Quillo::doc-structure/export/planning/conversion_planner", "等待有效文档")});
    plan.steps.append(
        {1, QCoreApplication::translate("Quillo::doc-structure/export/planning/conversion_planner", "准备页面位图数据")});
    if (format.recognitionLevel == 1 || format.recognitionLevel == 2) {
        plan.steps.append({2, QCoreApplication::translate("Quillo::doc-structure/export/planning/conversion_planner",
                                                          "准备可检索文本层")});
    }
    if (format.recognitionLevel == 2) {
        plan.steps.append({3, QCoreApplication::translate("Quillo::doc-structure/export/planning/conversion_planner",
                                                          "正在准备页面和表格内容")});
    }
    plan.steps.append(
        {4, QCoreApplication::translate("Quillo::doc-structure/export/planning/conversion_planner", "写出%1")
                .arg(format.label)});
    return plan;
}

} // namespace doc::structure
