#include "doc-app/capture/capture_session_repository.h"

#include "doc-fileio/assets/image_asset_store.h"
#include "doc-integration/scanner/scanner_entrance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>

namespace doc::app {

using doc::domain::ImageAssetRef;

CaptureItem makeCaptureItem(const CapturePageSummary& summary)
{
    CaptureItem item;
    item.pageId = summary.pageId;
    item.thumbnailPath = summary.thumbnail;
    item.size = summary.size;
    item.source = summary.source;
    item.dpi = summary.dpi;
    item.sequence = summary.sequence;
    item.pending = summary.state == static_cast<int>(CapturePageState::Pending);
    item.excluded = summary.excluded;
    item.taskId = summary.taskId;
    item.status = summary.status;
    item.warnings = summary.warnings;
    item.barcodes = summary.barcodes;
    item.bookGeometry = summary.bookGeometry;
    item.bookSide = summary.bookSide;
    item.bookSelection = summary.bookSelection;
    item.hasBookGeometry = summary.hasBookGeometry;
    return item;
}

CapturePageSummary CaptureSessionRepository::makePage(const CaptureItem& item, const QUuid& pageId,
                                                      const QString& thumbnail, bool hasOriginalAsset)
{
    CapturePageSummary page;
    page.pageId = pageId;
    page.sequence = item.sequence;
    page.source = item.source;
    page.dpi = item.dpi;
    page.size = item.size.isValid() && !item.size.isEmpty() ? item.size : item.image.size();
    page.state = static_cast<int>(item.pending ? CapturePageState::Pending : CapturePageState::Ready);
    page.excluded = item.excluded;
    page.taskId = item.taskId;
    page.status = item.status;
    page.warnings = item.warnings;
    page.barcodes = item.barcodes;
    page.thumbnail = thumbnail;
    page.bookGeometry = item.bookGeometry;
    page.bookSide = item.bookSide;
    page.bookSelection = item.bookSelection;
    page.hasBookGeometry = item.hasBookGeometry;
    page.hasOriginalAsset = hasOriginalAsset;
    return page;
}

QJsonArray CaptureSessionRepository::writePointListJson(const QPolygonF& points)
{
    QJsonArray array;
    for (const QPointF& point : points) {
        array.append(QJsonArray{point.x(), point.y()});
    }
    return array;
}

QPolygonF CaptureSessionRepository::readPointListJson(const QJsonArray& array)
{
    QPolygonF points;
    for (const QJsonValue& value : array) {
        const QJsonArray pair = value.toArray();
        if (value.isArray() && pair.size() == 2) {
            points.append(QPointF(pair.at(0).toDouble(0.0), pair.at(1).toDouble(0.0)));
        }
    }
    return points;
}

QJsonObject CaptureSessionRepository::writeAssetJson(const ImageAssetRef& ref)
{
    if (!ref.isValid()) {
        return {};
    }
    return QJsonObject{{QStringLiteral("hash"), ref.hash},
                       {QStringLiteral("path"), ref.path},
                       {QStringLiteral("width"), ref.size.width()},
                       {QStringLiteral("height"), ref.size.height()},
                       {QStringLiteral("dpi"), ref.dpi}};
}

ImageAssetRef CaptureSessionRepository::readAssetJson(const QJsonObject& object)
{
    ImageAssetRef ref;
    ref.hash = object.value(QStringLiteral("hash")).toString();
    ref.path = object.value(QStringLiteral("path")).toString();
    ref.size = QSize(object.value(QStringLiteral("width")).toInt(0), object.value(QStringLiteral("height")).toInt(0));
    ref.dpi = object.value(QStringLiteral("dpi")).toInt(300);
    return ref;
}

QJsonObject CaptureSessionRepository::writePageJson(const CapturePageSummary& summary)
{
    QJsonArray warnings;
    for (const QString& warning : summary.warnings) {
        warnings.append(warning);
    }
    QJsonArray barcodes;
    for (const CaptureBarcode& code : summary.barcodes) {
        barcodes.append(QJsonObject{{QStringLiteral("text"), code.text},
                                    {QStringLiteral("format"), code.format},
                                    {QStringLiteral("x"), code.x},
                                    {QStringLiteral("y"), code.y},
                                    {QStringLiteral("width"), code.width},
                                    {QStringLiteral("height"), code.height}});
    }
    const BookGeometry& book = summary.bookGeometry;
    return QJsonObject{
        {QStringLiteral("pageId"), summary.pageId.toString(QUuid::WithoutBraces)},
        {QStringLiteral("sequence"), summary.sequence},
        {QStringLiteral("source"), summary.source},
        {QStringLiteral("dpi"), summary.dpi},
        {QStringLiteral("width"), summary.size.width()},
        {QStringLiteral("height"), summary.size.height()},
        {QStringLiteral("state"), summary.state},
        {QStringLiteral("excluded"), summary.excluded},
        {QStringLiteral("taskId"), summary.taskId},
        {QStringLiteral("status"), summary.status},
        {QStringLiteral("thumbnail"), summary.thumbnail},
        {QStringLiteral("bookSide"), summary.bookSide},
        {QStringLiteral("bookSelection"), summary.bookSelection},
        {QStringLiteral("hasBookGeometry"), summary.hasBookGeometry},
        {QStringLiteral("hasOriginalAsset"), summary.hasOriginalAsset},
        {QStringLiteral("bookGeometry"),
         QJsonObject{{QStringLiteral("spine"), writePointListJson(book.spine)},
                     {QStringLiteral("left"), writePointListJson(book.left)},
                     {QStringLiteral("right"), writePointListJson(book.right)},
                     {QStringLiteral("confidence"), book.confidence},
                     {QStringLiteral("manuallyAdjusted"), book.manuallyAdjusted}}},
        {QStringLiteral("warnings"), warnings},
        {QStringLiteral("barcodes"), barcodes},
    };
}

CapturePageSummary CaptureSessionRepository::readPageJson(const QJsonObject& object)
{
    const auto integer = [&object](const char* key, int fallback) {
        return object.value(QLatin1String(key)).toInt(fallback);
    };
    CapturePageSummary summary;
    summary.pageId = QUuid::fromString(object.value(QStringLiteral("pageId")).toString());
    summary.sequence = integer("sequence", -1);
    summary.source = integer("source", 0);
    summary.dpi = integer("dpi", 0);
    summary.size = QSize(integer("width", 0), integer("height", 0));
    summary.state = integer("state", 0);
    summary.excluded = object.value(QStringLiteral("excluded")).toBool(false);
    summary.taskId = object.value(QStringLiteral("taskId")).toString();
    summary.status = object.value(QStringLiteral("status")).toString();
    summary.thumbnail = object.value(QStringLiteral("thumbnail")).toString();
    summary.bookSide = integer("bookSide", 0);
    summary.bookSelection = integer("bookSelection", 0);
    summary.hasBookGeometry = object.value(QStringLiteral("hasBookGeometry")).toBool(false);
    summary.hasOriginalAsset = object.value(QStringLiteral("hasOriginalAsset")).toBool(false);
    const QJsonObject book = object.value(QStringLiteral("bookGeometry")).toObject();
    summary.bookGeometry.spine = readPointListJson(book.value(QStringLiteral("spine")).toArray());
    summary.bookGeometry.left = readPointListJson(book.value(QStringLiteral("left")).toArray());
    summary.bookGeometry.right = readPointListJson(book.value(QStringLiteral("right")).toArray());
    summary.bookGeometry.confidence = book.value(QStringLiteral("confidence")).toDouble(0.0);
    summary.bookGeometry.manuallyAdjusted = book.value(QStringLiteral("manuallyAdjusted")).toBool(false);
    for (const QJsonValue& warning : object.value(QStringLiteral("warnings")).toArray()) {
        summary.warnings.append(warning.toString());
    }
    for (const QJsonValue& value : object.value(QStringLiteral("barcodes")).toArray()) {
        const QJsonObject code = value.toObject();
        summary.barcodes.append(CaptureBarcode{code.value(QStringLiteral("text")).toString(),
                                               code.value(QStringLiteral("format")).toString(),
                                               code.value(QStringLiteral("x")).toDouble(0.0),
                                               code.value(QStringLiteral("y")).toDouble(0.0),
                                               code.value(QStringLiteral("width")).toDouble(0.0),
                                               code.value(QStringLiteral("height")).toDouble(0.0)});
    }
    return summary;
}

namespace {

QJsonObject manifestObject(const CaptureSessionRepository::Session& session)
{
    QJsonObject pagePaths;
    for (auto it = session.pagePaths.cbegin(); it != session.pagePaths.cend(); ++it) {
        pagePaths.insert(it.key().toString(QUuid::WithoutBraces), it.value());
    }
    QJsonArray pages;
    for (const CaptureSessionPage& page : session.pages) {
        QJsonObject entry{{QStringLiteral("summary"), CaptureSessionRepository::writePageJson(page.summary)},
                          {QStringLiteral("imageAsset"), CaptureSessionRepository::writeAssetJson(page.imageAsset)},
                          {QStringLiteral("originalAsset"),
                           CaptureSessionRepository::writeAssetJson(page.originalAsset)}};
        if (!page.retryEntrancePath.isEmpty()) {
            entry.insert(QStringLiteral("retryEntrancePath"), page.retryEntrancePath);
        }
        pages.append(entry);
    }
    return QJsonObject{
        {QStringLiteral("version"), 1},
        {QStringLiteral("sessionId"), session.sessionId.toString(QUuid::WithoutBraces)},
        {QStringLiteral("revision"), static_cast<double>(session.revision)},
        {QStringLiteral("source"), session.source},
        {QStringLiteral("frozen"), session.frozen},
        {QStringLiteral("outputDirectory"), session.outputDirectory},
        {QStringLiteral("outputFiles"),
         QJsonObject{{QStringLiteral("documentPath"), session.documentPath},
                     {QStringLiteral("pagePaths"), pagePaths}}},
        {QStringLiteral("createdAt"), static_cast<double>(session.createdAt.toMSecsSinceEpoch())},
        {QStringLiteral("updatedAt"), static_cast<double>(session.updatedAt.toMSecsSinceEpoch())},
        {QStringLiteral("pages"), pages},
    };
}

QDateTime readTime(const QJsonObject& object, const char* key)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(object.value(QLatin1String(key)).toDouble(0.0)),
                                          QTimeZone::utc());
}

