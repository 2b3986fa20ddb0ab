#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/positioned_text.h"
#include "doc-convert-core/core/status.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace doc::convert {
class DocumentConverter;
}

namespace doc::app {

// Recognises the pages of one output on several threads, each with a
// converter of its own, while the writer takes the pages in order on the
// calling thread. Pages are fetched on the calling thread too, in order: one
// per worker from the page the writer waits for, and one more while a worker
// waits for it. Memory stays bounded and the page source needs no locking.
// A page's recognition depends on that page alone, so the output is the
// same whatever the number of workers.
class PageRecognitionPipeline {
public:
    // Queues a call to run on the calling thread (progress reports).
    using Post = std::function<void(std::function<void()>)>;
    // Calling thread, in increasing order.
    using Fetch = std::function<doc::convert::Status(std::size_t index, doc::convert::PageImage* page)>;
    // Worker thread. `stopped` turns true once the writer gave up (cancel or
    // a failure); the conversion polls it between its stages.
    using Recognise = std::function<doc::convert::Status(
        doc::convert::DocumentConverter& converter, std::size_t index, doc::convert::PageImage page,
        const std::function<bool()>& stopped, const Post& post, doc::convert::PositionedTextPage* out)>;

    PageRecognitionPipeline(const std::vector<doc::convert::DocumentConverter*>& converters, std::size_t pageCount,
                            Fetch fetch, Recognise recognise, std::function<bool()> cancel);
    // Stops the workers and waits for them; pages not yet taken are dropped.
    ~PageRecognitionPipeline();
    PageRecognitionPipeline(const PageRecognitionPipeline&) = delete;
    PageRecognitionPipeline& operator=(const PageRecognitionPipeline&) = delete;

    // Calling thread, indexes in increasing order: the recognised page
    // `index`, or the status that ended it. Runs queued posts while waiting.
    doc::convert::Status take(std::size_t index, doc::convert::PositionedTextPage* out);

private:
    struct Job {
        std::size_t index = 0;
        doc::convert::PageImage page;
    };
    struct Done {
        doc::convert::Status status;
        doc::convert::PositionedTextPage page;
    };

    void work(doc::convert::DocumentConverter* converter);
    // Fetches pages until `ahead` from `index` on are fetched.
    void fetchAhead(std::size_t index, std::size_t ahead);
    void runPosts(std::unique_lock<std::mutex>& lock);
    void stop();

    const std::size_t pageCount_;
    const std::size_t workerCount_;
    const std::size_t ahead_;
    Fetch fetch_;
    Recognise recognise_;
    std::function<bool()> cancel_;

    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable pageDone_;
    std::deque<Job> jobs_;
    std::map<std::size_t, Done> done_;
    std::deque<std::function<void()>> posts_;
    bool stopping_ = false;
    // Workers waiting for a page.
    std::size_t idle_ = 0;
    std::atomic<bool> stopped_{false};
    // Calling thread only.
    std::size_t fetched_ = 0;
    bool fetchFailed_ = false;
    std::vector<std::thread> workers_;
};

} // namespace doc::app
