#pragma once

#include "doc-integration/resources/image_resource_kind.h"
#include "doc-integration/resources/system_resource_probe.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace doc::integration {

// The process-wide account of decoded-image memory. Decodes and processing
// or output estimates wait here, first come first served, until the budgets,
// the process's own memory and the machine's free memory allow them; images
// that already exist are only charged.
class ImageResourceGovernor {
public:
    struct State;

    // A reservation; destroying the last owner gives the bytes back.
    class Lease {
    public:
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        ImageResourceKind kind() const { return static_cast<ImageResourceKind>(kind_); }
        quint64 bytes() const { return bytes_; }

    private:
        friend class ImageResourceGovernor;
        Lease(std::shared_ptr<State> state, int kind, quint64 bytes);

        std::shared_ptr<State> state_;
        int kind_;
        quint64 bytes_;
        bool active_ = false;
    };

    static constexpr quint64 kDecodeBudget = 268'435'456ULL;
    static constexpr quint64 kProcessingBudget = 1'932'525'568ULL;

    // A governor over its own probe; the program uses instance().
    explicit ImageResourceGovernor(std::shared_ptr<SystemResourceSampler> sampler);
    ~ImageResourceGovernor();

    static std::shared_ptr<ImageResourceGovernor> instance();

    // Blocks until admitted; empty when `cancelled` answers true, and at
    // once for kind none. Called from worker threads only.
    std::shared_ptr<Lease> acquire(ImageResourceKind kind, quint64 bytes, std::function<bool()> cancelled = {});
    // One admission attempt, never waiting for anything but the lock.
    std::shared_ptr<Lease> tryAdmit(ImageResourceKind kind, quint64 bytes);
    // Charges an existing image without admission; shallow copies of one
    // image share one lease.
    std::shared_ptr<Lease> leaseImage(const QImage& image, ImageResourceKind kind);

    static quint64 estimateImageBytes(const QSize& size, int bytesPerPixel);
    static quint64 estimateProcessingBytes(const QSize& size);

    QString perfSnapshotJson();

private:
    void sampleProcessIfDue();

    std::shared_ptr<State> state_;
};

} // namespace doc::integration
