#include "doc-app/workspace/workspace_asset_ownership.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace doc::app {

namespace {

void resetError(QString* error)
{
    if (error != nullptr) {
        *error = QString();
    }
}

QString referenceKey(const ImageAssetRef& ref)
{
    return ref.hash.trimmed().toLower();
}

QStringList sortedKeys(const QHash<QString, ImageAssetRef>& refs)
{
    QStringList keys = refs.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

bool validateWorkspaceAssetRefs(const WorkspaceSnapshot& snapshot, QString* error)
{
    resetError(error);
    for (const doc::domain::PageRecord& page : snapshot.pages) {
        if (page.materializationState == static_cast<int>(doc::domain::PageMaterializationState::Materialized)
            && !doc::domain::isNonBlank(page.imageAsset.hash)) {
            if (error != nullptr) {
                *error = QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                                     "已物化页面缺少有效图像资产：%1")
                             .arg(page.id.toString());
            }
            return false;
        }
        for (const doc::domain::AnnotationObject& object : page.annotations.objects) {
            const bool carriesImage = object.kind == doc::domain::AnnotationObject::Sticker
                || object.kind == doc::domain::AnnotationObject::RasterEffect;
            if (carriesImage && !doc::domain::isNonBlank(object.imageAsset.hash)) {
                if (error != nullptr) {
                    *error = QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                                         "贴纸或光栅标注缺少有效图像资产：%1")
                                 .arg(object.id.toString());
                }
                return false;
            }
        }
    }
    return true;
}

QList<ImageAssetRef> collectWorkspaceAssetRefs(const WorkspaceSnapshot& snapshot)
{
    QList<ImageAssetRef> refs;
    for (const doc::domain::PageRecord& page : snapshot.pages) {
        if (doc::domain::isNonBlank(page.imageAsset.hash)) {
            refs.append(page.imageAsset);
        }
        for (const doc::domain::AnnotationObject& object : page.annotations.objects) {
            if (doc::domain::isNonBlank(object.imageAsset.hash)) {
                refs.append(object.imageAsset);
            }
        }
    }
    return refs;
}

WorkspaceAssetOwnership::WorkspaceAssetOwnership(doc::fileio::ImageAssetStore* store)
    : store_(store)
{
}

WorkspaceAssetOwnership::~WorkspaceAssetOwnership()
{
    releaseAll(nullptr);
}

bool WorkspaceAssetOwnership::holds(const ImageAssetRef& ref) const
{
    return held_.contains(referenceKey(ref));
}

std::unique_ptr<AssetOwnershipTransaction> WorkspaceAssetOwnership::beginTransaction(const QList<ImageAssetRef>& refs,
                                                                                     QString* error)
{
    resetError(error);
    QHash<QString, ImageAssetRef> required;
    for (const ImageAssetRef& ref : refs) {
        const QString key = referenceKey(ref);
        if (!doc::domain::isNonBlank(ref.hash) || key.isEmpty()) {
            if (error != nullptr) {
                *error = QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                                     "工作区包含无效的图像资产引用");
            }
            return nullptr;
        }
        if (!required.contains(key)) {
            required.insert(key, ref);
        }
    }

    std::unique_ptr<AssetOwnershipTransaction> transaction(new AssetOwnershipTransaction(this, required));
    for (const QString& key : sortedKeys(required)) {
        if (held_.contains(key)) {
            continue;
        }
        QString retainError;
        if (store_ == nullptr || !store_->retain(required.value(key), &retainError)) {
            transaction->rollback();
            if (error != nullptr) {
                *error = retainError.isEmpty()
                    ? QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                                  "无法取得工作区图像资产引用：%1")
                          .arg(key)
                    : retainError;
            }
            return nullptr;
        }
        transaction->acquired_.insert(key, required.value(key));
    }
    return transaction;
}

bool WorkspaceAssetOwnership::releaseAll(QString* error)
{
    resetError(error);
    required_.clear();
    return reconcile(error);
}

bool WorkspaceAssetOwnership::reconcile(QString* error)
{
    QStringList failures;
    for (const QString& key : sortedKeys(held_)) {
        if (required_.contains(key)) {
            continue;
        }
        QString releaseError;
        if (store_ != nullptr && store_->release(held_.value(key), &releaseError)) {
            held_.remove(key);
        } else {
            failures.append(releaseError.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                                              "无法释放工作区图像资产：%1")
                                      .arg(key)
                                : releaseError);
        }
    }
    lastError_ = failures.join(QStringLiteral("; "));
    if (!lastError_.isEmpty() && error != nullptr) {
        *error = lastError_;
    }
    return failures.isEmpty();
}

AssetOwnershipTransaction::AssetOwnershipTransaction(WorkspaceAssetOwnership* owner,
                                                     QHash<QString, ImageAssetRef> required)
    : owner_(owner)
    , required_(std::move(required))
{
}

AssetOwnershipTransaction::~AssetOwnershipTransaction()
{
    if (owner_ != nullptr) {
        rollback();
    }
}

bool AssetOwnershipTransaction::commit(QString* error)
{
    resetError(error);
    if (owner_ == nullptr || finished_) {
        if (error != nullptr) {
            *error = QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                                 "资产所有权事务已经结束");
        }
        return false;
    }
    for (auto it = acquired_.cbegin(); it != acquired_.cend(); ++it) {
        owner_->held_.insert(it.key(), it.value());
    }
    owner_->required_ = required_;
    acquired_.clear();
    finished_ = true;
    const bool reconciled = owner_->reconcile(error);
    owner_ = nullptr;
    return reconciled;
}

void AssetOwnershipTransaction::rollback()
{
    QStringList keys = sortedKeys(acquired_);
    std::reverse(keys.begin(), keys.end());
    for (const QString& key : keys) {
        const ImageAssetRef ref = acquired_.value(key);
        QString releaseError;
        if (owner_->store_ != nullptr && owner_->store_->release(ref, &releaseError)) {
            continue;
        }
        // The store still counts it: the owner keeps it so it is not lost.
        if (!key.isEmpty()) {
            owner_->held_.insert(key, ref);
        }
        owner_->lastError_ = releaseError.isEmpty()
            ? QCoreApplication::translate("Quillo::doc-app/workspace/workspace_asset_ownership",
                                          "回滚工作区资产引用失败：%1")
                  .arg(key)
            : releaseError;
    }
    acquired_.clear();
    owner_ = nullptr;
}

} // namespace doc::app
