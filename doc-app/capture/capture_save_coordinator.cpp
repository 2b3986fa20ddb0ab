/*
 * Writes captured pages as image files in the background and keeps track of what it has put on
 * disk. Pages come either as a plain list or, when a session is bound, from the session
 * repository, which is also told about the folder, the files and the saving state. Encoding runs
 * on a pool thread and the outcome returns to the GUI thread, where the tracking members are
 * changed. One save runs at a time, with at most one more waiting. A generation number marks the
 * current output, so a save overtaken by new settings or another session is thrown away on
 * arrival.
 */
#include "doc-app/capture/capture_save_coordinator.h"

#include "doc-fileio/assets/image_asset_lease.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <functional>

using doc::app::CaptureItem;
using doc::app::CaptureSessionOutputFiles;
using doc::app::CaptureSessionPage;
using doc::app::CaptureSessionRepository;

namespace {

QString defaultTemplate()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "采集件-{yyyyMMdd}-{HHmmss}");
}

void deleteFiles(const QStringList& files)
{
    for (const QString& file : files) {
        QFile::remove(file);
    }
}

// Pool threads never look at a coordinator's guard: a QPointer is read on
// the thread that may destroy its object, so the check runs on arrival.
void postToGuiThread(std::function<void()> work)
{
    // The queued call runs from the event loop of the thread that owns the application object,
    // never inside the pool thread that posted it.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
    }
}

} // namespace

