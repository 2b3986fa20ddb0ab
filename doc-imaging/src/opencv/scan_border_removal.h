#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace doc::imaging {

// How dark a region must be to count as border rather than page.
enum class BorderRemovalLevel : int {
    Adaptive = 0,
    Gentle = 1,
    Strong = 2,
};

struct ScanBorderRemovalResult {
    QImage image;
    // Where `image` lies in the source, in source pixels.
    QRect contentRect;
};

// Crops thin dark bands along the sides (each side pair at most `limits`
// pixels deep; a negative component means no limit) and repaints dark
// regions that reach the frame with paper texture, keeping those that look
// like content. An unchanged copy and the full rectangle when there is
// nothing to do; a null image and an empty rectangle when OpenCV fails.
// Deterministic: equal inputs give equal outputs.
// `level` is a BorderRemovalLevel value; unknown values act as Gentle.
ScanBorderRemovalResult removeScanBorder(const QImage& source, int level, QSize limits);

} // namespace doc::imaging
