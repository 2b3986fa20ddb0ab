#pragma once

#include "doc-app/output/workspace_print_snapshot.h"
#include "doc-ui/print/print_job_renderer.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace doc::ui {

// Does the work of the print service: builds the pages, runs the print,
// reports the outcome and hands the finished job to the audit record.
class PrintServiceBackend : public QObject {
    Q_OBJECT

public:
    // Shows the dialog over `host` and prints; replaceable for tests.
    using Runner = std::function<PlatformPrintOutcome(const QList<PrintJobPage>& pages, const QString& documentName,
                                                      QWidget* host, int initialPageIndex, QString* error)>;

    explicit PrintServiceBackend(QObject* parent = nullptr);
    ~PrintServiceBackend() override;

    void printFiles(const QStringList& paths, const QString& documentName);
    void printSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot, const QString& documentName,
                       int currentPageIndex);

    void setRunner(Runner runner);

signals:
    void printFinished();
    void printError(const QString& error);

private:
    void finishPrint(const QList<PrintJobPage>& pages, const PlatformPrintOutcome& outcome,
                     const QDateTime& startedAtUtc, const QString& error);
    QWidget* host() const;

    Runner m_runner;
};

} // namespace doc::ui
