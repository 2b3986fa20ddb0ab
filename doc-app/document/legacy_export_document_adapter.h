#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QList>
#include <QString>

#include <memory>

class Document;

namespace doc::app {

// A selection of output pages as the legacy page-list document that the
// image save service writes. Every page points at a file of the asset
// store: its own image when it has no annotations, else a freshly stored
// composition. The adapter keeps those files alive until it is destroyed.
class LegacyExportDocumentAdapter {
public:
    ~LegacyExportDocumentAdapter();
    LegacyExportDocumentAdapter(const LegacyExportDocumentAdapter&) = delete;
    LegacyExportDocumentAdapter& operator=(const LegacyExportDocumentAdapter&) = delete;

    // Empty page ids select every page; empty revisions are unchecked.
    static std::shared_ptr<LegacyExportDocumentAdapter> create(const doc::domain::OutputDocumentSnapshot& snapshot,
                                                               std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                               const QList<doc::domain::PageId>& pageIds,
                                                               const QList<quint64>& pageRevisions,
                                                               QString* error = nullptr);

    Document* document() const { return document_.get(); }

private:
    explicit LegacyExportDocumentAdapter(std::shared_ptr<doc::fileio::ImageAssetStore> store);

    std::unique_ptr<Document> document_;
    std::shared_ptr<doc::fileio::ImageAssetStore> store_;
    QList<doc::domain::ImageAssetRef> stagedAssets_;
    std::unique_ptr<doc::fileio::ImageAssetLease> assetLease_;
};

} // namespace doc::app