// All placeholders are filled from one clock reading, so date and time agree even around midnight.
// Text in braces that is not one of the three known forms stays as it is, and a blank template
// falls back to the default.
QString expandCaptureFileNameTemplate(const QString& fileNameTemplate)
{
    QString text = fileNameTemplate.trimmed();
    if (text.isEmpty()) {
        text = defaultTemplate();
    }
    const QDateTime now = QDateTime::currentDateTime();
    text.replace(QStringLiteral("{yyyyMMdd-HHmmss}"), now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    text.replace(QStringLiteral("{yyyyMMdd}"), now.toString(QStringLiteral("yyyyMMdd")));
    text.replace(QStringLiteral("{HHmmss}"), now.toString(QStringLiteral("HHmmss")));
    return text;
}

// Makes one plain folder name out of arbitrary text: "a/b:c" becomes "a_b_c", so a template cannot
// open a path into other folders. Names that are empty or consist only of dots are replaced by a
// default.
QString sanitizeCaptureFileName(const QString& name)
{
    QString sanitized = name.trimmed();
    for (QChar& c : sanitized) {
        if (QStringView(u"\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control) {
            c = QLatin1Char('_');
        }
    }
    // "." and ".." name the output folder itself or its parent, not a folder inside it.
    const bool onlyDots = !sanitized.isEmpty() && sanitized.count(QLatin1Char('.')) == sanitized.size();
    if (sanitized.isEmpty() || onlyDots) {
        return QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "采集件");
    }
    return sanitized;
}

// Gives the name itself if it is free, else "name (2)", "name (3)" and so on, and an empty string
// if even the random name is taken. This is only a look at the disk; the name is not reserved
// until the caller creates the folder.
QString uniqueCaptureFileName(const QString& directory, const QString& name)
{
    const QDir folder(directory);
    if (!QFileInfo::exists(folder.filePath(name))) {
        return name;
    }
    for (int number = 2; number <= 9999; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(number);
        if (!QFileInfo::exists(folder.filePath(candidate))) {
            return candidate;
        }
    }
    // Every numbered name is taken: a random one rather than someone's folder.
    const QString candidate =
        QStringLiteral("%1 (%2)").arg(name, QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    return QFileInfo::exists(folder.filePath(candidate)) ? QString() : candidate;
}

QByteArray captureSaveWriterFormat(CaptureOutputFormat format)
{
    switch (format) {
    case CaptureOutputFormat::Jpg:
    case CaptureOutputFormat::Jpeg:
        return "JPG";
    case CaptureOutputFormat::Png:
        return "PNG";
    case CaptureOutputFormat::Bmp:
        return "BMP";
    case CaptureOutputFormat::Tiff:
        return "TIFF";
    }
    // Reached only by a value outside the listed formats. With no default branch, compilers can
    // warn when a new format is not handled above.
    return {};
}

// What a finished session save hands back to the GUI thread.
struct CaptureSaveCoordinator::SessionCompletion {
    // The value of generation_ when the save began; finishSessionSave compares it with the value
    // at arrival.
    int generation = 0;
    CaptureWriteResult result;
    int pages = 0;
    QString sessionId;
    qint64 startedAtMs = 0;
};

CaptureSaveCoordinator::CaptureSaveCoordinator(QObject* parent)
    : QObject(parent)
{
    // Registered by name so that queued connections can carry these types as signal arguments.
    qRegisterMetaType<CaptureOutputSettings>("CaptureOutputSettings");
    qRegisterMetaType<doc::app::CaptureSessionToken>("doc::app::CaptureSessionToken");
    settings_.fileNameTemplate = defaultTemplate();
    resetStatistics();
    // First receiver of saveSucceeded: the session knows its output folder
    // before anyone else hears of the save.
    connect(this, &CaptureSaveCoordinator::saveSucceeded, this, [this] { syncSessionOutputDirectory(); });
}

CaptureSaveCoordinator::~CaptureSaveCoordinator() = default;

void CaptureSaveCoordinator::resetStatistics()
{
    statistics_ = CaptureWriteResult();
}

// Reports a save that cannot start in both ways: through the optional error text and through the
// signal, so listeners hear of it even if the caller passes null.
void CaptureSaveCoordinator::refuse(const QString& message, QString* error)
{
    if (error) {
        *error = message;
    }
    emit saveFailed(message);
}

// Only the folder, the format and the name template decide where and what is written. If these
// three are unchanged, the files on disk and their tracking stay valid and the other settings are
// simply taken over.
void CaptureSaveCoordinator::setOutputSettings(const CaptureOutputSettings& settings)
{
    if (settings.outputDirectory == settings_.outputDirectory && settings.format == settings_.format
        && settings.fileNameTemplate == settings_.fileNameTemplate) {
        settings_ = settings;
    } else {
        // The old files go while the old settings still describe them.
        removeOutputFiles();
        settings_ = settings;
        // Has to follow the removal above, which still needs trackedDirectory_ to spare the output
        // folder. It also raises the generation, so a save still running for the old settings will
        // not be accepted.
        resetOutputTracking();
    }
    syncSessionOutputDirectory();
}

// Creates the folder if needed and fills in a message on each failure. The blank check ignores
// surrounding spaces, but the path is then used exactly as it was entered.
bool CaptureSaveCoordinator::ensureOutputDirectory(QString* error)
{
    const QString folder = settings_.outputDirectory;
    if (folder.trimmed().isEmpty()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "请先选择保存位置。");
        }
        return false;
    }
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                 "保存位置不可创建：%1")
                         .arg(folder);
        }
        return false;
    }
    // Looked up afresh after the creation step, because the path may exist and still be a plain
    // file or a folder without write permission.
    const QFileInfo info(folder);
    if (info.exists() && info.isDir() && info.isWritable()) {
        return true;
    }
    if (error) {
        *error =
            QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "保存位置不可写：%1").arg(folder);
    }
    return false;
}

// Deletes the tracked files and the folders this leaves empty, and clears the session's record of
// them. The generation stays as it is, so this alone does not overtake a running save.
void CaptureSaveCoordinator::removeOutputFiles()
{
    QSet<QString> folders;
    for (const QString& file : std::as_const(outputFiles_)) {
        folders.insert(QFileInfo(file).absolutePath());
        QFile::remove(file);
    }
    const QString output = QFileInfo(trackedDirectory_).absoluteFilePath();
    for (const QString& folder : std::as_const(folders)) {
        // rmdir leaves a folder that still holds anything; the output folder itself always stays.
        if (folder != output) {
            QDir().rmdir(folder);
        }
    }
    outputFiles_.clear();
    publishedPages_.clear();
    resetStatistics();
    syncSessionOutputFiles(CaptureSessionOutputFiles(), nullptr);
}

// Drops the bookkeeping but leaves the files on disk. saving_ is deliberately not touched: the
// worker may still be running, and its arrival on the GUI thread clears the flag.
void CaptureSaveCoordinator::forgetTracking()
{
    ++generation_;
    pendingSave_ = false;
    pendingItems_.clear();
    outputFiles_.clear();
    outputBaseName_.clear();
    trackedDirectory_.clear();
    trackedTemplate_.clear();
}

