#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace doc::fileio {

// Pixel memory for decoded pages, handed back when the last copy of a page
// image goes away and handed out again for the next page of that size.
// Pages are tens of megabytes; memory fresh from the system costs a page
// fault per 4 KiB on first touch, which is more than decoding the page, so
// reading a document's pages one after another should reuse the memory of
// pages already finished with.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    // At most `maxIdleBuffers` buffers, together at most `maxIdleBytes`, are
    // kept while nobody uses them.
    PixelBufferPool(int maxIdleBuffers, std::size_t maxIdleBytes);
    ~PixelBufferPool();
    PixelBufferPool(const PixelBufferPool&) = delete;
    PixelBufferPool& operator=(const PixelBufferPool&) = delete;

    // A blank image of that size and format over pooled memory, its pixels
    // undefined; a null image when the format leaves padding at the end of
    // its lines (stale padding could show in the image's bytes) or memory
    // is short. The image may be copied and kept as long as anyone likes.
    QImage image(QSize size, QImage::Format format);

    std::size_t idleBytes() const;

private:
    struct Buffer {
        uchar* data = nullptr;
        std::size_t bytes = 0;
    };
    struct Ticket;
    static void giveBack(void* ticket);
    void keep(Buffer buffer);

    const int maxIdleBuffers_;
    const std::size_t maxIdleBytes_;
    mutable std::mutex mutex_;
    std::vector<Buffer> idle_; // oldest first
    std::size_t idleBytes_ = 0;
};

} // namespace doc::fileio
