#pragma once

#include "doc-app/controllers/workspace_materialization_records.h"
#include "doc-fileio/assets/image_asset_store.h"
#include "doc-fileio/document/source_classifier.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace doc::app {

// The source of a page described from its path and page index alone (the
// file is not opened): the kind follows from the suffix, the page count is
// the smallest that holds the page. Empty, with a message, for a suffix no
// source kind has.
std::optional<doc::fileio::DocumentSourceInfo> restorePageSource(const QString& sourcePath, int pageIndex,
                                                                 QString* error);

class IWorkspaceMaterializationExecutor {
public:
    virtual ~IWorkspaceMaterializationExecutor() = default;
    // True when the task was started: the callback then runs at most once,
    // later, on the executor's thread. False starts nothing and never calls.
    virtual bool submit(const WorkspaceMaterializationTask& task,
                        std::function<void(WorkspaceMaterializationExecutionResult)> callback) = 0;
};

// Turns one page of a document source into a stored lossless page image on
// the global thread pool, with its physical size, colour mode and, when
// the source has a text layer, its text. Results come back on the
// executor's thread; a result never delivered gives its asset back.
class QtWorkspaceMaterializationExecutor : public QObject, public IWorkspaceMaterializationExecutor {
    Q_OBJECT

public:
    explicit QtWorkspaceMaterializationExecutor(std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                QObject* parent = nullptr);
    ~QtWorkspaceMaterializationExecutor() override;

    bool submit(const WorkspaceMaterializationTask& task,
                std::function<void(WorkspaceMaterializationExecutionResult)> callback) override;

private:
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
    bool accepting = true;
    QList<QFuture<void>> futures;
};

} // namespace doc::app
