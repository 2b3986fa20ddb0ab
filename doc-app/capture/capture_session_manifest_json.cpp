// The capture-session manifest as JSON: written and read back without
// touching the disk, so the reader can be exercised on its own.

#include "doc-app/capture/capture_session_repository.h"

#include "doc-integration/scanner/scanner_entrance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace doc::app {

using doc::domain::ImageAssetRef;

namespace {

// Pixel sizes and resolutions beyond these are damage, not pages.
constexpr int kMaxSide = 1 << 20;
constexpr int kMaxDpi = 100000;

// An out-of-range number is replaced, not clamped: with fallback 0 and range 0 to 1048576, a width
// of 2000000 becomes 0. Missing values, strings and fractions such as 12.5 also give the fallback,
// because toInt accepts whole numbers only.
int bounded(const QJsonValue& value, int fallback, int low, int high)
{
    const int number = value.toInt(fallback);
    return number < low || number > high ? fallback : number;
}

// A path with a NUL in it names no file: the file system is never asked.
bool isUsablePath(const QString& path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

// JSON numbers that overflow arrive as infinities, which JSON cannot write back.
double finiteNumber(const QJsonValue& value)
{
    const double number = value.toDouble(0.0);
    // Adding zero also turns -0 into 0, which writes back the same.
    return std::isfinite(number) ? number + 0.0 : 0.0;
}

} // namespace

// Builds the item from the summary alone, so it carries the thumbnail path but no pixels; a caller
// that needs the image has to load it separately.
CaptureItem makeCaptureItem(const CapturePageSummary& summary)
{
    CaptureItem item;
    item.pageId = summary.pageId;
    item.thumbnailPath = summary.thumbnail;
    item.size = summary.size;
    item.source = summary.source;
    item.dpi = summary.dpi;
    item.sequence = summary.sequence;
    // Ready and Failed both give false here. A failed page can be told apart only by its excluded
    // flag and status text.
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

// The reverse of makeCaptureItem, with the page id, thumbnail and original flag supplied by the
// caller because the repository decides them.
CapturePageSummary CaptureSessionRepository::makePage(const CaptureItem& item, const QUuid& pageId,
                                                      const QString& thumbnail, bool hasOriginalAsset)
{
    CapturePageSummary page;
    page.pageId = pageId;
    page.sequence = item.sequence;
    page.source = item.source;
    page.dpi = item.dpi;
    // The declared size wins when both sides are positive; otherwise the size of the decoded image
    // is used, which is 0 by 0 if the item holds no image.
    page.size = item.size.isValid() && !item.size.isEmpty() ? item.size : item.image.size();
    // An item knows only pending or not, so this yields Pending or Ready. Failed is set by
    // markTaskPagesFailed and by the manifest readers.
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

// Each point becomes a two-number array, so (1.5, 2) is written as [1.5,2]. readPointListJson
// expects exactly this shape.
QJsonArray CaptureSessionRepository::writePointListJson(const QPolygonF& points)
{
    QJsonArray array;
    for (const QPointF& point : points) {
        array.append(QJsonArray{point.x(), point.y()});
    }
    return array;
}

// Entries that are not arrays of two are skipped, while a non-numeric coordinate inside a pair
// becomes 0. For example [[1,2],[3],"x",[4,null]] reads as (1,2) and (4,0). A damaged list can
// therefore come back with fewer points than were written.
QPolygonF CaptureSessionRepository::readPointListJson(const QJsonArray& array)
{
    QPolygonF points;
    for (const QJsonValue& value : array) {
        const QJsonArray pair = value.toArray();
        if (value.isArray() && pair.size() == 2) {
            points.append(QPointF(finiteNumber(pair.at(0)), finiteNumber(pair.at(1))));
        }
    }
    return points;
}

// An invalid reference is written as an empty object, which readAssetJson turns back into a
// reference with an empty hash and a size of 0 by 0.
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

// Does not fail: a damaged side becomes 0, and a resolution that is missing or outside 1 to 100000
// becomes 300. The path is read as written, but parseManifest replaces it for valid references
// before anything uses it.
ImageAssetRef CaptureSessionRepository::readAssetJson(const QJsonObject& object)
{
    ImageAssetRef ref;
    ref.hash = object.value(QStringLiteral("hash")).toString();
    ref.path = object.value(QStringLiteral("path")).toString();
    ref.size = QSize(bounded(object.value(QStringLiteral("width")), 0, 0, kMaxSide),
                     bounded(object.value(QStringLiteral("height")), 0, 0, kMaxSide));
    ref.dpi = bounded(object.value(QStringLiteral("dpi")), 300, 1, kMaxDpi);
    return ref;
}

// The keys must match those in readPageJson, since a key the reader does not find silently takes
// its default. State, source and the book fields are stored as plain integers, so renumbering
// CapturePageState would change the meaning of manifests already on disk.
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

// Fills every field it cannot read with a default instead of failing. The one default that costs
// the page is a null pageId, because parseManifest then skips the entry.
CapturePageSummary CaptureSessionRepository::readPageJson(const QJsonObject& object)
{
    const auto integer = [&object](const char* key, int fallback) {
        return object.value(QLatin1String(key)).toInt(fallback);
    };
    const auto side = [&object](const char* key) { return bounded(object.value(QLatin1String(key)), 0, 0, kMaxSide); };
    CapturePageSummary summary;
    summary.pageId = QUuid::fromString(object.value(QStringLiteral("pageId")).toString());
    // The fallback is -1, not 0, so that a page without a stored sequence does not pass for one
    // numbered 0 when markTaskPagesFailed matches pages by sequence.
    summary.sequence = integer("sequence", -1);
    summary.source = integer("source", 0);
    summary.dpi = bounded(object.value(QStringLiteral("dpi")), 0, 0, kMaxDpi);
    summary.size = QSize(side("width"), side("height"));
    summary.state = integer("state", 0);
    summary.excluded = object.value(QStringLiteral("excluded")).toBool(false);
    // The check relies on Pending being the lowest enumerator and Failed the highest. A state
    // added outside that range would be read back as Failed until these bounds are moved.
    if (summary.state < static_cast<int>(CapturePageState::Pending)
        || summary.state > static_cast<int>(CapturePageState::Failed)) {
        // A state this build does not know is not trusted to be ready.
        summary.state = static_cast<int>(CapturePageState::Failed);
        summary.excluded = true;
    }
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
    summary.bookGeometry.confidence = finiteNumber(book.value(QStringLiteral("confidence")));
    summary.bookGeometry.manuallyAdjusted = book.value(QStringLiteral("manuallyAdjusted")).toBool(false);
    for (const QJsonValue& warning : object.value(QStringLiteral("warnings")).toArray()) {
        summary.warnings.append(warning.toString());
    }
    // Unlike points, a malformed barcode entry is not skipped: something that is not an object
    // becomes a barcode with empty texts and zero geometry, so the number of entries is kept.
    for (const QJsonValue& value : object.value(QStringLiteral("barcodes")).toArray()) {
        const QJsonObject code = value.toObject();
        summary.barcodes.append(CaptureBarcode{code.value(QStringLiteral("text")).toString(),
                                               code.value(QStringLiteral("format")).toString(),
                                               finiteNumber(code.value(QStringLiteral("x"))),
                                               finiteNumber(code.value(QStringLiteral("y"))),
                                               finiteNumber(code.value(QStringLiteral("width"))),
                                               finiteNumber(code.value(QStringLiteral("height")))});
    }
    return summary;
}

namespace {

// A time that could not be read stays unknown (-1) rather than becoming the epoch.
double writeTime(const QDateTime& time)
{
    // readTime rejects negative numbers, so the -1 written here comes back as an invalid
    // QDateTime.
    return time.isValid() ? static_cast<double>(time.toMSecsSinceEpoch()) : -1.0;
}

// Defines the layout that parseManifest reads: session fields at the top, output paths grouped
// under outputFiles, and one entry per page in list order. That order is the page order of the
// session, as movePage changes nothing but the position in the list.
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
        // Written only when set; a missing key reads as an empty path, which trustedRetryPath
        // turns into no retry file.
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
        {QStringLiteral("createdAt"), writeTime(session.createdAt)},
        {QStringLiteral("updatedAt"), writeTime(session.updatedAt)},
        {QStringLiteral("pages"), pages},
    };
}

// A time outside years 1970 to 9999 is damage: read as no time at all,
// which never makes a session expire.
QDateTime readTime(const QJsonObject& object, const char* key)
{
    constexpr double kLastMs = 253402300799999.0;
    const double ms = object.value(QLatin1String(key)).toDouble(0.0);
    // The range is tested in the positive and then negated so that a value which compares false
    // with everything is refused too. Testing before the cast also keeps the number within what
    // qint64 can hold.
    if (!(ms >= 0.0 && ms <= kLastMs)) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc());
}

// A retry file is trusted only straight inside our own spool folder, and
// never through a link, since removing the session deletes it.
QString trustedRetryPath(const QString& path)
{
    // A refused path comes back empty, which means the page has no retry file; the page itself is
    // kept. removePage and clearPages delete whatever this function lets through.
    if (!isUsablePath(path) || QFileInfo(path).isSymLink()) {
        return {};
    }
    const QString spool = QDir::cleanPath(doc::integration::scannerSpoolDirectory());
    // Only direct children pass: for a file in a subfolder of the spool, absolutePath() names that
    // subfolder and differs from the spool path.
    return QFileInfo(path).absolutePath() == spool ? path : QString();
}

} // namespace

