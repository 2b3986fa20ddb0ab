#pragma once

#include <QHashFunctions>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace doc::app {

// Names one file of one folder listing; every completed listing gives its
// files new ids, so an id never outlives the listing it came from.
struct BrowseFileId {
    QUuid value;

    bool isNull() const { return value.isNull(); }

    friend bool operator==(const BrowseFileId& a, const BrowseFileId& b) { return a.value == b.value; }
    friend bool operator!=(const BrowseFileId& a, const BrowseFileId& b) { return !(a == b); }
    friend size_t qHash(const BrowseFileId& id, size_t seed = 0) { return qHash(id.value, seed); }
};

// One supported file of the current listing.
struct FolderBrowseFile {
    BrowseFileId id;
    QString path;
    qint64 sizeBytes = 0;
    qint64 modifiedMsecs = 0;
};

enum class FolderPreviewStatus : int {
    Idle = 0,
    Loading = 1,
    Ready = 2,
    Failed = 3,
};

// What the edit page shows of folder mode.
struct FolderBrowseState {
    QUuid listingId;
    quint64 listingSequence = 0;
    QString folderPath;
    bool loading = false;
    QList<FolderBrowseFile> files;
    std::optional<BrowseFileId> selectedFileId;
    FolderPreviewStatus previewStatus = FolderPreviewStatus::Idle;
    QImage previewImage;
    QString previewError;
    bool previewFromCache = false;
};

} // namespace doc::app

Q_DECLARE_METATYPE(doc::app::BrowseFileId)
