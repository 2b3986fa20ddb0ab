#pragma once

#include "doc-app/executors/image_edit_execution.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <memory>

namespace doc::app {

// Runs image tools on page images on the global thread pool, for single
// page previews and applies and for the pages of a document batch, and
// delivers each result on the executor's thread while the executor lives.
class QtImageEditExecutor : public QObject, public IImageEditExecutor, public IDocumentBatchExecutor {
    Q_OBJECT

public:
    explicit QtImageEditExecutor(std::shared_ptr<doc::fileio::ImageAssetStore> store, QObject* parent = nullptr);
    // Waits for every started run; results that finish afterwards are
    // dropped and their outputs deleted.
    ~QtImageEditExecutor() override;

    void submit(const ImageEditExecutionRequest& request,
                std::function<void(ImageEditExecutionResult)> callback) override;
    void submitPage(const DocumentBatchPageExecutionRequest& request,
                    std::function<void(DocumentBatchPageExecutionResult)> callback) override;

private:
    void start(const ImageEditExecutionRequest& request, int expectedScope, int expectedKind,
               std::function<void(ImageEditExecutionResult)> deliver);

    std::shared_ptr<doc::fileio::ImageAssetStore> store;
    bool accepting = true;
    QList<QFuture<void>> futures;
};

} // namespace doc::app