// A retry file is trusted only straight inside our own spool folder, and
// never through a link, since removing the session deletes it.
QString trustedRetryPath(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isSymLink()) {
        return {};
    }
    const QString spool = QDir::cleanPath(doc::integration::scannerSpoolDirectory());
    return QFileInfo(path).absolutePath() == spool ? path : QString();
}

} // namespace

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
    const QByteArray json = QJsonDocument(manifestObject(session)).toJson(QJsonDocument::Compact);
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

std::shared_ptr<CaptureSessionRepository::Session> CaptureSessionRepository::readManifest(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QStringLiteral("version")).toInt(0) != 1) {
        return {};
    }
    auto session = std::make_shared<Session>();
    session->sessionId = QUuid::fromString(object.value(QStringLiteral("sessionId")).toString());
    if (session->sessionId.isNull()) {
        return {};
    }
    session->revision = static_cast<quint64>(qMax(0.0, object.value(QStringLiteral("revision")).toDouble(0.0)));
    session->source = object.value(QStringLiteral("source")).toInt(0);
    session->frozen = object.value(QStringLiteral("frozen")).toBool(false);
    const QString outputDirectory = object.value(QStringLiteral("outputDirectory")).toString();
    if (QDir::isAbsolutePath(outputDirectory)) {
        session->outputDirectory = outputDirectory;
    }
    const QJsonObject outputFiles = object.value(QStringLiteral("outputFiles")).toObject();
    const QString documentPath = outputFiles.value(QStringLiteral("documentPath")).toString();
    if (!documentPath.isEmpty() && QDir::isAbsolutePath(documentPath)) {
        session->documentPath = documentPath;
    } else {
        const QJsonObject pagePaths = outputFiles.value(QStringLiteral("pagePaths")).toObject();
        for (auto it = pagePaths.constBegin(); it != pagePaths.constEnd(); ++it) {
            const QUuid pageId = QUuid::fromString(it.key());
            const QString path = it.value().toString();
            if (!pageId.isNull() && !path.isEmpty() && QDir::isAbsolutePath(path)) {
                session->pagePaths.insert(pageId, path);
            }
        }
    }
    session->createdAt = readTime(object, "createdAt");
    session->updatedAt = readTime(object, "updatedAt");
    for (const QJsonValue& value : object.value(QStringLiteral("pages")).toArray()) {
        const QJsonObject entry = value.toObject();
        CaptureSessionPage page;
        page.summary = readPageJson(entry.value(QStringLiteral("summary")).toObject());
        if (page.summary.pageId.isNull()) {
            continue;
        }
        page.imageAsset = readAssetJson(entry.value(QStringLiteral("imageAsset")).toObject());
        page.originalAsset = readAssetJson(entry.value(QStringLiteral("originalAsset")).toObject());
        page.retryEntrancePath = trustedRetryPath(entry.value(QStringLiteral("retryEntrancePath")).toString());
        QString adoptError;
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
        session->pages.append(page);
    }
    confineLoadedPaths(*session);
    return session;
}

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInside(const QString& path, const QString& directory)
{
    if (directory.isEmpty()) {
        return false;
    }
    const QString folder = cleanAbsolute(directory);
    return cleanAbsolute(path).startsWith(folder + QLatin1Char('/'));
}

