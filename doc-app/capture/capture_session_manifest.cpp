/*
 * Moves capture sessions between memory and disk: a JSON manifest for each session, plus one
 * ledger of the folders that sessions saved into. loadSessions reads the ledger before the
 * manifests, because readManifest passes it to parseManifest to judge output paths. It then fills
 * sessions_, lists unreadable manifests in unreadManifests_ and removes frozen sessions left
 * untouched for a week. Both writers use QSaveFile, so a failed write leaves the previous file in
 * place. Reading a manifest also adopts its images in the asset store, so code that drops a loaded
 * session has to release them.
 */
#include "doc-app/capture/capture_session_repository.h"

#include "doc-fileio/assets/image_asset_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace doc::app {

using doc::domain::ImageAssetRef;

// Returning before commit() discards the temporary file, so a reader finds either the old manifest
// or the complete new one. mutateSession depends on the false result to roll back its change.
bool CaptureSessionRepository::writeManifest(const Session& session, QString* error) const
{
    if (root_.isEmpty() || !QDir().mkpath(root_)) {
        if (error) {
            *error =
                QCoreApplication::translate("Quillo::doc-app/capture/capture_session_manifest", "无法创建采集会话目录");
        }
        return false;
    }
    QSaveFile file(manifestPath(session.sessionId));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_manifest",
                                                 "无法写入采集会话清单：%1")
                         .arg(file.errorString());
        }
        return false;
    }
    const QByteArray json = manifestJson(session);
    if (file.write(json) != json.size() || !file.commit()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_manifest",
                                                 "无法原子提交采集会话清单：%1")
                         .arg(file.errorString());
        }
        return false;
    }
    return true;
}


// Null means the whole manifest is unusable; an image that cannot be adopted only degrades its own
// page.
std::shared_ptr<CaptureSessionRepository::Session> CaptureSessionRepository::readManifest(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxManifestBytes) {
        return {};
    }
    // Asking for one byte above the limit exposes a file that grew after the size check.
    const QByteArray json = file.read(kMaxManifestBytes + 1);
    if (json.size() > kMaxManifestBytes) {
        return {};
    }
    ManifestContext context;
    context.root = root_;
    context.assetPath = [this](const ImageAssetRef& ref) { return assetStore_->filePath(ref); };
    context.saveFolders = saveFolders_;
    const std::shared_ptr<Session> session = parseManifest(json, context);
    if (!session) {
        return {};
    }
    for (CaptureSessionPage& page : session->pages) {
        QString adoptError;
        // A page whose image is gone stays in the session as Failed and excluded, with the store's
        // message as its status. Losing the original further down costs the page only that
        // original.
        if (page.imageAsset.isValid() && !assetStore_->adoptExisting(page.imageAsset, &adoptError)) {
            page.imageAsset = ImageAssetRef();
            page.summary.state = static_cast<int>(CapturePageState::Failed);
            page.summary.excluded = true;
            page.summary.status = adoptError;
        }
        if (page.originalAsset.isValid() && !assetStore_->adoptExisting(page.originalAsset)) {
            page.originalAsset = ImageAssetRef();
            page.summary.hasOriginalAsset = false;
        }
    }
    return session;
}

QString CaptureSessionRepository::saveFolderLedgerPath() const
{
    // The suffix keeps the ledger out of the "*.json" scan in loadSessions, which would otherwise
    // list it as an unreadable manifest.
    return QDir(root_).filePath(QStringLiteral("save-folders.ledger"));
}

void CaptureSessionRepository::loadSaveFolders()
{
    QFile file(saveFolderLedgerPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxManifestBytes) {
        return;
    }
    // Malformed JSON yields an empty object, so its version reads as 0 and the ledger is ignored
    // as a whole.
    const QJsonObject object = QJsonDocument::fromJson(file.read(kMaxManifestBytes)).object();
    if (object.value(QStringLiteral("version")).toInt(0) != 1) {
        return;
    }
    const QJsonObject sessions = object.value(QStringLiteral("sessions")).toObject();
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        const QUuid id = QUuid::fromString(it.key());
        if (id.isNull()) {
            continue;
        }
        QSet<QString> folders;
        for (const QJsonValue& folder : it.value().toArray()) {
            // Relative entries are dropped, since they would depend on the working directory.
            if (QDir::isAbsolutePath(folder.toString())) {
                folders.insert(folder.toString());
            }
        }
        if (!folders.isEmpty()) {
            saveFolders_.insert(id, folders);
        }
    }
}

bool CaptureSessionRepository::writeSaveFolders(QString* error) const
{
    QJsonObject sessions;
    for (auto it = saveFolders_.cbegin(); it != saveFolders_.cend(); ++it) {
        QStringList folders(it.value().cbegin(), it.value().cend());
        // A QSet has no stable order; sorting makes equal sets produce equal lists.
        folders.sort();
        sessions.insert(it.key().toString(QUuid::WithoutBraces), QJsonArray::fromStringList(folders));
    }
    QSaveFile file(saveFolderLedgerPath());
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("sessions"), sessions}})
            .toJson(QJsonDocument::Compact);
    // The root folder must exist before open(), because QSaveFile creates its temporary file
    // beside the target.
    if (!ensureRoot() || !file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_manifest",
                                                 "无法记录采集保存文件夹：%1")
                         .arg(file.errorString());
        }
        return false;
    }
    return true;
}

bool CaptureSessionRepository::loadSessions(QString* error)
{
    if (!assetStore_) {
        if (error) {
            *error =
                QCoreApplication::translate("Quillo::doc-app/capture/capture_session_manifest", "缺少采集图像资产仓库");
        }
        return false;
    }
    if (!ensureRoot()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_manifest",
                                                 "无法创建采集会话目录：%1")
                         .arg(root_);
        }
        return false;
    }
    // Must come before the manifests: with no folders recorded, parseManifest refuses their output
    // paths.
    loadSaveFolders();
    QList<QUuid> expired;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList files = QDir(root_).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& info : files) {
        const std::shared_ptr<Session> session = readManifest(info.absoluteFilePath());
        if (!session) {
            unreadManifests_.append(info.absoluteFilePath());
            continue;
        }
        // Two manifests naming one session: the one read last counts, and
        // the other gives back the images it adopted.
        if (const std::shared_ptr<Session> earlier = sessions_.value(session->sessionId)) {
            for (const CaptureSessionPage& page : std::as_const(earlier->pages)) {
                releasePageAssets(page);
            }
        }
        sessions_.insert(session->sessionId, session);
        // daysTo counts midnights in UTC, not full 24-hour spans: an update late on the 1st counts
        // as 7 days old early on the 8th. A session without a valid time is kept.
        if (session->frozen && session->updatedAt.isValid() && session->updatedAt.daysTo(now) >= 7) {
            expired.append(session->sessionId);
        }
    }
    for (const QUuid& id : expired) {
        removeSession(id);
    }
    return true;
}

} // namespace doc::app
