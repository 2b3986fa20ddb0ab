#pragma once

#include <QImage>
#include <QRectF>

namespace doc::imaging {

// The part of a camera shot the orientation's text line check reads, both
// as RGB888: the page's box with a margin, clipped to the shot, at the
// shot's resolution (the lines' pieces are cut from it), and the same area
// of the shot reduced the way the detector reduces the whole shot (where
// the lines are found). The search area is cut on the detector's 32-pixel
// grid counted from every side of the reduced shot, so that the page's type
// meets the detector as it does in the whole shot, whichever way it is
// turned. Both null for an empty box.
struct ShotText {
    QImage page;
    QImage search;
};

ShotText shotText(const QImage& shot, const QRectF& pageBox);

} // namespace doc::imaging
