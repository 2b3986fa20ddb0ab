#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/image_asset_store.h"
#include "doc-structure/export/planning/export_conversion_plan.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace doc::app {

class CoreStructuredExportRunner;

enum class SnapshotExportKind : int {
    Export = 0,
    SingleImageSaveAs = 1,
    BatchSaveAs = 2,
    BatchSave = 3,
};

enum class SnapshotExportStatus : int {
    Succeeded = 0,
    Cancelled = 1,
    Failed = 2,
};

struct SnapshotExportRequest {
    // Any value other than the four kinds takes the batch save-as route.
    SnapshotExportKind kind = SnapshotExportKind::Export;
    // The file (export, single image) or folder (batch save-as); a batch
    // save only carries it into the outcome.
    QString targetPath;
    // Empty means every snapshot page, in snapshot order.
    QList<doc::domain::PageId> pageIds;
    // Empty, or the expected image revision of each selected page.
    QList<quint64> pageRevisions;
    // Its format id names the export; its options override the built plan.
    doc::structure::ExportConversionPlan plan;
};

struct SnapshotExportOutcome {
    SnapshotExportStatus status = SnapshotExportStatus::Failed;
    QString filePath;
    QString message;
    bool fromExportBackend = false;
};

} // namespace doc::app

Q_DECLARE_METATYPE(doc::app::SnapshotExportOutcome)

namespace doc::structure {
class ExportFormatExecutorBackend;
}

// Runs every save-as and export of the editor that does not overwrite the
// open document in its own format: exports through the structured runner or
// the format back end, and single or batch image saves through the legacy
// image save service. One job at a time; every accepted job ends with
// exactly one snapshotExportFinished.
class DocumentExportCoordinator : public QObject {
    Q_OBJECT

public:
    explicit DocumentExportCoordinator(QObject* parent = nullptr);
    ~DocumentExportCoordinator() override;

    bool exportSnapshot(std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                        std::shared_ptr<doc::fileio::ImageAssetStore> store,
                        const doc::app::SnapshotExportRequest& request, QString* error = nullptr);
    bool cancel();
    bool canExecute(const doc::structure::ExportConversionPlan& plan, QString* name) const;

signals:
    void progressStarted(QString heading, QString stage, QString detail, int current, int total, bool indeterminate);
    void progressChanged(QString stage, QString detail, int current, int total, bool indeterminate);
    void progressFinished();
    void statusMessage(QString message);
    void infoRequested(QString title, QString message);
    void errorRequested(QString title, QString message);
    void exportCompleted(QString filePath);
    void snapshotExportFinished(doc::app::SnapshotExportOutcome outcome);

private:
    struct SnapshotExportJob;

    template <typename Source>
    void connectRelays(Source* source);
    void relayProgressStarted(const QString& heading, const QString& stage, const QString& detail, int current,
                              int total, bool indeterminate);
    void relayStatusMessage(const QString& message);
    void relayErrorRequested(const QString& title, const QString& message);
    void relayExportCompleted(const QString& filePath);
    void relayProgressFinished();

    bool startSaveRoute(std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                        std::shared_ptr<doc::fileio::ImageAssetStore> store,
                        const doc::app::SnapshotExportRequest& request, QString* error);
    bool startExportRoute(std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                          std::shared_ptr<doc::fileio::ImageAssetStore> store,
                          const doc::app::SnapshotExportRequest& request, QString* error);
    void startSnapshotBackend(const QString& targetPath, const doc::structure::ExportConversionPlan& plan);
    void finishJob(doc::app::SnapshotExportOutcome outcome);

    doc::app::CoreStructuredExportRunner* runner = nullptr;
    doc::structure::ExportFormatExecutorBackend* backend = nullptr;
    std::unique_ptr<SnapshotExportJob> job;
    quint64 jobSerial = 0;
};