// Starts over with no known output: files already on disk stay, yet neither this object nor the
// session lists them any longer.
void CaptureSaveCoordinator::resetOutputTracking()
{
    forgetTracking();
    publishedPages_.clear();
    resetStatistics();
    syncSessionOutputFiles(CaptureSessionOutputFiles(), nullptr);
    syncSessionOutputDirectory();
}

void CaptureSaveCoordinator::discardOutputFiles()
{
    removeOutputFiles();
    resetOutputTracking();
}

// Reads the session again after a change, so that the token carries the new revision. The same
// signal announces changes of folder, files and saving state. Callers must have checked that a
// session is bound.
void CaptureSaveCoordinator::announceSession()
{
    const CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(sessionId_);
    emit sessionOutputDirectoryChanged(doc::app::CaptureSessionToken{snapshot.sessionId, snapshot.revision});
}

// The folder that really holds the files goes before the configured one, which serves only until
// something has been saved. An unchanged folder causes neither a write nor a signal.
void CaptureSaveCoordinator::syncSessionOutputDirectory()
{
    if (!isBound()) {
        return;
    }
    QString folder;
    if (!outputFiles_.isEmpty()) {
        folder = QFileInfo(outputFiles_.first()).absolutePath();
    } else if (!settings_.outputDirectory.trimmed().isEmpty()) {
        folder = QFileInfo(settings_.outputDirectory.trimmed()).absoluteFilePath();
    }
    if (repository_->sessionSnapshot(sessionId_).outputDirectory == folder) {
        return;
    }
    QString error;
    if (repository_->setOutputDirectory(sessionId_, folder, &error)) {
        announceSession();
    } else {
        qWarning() << "Cannot update capture output directory:" << error;
    }
}

// Stores the file paths in the session; without a bound session there is nothing to do and that
// counts as success.
bool CaptureSaveCoordinator::syncSessionOutputFiles(const CaptureSessionOutputFiles& files, QString* error)
{
    if (error) {
        error->clear();
    }
    if (!isBound()) {
        return true;
    }
    const CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(sessionId_);
    // Equal paths alone do not end the call here. A session still marked as saving goes on to
    // recordOutputFiles, since finishSessionSave makes no separate call to drop the mark after a
    // success.
    if (snapshot.documentPath == files.documentPath && snapshot.pagePaths == files.pagePaths && !snapshot.saving) {
        return true;
    }
    QString failure;
    if (repository_->recordOutputFiles(sessionId_, files, &failure)) {
        announceSession();
        return true;
    }
    qWarning() << "Cannot update capture output files:" << failure;
    if (error) {
        *error = failure;
    }
    // Passes null on purpose: the call clears a text it is given, which would wipe out the message
    // just handed to the caller.
    syncSessionSavingState(false, nullptr);
    return false;
}

// Changes the session's saving mark only if it differs, so repeated calls raise no further
// revisions or signals from here.
bool CaptureSaveCoordinator::syncSessionSavingState(bool saving, QString* error)
{
    if (error) {
        error->clear();
    }
    if (!isBound()) {
        return true;
    }
    if (repository_->sessionSnapshot(sessionId_).saving == saving) {
        return true;
    }
    QString failure;
    if (repository_->setOutputSaving(sessionId_, saving, &failure)) {
        announceSession();
        return true;
    }
    if (error) {
        *error = failure;
    }
    qWarning() << "Cannot update capture output saving state:" << failure;
    return false;
}

bool CaptureSaveCoordinator::checkOutputDirectory(QString* error)
{
    if (ensureOutputDirectory(error)) {
        return true;
    }
    // Without an error pointer the detailed reason is not available here, so listeners get the
    // general text.
    emit saveFailed(error ? *error
                          : QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                        "保存位置不可用"));
    return false;
}

