#pragma once

#include "doc-domain/records/workspace_snapshot.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace doc::app {

using doc::domain::ImageAssetRef;
using doc::domain::WorkspaceSnapshot;

class AssetOwnershipTransaction;

// Holds exactly one store reference per asset that the kept snapshots of a
// workspace need. Moving to a new set of needs takes the new references
// first, all or nothing, and gives back the old ones only on commit, so a
// failed switch leaves the store as it was. Used on one thread only.
class WorkspaceAssetOwnership {
public:
    explicit WorkspaceAssetOwnership(doc::fileio::ImageAssetStore* store);
    ~WorkspaceAssetOwnership();

    WorkspaceAssetOwnership(const WorkspaceAssetOwnership&) = delete;
    WorkspaceAssetOwnership& operator=(const WorkspaceAssetOwnership&) = delete;

    // Null on failure; nothing is then held beyond what was held before.
    std::unique_ptr<AssetOwnershipTransaction> beginTransaction(const QList<ImageAssetRef>& refs,
                                                                QString* error = nullptr);
    // Gives back every held reference, as closing the workspace does.
    bool releaseAll(QString* error = nullptr);

    doc::fileio::ImageAssetStore* store() const { return store_; }
    qsizetype heldCount() const { return held_.size(); }
    bool holds(const ImageAssetRef& ref) const;
    QString lastError() const { return lastError_; }

private:
    friend class AssetOwnershipTransaction;

    bool reconcile(QString* error);

    doc::fileio::ImageAssetStore* store_;
    QHash<QString, ImageAssetRef> held_;
    QHash<QString, ImageAssetRef> required_;
    QString lastError_;
};

class AssetOwnershipTransaction {
public:
    // A transaction dropped while open gives back what it took.
    ~AssetOwnershipTransaction();

    AssetOwnershipTransaction(const AssetOwnershipTransaction&) = delete;
    AssetOwnershipTransaction& operator=(const AssetOwnershipTransaction&) = delete;

    // The new state stands even when some old references could not be
    // given back; they stay held and are tried again next time.
    bool commit(QString* error = nullptr);

private:
    friend class WorkspaceAssetOwnership;

    AssetOwnershipTransaction(WorkspaceAssetOwnership* owner, QHash<QString, ImageAssetRef> required);
    void rollback();

    WorkspaceAssetOwnership* owner_;
    QHash<QString, ImageAssetRef> required_;
    QHash<QString, ImageAssetRef> acquired_;
    bool finished_ = false;
};

bool validateWorkspaceAssetRefs(const WorkspaceSnapshot& snapshot, QString* error = nullptr);
QList<ImageAssetRef> collectWorkspaceAssetRefs(const WorkspaceSnapshot& snapshot);

} // namespace doc::app