// Works on the session alone and takes no lock, so the caller must keep the session from changing
// meanwhile; mutateSession does so by holding mutex_ across the write.
QByteArray CaptureSessionRepository::manifestJson(const Session& session)
{
    return QJsonDocument(manifestObject(session)).toJson(QJsonDocument::Compact);
}

namespace {

// Confinement compares what the file system resolves, so that no link,
// "..", or second spelling of a path leads out of a folder.
QString canonicalFolder(const QString& folder)
{
    // canonicalFilePath() is empty for a folder that does not exist. Callers have to treat an
    // empty result as matching nothing, as a prefix test against it would accept any absolute
    // path.
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

// An existing file, not a link, whose real path lies inside one of the folders.
bool isConfinedFile(const QString& path, std::initializer_list<QString> folders)
{
    // This looks at the last part of the path only. Links among the parent folders are resolved by
    // canonicalFilePath() below, so a file reached through a linked folder is judged by where it
    // really lies.
    if (!isUsablePath(path) || QFileInfo(path).isSymLink()) {
        return false;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A file that does not exist has no canonical path and is refused.
    if (canonical.isEmpty()) {
        return false;
    }
    // The slash after the folder makes the prefix end at a name boundary: with folder /t/a, the
    // file /t/a/x.png passes but /t/ab/x.png does not. Files deeper down, such as /t/a/b/x.png,
    // pass as well.
    return std::any_of(folders.begin(), folders.end(), [&canonical](const QString& folder) {
        const QString real = canonicalFolder(folder);
        return !real.isEmpty() && canonical.startsWith(real + QLatin1Char('/'));
    });
}

// The editor writes edited pages over these files: only a file, not a link,
// straight inside a save folder this program recorded for the session.
bool isInSaveFolder(const QString& path, const QSet<QString>& saveFolders)
{
    if (!isUsablePath(path) || !QDir::isAbsolutePath(path) || QFileInfo(path).isSymLink()) {
        return false;
    }
    // Only the parent is resolved, so the file itself may be missing. The parent must equal a
    // recorded folder exactly, which rules out subfolders and means that a recorded folder matches
    // only if it was stored in canonical form.
    const QString parent = canonicalFolder(QFileInfo(path).absolutePath());
    return !parent.isEmpty() && saveFolders.contains(parent);
}

} // namespace

// Returns null only when the manifest as a whole cannot be used: it is not an object, or its
// version, session id or revision is wrong. Damage elsewhere costs just the field or page
// concerned. Images are not adopted here; readManifest does that afterwards. The paths that
// survive parsing are later overwritten or deleted, which is why each kind has its own check.
std::shared_ptr<CaptureSessionRepository::Session>
CaptureSessionRepository::parseManifest(const QByteArray& json, const ManifestContext& context)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QStringLiteral("version")).toInt(0) != 1) {
        return {};
    }
    auto session = std::make_shared<Session>();
    session->sessionId = QUuid::fromString(object.value(QStringLiteral("sessionId")).toString());
    if (session->sessionId.isNull()) {
        return {};
    }
    // Revisions are whole numbers that a double holds exactly; anything else is damage.
    const double revision = object.value(QStringLiteral("revision")).toDouble(0.0);
    // 9007199254740992 is 2 to the power 53, the limit up to which a double holds each whole
    // number. A revision of 3.5 fails because its floor is 3. The range test has to come before
    // the cast, since casting a double that does not fit the integer type is undefined.
    if (!(revision >= 0.0 && revision <= 9007199254740992.0) || revision != std::floor(revision)) {
        return {};
    }
    session->revision = static_cast<quint64>(revision);
    session->source = bounded(object.value(QStringLiteral("source")), 0, 0, 1);
    session->frozen = object.value(QStringLiteral("frozen")).toBool(false);
    const QString outputDirectory = object.value(QStringLiteral("outputDirectory")).toString();
    // An unusable or relative path leaves outputDirectory at its default, and the session still
    // loads.
    if (isUsablePath(outputDirectory) && QDir::isAbsolutePath(outputDirectory)) {
        session->outputDirectory = outputDirectory;
    }
    // A session without an entry in the ledger gets an empty set, so none of its output paths are
    // accepted.
    const QSet<QString> saveFolders = context.saveFolders.value(session->sessionId);
    const QJsonObject outputFiles = object.value(QStringLiteral("outputFiles")).toObject();
    const QString documentPath = outputFiles.value(QStringLiteral("documentPath")).toString();
    // The two kinds of output exclude each other: once a document path is present, pagePaths is
    // not read, even if the document path is then refused.
    if (!documentPath.isEmpty()) {
        if (isInSaveFolder(documentPath, saveFolders)) {
            session->documentPath = documentPath;
        }
    } else {
        const QJsonObject pagePaths = outputFiles.value(QStringLiteral("pagePaths")).toObject();
        for (auto it = pagePaths.constBegin(); it != pagePaths.constEnd(); ++it) {
            const QUuid pageId = QUuid::fromString(it.key());
            const QString path = it.value().toString();
            // Each page path stands alone, so one that is refused does not affect the others.
            if (!pageId.isNull() && isInSaveFolder(path, saveFolders)) {
                session->pagePaths.insert(pageId, path);
            }
        }
    }
    session->createdAt = readTime(object, "createdAt");
    session->updatedAt = readTime(object, "updatedAt");
    // This has to be the same folder that thumbnailDirectory returns, or the session's own
    // thumbnails would be cleared on loading. With no root the string stays empty, and
    // isConfinedFile matches nothing against an empty folder.
    const QString thumbnails =
        context.root.isEmpty()
            ? QString()
            : QDir(context.root).filePath(QStringLiteral("thumbnails/") + session->sessionId.toString(QUuid::WithoutBraces));
    for (const QJsonValue& value : object.value(QStringLiteral("pages")).toArray()) {
        const QJsonObject entry = value.toObject();
        CaptureSessionPage page;
        page.summary = readPageJson(entry.value(QStringLiteral("summary")).toObject());
        // Pages are looked up by id, so an entry without one could not be updated or removed
        // later. The remaining pages keep their order.
        if (page.summary.pageId.isNull()) {
            continue;
        }
        page.imageAsset = readAssetJson(entry.value(QStringLiteral("imageAsset")).toObject());
        page.originalAsset = readAssetJson(entry.value(QStringLiteral("originalAsset")).toObject());
        page.retryEntrancePath = trustedRetryPath(entry.value(QStringLiteral("retryEntrancePath")).toString());
        // The store names its files by hash; the manifest's copy of the path is not trusted.
        for (ImageAssetRef* ref : {&page.imageAsset, &page.originalAsset}) {
            // This must happen before the thumbnail check below, which derives the store's
            // thumbnail folder from imageAsset.path. Without an assetPath callback the path
            // becomes empty, and only the session's own thumbnail folder remains allowed.
            if (ref->isValid()) {
                ref->path = context.assetPath ? context.assetPath(*ref) : QString();
            }
        }
        // Thumbnails live in the session's folder or in the store's own
        // thumbnail folder beside the page image; removing the page deletes them.
        const QString assetThumbnails =
            page.imageAsset.isValid() && !page.imageAsset.path.isEmpty()
                ? QDir(QFileInfo(page.imageAsset.path).absolutePath()).filePath(QStringLiteral(".thumbnails"))
                : QString();
        // A refused thumbnail is merely forgotten: the file stays on disk and the page stays in
        // the session.
        if (!isConfinedFile(page.summary.thumbnail, {thumbnails, assetThumbnails})) {
            page.summary.thumbnail.clear();
        }
        session->pages.append(page);
    }
    return session;
}

} // namespace doc::app
