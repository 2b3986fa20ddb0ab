#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QList>
#include <QString>

#include <memory>

namespace doc::app {

// The pages an export or save-as takes from a snapshot, in output order,
// with every image asset they show (page images, then image annotations).
struct ExportPageSelection {
    QList<const doc::domain::OutputPage*> pages;
    QList<doc::domain::ImageAssetRef> assets;
};

// Empty ids select every page; empty revisions are unchecked. A null or
// repeated id fails with `invalidIdText`, an id the snapshot lacks with
// `missingText`.
bool selectExportPages(const doc::domain::OutputDocumentSnapshot& snapshot, const doc::fileio::ImageAssetStore* store,
                       const QList<doc::domain::PageId>& pageIds, const QList<quint64>& pageRevisions,
                       const QString& invalidIdText, const QString& missingText, ExportPageSelection* selection,
                       QString* error);

// Keeps the selection's assets alive for the whole job.
std::unique_ptr<doc::fileio::ImageAssetLease> leaseExportAssets(std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                                const QList<doc::domain::ImageAssetRef>& assets,
                                                                QString* error);

} // namespace doc::app
