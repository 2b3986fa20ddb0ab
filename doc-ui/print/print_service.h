#pragma once

#include "doc-app/output/workspace_print_snapshot.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One page to print: it renders itself at a resolution when the printer
// asks, so a long document is never held in memory as a whole.
struct PrintPage {
    std::function<QImage(int dpi, QString* error)> render;
    // Physical size in points; (-1, -1) when unknown.
    QSizeF sizePoints = QSizeF(-1.0, -1.0);
};

enum class PrintRunOutcome : int {
    Submitted = 0,
    Cancelled = 1,
    Failed = 2,
};

// Prints source files or the edited pages of the workspace through the
// platform print dialog. Both calls return when the print has ended; its
// outcome has been reported by then (a cancelled dialog reports nothing).
class PrintService : public QObject {
    Q_OBJECT

public:
    // Shows the dialog over `host` and prints; the default one is the
    // platform's print dialog, tests replace it.
    using Runner = std::function<PrintRunOutcome(const QList<PrintPage>& pages, const QString& documentName,
                                                 QWidget* host, int initialPageIndex, QString* error)>;

    explicit PrintService(QObject* parent = nullptr);
    ~PrintService() override;

    void printFiles(const QStringList& paths, const QString& documentName);
    void printSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot, const QString& documentName,
                       int currentPageIndex);

    void setRunner(Runner runner);

signals:
    void printFinished();
    void printError(const QString& error);

private:
    void run(const QList<PrintPage>& pages, const QString& documentName, int initialPageIndex);
    QWidget* host() const;

    Runner m_runner;
};
