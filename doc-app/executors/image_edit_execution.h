#pragma once

#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace doc::app {

using doc::imaging::MappedImageAsset;

enum class ImageEditExecutionStatus : std::int32_t {
    Succeeded = 0,
    Cancelled = 1,
    Failed = 2,
};

// One tool run on one page image, previewed or applied.
struct ImageEditExecutionRequest {
    OperationContext operation;
    quint64 requestId = 0;
    bool preview = false;
    doc::domain::ToolInvocation tool;
    doc::domain::ImageAssetRef input;
};

struct ImageEditExecutionResult {
    ImageEditExecutionStatus status = ImageEditExecutionStatus::Failed;
    // The stored output (PNG, at the input's resolution) and how the tool
    // moved pixels from the working image to it.
    MappedImageAsset output;
    QString error;
    // The only reference of the new output; whoever receives the result
    // takes it over, and dropping the result deletes the output.
    std::unique_ptr<doc::fileio::ImageAssetLease> outputLease;
    // Applies only: the output 200 pixels wide.
    QImage thumbnail;
    // A remark for the user that does not fail the run.
    QString note;
    // The tool left its input as it was (the note says why). A page opened
    // from a file is not named by its pixels, so comparing assets cannot
    // tell.
    bool inputKept = false;
};

// One page of a document batch.
struct DocumentBatchPageExecutionRequest {
    OperationContext operation;
    quint64 jobId = 0;
    doc::domain::ToolInvocation tool;
    doc::domain::PageId pageId;
    quint64 revision = 0;
    doc::domain::ImageAssetRef input;
};

struct DocumentBatchPageExecutionResult {
    ImageEditExecutionStatus status = ImageEditExecutionStatus::Failed;
    MappedImageAsset output;
    std::unique_ptr<doc::fileio::ImageAssetLease> outputLease;
    QString error;
};

class IImageEditExecutor {
public:
    virtual ~IImageEditExecutor() = default;
    virtual void submit(const ImageEditExecutionRequest& request,
                        std::function<void(ImageEditExecutionResult)> callback) = 0;
};

class IDocumentBatchExecutor {
public:
    virtual ~IDocumentBatchExecutor() = default;
    virtual void submitPage(const DocumentBatchPageExecutionRequest& request,
                            std::function<void(DocumentBatchPageExecutionResult)> callback) = 0;
};

// The body of every image edit task: checks the request again, admits its
// working memory, decodes the input, runs the tool's engine, verifies the
// returned geometry against both canvases and stores the output lossless.
// expectedScope is 1 (single page) or 2 (document batch); expectedKind the
// operation kind the request must carry.
ImageEditExecutionResult runImageTool(const ImageEditExecutionRequest& request,
                                      const std::shared_ptr<doc::fileio::ImageAssetStore>& store, int expectedScope,
                                      int expectedKind);

} // namespace doc::app
