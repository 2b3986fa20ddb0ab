#pragma once

#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/workspace_page_analysis.h"
#include "doc-fileio/assets/image_asset_lease.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::app {

// Set on the GUI thread when the controller gives a job up; read by the
// executor's pool thread.
struct WorkspaceMaterializationCancellation {
    std::atomic<bool> cancelled{false};

    bool isCancelled() const { return cancelled.load(); }
};

struct WorkspaceMaterializationTask {
    OperationContext context;
    QString sourcePath;
    int pageIndex = -1;
    // 0 full page at dpi; 1 bounded preview (long edge at most previewMaxEdge).
    int mode = 0;
    int dpi = 300;
    int previewMaxEdge = 0;
    std::shared_ptr<WorkspaceMaterializationCancellation> cancellation;

    bool isValid() const;
};

struct WorkspaceMaterializationExecutionResult {
    OperationContext context;
    // 0 succeeded, 1 cancelled, 2 failed.
    int status = 2;
    doc::domain::ImageAssetRef asset;
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
    // "Mono", "Grayscale" or "RGB".
    QString colorMode;
    // The source's own text layer, when it has one.
    doc::domain::WorkspacePageAnalysis analysis;
    // Owns exactly the stored asset until the controller takes it over.
    std::unique_ptr<doc::fileio::ImageAssetLease> lease;
    QImage previewImage;
    QImage image;
    QString message;
};

struct WorkspaceMaterializationJob {
    OperationContext operation;

    bool isValid() const;
};

struct WorkspaceMaterializationOutcome {
    OperationContext context;
    int status = 2;
    bool succeeded = false;
    QString message;
    QString assetHash;
    QImage previewImage;
    QImage image;
};

} // namespace doc::app
