#include "doc-app/document/page_recognition_pipeline.h"

#include <chrono>
#include <utility>

namespace doc::app {

namespace {

// How often a waiting writer asks whether the export was cancelled.
constexpr std::chrono::milliseconds kCancelPoll{40};

// Pages fetched beyond one per worker. Pages take unequal time: without a
// spare, a worker done with a short page waits until the writer has the
// longer page before it. The spare is fetched only once a worker waits for
// it: fetched ahead, its decoded raster (some 25 MB for a scan) sat beside
// the pages in flight for most of the export.
constexpr std::size_t kSparePages = 1;

const doc::convert::Status kCancelled = doc::convert::Status::cancelled();

} // namespace

PageRecognitionPipeline::PageRecognitionPipeline(const std::vector<doc::convert::DocumentConverter*>& converters,
                                                 std::size_t pageCount, Fetch fetch, Recognise recognise,
                                                 std::function<bool()> cancel)
    : pageCount_(pageCount)
    , workerCount_(std::max<std::size_t>(1, converters.size()))
    , ahead_(workerCount_ + kSparePages)
    , fetch_(std::move(fetch))
    , recognise_(std::move(recognise))
    , cancel_(std::move(cancel))
{
    workers_.reserve(converters.size());
    for (doc::convert::DocumentConverter* converter : converters) {
        workers_.emplace_back([this, converter] { work(converter); });
    }
}

PageRecognitionPipeline::~PageRecognitionPipeline()
{
    stop();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void PageRecognitionPipeline::stop()
{
    stopped_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    jobReady_.notify_all();
}

void PageRecognitionPipeline::work(doc::convert::DocumentConverter* converter)
{
    const std::function<bool()> stopped = [this] { return stopped_.load(); };
    const Post post = [this](std::function<void()> call) {
        std::lock_guard<std::mutex> lock(mutex_);
        posts_.push_back(std::move(call));
        pageDone_.notify_all();
    };
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stopping_ && jobs_.empty()) {
            // The writer fetches a spare page for a waiting worker.
            ++idle_;
            pageDone_.notify_all();
            jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
        }
        if (stopping_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();

        Done done;
        try {
            done.status = recognise_(*converter, job.index, std::move(job.page), stopped, post, &done.page);
        } catch (const std::exception& error) {
            done.status = {5, error.what()};
        }
        job.page = {};
        lock.lock();
        done_.emplace(job.index, std::move(done));
        pageDone_.notify_all();
    }
}

void PageRecognitionPipeline::fetchAhead(std::size_t index, std::size_t ahead)
{
    while (!fetchFailed_ && fetched_ < pageCount_ && fetched_ < index + ahead) {
        Job job;
        job.index = fetched_++;
        const doc::convert::Status status = fetch_(job.index, &job.page);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!status.ok()) {
            // Pages after a failed one are not asked for, as when the pages
            // are recognised one after another.
            fetchFailed_ = true;
            done_.emplace(job.index, Done{status, {}});
            pageDone_.notify_all();
            return;
        }
        jobs_.push_back(std::move(job));
        jobReady_.notify_one();
    }
}

void PageRecognitionPipeline::runPosts(std::unique_lock<std::mutex>& lock)
{
    while (!posts_.empty()) {
        std::function<void()> call = std::move(posts_.front());
        posts_.pop_front();
        lock.unlock();
        call();
        lock.lock();
    }
}

doc::convert::Status PageRecognitionPipeline::take(std::size_t index, doc::convert::PositionedTextPage* out)
{
    if (cancel_ && cancel_()) {
        stop();
        return kCancelled;
    }
    fetchAhead(index, workerCount_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (idle_ > 0 && jobs_.empty() && !fetchFailed_ && fetched_ < pageCount_ && fetched_ < index + ahead_) {
            lock.unlock();
            fetchAhead(index, fetched_ - index + 1);
            lock.lock();
            continue;
        }
        // Progress of this page was posted before its result, so it is
        // shown before the page is written.
        runPosts(lock);
        const auto found = done_.find(index);
        if (found != done_.end()) {
            Done done = std::move(found->second);
            done_.erase(found);
            lock.unlock();
            if (!done.status.ok()) {
                stop();
                return done.status;
            }
            *out = std::move(done.page);
            return done.status;
        }
        if (index >= fetched_) {
            // Not fetched: a page before it failed to arrive.
            lock.unlock();
            stop();
            return {1, "page was not fetched"};
        }
        pageDone_.wait_for(lock, kCancelPoll);
        if (cancel_) {
            lock.unlock();
            const bool cancelled = cancel_();
            if (cancelled) {
                stop();
                return kCancelled;
            }
            lock.lock();
        }
    }
}

} // namespace doc::app
