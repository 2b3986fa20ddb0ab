#pragma once

#include "doc-app/controllers/workspace_session_records.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <memory>

namespace doc::app {

// What the session controller runs on a pool thread to open a document.
class WorkspaceDocumentLoader {
public:
    virtual ~WorkspaceDocumentLoader() = default;
    virtual WorkspaceLoadResult load(const WorkspaceLoadRequest& request) = 0;
};

// Lists the pages of a file or an image sequence from its classification
// alone and stores exactly one page, the one the user sees first, as a
// lossless asset; the others are materialised later, on demand.
class WorkspaceDocumentLoaderGateway : public WorkspaceDocumentLoader {
public:
    // A render resolution below 2 is taken as 1.
    WorkspaceDocumentLoaderGateway(std::shared_ptr<doc::fileio::ImageAssetStore> store, int defaultRenderDpi);

    WorkspaceLoadResult load(const WorkspaceLoadRequest& request) override;

private:
    std::shared_ptr<doc::fileio::ImageAssetStore> store;
    int defaultRenderDpi;
};

} // namespace doc::app
