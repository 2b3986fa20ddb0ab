/*
 * Stands in for the image executor in controller tests and builds the results it would return.
 * Submissions wait in queues; a test takes one out, makes a result with the helper functions and
 * passes it to the stored callback, which drives the controller on. Successful results carry a
 * store reference together with the lease that owns it, so the output lives as long as somebody
 * keeps that lease. Reports gathers what the controller then announces.
 */
#pragma once

#include "doc-app/executors/image_edit_execution.h"
#include "doc-app/tests/workspace_test_support.h"
#include "doc-fileio/assets/image_asset_lease.h"

#include <deque>
#include <stdexcept>

namespace controller_test {

using namespace workspace_test;
using doc::app::DocumentBatchPageExecutionRequest;
using doc::app::DocumentBatchPageExecutionResult;
using doc::app::ImageEditExecutionRequest;
using doc::app::ImageEditExecutionResult;
using doc::app::ImageEditExecutionStatus;
using doc::imaging::GeometryMapping;
using doc::imaging::MappedImageAsset;

// An image executor that keeps every submission until the test answers it,
// so the order of results is the test's to choose.
class ManualImageExecutor : public doc::app::IImageEditExecutor, public doc::app::IDocumentBatchExecutor {
public:
    struct Edit {
        ImageEditExecutionRequest request;
        std::function<void(ImageEditExecutionResult)> callback;
    };
    struct Page {
        DocumentBatchPageExecutionRequest request;
        std::function<void(DocumentBatchPageExecutionResult)> callback;
    };

    std::deque<Edit> edits;
    std::deque<Page> pages;
    // Affects submit() only: the exception leaves before anything is queued, so the callback of
    // that edit is never called.
    bool throwOnSubmit = false;
    // Answers every batch page at once, as a stopped executor does.
    std::function<DocumentBatchPageExecutionResult(const DocumentBatchPageExecutionRequest&)> answerPagesAtOnce;

    void submit(const ImageEditExecutionRequest& request, std::function<void(ImageEditExecutionResult)> callback) override
    {
        if (throwOnSubmit) {
            throw std::runtime_error("执行器不可用");
        }
        edits.push_back({request, std::move(callback)});
    }
    void submitPage(const DocumentBatchPageExecutionRequest& request,
                    std::function<void(DocumentBatchPageExecutionResult)> callback) override
    {
        // The callback runs inside submitPage(), before it returns, so the caller sees the result
        // while still submitting. Nothing is queued then.
        if (answerPagesAtOnce) {
            callback(answerPagesAtOnce(request));
            return;
        }
        pages.push_back({request, std::move(callback)});
    }

    // Hands out the oldest edit and removes it first, so its callback may submit again without
    // disturbing the entry. Something must be queued, as EXPECT_FALSE reports an empty queue but
    // does not stop.
    Edit takeEdit()
    {
        EXPECT_FALSE(edits.empty());
        Edit edit = std::move(edits.front());
        edits.pop_front();
        return edit;
    }
    Page takePage()
    {
        EXPECT_FALSE(pages.empty());
        Page page = std::move(pages.front());
        pages.pop_front();
        return page;
    }
};

// Stores an output image the way the executor does and hands it over under
// a lease that holds its only reference.
inline MappedImageAsset storeOutput(doc::fileio::ImageAssetStore& store, const QImage& image, const GeometryMapping& mapping,
                                    std::unique_ptr<doc::fileio::ImageAssetLease>* lease, int dpi = 300)
{
    doc::fileio::ImageAssetMetadata metadata;
    metadata.dpi = dpi;
    // The put supplies the one reference that the lease adopts below; whatever lease the pointer
    // held before is replaced. The pointer must not be null.
    const doc::fileio::ImageAssetPutResult put = store.put(image, metadata);
    EXPECT_TRUE(put.isOk()) << put.error.toStdString();
    *lease = doc::fileio::ImageAssetLease::adoptFromStore(store, put.ref);
    return {put.ref, mapping};
}

inline ImageEditExecutionResult succeeded(doc::fileio::ImageAssetStore& store, const QImage& image,
                                          const GeometryMapping& mapping, int dpi = 300)
{
    ImageEditExecutionResult result;
    result.status = ImageEditExecutionStatus::Succeeded;
    result.output = storeOutput(store, image, mapping, &result.outputLease, dpi);
    // The height follows the aspect ratio: an image of 1000 x 500 gets a thumbnail of 200 x 100.
    result.thumbnail = image.scaledToWidth(200);
    return result;
}

inline ImageEditExecutionResult failedResult(const QString& error)
{
    ImageEditExecutionResult result;
    result.status = ImageEditExecutionStatus::Failed;
    result.error = error;
    return result;
}

// Unlike succeeded(), sets no thumbnail and stores at the default 300 dpi.
inline DocumentBatchPageExecutionResult pageSucceeded(doc::fileio::ImageAssetStore& store, const QImage& image,
                                                      const GeometryMapping& mapping)
{
    DocumentBatchPageExecutionResult result;
    result.status = ImageEditExecutionStatus::Succeeded;
    result.output = storeOutput(store, image, mapping, &result.outputLease);
    return result;
}

// Collects what a controller reports through a callback.
template <typename Outcome>
struct Reports {
    QList<Outcome> received;

    // The function captures this, so the Reports object must stay in place and outlive whoever
    // holds the callback.
    std::function<void(Outcome)> callback()
    {
        return [this](Outcome outcome) { received.append(std::move(outcome)); };
    }
    // Needs at least one report; the reference may dangle once another arrives.
    const Outcome& last() const { return received.last(); }
    qsizetype count() const { return received.size(); }
};

} // namespace controller_test
