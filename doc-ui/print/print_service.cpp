/*
 * Passes print requests to a child PrintServiceBackend and forwards its two signals. The backend
 * is looked up by object name on each use and built again if it has been deleted; m_runner is kept
 * here so that a new backend starts with the same runner.
 */
#include "doc-ui/print/print_service.h"

namespace {

const QString kBackendName = QStringLiteral("print-service-backend");

} // namespace

PrintService::PrintService(QObject* parent)
    : QObject(parent)
{
    backend();
}

PrintService::~PrintService() = default;

doc::ui::PrintServiceBackend* PrintService::backend()
{
    if (auto* existing = findChild<doc::ui::PrintServiceBackend*>(kBackendName)) {
        return existing;
    }
    auto* created = new doc::ui::PrintServiceBackend(this);
    created->setObjectName(kBackendName);
    // An empty m_runner makes the backend use runWindowsPrint.
    created->setRunner(m_runner);
    connect(created, &doc::ui::PrintServiceBackend::printFinished, this, &PrintService::printFinished);
    connect(created, &doc::ui::PrintServiceBackend::printError, this, &PrintService::printError);
    return created;
}

void PrintService::printFiles(const QStringList& paths, const QString& documentName)
{
    backend()->printFiles(paths, documentName);
}

void PrintService::printSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot, const QString& documentName,
                                 int currentPageIndex)
{
    backend()->printSnapshot(snapshot, documentName, currentPageIndex);
}

void PrintService::setRunner(Runner runner)
{
    m_runner = std::move(runner);
    backend()->setRunner(m_runner);
}