// Decides which folder the next save writes to and gives it a new generation. The earlier folder
// is reused while files are tracked and format, directory and template are the same; otherwise the
// old files go and a new folder is claimed. An empty return means failure, already reported
// through refuse.
QString CaptureSaveCoordinator::openTrackingPeriod(int* generation, QString* error)
{
    const QString folder = settings_.outputDirectory;
    // The template is compared before its placeholders are filled in. The expanded name contains
    // the time, so comparing that would open a new folder on nearly every save.
    const QString trimmedTemplate = settings_.fileNameTemplate.trimmed();
    const QString candidate = sanitizeCaptureFileName(expandCaptureFileNameTemplate(settings_.fileNameTemplate));
    if (outputFiles_.isEmpty() || trackedFormat_ != settings_.format || trackedDirectory_ != folder
        || trackedTemplate_ != trimmedTemplate) {
        removeOutputFiles();
        trackedFormat_ = settings_.format;
        trackedDirectory_ = folder;
        trackedTemplate_ = trimmedTemplate;
        outputBaseName_ = QString();
    }
    *generation = ++generation_;
    if (outputBaseName_.isEmpty()) {
        // The folder is claimed at once, so that no other save, ours or
        // another program's, ends up sharing it.
        for (int attempt = 0; attempt < 4 && outputBaseName_.isEmpty(); ++attempt) {
            const QString name = uniqueCaptureFileName(folder, candidate);
            // mkdir fails if the folder already exists, so it settles who gets a name that looked
            // free a moment ago. The next attempt then searches for another one.
            if (!name.isEmpty() && QDir(folder).mkdir(name)) {
                outputBaseName_ = name;
            }
        }
        if (outputBaseName_.isEmpty()) {
            refuse(QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                               "无法创建图片保存文件夹：%1")
                       .arg(QDir(folder).filePath(candidate)),
                   error);
            return {};
        }
    }
    return QDir(folder).filePath(outputBaseName_);
}

// True means that the request was accepted or put in the queue, not that files exist; the outcome
// follows by signal. With a bound session the list is ignored and the pages come from the
// repository.
bool CaptureSaveCoordinator::saveAsync(const QList<CaptureItem>& items, QString* error, bool automatic)
{
    if (isBound()) {
        return saveSessionAsync(error, automatic);
    }
    if (items.isEmpty()) {
        refuse(QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "没有可保存的页面"), error);
        return false;
    }
    if (!checkOutputDirectory(error)) {
        return false;
    }
    if (saving_) {
        // A newer request replaces the one waiting, so only the latest list is saved after the
        // running job.
        pendingItems_ = items;
        pendingSave_ = true;
        return true;
    }
    int generation = 0;
    const QString saveFolder = openTrackingPeriod(&generation, error);
    if (saveFolder.isEmpty()) {
        return false;
    }
    removeOutputFiles();
    // Set before the signal, so that a receiver asking for another save is queued and does not
    // start a second worker.
    saving_ = true;
    emit saveStarted();
    const QPointer<CaptureSaveCoordinator> guard(this);
    const CaptureOutputFormat format = settings_.format;
    const QString extension = captureImageFormatExtension(format);
    const QByteArray writerFormat = captureSaveWriterFormat(format);
    // The worker gets copies of everything it needs. The byte array is captured whole because
    // constData() only points into it, and the pointer must hold until writing is done.
    QThreadPool::globalInstance()->start([guard, generation, items, format, saveFolder, extension, writerFormat] {
        CaptureWriteResult result;
        result.ok = writeCaptureImageFiles(saveFolder, QStringLiteral("page"), extension, format, writerFormat.constData(),
                                           items, &result.files, &result.error, &result.createdFiles);
        postToGuiThread([guard, generation, result] {
            if (guard) {
                guard->finishListSave(generation, result);
            }
        });
    });
    return true;
}

void CaptureSaveCoordinator::finishListSave(int generation, const CaptureWriteResult& result)
{
    // Cleared before anything else, as startPendingSave does nothing while a save is marked as
    // running.
    saving_ = false;
    if (generation != generation_) {
        // Overtaken: what this save created goes; files that were there before stay.
        deleteFiles(result.createdFiles);
        startPendingSave();
        return;
    }
    if (result.ok) {
        outputFiles_ = result.files;
        emit saveSucceeded(outputFiles_);
    } else {
        deleteFiles(result.createdFiles);
        emit saveFailed(!result.error.isEmpty()
                            ? result.error
                            : QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "保存失败"));
    }
    startPendingSave();
}

