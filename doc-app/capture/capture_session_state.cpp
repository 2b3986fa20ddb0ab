/*
 * Changes the state of a capture session as a whole: whether it is frozen, where its output goes,
 * which files a save published and whether a save is running. The durable changes check their
 * arguments first, then hand a small lambda to mutateSession, which runs it under the mutex and
 * writes the manifest only when it reports Changed. The saving flag takes its own path, since it
 * lives in memory only: setOutputSaving raises it around a save, and recordOutputFiles lowers it
 * together with storing the published paths.
 */
#include "doc-app/capture/capture_session_repository.h"

#include "doc-app/capture/capture_session_repository_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace doc::app {

using capture_repository::fail;
using capture_repository::resetError;
using capture_repository::sessionMissing;

bool CaptureSessionRepository::freezeSession(const QUuid& sessionId, QString* error)
{
    resetError(error);
    return mutateSession(sessionId, error, [](Session& session) {
        // A repeated freeze reports Unchanged, so it costs no manifest write.
        if (session.frozen) {
            return Mutation::Unchanged;
        }
        session.frozen = true;
        return Mutation::Changed;
    });
}

bool CaptureSessionRepository::unfreezeSession(const QUuid& sessionId, QString* error)
{
    resetError(error);
    return mutateSession(sessionId, error, [](Session& session) {
        if (!session.frozen) {
            return Mutation::Unchanged;
        }
        session.frozen = false;
        return Mutation::Changed;
    });
}

bool CaptureSessionRepository::setOutputDirectory(const QUuid& sessionId, const QString& directory, QString* error)
{
    resetError(error);
    // Empty is tested first because Qt counts an empty path as relative; an empty directory is
    // accepted and clears the setting.
    if (!directory.isEmpty() && QDir::isRelativePath(directory)) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                "采集输出目录必须是绝对路径"),
                    false);
    }
    // Cleaned before the comparison, so another spelling of the same folder is no change:
    // "/out//scans/" and "/out/scans" both become "/out/scans".
    const QString cleaned = directory.isEmpty() ? QString() : QDir::cleanPath(directory);
    return mutateSession(sessionId, error, [&cleaned](Session& session) {
        if (session.outputDirectory == cleaned) {
            return Mutation::Unchanged;
        }
        session.outputDirectory = cleaned;
        return Mutation::Changed;
    });
}

bool CaptureSessionRepository::recordOutputFiles(const QUuid& sessionId, const CaptureSessionOutputFiles& files,
                                                 QString* error)
{
    resetError(error);
    // A document path excludes page paths. Both may be empty, which clears the recorded output.
    if (!files.documentPath.isEmpty() && (QDir::isRelativePath(files.documentPath) || !files.pagePaths.isEmpty())) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                "采集输出文件记录无效"),
                    false);
    }
    // Runs before the session is touched, so one bad entry rejects the whole set.
    for (auto it = files.pagePaths.cbegin(); it != files.pagePaths.cend(); ++it) {
        if (it.key().isNull() || it.value().isEmpty() || QDir::isRelativePath(it.value())) {
            return fail(error,
                        QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                    "采集页输出路径必须是绝对路径"),
                        false);
        }
    }
    return mutateSession(sessionId, error, [this, &files, error](Session& session) {
        // The same files still count as a change while saving is set, because that flag has to be
        // cleared.
        if (session.documentPath == files.documentPath && session.pagePaths == files.pagePaths && !session.saving) {
            return Mutation::Unchanged;
        }
        // The folders are recorded before the manifest names files in them;
        // an extra folder left by a failed manifest write allows nothing new.
        QStringList paths = files.pagePaths.values();
        if (!files.documentPath.isEmpty()) {
            paths.append(files.documentPath);
        }
        QSet<QString>& recorded = saveFolders_[session.sessionId];
        // Only inserts follow, so an equal count afterwards means that no folder was new.
        const qsizetype known = recorded.size();
        for (const QString& path : std::as_const(paths)) {
            // Resolves symbolic links: with "/out" linked to "/data", "/out/a/1.jpg" records
            // "/data/a". A folder that does not exist gives an empty string and is skipped.
            const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
            if (!folder.isEmpty()) {
                recorded.insert(folder);
            }
        }
        if (recorded.size() != known && !writeSaveFolders(error)) {
            return Mutation::Refused;
        }
        session.documentPath = files.documentPath;
        session.pagePaths = files.pagePaths;
        session.saving = false;
        return Mutation::Changed;
    });
}

bool CaptureSessionRepository::setOutputSaving(const QUuid& sessionId, bool saving, QString* error)
{
    resetError(error);
    const QMutexLocker lock(&mutex_);
    const std::shared_ptr<Session> session = sessions_.value(sessionId);
    if (!session) {
        return fail(error, sessionMissing(), false);
    }
    // Never written: the manifest's revision lags until the next written change.
    if (session->saving != saving) {
        // Changed in place, without a copy to restore, as no disk write can fail here.
        session->saving = saving;
        ++session->revision;
        session->updatedAt = QDateTime::currentDateTimeUtc();
    }
    return true;
}

} // namespace doc::app
