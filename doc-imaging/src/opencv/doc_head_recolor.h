#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace doc::imaging {

struct DocHeadRecolorOptions {
    int headKind = 0;      // 0 red head; any other value green head
    QRect region;          // image pixels; empty: whole page, automatic search
    QColor headColor;      // only the hue is used; invalid: the head's print colour
    QColor sealColor;      // only the hue is used; invalid: seal red
    int maxAnalysisSide = 2000;
};

struct DocHeadRecolorResult {
    // ARGB32; the input itself when nothing was found; null for a null
    // input or when the page could not be processed.
    QImage image;
    int headComponentCount = 0;
    int headLineCount = 0;
    int sealCount = 0;
};

// Pulls the ink of an official document's red (or green) head and of its
// red seals towards clean print hues, more saturated and darker against the
// local paper; every other pixel stays as it was.
DocHeadRecolorResult recolorDocHead(const QImage& image, const DocHeadRecolorOptions& options);

} // namespace doc::imaging
