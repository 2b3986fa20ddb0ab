#pragma once

#include "doc-fileio/assets/image_asset_store.h"

#include <QList>
#include <QString>

#include <memory>

namespace doc::fileio {

// Owns one store reference per distinct asset and gives them back when it
// is released or destroyed. Travels as shared_ptr in requests and results.
class ImageAssetLease {
public:
    ~ImageAssetLease();

    ImageAssetLease(const ImageAssetLease&) = delete;
    ImageAssetLease& operator=(const ImageAssetLease&) = delete;

    // Retains each listed asset once; all or nothing.
    static std::unique_ptr<ImageAssetLease> acquire(std::shared_ptr<ImageAssetStore> store,
                                                    const QList<ImageAssetRef>& refs, QString* error = nullptr);
    // The same over a store the caller keeps alive.
    static std::unique_ptr<ImageAssetLease> acquireFromStore(ImageAssetStore& store, const QList<ImageAssetRef>& refs,
                                                             QString* error = nullptr);
    // Takes over a reference the caller already owns, such as a fresh put's.
    static std::unique_ptr<ImageAssetLease> adopt(std::shared_ptr<ImageAssetStore> store, const ImageAssetRef& ref,
                                                  QString* error = nullptr);
    static std::unique_ptr<ImageAssetLease> adoptFromStore(ImageAssetStore& store, const ImageAssetRef& ref,
                                                           QString* error = nullptr);

    // References whose release fails stay held and are tried again later.
    bool release(QString* error = nullptr);

    bool isValid() const { return store_ != nullptr; }
    qsizetype size() const { return refs_.size(); }
    ImageAssetStore* store() const { return store_; }
    QList<ImageAssetRef> refs() const { return refs_; }
    bool contains(const ImageAssetRef& ref) const;

private:
    ImageAssetLease(std::shared_ptr<ImageAssetStore> owner, ImageAssetStore* store);

    static std::unique_ptr<ImageAssetLease> acquireInto(std::unique_ptr<ImageAssetLease> lease,
                                                        const QList<ImageAssetRef>& refs, bool english,
                                                        QString* error);

    std::shared_ptr<ImageAssetStore> owner_;
    ImageAssetStore* store_;
    QList<ImageAssetRef> refs_;
};

} // namespace doc::fileio
