#pragma once

#include "doc-structure/export/export_page_data.h"
#include "doc-structure/export/planning/export_conversion_plan.h"

#include <QObject>
#include <QThreadPool>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::app {

class CoreStructuredSourceExporter;

// Runs the structured exports of the editor's pages (Word, Excel, OCR text,
// dual-layer PDF and OFD) one at a time on a thread of its own and reports
// them through its signals.
class CoreStructuredExportRunner : public QObject {
    Q_OBJECT

public:
    explicit CoreStructuredExportRunner(QObject* parent = nullptr);
    // Cancels a running export and waits for it to end.
    ~CoreStructuredExportRunner() override;

    bool requiresStructuredConversion(const doc::structure::ExportConversionPlan& plan) const;
    bool canExecute(QString* engineId) const;
    QString formatDisplayName(const doc::structure::ExportConversionPlan& plan) const;
    // Page i of `kept` (a scanned PDF's page nobody changed) is read from
    // that file instead of the page source, when it is one plain JPEG.
    void exportPages(int pageCount, doc::structure::ExportPageSource pageSource, const QString& targetPath,
                     const doc::structure::ExportConversionPlan& plan, const doc::structure::ExportKeptPages& kept = {});
    // Returns whether a cancel had been requested already.
    bool cancel();

signals:
    void progressStarted(QString heading, QString stage, QString detail, int current, int total, bool indeterminate);
    void progressChanged(QString stage, QString detail, int current, int total, bool indeterminate);
    void progressFinished();
    void statusMessage(QString message);
    void infoRequested(QString title, QString message);
    void errorRequested(QString title, QString message);
    void exportCompleted(QString filePath);

private:
    std::atomic<bool> cancelRequested_{false};
    // Used on the runner's thread only, one export at a time: it keeps the
    // recognition models loaded from one export to the next.
    std::shared_ptr<CoreStructuredSourceExporter> exporter_;
    QThreadPool threadPool_;
    bool running_ = false;
};

} // namespace doc::app
