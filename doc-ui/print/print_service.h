#pragma once

#include "doc-app/output/workspace_print_snapshot.h"
#include "doc-ui/print/print_service_backend.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Prints source files or the edited pages of the workspace through the print
// dialog. Both calls return when the print has ended; its outcome has been
// reported by then (a cancelled dialog reports nothing).
class PrintService : public QObject {
    Q_OBJECT

public:
    using Runner = doc::ui::PrintServiceBackend::Runner;

    explicit PrintService(QObject* parent = nullptr);
    ~PrintService() override;

    // Made again when it has been deleted, so every print finds one.
    doc::ui::PrintServiceBackend* backend();

    void printFiles(const QStringList& paths, const QString& documentName);
    void printSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot, const QString& documentName,
                       int currentPageIndex);

    // Replaces the dialog and printer, for tests; empty restores them.
    void setRunner(Runner runner);

signals:
    void printFinished();
    void printError(const QString& error);

private:
    Runner m_runner;
};
