/*
 * Turns asset references into counts held on a store and pays them back later. Both acquire
 * functions hand an empty lease to a shared helper that retains each asset, while the adopt
 * functions record a reference without touching the count. The list refs_ holds what is still owed
 * to the store, and release, also run by the destructor and by a failed acquire, works it down.
 * The shared owner only keeps the store alive; where it is empty, the caller's store must outlive
 * the lease. Nothing here locks, so threads sharing a lease must order its release themselves.
 */
#include "doc-fileio/assets/image_asset_lease.h"

#include "doc-domain/records/error_text.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

namespace doc::fileio {

namespace {

using doc::domain::setError;

// Used only for comparing: " AB12 " and "ab12" are one asset here, while the store still receives
// each reference as it was written.
QString leaseKey(const QString& hash)
{
    return hash.trimmed().toLower();
}

} // namespace

ImageAssetLease::ImageAssetLease(std::shared_ptr<ImageAssetStore> owner, ImageAssetStore* store)
    : owner_(std::move(owner))
    , store_(store)
{
}

ImageAssetLease::~ImageAssetLease()
{
    // After a complete release store_ is null and this call does nothing.
    release(nullptr);
}

std::unique_ptr<ImageAssetLease> ImageAssetLease::acquire(std::shared_ptr<ImageAssetStore> store,
                                                          const QList<ImageAssetRef>& refs, QString* error)
{
    setError(error, QString());
    if (!store) {
        setError(error, QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease", "缺少图像资产仓库"));
        return nullptr;
    }
    // Taken before the move, which leaves the parameter empty.
    ImageAssetStore* raw = store.get();
    return acquireInto(std::unique_ptr<ImageAssetLease>(new ImageAssetLease(std::move(store), raw)), refs, false,
                       error);
}

std::unique_ptr<ImageAssetLease> ImageAssetLease::acquireFromStore(ImageAssetStore& store,
                                                                   const QList<ImageAssetRef>& refs, QString* error)
{
    setError(error, QString());
    return acquireInto(std::unique_ptr<ImageAssetLease>(new ImageAssetLease(nullptr, &store)), refs, true, error);
}

// Fills the lease in list order and stops at the first failure. The english flag only picks the
// language of the fallback messages.
std::unique_ptr<ImageAssetLease> ImageAssetLease::acquireInto(std::unique_ptr<ImageAssetLease> lease,
                                                              const QList<ImageAssetRef>& refs, bool english,
                                                              QString* error)
{
    QSet<QString> taken;
    QString failure;
    for (const ImageAssetRef& ref : refs) {
        if (!doc::domain::isNonBlank(ref.hash)) {
            failure = english
                ? QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease",
                                              "Cannot lease an invalid image asset")
                : QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease", "不能租用无效的图像资产");
            break;
        }
        const QString key = leaseKey(ref.hash);
        // One count per asset, so that one release per entry balances it: "AB", "ab", "cd" leads
        // to two retains and a size of 2.
        if (taken.contains(key)) {
            continue;
        }
        QString retainError;
        if (!lease->store_->retain(ref, &retainError)) {
            // The text must not stay empty, because an empty failure means success below.
            if (!retainError.isEmpty()) {
                failure = retainError;
            } else {
                failure = english
                    ? QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease",
                                                  "Failed to retain image asset")
                    : QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease", "无法保留图像资产");
            }
            break;
        }
        taken.insert(key);
        // Recorded only after the retain succeeded, so undoing a failed call never releases a
        // count that was not taken.
        lease->refs_.append(ref);
    }
    if (!failure.isEmpty()) {
        // Nothing of a failed call may stay counted.
        lease->release(nullptr);
        // A reference whose release failed just now is tried once more when the lease is destroyed
        // on return.
        setError(error, failure);
        return nullptr;
    }
    return lease;
}

std::unique_ptr<ImageAssetLease> ImageAssetLease::adopt(std::shared_ptr<ImageAssetStore> store,
                                                        const ImageAssetRef& ref, QString* error)
{
    setError(error, QString());
    if (!store) {
        setError(error, QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease", "缺少图像资产仓库"));
        return nullptr;
    }
    if (!doc::domain::isNonBlank(ref.hash)) {
        setError(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease", "不能接管无效的图像资产引用"));
        return nullptr;
    }
    ImageAssetStore* raw = store.get();
    std::unique_ptr<ImageAssetLease> lease(new ImageAssetLease(std::move(store), raw));
    // No retain here: the caller's count becomes the lease's, and another would never be given
    // back. On the failures above, the caller still owns its reference.
    lease->refs_.append(ref);
    return lease;
}

std::unique_ptr<ImageAssetLease> ImageAssetLease::adoptFromStore(ImageAssetStore& store, const ImageAssetRef& ref,
                                                                 QString* error)
{
    setError(error, QString());
    if (!doc::domain::isNonBlank(ref.hash)) {
        setError(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/assets/image_asset_lease", "不能接管无效的图像资产引用"));
        return nullptr;
    }
    std::unique_ptr<ImageAssetLease> lease(new ImageAssetLease(nullptr, &store));
    lease->refs_.append(ref);
    return lease;
}

bool ImageAssetLease::release(QString* error)
{
    setError(error, QString());
    if (store_ == nullptr) {
        refs_.clear();
        return true;
    }
    QStringList failures;
    // Walking backwards lets removeAt leave the indexes still to visit unchanged. If the middle
    // one of three fails, the other two go, the call answers false, and the next call tries only
    // that one.
    for (qsizetype i = refs_.size() - 1; i >= 0; --i) {
        QString releaseError;
        if (store_->release(refs_.at(i), &releaseError)) {
            refs_.removeAt(i);
        } else {
            failures.append(releaseError.isEmpty() ? QCoreApplication::translate(
                                "Quillo::doc-fileio/assets/image_asset_lease", "Failed to release image asset")
                                                   : releaseError);
        }
    }
    if (refs_.isEmpty()) {
        // The store is let go only when nothing is owed, since a retry needs it. This may destroy
        // the store if the lease was its last owner.
        owner_.reset();
        store_ = nullptr;
    }
    if (!failures.isEmpty()) {
        setError(error, failures.join(QStringLiteral("; ")));
        return false;
    }
    return true;
}

bool ImageAssetLease::contains(const ImageAssetRef& ref) const
{
    if (!doc::domain::isNonBlank(ref.hash) || store_ == nullptr) {
        return false;
    }
    const QString key = leaseKey(ref.hash);
    for (const ImageAssetRef& held : refs_) {
        if (leaseKey(held.hash) == key) {
            return true;
        }
    }
    return false;
}

} // namespace doc::fileio
