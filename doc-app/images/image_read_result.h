#pragma once

#include "doc-integration/resources/image_pixel_lease.h"

#include <QImage>
#include <QString>

#include <memory>

namespace doc::app {

// The answer of every image read: pixels charged to the governor for as
// long as somebody holds them, and the error (which may be set beside
// pixels).
struct ImageReadResult {
    std::shared_ptr<doc::integration::ImagePixelLease> pixels;
    // For a thumbnail: its file in the disk cache, when that file exists.
    QString cachePath;
    QString error;

    QImage image() const { return pixels ? pixels->image : QImage(); }
};

} // namespace doc::app
