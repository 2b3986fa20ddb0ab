#pragma once

#include <QImage>
#include <QList>
#include <QRect>

namespace doc::imaging {

// Hole sizes in pixels and the page edges to search.
struct PunchHoleFillSettings {
    int minDiameter = 8;  // below 3 acts as 2
    int maxDiameter = 60; // below the effective minimum acts as that minimum
    bool left = true;
    bool right = true;
    bool top = false;
    bool bottom = false;
};

struct PunchHoleFillResult {
    // The filled page; the source itself when nothing was filled; null for
    // a null source or when the image could not be processed.
    QImage image;
    // Bounding box in source pixels of every accepted hole, in the order
    // found (a corner hole searched from two edges is listed twice).
    QList<QRect> holes;
};

// Finds dark, roughly round blobs of the given size in bands along the
// selected edges, inpaints them and gives the patch some paper texture.
// Deterministic: equal inputs give equal outputs.
PunchHoleFillResult fillPunchHoles(const QImage& source, const PunchHoleFillSettings& settings);

} // namespace doc::imaging
