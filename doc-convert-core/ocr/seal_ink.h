#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace doc::convert {

// A round or oval seal stamped on a page: the ellipse its outer ring draws
// (page pixels, axes parallel to the page's).
struct SealRing {
    double centreX = 0.0;
    double centreY = 0.0;
    double radiusX = 0.0;
    double radiusY = 0.0;
};

// How far a point lies from a seal's centre, in its ring's radii (1 on the
// ellipse), and the farthest corner of a box (x, y, width, height) so.
double ringRadius(const SealRing& ring, double x, double y);
double farthestCorner(const SealRing& ring, double x, double y, double width, double height);

// The seals of a page: rings of red or orange ink, closed all round, with
// nothing but their own text inside near the centre, half an inch across at
// least at `dpi` (when known, above 0). A form's coloured rules and boxes,
// its red labels and filled marks are not rings, nor is a label's
// character drawn as a box ("日", "申") on a crop of a few lines. Empty for
// a page without colour. `rgb` is R, G, B bytes.
std::vector<SealRing> findSealRings(const cv::Mat& rgb, double dpi);

// Seals stamped in black, or red ones a grey scan turned grey: closed rings
// of dark ink as above, half an inch across at least at `dpi`, holding ink
// of their own inside. Printed text cannot be told from a grey stamp by its
// colour, so their ink is not painted out; what lies inside a ring is the
// seal's own text.
std::vector<SealRing> findDarkSealRings(const cv::Mat& rgb, double dpi);

// A stamp's ink as its ring shows it: each channel's level a pixel of the
// stamp is no darker than (a little under the ring's, the stamp pressed
// harder), and the paper round the seal. None when the ring shows too
// little red ink to tell.
struct SealInk {
    std::array<int, 3> least{};
    std::array<uint8_t, 3> paper{255, 255, 255};
    // The green level of the stamp's solid ink, and how far its blue stands
    // above its green there (below it when negative): a crimson stamp's
    // hue, which a label printed in another red does not share.
    int solid = 0;
    int tint = 0;
    double tintSpread = 0.0;
};
std::optional<SealInk> sealInkOf(const cv::Mat& rgb, const SealRing& seal);

// Paints out the ink of each seal inside its ring, the ring with it: every
// pixel no darker than the ring's own ink in each channel, and red as the
// ring is, becomes the paper round the seal. The page's text under a seal
// stays, since text is darker than the stamp in at least one channel even
// when red (stamp ink is thin and multiplies with what it covers), so the
// recogniser no longer reads the seal's number into the line it sits on.
void eraseSealInk(cv::Mat& rgb, const std::vector<SealRing>& seals);

// The same for one seal whose ink (sealInkOf) is known already.
void eraseSealInk(cv::Mat& rgb, const SealRing& seal, const SealInk& ink);

} // namespace doc::convert