// A file the session may delete or hand on: no link, and in one of its folders.
bool isConfinedFile(const QString& path, std::initializer_list<QString> folders)
{
    if (path.isEmpty() || QFileInfo(path).isSymLink()) {
        return false;
    }
    return std::any_of(folders.begin(), folders.end(), [&path](const QString& folder) {
        return isInside(path, folder);
    });
}

} // namespace

void CaptureSessionRepository::confineLoadedPaths(Session& session) const
{
    const QString thumbnails = QDir(root_).filePath(QStringLiteral("thumbnails/") + session.sessionId.toString(QUuid::WithoutBraces));
    for (CaptureSessionPage& page : session.pages) {
        // The store names its files by hash; the manifest's copy of the path is not trusted.
        for (ImageAssetRef* ref : {&page.imageAsset, &page.originalAsset}) {
            if (ref->isValid()) {
                ref->path = assetStore_->filePath(*ref);
            }
        }
        // Thumbnails live in the session's folder or in the store's own
        // thumbnail folder beside the page image.
        const QString assetThumbnails =
            page.imageAsset.isValid() && !page.imageAsset.path.isEmpty()
                ? QDir(QFileInfo(page.imageAsset.path).absolutePath()).filePath(QStringLiteral(".thumbnails"))
                : QString();
        if (!isConfinedFile(page.summary.thumbnail, {thumbnails, assetThumbnails})) {
            page.summary.thumbnail.clear();
        }
    }
    // The editor writes edited pages over these files: only the save folders
    // of the session's own output folder qualify.
    const auto inOutput = [&session](const QString& path) {
        if (session.outputDirectory.isEmpty() || QFileInfo(path).isSymLink()) {
            return false;
        }
        const QString folder = cleanAbsolute(session.outputDirectory);
        const QString parent = QFileInfo(cleanAbsolute(path)).absolutePath();
        return parent == folder || QFileInfo(parent).absolutePath() == folder;
    };
    if (!session.documentPath.isEmpty() && !inOutput(session.documentPath)) {
        session.documentPath.clear();
    }
    for (auto it = session.pagePaths.begin(); it != session.pagePaths.end();) {
        it = inOutput(it.value()) ? std::next(it) : session.pagePaths.erase(it);
    }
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
    QList<QUuid> expired;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList files = QDir(root_).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& info : files) {
        const std::shared_ptr<Session> session = readManifest(info.absoluteFilePath());
        if (!session) {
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
