#pragma once

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class Document;

namespace doc::fileio {

// Exports a whole legacy document in one background job: image-only PDF,
// image-only OFD, or one image file per page in a folder. Every job ends
// with exactly one of exportFinished, exportCancelled or exportError.
//
// The document must stay alive and unchanged until the job's terminal
// signal. Destroying the backend cancels its jobs and waits for them.
class ExportServiceBackend : public QObject
{
    Q_OBJECT

public:
    explicit ExportServiceBackend(QObject* parent = nullptr);
    ~ExportServiceBackend() override;

    // "pdf" and "ofd" write the file outputPath; any other format writes
    // page images into the folder outputPath. Returns at once.
    void exportDocument(const Document* document, const QString& format, const QString& outputPath, int quality);

    // Cancels every export started so far; callable from any thread.
    void cancel();

signals:
    void exportFinished(const QString& outputPath);
    void exportCancelled();
    void progressChanged(int percent);
    void exportError(const QString& error);

private:
    // Each job has its own flag: cancel() stops every job started so far,
    // and a later export starts clear without reviving a cancelled one.
    using CancelFlag = std::atomic_bool;
    struct Job {
        QFuture<void> future;
        std::shared_ptr<CancelFlag> cancelled;
    };

    void runJob(const Document* document, const QString& format, const QString& outputPath, int quality,
                const CancelFlag& cancelled);
    void exportAsPdf(const Document* document, const QString& outputPath, int quality, const CancelFlag& cancelled);
    void exportAsOfd(const Document* document, const QString& outputPath, int quality, const CancelFlag& cancelled);
    void exportAsImages(const Document* document, const QString& format, const QString& outputDir, int quality,
                        const CancelFlag& cancelled);
    // Publishes a written stage file, or removes it, and ends the job with
    // its one terminal signal.
    void finishFileExport(bool written, const QString& stagePath, const QString& outputPath, const QString& writeError,
                          const CancelFlag& cancelled, const std::function<void()>& beforeFinished);

    std::atomic_bool m_shuttingDown{false};
    QMutex m_jobsMutex;
    QList<Job> m_jobs;
};

// Stage file beside the target, named as staged publication names them.
QString makeExportStagePath(const QString& targetPath);

// Replaces targetPath by the stage file through staged publication
// (staged_publication.h), the old target's backup being
// "<target>.quillo-backup-<id>": the target always holds its complete old or
// new file; on false the stage is gone and the old file is in place.
// Creates no folder. *error must not be null.
bool publishExportFile(const QString& stagePath, const QString& targetPath, QString* error);

} // namespace doc::fileio
