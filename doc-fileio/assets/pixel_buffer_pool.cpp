/*
 * Hands out images over malloc memory and keeps that memory for later images of equal byte size.
 * Each image carries a ticket, which Qt passes to giveBack when the last copy goes; keep then
 * files the buffer as idle and trims the oldest. Tickets hold the pool weakly, so images may
 * outlive it, but buffers return only to a pool owned by a shared_ptr. The mutex guards the idle
 * list and its byte total.
 */
#include "doc-fileio/assets/pixel_buffer_pool.h"

#include <cstdlib>
#include <new>

namespace doc::fileio {

struct PixelBufferPool::Ticket {
    std::weak_ptr<PixelBufferPool> pool;
    Buffer buffer;
};

PixelBufferPool::PixelBufferPool(int maxIdleBuffers, std::size_t maxIdleBytes)
    : maxIdleBuffers_(std::max(0, maxIdleBuffers))
    , maxIdleBytes_(maxIdleBytes)
{
}

PixelBufferPool::~PixelBufferPool()
{
    for (const Buffer& buffer : idle_) {
        std::free(buffer.data);
    }
}

QImage PixelBufferPool::image(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid || format == QImage::Format_Mono
        || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8) {
        return {};
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 lineBytes = qint64(size.width()) * depth / 8;
    // Lines must fill whole 4-byte units: at 24 bits, width 100 gives 300 bytes and passes, width
    // 101 gives 303 and is refused.
    if (depth % 8 != 0 || lineBytes % 4 != 0) {
        return {};
    }
    const std::size_t bytes = static_cast<std::size_t>(lineBytes) * static_cast<std::size_t>(size.height());

    Buffer buffer;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = idle_.end(); it != idle_.begin();) {
            --it;
            if (it->bytes == bytes) {
                buffer = *it;
                idle_.erase(it);
                idleBytes_ -= bytes;
                break;
            }
        }
    }
    if (buffer.data == nullptr) {
        buffer.data = static_cast<uchar*>(std::malloc(bytes));
        buffer.bytes = bytes;
        if (buffer.data == nullptr) {
            return {};
        }
    }
    auto* ticket = new (std::nothrow) Ticket{weak_from_this(), buffer};
    if (ticket == nullptr) {
        std::free(buffer.data);
        return {};
    }
    QImage image(buffer.data, size.width(), size.height(), static_cast<qsizetype>(lineBytes), format, &giveBack,
                 ticket);
    // No image will give the ticket back later, so it is redeemed here.
    if (image.isNull()) {
        giveBack(ticket);
    }
    return image;
}

std::size_t PixelBufferPool::idleBytes() const
{
    const std::lock_guard lock(mutex_);
    return idleBytes_;
}

void PixelBufferPool::giveBack(void* info)
{
    const std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(info));
    if (const auto pool = ticket->pool.lock()) {
        pool->keep(ticket->buffer);
    } else {
        std::free(ticket->buffer.data);
    }
}

void PixelBufferPool::keep(Buffer buffer)
{
    // Collected under the lock and freed after it, so other threads wait less.
    std::vector<uchar*> dropped;
    {
        const std::lock_guard lock(mutex_);
        // Added before trimming, so a buffer above the byte limit pushes out all the others and
        // then itself.
        idle_.push_back(buffer);
        idleBytes_ += buffer.bytes;
        // The oldest go first: the newest most likely has the size of the
        // pages still to come.
        while (!idle_.empty() && (static_cast<int>(idle_.size()) > maxIdleBuffers_ || idleBytes_ > maxIdleBytes_)) {
            dropped.push_back(idle_.front().data);
            idleBytes_ -= idle_.front().bytes;
            idle_.erase(idle_.begin());
        }
    }
    for (uchar* data : dropped) {
        std::free(data);
    }
}

} // namespace doc::fileio
