#pragma once

#include "doc-app/capture/capture_session_records.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/capture/capture_types.h"
#include "doc-app/images/image_read_result.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace doc::fileio {
class ImageAssetLease;
class ImageAssetStore;
class PublicationNote;
}

// Where and how captured pages are saved; the output bar builds it.
struct CaptureOutputSettings {
    QString outputDirectory;
    CaptureOutputFormat format = CaptureOutputFormat::Jpg;
    // Blank means the default template.
    QString fileNameTemplate;
    // Not used by saving: copied into every capture job.
    CaptureQuality assetQuality = CaptureQuality::Medium;
};

Q_DECLARE_METATYPE(CaptureOutputSettings)

// A session's pages to write and the means to read them.
struct StoredCapturePages {
    QList<doc::app::CaptureSessionPage> pages;
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
    std::shared_ptr<doc::fileio::ImageAssetLease> assetLease;
    // Scratch of the last read made through this value.
    doc::app::ImageReadResult read;
    std::shared_ptr<doc::integration::ImageResourceGovernor::Lease> readReservation;
};

// One page's file as the last successful save verified it.
struct CapturePublishedRasterPageState {
    QString fingerprint;
    QString filePath;
    qint64 fileSize = 0;
    qint64 modifiedMs = 0;
};

// The outcome of one save.
struct CaptureWriteResult {
    bool ok = false;
    QString error;
    // Every page's final path, in page order, reused pages included.
    QStringList files;
    // The final paths that did not exist before this save: the only files
    // an overtaken or failed save may take away again.
    QStringList createdFiles;
    doc::app::CaptureSessionOutputFiles output;
    QHash<QUuid, CapturePublishedRasterPageState> publishedPages;
    int pages = 0;
    int encoded = 0;
    int reused = 0;
    int relocated = 0;
    int removed = 0;
    qint64 elapsedMs = 0;
    qint64 readMs = 0;
    qint64 encodeMs = 0;
    qint64 publishMs = 0;
    int encodingWorkers = 1;
    bool incremental = false;
    bool keepFilesOnFailure = false;
    // Between staging and publication: the stage of every page that needs
    // a new file, the files of the last save that this one no longer names,
    // and each page's fingerprint; the note keeps the folder known to the
    // start-up recovery while stage files lie in it.
    doc::fileio::OutputFileTransaction staged;
    QStringList staleFiles;
    QHash<QUuid, QString> fingerprints;
    std::shared_ptr<doc::fileio::PublicationNote> note;
};

QString expandCaptureFileNameTemplate(const QString& fileNameTemplate);
QString sanitizeCaptureFileName(const QString& name);
// A name that no file or folder in `directory` carries; never an existing one.
QString uniqueCaptureFileName(const QString& directory, const QString& name);
QByteArray captureSaveWriterFormat(CaptureOutputFormat format);

QString storedPageFingerprint(const doc::app::CaptureSessionPage& page);
bool isPublishedPageIntact(const CapturePublishedRasterPageState& state);
// Writes every image of `items` (skipping pending and excluded ones) as numbered files.
bool writeCaptureImageFiles(const QString& directory, const QString& baseName, const QString& extension,
                            CaptureOutputFormat format, const char* writerFormat, const QList<doc::app::CaptureItem>& items,
                            QStringList* files, QString* error, QStringList* createdFiles = nullptr);
// Writes a session's final pages, doing only the work that changed since the
// previous successful save: staging writes every new file beside its
// target and touches no target; publication then replaces all targets in
// one transaction (all or none) and removes the stale files. A save that
// was overtaken in between discards its stages instead.
bool stageStoredImageFiles(const QString& directory, const QString& baseName, const QString& extension,
                           CaptureOutputFormat format, const char* writerFormat, const StoredCapturePages& pages,
                           const QHash<QUuid, CapturePublishedRasterPageState>& published, CaptureWriteResult* result);
bool publishStagedCaptureFiles(CaptureWriteResult* result);
void discardStagedCaptureFiles(CaptureWriteResult* result);
// Both steps at once.
bool writeStoredImageFilesIncrementally(const QString& directory, const QString& baseName, const QString& extension,
                                        CaptureOutputFormat format, const char* writerFormat,
                                        const StoredCapturePages& pages,
                                        const QHash<QUuid, CapturePublishedRasterPageState>& published,
                                        CaptureWriteResult* result);

// Writes captured pages as image files into the chosen output folder and
// keeps the bound session's output record in step with the disk. One save
// at a time; a request made meanwhile waits as the single pending one.
// GUI thread only; the writing runs on the global thread pool.
class CaptureSaveCoordinator : public QObject {
    Q_OBJECT

public:
    explicit CaptureSaveCoordinator(QObject* parent = nullptr);
    ~CaptureSaveCoordinator() override;

    void setOutputSettings(const CaptureOutputSettings& settings);
    CaptureOutputSettings outputSettings() const { return settings_; }
    QStringList outputFiles() const { return outputFiles_; }
    bool ensureOutputDirectory(QString* error);
    // True when a save started or waits; false when refused (saveFailed emitted).
    bool saveAsync(const QList<doc::app::CaptureItem>& items, QString* error, bool automatic);
    void discardOutputFiles();
    // Forgets the last save's files without deleting them.
    void resetOutputTracking();
    void setCaptureSession(std::shared_ptr<doc::app::CaptureSessionRepository> repository, const QUuid& sessionId);

    bool isSaving() const { return saving_; }
    // The figures of the last successful session save.
    const CaptureWriteResult& lastSave() const { return statistics_; }

signals:
    void saveStarted();
    void saveSucceeded(QStringList files);
    void saveFailed(QString error);
    void sessionOutputDirectoryChanged(doc::app::CaptureSessionToken token);

private:
    struct Completion;
    struct SessionCompletion;

    bool saveSessionAsync(QString* error, bool automatic);
    void removeOutputFiles();
    void syncSessionOutputDirectory();
    bool syncSessionOutputFiles(const doc::app::CaptureSessionOutputFiles& files, QString* error);
    bool syncSessionSavingState(bool saving, QString* error);
    void startPendingSave();
    // The folder check of a save request; a refusal is reported.
    bool checkOutputDirectory(QString* error);
    // Opens or continues the tracking period; the save folder, or an empty
    // path (reported) when no folder could be claimed.
    QString openTrackingPeriod(int* generation, QString* error);
    void finishListSave(int generation, const CaptureWriteResult& result);
    void finishSessionSave(SessionCompletion& completion);
    void resetStatistics();
    // Ends the tracking period without deleting anything; a running save is superseded.
    void forgetTracking();
    bool isBound() const { return repository_ && !sessionId_.isNull(); }
    void announceSession();
    void refuse(const QString& message, QString* error);

    CaptureOutputSettings settings_;
    QStringList outputFiles_;
    CaptureOutputFormat trackedFormat_ = CaptureOutputFormat::Jpg;
    QString trackedDirectory_;
    QString trackedTemplate_;
    QString outputBaseName_;
    int generation_ = 0;
    bool saving_ = false;
    bool pendingSave_ = false;
    bool pendingAutomatic_ = false;
    QList<doc::app::CaptureItem> pendingItems_;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    QUuid sessionId_;
    QHash<QUuid, CapturePublishedRasterPageState> publishedPages_;
    CaptureWriteResult statistics_;
};
