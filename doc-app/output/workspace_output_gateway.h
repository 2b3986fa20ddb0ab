#pragma once

#include "doc-app/controllers/document_output_records.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

namespace doc::app {

// Saves the open document over its own source file, in that file's format:
// a PDF or OFD as image pages, a TIFF as LZW frames, a single image in its
// own format. Every save is written into a stage file beside the source and
// published over it in one step, so the source holds either its old bytes
// or the complete new file. One save writes at a time; results come back
// on the gateway's thread.
class QtWorkspaceOutputGateway : public QObject, public IOutputGateway {
    Q_OBJECT

public:
    explicit QtWorkspaceOutputGateway(std::shared_ptr<doc::fileio::ImageAssetStore> store, QObject* parent = nullptr);
    // Waits for every started save; their results are dropped.
    ~QtWorkspaceOutputGateway() override;

    void submit(const OutputRequest& request, std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                std::shared_ptr<const OutputCancellationToken> token,
                std::function<void(OutputGatewayResult)> onFinished) override;

private:
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
    std::shared_ptr<QMutex> saveMutex;
    bool accepting = true;
    QList<QFuture<void>> futures;
};

} // namespace doc::app
