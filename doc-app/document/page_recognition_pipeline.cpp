#include "doc-app/document/page_recognition_pipeline.h"

#include <chrono>
#include <utility>

namespace doc::app {

namespace {

// How often a waiting writer asks whether the export was cancelled.
constexpr std::chrono::milliseconds kCancelPoll{40};

// Pages fetched beyond one per worker. Each spare holds a decoded page (a
// scan's raster is some 25 MB) for as long as the export runs, and with every
// page using all the cores a worker that finished early costs little: none.
// Measured on a 36-page scan on 4 cores, a spare saved no time.
constexpr std::size_t kSparePages = 0;

const doc::convert::Status kCancelled = doc::convert::Status::cancelled();

} // namespace

PageRecognitionPipeline::PageRecognitionPipeline(const std::vector<doc::convert::DocumentConverter*>& converters,
                                                 std::size_t pageCount, Fetch fetch, Recognise recognise,
                                                 std::function<bool()> cancel)
    : pageCount_(pageCount)
    , ahead_(std::max<std::size_t>(1, converters.size()) + kSparePages)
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
        jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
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

void PageRecognitionPipeline::fetchAhead(std::size_t index)
{
    while (!fetchFailed_ && fetched_ < pageCount_ && fetched_ < index + ahead_) {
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
    fetchAhead(index);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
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
