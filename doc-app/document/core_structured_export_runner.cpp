#include "doc-app/document/core_structured_export_runner.h"

#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

// The structured format a plan names: by id first, then by executor kind.
QString structuredFormatId(const doc::structure::ExportConversionPlan& plan)
{
    static const struct {
        const char* id;
        int kind;
    } formats[] = {{"dual_pdf", 9}, {"dual_ofd", 11}, {"txt", 7}, {"xlsx", 10}, {"docx", 8}};
    for (const auto& format : formats) {
        if (plan.formatId == QLatin1String(format.id) || plan.executorKind == format.kind) {
            return QString::fromLatin1(format.id);
        }
    }
    return QStringLiteral("docx");
}

} // namespace

CoreStructuredExportRunner::CoreStructuredExportRunner(QObject* parent)
    : QObject(parent)
{
}

CoreStructuredExportRunner::~CoreStructuredExportRunner()
{
    cancelRequested_.exchange(true);
}

bool CoreStructuredExportRunner::requiresStructuredConversion(const doc::structure::ExportConversionPlan& plan) const
{
    static const char* const ids[] = {"docx", "xlsx", "dual_pdf", "dual_ofd", "txt"};
    for (const char* id : ids) {
        if (plan.formatId == QLatin1String(id)) {
            return true;
        }
    }
    return plan.executorKind >= 7 && plan.executorKind <= 11;
}

bool CoreStructuredExportRunner::canExecute(QString* engineId) const
{
    if (engineId) {
        *engineId = QStringLiteral("doc-convert-core");
    }
    return true;
}

QString CoreStructuredExportRunner::formatDisplayName(const doc::structure::ExportConversionPlan& plan) const
{
    const QString id = structuredFormatId(plan);
    if (id == QLatin1String("dual_pdf")) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "双层 PDF");
    }
    if (id == QLatin1String("dual_ofd")) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "双层 OFD");
    }
    if (id == QLatin1String("txt")) {
        return QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "OCR 文本");
    }
    return id == QLatin1String("xlsx") ? QStringLiteral("Excel") : QStringLiteral("Word");
}

void CoreStructuredExportRunner::exportPages(int pageCount, doc::structure::ExportPageSource pageSource,
                                             const QString& targetPath,
                                             const doc::structure::ExportConversionPlan& plan)
{
    Q_UNUSED(targetPath);
    if (!requiresStructuredConversion(plan)) {
        emit errorRequested(
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出失败"),
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "当前导出方式暂不可用"));
        return;
    }
    const QString id = structuredFormatId(plan);
    if (!doc::structure::ExportFormatRegistry::find(id)) {
        const QString message
            = QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "未识别的导出格式：%1")
                  .arg(id);
        emit statusMessage(message);
        emit errorRequested(
            QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出失败"), message);
        return;
    }
    if (running_) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                                       "已有导出任务正在进行，请稍候"));
        return;
    }
    const QString title
        = QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner", "导出%1")
              .arg(formatDisplayName(plan));
    if (pageCount <= 0 || !pageSource) {
        emit errorRequested(title, QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                                               "无页面可导出"));
        return;
    }
    // No structured converter is built into this program yet.
    emit errorRequested(title, QCoreApplication::translate("Quillo::doc-app/document/core_structured_export_runner",
                                                           "当前导出方式暂不可用"));
}

bool CoreStructuredExportRunner::cancel()
{
    return cancelRequested_.exchange(true);
}

} // namespace doc::app
