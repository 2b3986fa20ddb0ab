/*
 * Carries the probe's protocol: replies and scan events go out on a private stream, and cancel
 * requests come in on standard input. The watcher thread and the event writer share one atomic
 * cancel flag, which the writer also raises when a page cannot be delivered. Each message is
 * flushed as soon as it is written, so the reader is not left waiting on a buffer.
 */
#include "scanner-probe/scanner_probe_channel.h"

#include "scanner-probe/scanner_probe_wire.h"

#include <QWidget>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace doc::probe {

using namespace doc::integration;

std::FILE* openProbeOutputChannel()
{
    // Text still buffered here would otherwise come out after the redirection and land on standard
    // error.
    std::fflush(stdout);
    const int duplicate = ::dup(STDOUT_FILENO);
    if (duplicate < 0) {
        return nullptr;
    }
    // The protocol descriptor must not leak into anything the probe starts.
    ::fcntl(duplicate, F_SETFD, FD_CLOEXEC);
    // From here the stream owns the descriptor, so the later failure path closes only the stream.
    // The caller must fclose() what it gets.
    std::FILE* stream = ::fdopen(duplicate, "wb");
    if (stream == nullptr) {
        ::close(duplicate);
        return nullptr;
    }
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

int writeProbeReply(const ScannerProbeReply& reply, std::FILE* stream)
{
    const QByteArray bytes = encodeProbeReply(reply);
    if (bytes.size() > kMaxProbeReplyBytes) {
        return 3;
    }
    // A short write and a failed flush count alike, because buffered bytes may fail only at the
    // flush.
    const std::size_t written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    const bool flushed = std::fflush(stream) == 0;
    return written == static_cast<std::size_t>(bytes.size()) && flushed ? 0 : 4;
}

bool writeScanEvent(const TwainScanEvent& event, std::FILE* stream)
{
    QByteArray line = encodeScanEvent(event);
    // The test is >= because the newline is still to come: a line one byte under the limit fills
    // it exactly. An event that encodes to nothing is also refused.
    if (line.isEmpty() || line.size() >= kMaxScanEventLineBytes) {
        return false;
    }
    line.append('\n');
    const std::size_t written = std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
    const bool flushed = std::fflush(stream) == 0;
    return written == static_cast<std::size_t>(line.size()) && flushed;
}

// Bytes are kept between calls, so "can" followed by "cel\n" returns true on the second call.
// Every complete line in the buffer is consumed, even after a match.
bool CancelLineReader::feed(const char* bytes, qsizetype size)
{
    bool cancel = false;
    buffer_.append(bytes, size);
    qsizetype end = 0;
    while ((end = buffer_.indexOf('\n')) >= 0) {
        if (buffer_.left(end).trimmed() == "cancel") {
            cancel = true;
        }
        buffer_.remove(0, end + 1);
    }
    // Only an unfinished line is left at this point; dropping it keeps input without newlines from
    // growing the buffer.
    if (buffer_.size() > 1024) {
        buffer_.clear();
    }
    return cancel;
}

StdinCancelWatcher::StdinCancelWatcher(std::shared_ptr<std::atomic<bool>> cancel, int descriptor)
    : cancel_(std::move(cancel))
{
    // The thread uses stop_ through this, so the object must not go away before the join in
    // stop(). The flag is captured as its own shared copy.
    thread_ = std::thread([this, descriptor, flag = cancel_] {
        CancelLineReader reader;
        bool open = descriptor >= 0;
        while (!stop_.load()) {
            pollfd entry{descriptor, POLLIN, 0};
            // Waiting in poll for at most 20 ms plays the part of the
            // peek-then-sleep loop; a closed pipe is polled no more.
            if (!open || ::poll(&entry, 1, 20) <= 0 || (entry.revents & POLLIN) == 0) {
                // When data and a hang-up arrive together, POLLIN leads to the read below first,
                // so a last "cancel" is not lost.
                if (open && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                    open = false;
                }
                if (!open) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                continue;
            }
            char chunk[128];
            const ssize_t read = ::read(descriptor, chunk, sizeof(chunk));
            if (read <= 0) {
                // Zero bytes means end of input and ends polling; a negative result is an error,
                // after which the descriptor is polled again.
                open = read < 0;
                continue;
            }
            if (reader.feed(chunk, read)) {
                flag->store(true);
            }
        }
    });
}

StdinCancelWatcher::~StdinCancelWatcher()
{
    stop();
}

// Can be called twice: after the first join the thread is no longer joinable. The destructor
// relies on this, and destroying a joinable std::thread would end the process.
void StdinCancelWatcher::stop()
{
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
    cancel_.reset();
}

ScanEventWriter::ScanEventWriter(std::FILE* stream, std::shared_ptr<std::atomic<bool>> cancel, QWidget* hostWindow)
    : stream_(stream)
    , cancel_(std::move(cancel))
    , hostWindow_(hostWindow)
{
}

// Leaves channelGood_ alone; the handlers record the result themselves, and a direct caller must
// check it.
bool ScanEventWriter::write(const TwainScanEvent& event)
{
    return writeScanEvent(event, stream_);
}

void ScanEventWriter::handleScanError(const QString& error)
{
    if (!channelGood_) {
        return;
    }
    TwainScanEvent event;
    event.type = TwainScanEventType::Error;
    event.error = error;
    channelGood_ = write(event);
}

// page.file must be set, since it is dereferenced once the event has been written.
void ScanEventWriter::handlePageScanned(const ScannerPageDescriptor& page)
{
    if (!channelGood_) {
        return;
    }
    TwainScanEvent event;
    event.type = TwainScanEventType::Page;
    event.page = page;
    if (write(event)) {
        // From the event on the file is the desktop program's.
        page.file->handedOver.store(true);
        return;
    }
    // The page stays on this side because handedOver was not set, and raising the flag asks the
    // scan to stop rather than produce pages nobody receives.
    channelGood_ = false;
    cancel_->store(true);
}

void ScanEventWriter::handleSessionPhase(const QString& phase)
{
    if (hostWindow_ != nullptr) {
        hostWindow_->hide();
    }
    // Ready goes out once, ahead of the first status. The && below keeps an earlier channel
    // failure from being forgotten.
    if (!readyWritten_) {
        TwainScanEvent ready;
        ready.type = TwainScanEventType::Ready;
        readyWritten_ = write(ready);
        channelGood_ = channelGood_ && readyWritten_;
    }
    if (channelGood_) {
        TwainScanEvent status;
        status.type = TwainScanEventType::Status;
        status.phase = phase;
        channelGood_ = write(status);
    }
}

} // namespace doc::probe
