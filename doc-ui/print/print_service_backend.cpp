/*
 * Builds pages from files or a workspace snapshot, prints them through the runner and reports the
 * result. Both entry points follow one path: an empty page list is reported at once, otherwise the
 * start time is taken, the pages are validated, the runner is called, and finishPrint emits a
 * signal and records the audit. A cancelled print does neither.
 */
#include "doc-ui/print/print_service_backend.h"

#include "doc-ui/print/print_audit_bridge.h"

#include <QCoreApplication>
#include <QWidget>

namespace doc::ui {

namespace {


QList<PrintJobPage> printPagesForSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot)
{
    QList<PrintJobPage> pages;
    // An invalid snapshot gives an empty list, which printSnapshot reports as nothing to print.
    if (!snapshot.isValid()) {
        return pages;
    }
    for (qsizetype i = 0; i < snapshot.pageCount(); ++i) {
        PrintJobPage page;
        page.kind = static_cast<int>(PrintJobPageKind::Snapshot);
        page.documentPageNumber = static_cast<int>(i) + 1;
        page.pageSizePoints = snapshot.pageSize(i);
        // The copy keeps the snapshot's leased page images alive.
        page.renderer = [snapshot, i](int maxEdge, int dpi, QString* error) {
            return maxEdge > 0 ? snapshot.composePage(i, maxEdge, error) : snapshot.renderPage(i, dpi, error);
        };
        pages.append(page);
    }
    return pages;
}

PlatformPrintOutcome runPlatformPrint(const PrintServiceBackend::Runner& runner, const QList<PrintJobPage>& pages,
                                      const QString& documentName, QWidget* host, int initialPageIndex,
                                      QString* error)
{
    // A default outcome has the status Failed, so refused pages never open the dialog, and the
    // message from validation reaches the user.
    if (pages.isEmpty() || !validatePrintJobPages(pages, error)) {
        return {};
    }
    return runner(pages, documentName, host, initialPageIndex, error);
}

} // namespace

PrintServiceBackend::PrintServiceBackend(QObject* parent)
    : QObject(parent)
    , m_runner(runWindowsPrint)
{
}

PrintServiceBackend::~PrintServiceBackend() = default;

void PrintServiceBackend::setRunner(Runner runner)
{
    // Calling an empty std::function throws, so an empty runner is replaced by the real one.
    m_runner = runner ? std::move(runner) : Runner(runWindowsPrint);
}

QWidget* PrintServiceBackend::host() const
{
    // The widget sits two levels up: it owns the service, which owns this backend. Without one the
    // result is null, and runWindowsPrint returns a failure.
    QObject* service = parent();
    return service ? qobject_cast<QWidget*>(service->parent()) : nullptr;
}

void PrintServiceBackend::printFiles(const QStringList& paths, const QString& documentName)
{
    QString error;
    const QList<PrintJobPage> pages = buildPrintJobPagesFromFiles(paths, &error);
    if (pages.isEmpty()) {
        emit printError(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/print_service_backend", "没有可读取的源文件") : error);
        return;
    }
    // Taken before the runner shows its dialog, so the recorded span includes the time the user
    // spends there.
    const QDateTime startedAtUtc = QDateTime::currentDateTimeUtc();
    const PlatformPrintOutcome outcome = runPlatformPrint(m_runner, pages, documentName, host(), -1, &error);
    finishPrint(pages, outcome, startedAtUtc, error);
}

void PrintServiceBackend::printSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot,
                                        const QString& documentName, int currentPageIndex)
{
    const QList<PrintJobPage> pages = printPagesForSnapshot(snapshot);
    if (pages.isEmpty()) {
        emit printError(QCoreApplication::translate("Quillo::doc-ui/print/print_service_backend", "无可打印的内容"));
        return;
    }
    const QDateTime startedAtUtc = QDateTime::currentDateTimeUtc();
    QString error;
    const PlatformPrintOutcome outcome =
        runPlatformPrint(m_runner, pages, documentName, host(), currentPageIndex, &error);
    finishPrint(pages, outcome, startedAtUtc, error);
}

void PrintServiceBackend::finishPrint(const QList<PrintJobPage>& pages, const PlatformPrintOutcome& outcome,
                                      const QDateTime& startedAtUtc, const QString& error)
{
    switch (static_cast<PlatformPrintStatus>(outcome.status)) {
    case PlatformPrintStatus::Cancelled:
        return;
    case PlatformPrintStatus::Failed:
        emit printError(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/print_service_backend", "打印失败，请检查打印机状态。") : error);
        break;
    case PlatformPrintStatus::Submitted:
        emit printFinished();
        break;
    }
    // Reached for failed and submitted prints alike, after directly connected listeners have
    // handled the signal.
    recordPrintAudit(pages, outcome, startedAtUtc, QDateTime::currentDateTimeUtc(), error);
}

} // namespace doc::ui