// Saves the pages of the bound session. They are staged on a pool thread and put in place later by
// finishSessionSave, after it has checked that the save is still current.
bool CaptureSaveCoordinator::saveSessionAsync(QString* error, bool automatic)
{
    if (!checkOutputDirectory(error)) {
        return false;
    }
    if (saving_) {
        pendingSave_ = true;
        // No list is kept for the waiting save, because it reads the session's pages afresh when
        // its turn comes.
        pendingItems_.clear();
        pendingAutomatic_ = automatic;
        return true;
    }
    const doc::app::CaptureSessionHandoff handoff = repository_->createHandoff(sessionId_);
    if (!handoff.isUsable()) {
        refuse(!handoff.error.isEmpty()
                   ? handoff.error
                   : QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "无法读取采集会话"),
               error);
        return false;
    }
    QList<CaptureSessionPage> collected;
    for (const CaptureSessionPage& page : handoff.session.pages) {
        // An automatic save stops at the first page still in progress, so the files follow the
        // page order without a gap. With pages 1 and 2 ready, 3 pending and 4 ready it takes 1 and
        // 2, while a save requested by hand takes 1, 2 and 4.
        if (automatic && page.summary.state == static_cast<int>(doc::app::CapturePageState::Pending)) {
            break;
        }
        if (page.summary.state == static_cast<int>(doc::app::CapturePageState::Ready) && !page.summary.excluded
            && page.imageAsset.isValid()) {
            collected.append(page);
        }
    }
    if (automatic) {
        QSet<QUuid> ids;
        for (const CaptureSessionPage& page : std::as_const(collected)) {
            ids.insert(page.summary.pageId);
        }
        // If pages A, B and C were published and only A and B are collected now, C would vanish
        // from disk, so the automatic save does nothing and still returns true.
        const bool dropsPublished = std::any_of(publishedPages_.keyBegin(), publishedPages_.keyEnd(),
                                                [&ids](const QUuid& id) { return !ids.contains(id); });
        // An automatic save never takes away a file an earlier save published.
        if (collected.isEmpty() || dropsPublished) {
            return true;
        }
    } else if (collected.isEmpty()) {
        refuse(QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "没有可保存的页面"), error);
        return false;
    }
    int generation = 0;
    const QString saveFolder = openTrackingPeriod(&generation, error);
    if (saveFolder.isEmpty()) {
        return false;
    }
    const QString sessionText = sessionId_.toString(QUuid::WithoutBraces);
    qInfo().noquote() << QStringLiteral("[PERF][capture.save] begin generation=%1 session=%2 revision=%3 pages=%4")
                             .arg(generation)
                             .arg(sessionText)
                             .arg(handoff.session.revision)
                             .arg(collected.size());
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    QString stateError;
    // The session is marked before the worker starts. If that fails, saving_ is still false, so
    // the next request is not blocked.
    if (!syncSessionSavingState(true, &stateError)) {
        refuse(!stateError.isEmpty()
                   ? stateError
                   : QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "无法发布保存状态"),
               error);
        return false;
    }
    saving_ = true;
    emit saveStarted();

    StoredCapturePages pages;
    pages.pages = collected;
    pages.assetStore = repository_->assetStore();
    // The lease travels with the pages into the worker's lambda, so a copy of it lives at least as
    // long as the staging.
    pages.assetLease = handoff.lease;
    const QPointer<CaptureSaveCoordinator> guard(this);
    const CaptureOutputFormat format = settings_.format;
    const QString extension = captureImageFormatExtension(format);
    const QByteArray writerFormat = captureSaveWriterFormat(format);
    // A copy, because the GUI thread may clear or replace publishedPages_ while the worker
    // compares against it.
    const QHash<QUuid, CapturePublishedRasterPageState> published = publishedPages_;
    const int pageCount = static_cast<int>(collected.size());
    // The lambda names only local variables, so [=] does not capture this. Using a member in here
    // would bring in the bare pointer and bypass the guard.
    QThreadPool::globalInstance()->start([=] {
        SessionCompletion completion;
        completion.generation = generation;
        completion.pages = pageCount;
        completion.sessionId = sessionText;
        completion.startedAtMs = startedAtMs;
        // Only staged here: the targets change on the GUI thread, and only
        // while this save is still the current one.
        completion.result.ok = stageStoredImageFiles(saveFolder, QStringLiteral("page"), extension, format,
                                                     writerFormat.constData(), pages, published, &completion.result);
        // mutable is needed because both finishing and discarding change the completion. If the
        // coordinator is gone by then, the staged files are still cleaned up here.
        postToGuiThread([guard, completion]() mutable {
            if (guard) {
                guard->finishSessionSave(completion);
            } else {
                discardStagedCaptureFiles(&completion.result);
            }
        });
    });
    return true;
}

