/*
 * Collects skipped-model reports under the step name a user would recognise, and joins those names
 * into one sentence on request. Reports and the final notice share one list behind a mutex, so
 * `notice` may run while workers still report, but then names only the steps known so far.
 */
#include "doc-app/document/missing_models.h"

#include "doc-convert-core/core/wide_path.h"

#include <QCoreApplication>
#include <QDebug>

namespace doc::app {

namespace {

// Stages without a case of their own count as text recognition. `rfind` with position 0 tests for
// a prefix, so any stage starting with "table" becomes the table step.
QString stepName(const std::string& stage)
{
    // The macro only marks the text for translation; the lookup happens in the return below, in
    // the language active then.
    const char* name = QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_source_exporter", "文字识别");
    if (stage == "document_orientation") {
        name = QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_source_exporter", "页面方向识别");
    } else if (stage == "layout_detection") {
        name = QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_source_exporter", "版面分析");
    } else if (stage.rfind("table", 0) == 0) {
        name = QT_TRANSLATE_NOOP("Quillo::doc-app/document/core_structured_source_exporter", "表格识别");
    }
    return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", name);
}

} // namespace

void MissingModels::note(const doc::convert::SkippedModel& skipped)
{
    const QString step = stepName(skipped.stage);
    const std::lock_guard<std::mutex> lock(mutex_);
    // Compares step names, not stages: after one table stage is noted, a second one adds neither a
    // log line nor an entry.
    if (steps_.contains(step)) {
        return;
    }
    steps_.append(step);
    qWarning().noquote() << QStringLiteral("[CoreStructuredSourceExporter] model missing, step skipped: stage=%1 "
                                           "path=\"%2\" reason=%3")
                                .arg(QString::fromStdString(skipped.stage),
                                     QString::fromStdWString(doc::convert::widePath(skipped.path)),
                                     QString::fromStdString(skipped.status.message));
}

QString MissingModels::notice() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (steps_.isEmpty()) {
        return {};
    }
    return QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter",
                                       "以下识别模型缺失，已跳过相应步骤：%1。结果可能不完整，重新安装软件可恢复。")
        .arg(steps_.join(QCoreApplication::translate("Quillo::doc-app/document/core_structured_source_exporter", "、")));
}

} // namespace doc::app
