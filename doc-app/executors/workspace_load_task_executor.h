#pragma once

#include "doc-app/controllers/workspace_session_records.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>

namespace doc::app {

// Runs the open task of the session controller on the global thread pool
// and hands its result back on the executor's thread.
class WorkspaceLoadTaskExecutor {
public:
    virtual ~WorkspaceLoadTaskExecutor() = default;
    // False, with nothing started, for an empty task or callback or while
    // shutting down; otherwise the callback runs at most once, later.
    virtual bool submit(std::function<WorkspaceLoadResult()> task, std::function<void(WorkspaceLoadResult)> callback) = 0;
};

class QtWorkspaceLoadTaskExecutor : public QObject, public WorkspaceLoadTaskExecutor {
    Q_OBJECT

public:
    explicit QtWorkspaceLoadTaskExecutor(QObject* parent = nullptr);
    // Waits for every started task; their callbacks are never called.
    ~QtWorkspaceLoadTaskExecutor() override;

    bool submit(std::function<WorkspaceLoadResult()> task, std::function<void(WorkspaceLoadResult)> callback) override;

private:
    bool accepting = true;
    QList<QFuture<void>> futures;
};

} // namespace doc::app