// Settles a staged save on the GUI thread: publish it if it is current and succeeded, otherwise
// drop the staged files. The session and the tracking members are updated only after that.
void CaptureSaveCoordinator::finishSessionSave(SessionCompletion& completion)
{
    saving_ = false;
    CaptureWriteResult& result = completion.result;
    const bool current = completion.generation == generation_;
    if (current && result.ok) {
        result.ok = publishStagedCaptureFiles(&result);
    } else {
        discardStagedCaptureFiles(&result);
    }
    // Wall-clock time from the start of the save, including any wait for a pool thread and for the
    // event loop as well as the publishing.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - completion.startedAtMs;
    qInfo().noquote() << QStringLiteral("[PERF][capture.save] end generation=%1 session=%2 pages=%3 elapsedMs=%4 ok=%5 "
                                        "incremental=%6 encoded=%7 reused=%8 relocated=%9 removed=%10 readMs=%11 "
                                        "encodeMs=%12 publishMs=%13 encodingWorkers=%14")
                             .arg(completion.generation)
                             .arg(completion.sessionId)
                             .arg(completion.pages)
                             .arg(elapsed)
                             .arg(result.ok ? 1 : 0)
                             .arg(result.incremental ? 1 : 0)
                             .arg(result.encoded)
                             .arg(result.reused)
                             .arg(result.relocated)
                             .arg(result.removed)
                             .arg(result.readMs)
                             .arg(result.encodeMs)
                             .arg(result.publishMs)
                             .arg(result.encodingWorkers);
    if (!current) {
        // Overtaken by a new output or another session before it published:
        // the files of the last successful save were never touched.
        startPendingSave();
        return;
    }
    if (result.ok) {
        QString error;
        if (!syncSessionOutputFiles(result.output, &error)) {
            emit saveFailed(!error.isEmpty() ? error
                                             : QCoreApplication::translate(
                                                   "Quillo::doc-app/capture/capture_save_coordinator",
                                                   "无法记录采集页输出路径"));
            startPendingSave();
            return;
        }
        // The members are set before saveSucceeded goes out, since its first receiver derives the
        // session's folder from outputFiles_.
        outputFiles_ = result.files;
        publishedPages_ = result.publishedPages;
        statistics_ = result;
        statistics_.elapsedMs = elapsed;
        emit saveSucceeded(outputFiles_);
        startPendingSave();
        return;
    }
    // The result itself can ask for its files to be kept; otherwise those this save created are
    // removed.
    if (!result.keepFilesOnFailure) {
        deleteFiles(result.createdFiles);
    }
    syncSessionSavingState(false, nullptr);
    emit saveFailed(!result.error.isEmpty()
                        ? result.error
                        : QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "保存失败"));
    startPendingSave();
}

// Runs the waiting request, if any. A receiver of the preceding signal may already have started
// another save; the request then keeps waiting until that one ends.
void CaptureSaveCoordinator::startPendingSave()
{
    if (!pendingSave_ || saving_) {
        return;
    }
    const QList<CaptureItem> items = pendingItems_;
    const bool automatic = pendingAutomatic_;
    // Cleared before the call, because saveAsync may queue a new request itself. The local error
    // text goes unused, as refusals also reach listeners through saveFailed.
    pendingSave_ = false;
    pendingItems_.clear();
    QString error;
    saveAsync(items, &error, automatic);
}

// Binds the coordinator to another session, or again to the same one, which leaves the tracking
// alone.
void CaptureSaveCoordinator::setCaptureSession(std::shared_ptr<CaptureSessionRepository> repository,
                                               const QUuid& sessionId)
{
    const bool changed = repository != repository_ || sessionId != sessionId_;
    if (changed && !sessionId_.isNull()) {
        // Must happen while repository_ and sessionId_ still name the old session, or its saving
        // mark would stay set. forgetTracking then raises the generation, so a save still running
        // for that session is discarded on arrival.
        syncSessionSavingState(false, nullptr);
        forgetTracking();
    }
    if (changed) {
        // These entries describe pages of the previous session and must not count as already saved
        // for the new one.
        publishedPages_.clear();
        resetStatistics();
    }
    repository_ = std::move(repository);
    sessionId_ = sessionId;
    // A session that already knows its output folder keeps it; only an empty entry is filled from
    // the current settings.
    if (repository_ && repository_->sessionSnapshot(sessionId_).outputDirectory.isEmpty()) {
        syncSessionOutputDirectory();
    }
}
