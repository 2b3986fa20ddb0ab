#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/ocr/seal_ink.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace doc::convert {

// The ink of a seal cut out of the page: a tight box and an RGBA picture in
// which everything but the ink is transparent.
struct SealForeground {
    PageImage image;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double confidence = 0.0;
    double inkRatio = 0.0;
};

// An independent RGB copy of a rectangle of the page. Empty for an unusable
// page, an unknown format, a rectangle outside the page or a pixel buffer
// shorter than its stated size and row length says.
cv::Mat pageRegionToRgbMat(const PageImage& page, const cv::Rect& rect);
// Saturated, coloured ink, grown a little to close the strokes.
cv::Mat coloredInkMask(const cv::Mat& rgb);
// Dark, unsaturated ink (printed text).
cv::Mat darkInkMask(const cv::Mat& rgb);
// Whether the overlap of the two boxes holds seal ink rather than text.
bool isSealInk(const PageImage& page, const Box& a, const Box& b);
// The seal ink inside the box; the empty result when none is found.
SealForeground extractSealForeground(const PageImage& page, const Box& box);

// Whether a seal region's box holds what a stamp leaves: the centre of one
// of the page's `rings` (found over the whole page), or the closed frame of
// a square seal with its own ink inside. Coloured print the layout took for
// a stamp, such as an invoice's red title and labels, holds neither.
bool holdsSealOutline(const PageImage& page, const Box& box, const std::vector<SealRing>& rings);

// Whether a text line box lies under a visual object: mostly inside it, or
// half inside and centred in an object much taller than the line. A seal
// covers the line only where their overlap holds seal ink, so text printed
// beside a stamp keeps its lines.
bool isLineCoveredByVisual(const VisualObject& object, const PageImage& page, const Box& line);

// A paragraph read off a picture: every line covered by some visual object,
// or a paragraph the layout put in a seal region lying on a seal. A line
// with print out past one of the seal's `rings` (the page's, when at hand)
// is the page's, whatever its ink: the label the seal is stamped on
// ("销售方：（章）", printed in the stamp's red) starts outside the ring,
// where none of a seal's own ink lies.
bool isParagraphCoveredByVisual(const std::vector<VisualObject>& objects, const PageImage& page,
                                const Paragraph& paragraph, const std::vector<SealRing>& rings = {});

// A small figure cut out of the text that lies on a seal: a fragment of the
// stamp, already shown by the seal's own picture.
bool isMarkOnSeal(const std::vector<VisualObject>& objects, const PageImage& page, const VisualObject& candidate);

// The seal rings of one page, each kind looked for once, when first asked:
// the steps of a page's analysis ask for them in turn, and a search over a
// whole page costs tens of milliseconds. The page must outlive it.
class PageSealRings {
public:
    explicit PageSealRings(const PageImage& page)
        : m_page(page)
    {
    }

    // Rings in a seal's red.
    const std::vector<SealRing>& red();
    // Rings of a seal in dark ink or turned grey by a grey scan.
    const std::vector<SealRing>& dark();
    // The page's seals: its red rings, or its dark ones when it has none.
    const std::vector<SealRing>& any() { return red().empty() ? dark() : red(); }
    // Whether the page has pixels to look in (known once red() was asked).
    bool readable() const { return m_readable; }

private:
    const PageImage& m_page;
    bool m_readable = false;
    std::optional<std::vector<SealRing>> m_red;
    std::optional<std::vector<SealRing>> m_dark;
};

// The page with the ink of its red seals painted out (eraseSealInk), for
// reading its regions: a region's crop holds only part of a ring, where the
// engine finds no seal to paint out, and the seal's number and name were
// read into the lines it is stamped on. None when the page has no red seal.
std::optional<PageImage> withoutSealInk(const PageImage& page, PageSealRings& seals);

// The seal whose ring holds the box (page pixels), or -1: its centre well
// inside the ring and the whole box within the ring's bounds (the box of
// the words set round a ring reaches past the circle at its corners).
int sealHolding(const std::vector<SealRing>& rings, const Box& box);

// Where the seals' rings hold print under the stamp (ink darker than the
// stamp's, as stampedBySeals tells it): 255 in
// each cell of a grid of `size` cells `cell` pixels square from the page's
// top left that holds such a pixel within a ring, 0 elsewhere.
cv::Mat printedUnderSeals(const PageImage& page, const std::vector<SealRing>& rings, int cell, cv::Size size);

// Which of the boxes inside a seal's ring (`sealOf`, from sealHolding) are
// the stamp's own ink: most of their ink goes when the seal's ink is
// painted out as it is before lines are read, or half of it is red, and
// little of it is print under the stamp: darker than the stamp's ink where
// a red stamp is light, or clearly darker in any channel. The
// name signed under a red seal, in black or blue, stays, and so does a
// form's label printed in red under it; so does everything inside a grey
// one, whose text is told apart once read.
std::vector<bool> stampedBySeals(const PageImage& page, const std::vector<SealRing>& rings,
                                 const std::vector<Box>& boxes, const std::vector<int>& sealOf);

} // namespace doc::convert
