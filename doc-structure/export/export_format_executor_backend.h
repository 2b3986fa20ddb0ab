#pragma once

#include "doc-structure/export/export_page_data.h"
#include "doc-structure/export/planning/export_conversion_plan.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::fileio {
class ExportServiceBackend;
}

namespace doc::structure {

// Runs the exports whose output is page images: PDF, OFD, JPG, PNG, BMP and
// TIFF, one file for all pages or one file per page. Every output is
// written into stage files and published over its target only when every
// page was written, so a failure or cancel leaves existing files as they
// were. Each execution ends with exactly one executionFinished.
class ExportFormatExecutorBackend : public QObject {
    Q_OBJECT

public:
    explicit ExportFormatExecutorBackend(QObject* parent = nullptr);
    // Stops running exports before their next page and waits for them.
    ~ExportFormatExecutorBackend() override;

    bool canExecute(const ExportConversionPlan& plan, QString* engineId) const;
    // Returns at once; the outcome arrives through the signals. An image
    // PDF copies the `kept` pages from their PDF.
    void execute(int pageCount, ExportPageSource pageSource, const QString& targetPath,
                 const ExportConversionPlan& plan, const ExportKeptPages& kept = {});
    void cancel();

    QString failureTitle() const;
    QString successTitle() const;

signals:
    void progressStarted(QString heading, QString stage, QString detail, int current, int total, bool indeterminate);
    void progressChanged(QString stage, QString detail, int current, int total, bool indeterminate);
    void progressFinished();
    void statusMessage(QString message);
    void infoRequested(QString title, QString message);
    void errorRequested(QString title, QString message);
    void exportCompleted(QString filePath);
    void executionFinished();

public:
    // What a task shares with its backend; outlives the backend.
    struct Shared {
        std::atomic<bool> cancelRequested{false};
        std::atomic<bool> destroyed{false};
        bool stopped() const { return cancelRequested.load() || destroyed.load(); }
    };
    struct TaskResult {
        bool success = false;
        bool cancelled = false;
        int exportedCount = 0;
        QString error;
        // Image files: the 1-based pages that were not written.
        QList<int> failedPages;
    };

private:
    void exportSplitPages(int pageCount, ExportPageSource pageSource, const QString& targetPath,
                          const ExportConversionPlan& plan, const ExportKeptPages& kept);
    void exportPagesAsFormat(int pageCount, ExportPageSource pageSource, const QString& targetPath,
                             const QByteArray& format, const QString& label, const QString& suffix,
                             const QString& compression, const QString& colorMode, const ExportKeptPages& kept);
    void track(const QFuture<TaskResult>& future);

    bool saveAs_ = false;
    std::shared_ptr<Shared> shared_;
    doc::fileio::ExportServiceBackend* serviceBackend_ = nullptr;
    QList<QFuture<TaskResult>> futures_;
};

// "<base>_<number><extension>" beside the target; numbers have three digits,
// or as many as the page count when that has four or more.
QString splitPageFilePath(const QString& targetPath, const ExportOutputFormat& format, int index, int pageCount);

} // namespace doc::structure
