/*
 * Application object that takes file-open events out of Qt's default handling and passes them,
 * like forwarded activations, to its relay.
 */
#include "doc-app/startup/quillo_ocr_application.h"

#include <QtGui/QFileOpenEvent>

QuilloOcrApplication::QuilloOcrApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{}

QuilloOcrApplication::~QuilloOcrApplication() = default;

void QuilloOcrApplication::handleActivationRequest(const QStringList& paths)
{
    openRequests_.handleActivationRequest(paths);
}

bool QuilloOcrApplication::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen) {
        return QApplication::event(event);
    }
    // An event without a local path yields an empty string, which the relay ignores; the event
    // still counts as handled.
    openRequests_.fileOpenRequested(fileOpenEventPath(*static_cast<QFileOpenEvent*>(event)));
    event->accept();
    return true;
}

QString fileOpenEventPath(const QFileOpenEvent& event)
{
    QString path = event.file();
    if (path.isEmpty() && event.url().isLocalFile()) {
        path = event.url().toLocalFile();
    }
    return path;
}
