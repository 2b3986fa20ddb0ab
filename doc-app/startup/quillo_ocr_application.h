#pragma once

#include "doc-app/startup/open_request_relay.h"

#include <QtWidgets/QApplication>

// The program's application object: file-open events from the system become
// open requests of the main window (held back until it exists).
class QuilloOcrApplication : public QApplication
{
public:
    QuilloOcrApplication(int& argc, char** argv);
    ~QuilloOcrApplication() override;

    OpenRequestRelay& openRequests() { return openRequests_; }

    void handleActivationRequest(const QStringList& paths);

protected:
    bool event(QEvent* event) override;

private:
    OpenRequestRelay openRequests_;
};

// The path a file-open event names: its file name, else its URL when local.
QString fileOpenEventPath(const class QFileOpenEvent& event);
