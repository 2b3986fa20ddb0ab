#pragma once

#include "doc-app/controllers/recognition_records.h"
#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/records/workspace_page_analysis.h"
#include "doc-domain/records/workspace_snapshot.h"
#include "doc-imaging/blank_page_analysis.h"
#include "doc-recognition/recognition/recognition_results.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::recognition {
class RecognitionGateway;
}

namespace doc::app {

class RecognitionTaskExecutor;

using doc::domain::WorkspacePageAnalysis;

// The workspace as recognition sees it; the facade implements it.
class RecognitionWorkspacePort {
public:
    virtual ~RecognitionWorkspacePort() = default;
    virtual WorkspaceSnapshot currentSnapshot() const = 0;
    virtual bool storePageAnalysis(const OperationContext& context, const WorkspacePageAnalysis& analysis,
                                   QString* error) = 0;
};

// Results, notices and the busy state; called on the GUI thread.
class RecognitionEventSink {
public:
    virtual ~RecognitionEventSink() = default;
    virtual void recognitionActivityChanged(bool active, int runningCount) = 0;
    virtual void textRecognitionReady(const OperationContext& context,
                                      const doc::recognition::TextRecognitionResult& result) = 0;
    virtual void barcodeRecognitionReady(const OperationContext& context,
                                         const doc::recognition::BarcodeRecognitionResult& result) = 0;
    virtual void blankPageDetectionFinished(const OperationContext& context, const BlankPageDetectionResult& result) = 0;
    virtual void clipboardTextReady(const QString& text) = 0;
    virtual void recognitionMessage(const RecognitionMessage& message) = 0;
};

using BlankPageAnalysisFunction = std::function<doc::imaging::BlankPageAnalysis(const QImage&, int)>;

// Runs page OCR, barcode reading, selection OCR and blank-page detection on
// the recognition executor. Each request is an operation under a
// "recognition:" key; a result is used only while its operation is still
// current for the page and revision it read. Page results are stored on the
// page's analysis; selection text goes to the clipboard only.
class RecognitionController {
public:
    RecognitionController(RecognitionWorkspacePort& port, std::shared_ptr<doc::recognition::RecognitionGateway> gateway,
                          RecognitionTaskExecutor& executor, RecognitionEventSink& sink, OperationRegistry& registry,
                          doc::fileio::ImageAssetStore* assetStore, BlankPageAnalysisFunction analyzeBlankPage);
    ~RecognitionController();

    RecognitionController(const RecognitionController&) = delete;
    RecognitionController& operator=(const RecognitionController&) = delete;

    OperationContext recognizePageText(const RecognitionImageInput& input);
    OperationContext recognizePageBarcodes(const RecognitionImageInput& input);
    OperationContext recognizeSelectionText(const RecognitionImageInput& input);
    OperationContext detectBlankPages(const QList<PageId>& pages, int strength, QString* error = nullptr);
    int discardStaleOperations();
    int cancelWorkspace(const WorkspaceId& workspaceId);

    struct SharedState {
        RecognitionWorkspacePort* port = nullptr;
        std::shared_ptr<doc::recognition::RecognitionGateway> gateway;
        RecognitionTaskExecutor* executor = nullptr;
        RecognitionEventSink* sink = nullptr;
        OperationRegistry* registry = nullptr;
        doc::fileio::ImageAssetStore* assetStore = nullptr;
        BlankPageAnalysisFunction analyzeBlankPage;
        QHash<QUuid, QList<BlankPageDetectionInput>> blankPageJobs;
        std::atomic<bool> accepting{true};
    };

private:
    std::shared_ptr<SharedState> state_;
};

} // namespace doc::app
