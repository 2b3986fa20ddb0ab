#pragma once

#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::app {

class EditWorkspace;
class IImageEditExecutor;

using doc::domain::ImageAssetRef;
using doc::domain::ToolInvocation;
using doc::imaging::MappedImageAsset;

struct ImageEditRequest {
    ToolInvocation invocation;
    // The label of the history step an apply creates; blank gives "图像编辑".
    QString historyName;
};

struct ImageEditJob {
    quint64 requestId = 0;
    OperationContext operation;

    bool isValid() const;
};

enum class ImageEditOutcomeKind : int {
    PreviewReady = 0,
    Applied = 1,
    Unchanged = 2,
    Cancelled = 3,
    Failed = 4,
};

// The one report of a preview, apply or refused request.
struct ImageEditOutcome {
    quint64 requestId = 0;
    OperationContext operation;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    ImageEditOutcomeKind kind = ImageEditOutcomeKind::Failed;
    QString historyName;
    std::optional<MappedImageAsset> result;
    QString message;
    // Applies: the new page image 200 pixels wide.
    QImage thumbnail;
};

enum class ImagePreviewState : int {
    Idle = 0,
    Running = 1,
    Ready = 2,
    Cancelled = 3,
    Failed = 4,
};

// What the facade shows and fetches of the newest preview request.
struct ImageEditStatus {
    ImagePreviewState state = ImagePreviewState::Idle;
    quint64 previewId = 0;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    std::optional<ToolInvocation> invocation;
    bool waiting = false;
    // Present only when Ready; its asset stays in the store meanwhile.
    std::optional<MappedImageAsset> result;
    QString message;
};

struct SelectionCommitResult {
    bool accepted = false;
    bool changed = false;
    ImageAssetRef asset;
    QImage thumbnail;
    QString error;
};

// Runs image tools on one page: previews, of which at most one runs and one
// waits, and applies, which commit the new page image as one undoable step
// only while the page still shows the image the tool read. Every request
// that gets an id is reported once through its callback, unless the
// controller is destroyed first. GUI thread only.
class ImageEditController {
public:
    using Callback = std::function<void(ImageEditOutcome)>;

    ImageEditController(EditWorkspace& workspace, OperationRegistry& registry, doc::fileio::ImageAssetStore& store,
                        IImageEditExecutor& executor);
    ~ImageEditController();

    ImageEditController(const ImageEditController&) = delete;
    ImageEditController& operator=(const ImageEditController&) = delete;

    quint64 requestPreview(const PageId& pageId, const ImageEditRequest& request, Callback callback);
    ImageEditJob apply(const PageId& pageId, const ImageEditRequest& request, Callback callback);
    SelectionCommitResult commitSelectionResult(const PageId& pageId, quint64 imageRevision, const QImage& image,
                                                const QString& historyName);
    bool cancelPreview();
    ImageEditStatus status() const;

    class State;

private:
    std::shared_ptr<State> state_;
};

} // namespace doc::app
