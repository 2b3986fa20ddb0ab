#include "doc-convert-core/ocr/seal_ink.h"

#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace doc::convert {

namespace {

constexpr int kRedLevel = 110;         // least red channel of seal ink
constexpr int kRedExcess = 36;         // red over the other channels
constexpr double kLongSide = 1100.0;   // the rings are looked for on a copy this long at most
constexpr int kSmallestRing = 16;      // pixels of that copy across a ring, at least
constexpr double kWidestOval = 1.8;    // longer over shorter axis
constexpr double kRuleLength = 0.07;   // straight runs this share of the page long are rules
constexpr int kRuleGap = 9;            // widest gap a rule crossing a ring leaves in it
constexpr int kLean = 12;              // a rule runs at least this many times further along than across
constexpr double kBandInner = 0.7;     // the ring's band, in radii of its outer edge
constexpr double kBandOuter = 1.08;
constexpr double kBandShare = 0.55;    // share of the ring's ink in its band (the rest its own text)
constexpr double kFilledShare = 0.35;  // most ink of a ring, as a share of its ellipse's area
constexpr int kAngles = 48;            // bins round the ring
constexpr int kClosedAngles = 40;      // bins the ring's ink must reach
constexpr double kInkPercentile = 0.2; // the ring's ink level among its pixels
constexpr double kEraseRadius = 1.05;
constexpr double kDarkInk = 0.75;          // a dark ring's ink, as a share of the paper's level
constexpr double kSmallestSeal = 0.5;      // inches across a seal at least
constexpr double kHeldText = 0.6;          // the inside of a ring, in its radii
constexpr double kHeldShare = 0.03;        // least ink there, as a share of it

bool redInk(const uint8_t* p)
{
    return p[0] >= kRedLevel && p[0] - std::max(p[1], p[2]) >= kRedExcess;
}

// Whether one component of the small red mask is a ring: most of its ink in
// a band round the ellipse of its box, all the way round, the rest its own
// text run into it. A box of rules has its corners far outside that
// ellipse, a filled mark far more ink.
bool isRing(const cv::Mat& labels, int label, const cv::Rect& box, int area)
{
    const int shorter = std::min(box.width, box.height);
    if (shorter < kSmallestRing || std::max(box.width, box.height) > kWidestOval * shorter) {
        return false;
    }
    const SealRing ellipse{box.x + box.width / 2.0, box.y + box.height / 2.0, box.width / 2.0, box.height / 2.0};
    if (area > kFilledShare * M_PI * ellipse.radiusX * ellipse.radiusY) {
        return false;
    }
    int band = 0;
    std::array<bool, kAngles> reached{};
    for (int y = box.y; y < box.y + box.height; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (row[x] != label) {
                continue;
            }
            const double r = ringRadius(ellipse, x + 0.5, y + 0.5);
            if (r >= kBandInner && r <= kBandOuter) {
                ++band;
                const double angle = std::atan2((y + 0.5 - ellipse.centreY) / ellipse.radiusY,
                                                (x + 0.5 - ellipse.centreX) / ellipse.radiusX);
                const int bin = static_cast<int>((angle + M_PI) / (2.0 * M_PI) * kAngles);
                reached[static_cast<std::size_t>(std::clamp(bin, 0, kAngles - 1))] = true;
            }
        }
    }
    return band >= kBandShare * area && std::count(reached.begin(), reached.end(), true) >= kClosedAngles;
}

// The box of the ring within a component whose box a line of red text
// (a form's label set close beside the seal) widens: the ring's top and its
// foot both stand over its centre, and its nearer side is its own. None when
// the component's top and foot stand apart, as no ring's do.
std::optional<cv::Rect> ringBesideText(const cv::Mat& labels, int label, const cv::Rect& box)
{
    const int rows = std::max(1, box.height / 20);
    const auto middleOf = [&](int from, int to) -> std::optional<double> {
        double sum = 0.0;
        int count = 0;
        for (int y = from; y < to; ++y) {
            const int* row = labels.ptr<int>(y);
            for (int x = box.x; x < box.x + box.width; ++x) {
                if (row[x] == label) {
                    sum += x + 0.5;
                    ++count;
                }
            }
        }
        return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
    };
    const std::optional<double> top = middleOf(box.y, box.y + rows);
    const std::optional<double> foot = middleOf(box.y + box.height - rows, box.y + box.height);
    if (!top || !foot || std::abs(*top - *foot) > 0.1 * box.height) {
        return std::nullopt;
    }
    const double centre = (*top + *foot) / 2.0;
    const double half = std::min(centre - box.x, box.x + box.width - centre);
    if (2.0 * half * kWidestOval < box.height) {
        return std::nullopt;
    }
    const int x0 = static_cast<int>(std::floor(centre - half));
    const int x1 = static_cast<int>(std::ceil(centre + half));
    return cv::Rect(x0, box.y, x1 - x0, box.height);
}

int inkOf(const cv::Mat& labels, int label, const cv::Rect& box)
{
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const int* row = labels.ptr<int>(y);
        count += static_cast<int>(std::count(row + box.x, row + box.x + box.width, label));
    }
    return count;
}

uint8_t percentile(std::vector<uint8_t>& values, double share)
{
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// The side of the blocks a page's rings are looked for in: a copy about
// kLongSide long, where rings are a few pixels thick at any resolution.
int blockSide(const cv::Mat& rgb)
{
    return std::max(1, static_cast<int>(std::lround(std::max(rgb.rows, rgb.cols) / kLongSide)));
}

// How many pixels of each f x f block of the page are ink as `ink` says.
// Every page passes through here before its text is found, so the bands of
// blocks are counted side by side; each writes its own row.
template <typename Ink>
cv::Mat inkCounts(const cv::Mat& rgb, int f, Ink ink)
{
    const int smallWidth = (rgb.cols + f - 1) / f;
    const int smallHeight = (rgb.rows + f - 1) / f;
    cv::Mat counts(smallHeight, smallWidth, CV_32S, cv::Scalar(0));
    cv::parallel_for_(cv::Range(0, smallHeight), [&](const cv::Range& bands) {
        for (int y = bands.start * f; y < std::min(rgb.rows, bands.end * f); ++y) {
            const uint8_t* p = rgb.ptr<uint8_t>(y);
            int* count = counts.ptr<int>(y / f);
            for (int block = 0; block < smallWidth; ++block) {
                const int end = std::min(rgb.cols, (block + 1) * f);
                int inBlock = 0;
                for (int x = block * f; x < end; ++x, p += 3) {
                    inBlock += ink(p) ? 1 : 0;
                }
                count[block] += inBlock;
            }
        }
    });
    return counts;
}

// The rings among the ink of a mask of f x f blocks of the page, at least
// `smallestRing` blocks across, in page pixels, with leaning rules taken
// out too when `leaning`. The mask's pixels are worked on in place.
std::vector<SealRing> ringsOfMask(cv::Mat mask, int f, int smallestRing, bool leaning)
{
    // A form's red rules cross a seal's ring and would join it to the
    // boxes; they go first (the ring's flattest stretch is far shorter).
    const int ruleLength = std::max(2 * smallestRing, static_cast<int>(kRuleLength * std::max(mask.cols, mask.rows)));
    cv::Mat rules;
    cv::Mat vertical;
    cv::morphologyEx(mask, rules, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {ruleLength, 1}));
    cv::morphologyEx(mask, vertical, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, ruleLength}));
    rules |= vertical;
    // A photograph's rules lean a little, and a straight run as long is not
    // found in a rule one block thick: they are found as lines instead. The
    // straight ones are found above, as thick as they are; a leaning one is
    // taken a block either side.
    std::vector<cv::Vec4i> lines;
    if (leaning) {
        cv::HoughLinesP(mask, lines, 1.0, CV_PI / 360.0, ruleLength / 2, ruleLength, 2.0);
    }
    for (const cv::Vec4i& line : lines) {
        const int dx = std::abs(line[2] - line[0]);
        const int dy = std::abs(line[3] - line[1]);
        if (std::min(dx, dy) > 0 && std::min(dx, dy) * kLean <= std::max(dx, dy)) {
            cv::line(rules, {line[0], line[1]}, {line[2], line[3]}, cv::Scalar(255), 3);
        }
    }
    rules &= mask;
    mask.setTo(0, rules);
    // Where a ring crossed a rule it goes on either side of the gap the rule
    // leaves: those pixels of the rule are the ring's.
    cv::Mat across;
    cv::Mat along;
    cv::morphologyEx(mask, across, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {1, kRuleGap}));
    cv::morphologyEx(mask, along, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {kRuleGap, 1}));
    mask |= (across | along) & rules;
    // Text printed across the ring breaks it with darker strokes.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));

    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int found = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<SealRing> rings;
    for (int label = 1; label < found; ++label) {
        cv::Rect box = componentBox(stats, label);
        if (std::min(box.width, box.height) < smallestRing) {
            continue;
        }
        bool ring = isRing(labels, label, box, stats.at<int>(label, cv::CC_STAT_AREA));
        if (!ring && box.width > box.height) {
            if (const std::optional<cv::Rect> within = ringBesideText(labels, label, box)) {
                box = *within;
                ring = isRing(labels, label, box, inkOf(labels, label, box));
            }
        }
        if (ring) {
            rings.push_back({(box.x + box.width / 2.0) * f, (box.y + box.height / 2.0) * f, box.width / 2.0 * f,
                             box.height / 2.0 * f});
        }
    }
    return rings;
}

} // namespace

double ringRadius(const SealRing& ring, double x, double y)
{
    const double dx = (x - ring.centreX) / ring.radiusX;
    const double dy = (y - ring.centreY) / ring.radiusY;
    return std::sqrt(dx * dx + dy * dy);
}

double farthestCorner(const SealRing& ring, double x, double y, double width, double height)
{
    return std::max({ringRadius(ring, x, y), ringRadius(ring, x + width, y), ringRadius(ring, x, y + height),
                     ringRadius(ring, x + width, y + height)});
}

std::vector<SealRing> findSealRings(const cv::Mat& rgb, double dpi)
{
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        return {};
    }
    // The share of red ink in each f × f block of the page, on a copy about
    // kLongSide long: rings are a few pixels thick there at any resolution.
    const int f = blockSide(rgb);
    const cv::Mat counts = inkCounts(rgb, f, redInk);
    const long red = static_cast<long>(cv::sum(counts)[0]);
    if (red < static_cast<long>(kSmallestRing) * 3 * f * f) {
        return {};
    }
    // A crop of a few lines is looked at nearly pixel for pixel, where a
    // ring of that copy's least size is a character.
    const int smallest = std::max(kSmallestRing, dpi > 0.0 ? static_cast<int>(kSmallestSeal * dpi / f) : 0);
    // Leaning rules are looked for only on a page where none is found
    // without: finding lines costs more than the rest of the search.
    const cv::Mat mask = counts * 4 >= f * f;
    std::vector<SealRing> rings = ringsOfMask(mask.clone(), f, smallest, false);
    return rings.empty() ? ringsOfMask(mask, f, smallest, true) : rings;
}

std::vector<SealRing> findDarkSealRings(const cv::Mat& rgb, double dpi)
{
    if (rgb.empty() || rgb.type() != CV_8UC3 || !(dpi > 0.0)) {
        return {};
    }
    std::vector<uint8_t> levels;
    for (int y = 0; y < rgb.rows; y += 7) {
        const uint8_t* p = rgb.ptr<uint8_t>(y);
        for (int x = 0; x < rgb.cols; x += 7) {
            levels.push_back(std::min({p[3 * x], p[3 * x + 1], p[3 * x + 2]}));
        }
    }
    const int ink = static_cast<int>(kDarkInk * percentile(levels, 0.5));
    const int f = blockSide(rgb);
    const cv::Mat counts = inkCounts(rgb, f, [ink](const uint8_t* p) { return std::min({p[0], p[1], p[2]}) < ink; });
    const cv::Mat mask = counts * 4 >= f * f;
    const int smallest = std::max(kSmallestRing, static_cast<int>(kSmallestSeal * dpi / f));
    std::vector<SealRing> rings = ringsOfMask(mask.clone(), f, smallest, false);
    // A seal holds its own name or mark inside the ring; a large letter O
    // of a heading holds nothing.
    std::erase_if(rings, [&](const SealRing& ring) {
        int inside = 0;
        int inked = 0;
        const int x0 = std::max(0, static_cast<int>((ring.centreX - ring.radiusX) / f));
        const int x1 = std::min(mask.cols, static_cast<int>((ring.centreX + ring.radiusX) / f) + 1);
        const int y0 = std::max(0, static_cast<int>((ring.centreY - ring.radiusY) / f));
        const int y1 = std::min(mask.rows, static_cast<int>((ring.centreY + ring.radiusY) / f) + 1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (ringRadius(ring, (x + 0.5) * f, (y + 0.5) * f) < kHeldText) {
                    ++inside;
                    inked += mask.at<uint8_t>(y, x) != 0 ? 1 : 0;
                }
            }
        }
        return inked < kHeldShare * inside;
    });
    return rings;
}

namespace {

// The pixels of the raster a seal's ink can lie on: x0, y0, x1, y1.
std::array<int, 4> stampBounds(const cv::Mat& rgb, const SealRing& seal)
{
    return {std::max(0, static_cast<int>(std::floor(seal.centreX - kEraseRadius * seal.radiusX))),
            std::max(0, static_cast<int>(std::floor(seal.centreY - kEraseRadius * seal.radiusY))),
            std::min(rgb.cols, static_cast<int>(std::ceil(seal.centreX + kEraseRadius * seal.radiusX))),
            std::min(rgb.rows, static_cast<int>(std::ceil(seal.centreY + kEraseRadius * seal.radiusY)))};
}

} // namespace

std::optional<SealInk> sealInkOf(const cv::Mat& rgb, const SealRing& seal)
{
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        return std::nullopt;
    }
    const auto [x0, y0, x1, y1] = stampBounds(rgb, seal);
    // The stamp's ink as its ring shows it, and the paper beside it.
    std::array<std::vector<uint8_t>, 3> ink;
    std::array<std::vector<uint8_t>, 3> paper;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * x0;
        for (int x = x0; x < x1; ++x, p += 3) {
            const double r = ringRadius(seal, x + 0.5, y + 0.5);
            const bool inRing = r >= 0.82 && r <= 1.02 && redInk(p);
            const bool blank = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 24 &&
                               std::min({p[0], p[1], p[2]}) >= 140;
            for (std::size_t c = 0; c < 3; ++c) {
                if (inRing) {
                    ink[c].push_back(p[c]);
                } else if (blank) {
                    paper[c].push_back(p[c]);
                }
            }
        }
    }
    if (ink[0].size() < 50) {
        return std::nullopt;
    }
    // The hue of the ring's solid half.
    std::vector<uint8_t> greens = ink[1];
    const int solid = percentile(greens, 0.5);
    std::vector<int> tints;
    for (std::size_t i = 0; i < ink[1].size(); ++i) {
        if (ink[1][i] <= solid) {
            tints.push_back(static_cast<int>(ink[2][i]) - static_cast<int>(ink[1][i]));
        }
    }

    // Pixels darker than that in any channel are the page's own ink
    // (black, blue, brown or red text, alone or under the stamp); a
    // little under the ring's level is the stamp pressed harder.
    SealInk found;
    for (std::size_t c = 0; c < 3; ++c) {
        const int level = percentile(ink[c], kInkPercentile);
        found.least[c] = level - static_cast<int>(6 + 0.1 * (255 - level));
        if (!paper[c].empty()) {
            found.paper[c] = percentile(paper[c], 0.5);
        }
    }
    found.solid = solid;
    if (!tints.empty()) {
        std::sort(tints.begin(), tints.end());
        found.tint = tints[tints.size() / 2];
        // A robust spread: the middle eight tenths over 2.56 deviations.
        found.tintSpread = (tints[tints.size() * 9 / 10] - tints[tints.size() / 10]) / 2.56;
    }
    return found;
}

namespace {

// Whether an R, G, B pixel can be the stamp's ink: no darker than it in any
// channel, and red as it is.
bool isStampPixel(const uint8_t* p, const SealInk& ink)
{
    return p[0] >= ink.least[0] && p[1] >= ink.least[1] && p[2] >= ink.least[2] && p[0] >= std::max(p[1], p[2]) &&
           p[0] - std::min(p[1], p[2]) >= 8;
}

// Whether a pixel at least half as dark as the stamp's solid ink lacks the
// stamp's hue: a label printed in a plainer red than a crimson stamp, as
// light as the stamp or lighter once scanned. Its blue over its green
// stands off from the stamp's, as much of it as the pixel's darkness
// holds (from the paper's own, a photograph's warm light), by half the
// stamp's own, 6 levels or two and a half times the spread of the stamp's
// own hue (a scan's noise), whichever is most.
bool printedByTint(const uint8_t* p, const SealInk& ink)
{
    const int span = ink.paper[1] - ink.solid;
    const int depth = ink.paper[1] - p[1];
    if (span <= 0 || 2 * depth < span || p[0] <= std::max(p[1], p[2])) {
        return false;
    }
    const int paper = ink.paper[2] - ink.paper[1];
    const double expected = paper + (ink.tint - paper) * std::min(1.0, static_cast<double>(depth) / span);
    const double margin = std::max({6.0, 0.5 * std::abs(ink.tint - paper), 2.5 * ink.tintSpread});
    return std::abs(static_cast<double>(p[2] - p[1]) - expected) > margin;
}

// Over a seal's bounds (x0, y0, x1, y1), 255 where print told from the
// stamp by its hue lies and a stroke's half width round it: its soft edges
// are as light as the stamp's and pass for it. Empty when the stamp's hue
// is too near the paper's to tell (an orange stamp on warm paper).
cv::Mat printByTint(const cv::Mat& rgb, const std::array<int, 4>& bounds, const SealInk& ink, const SealRing& seal)
{
    constexpr int kClearTint = 8;    // a stamp's hue this far from the paper's tells it from other reds
    constexpr double kStroke = 0.01; // of the seal's radius: about a printed stroke's half width
    constexpr int kStrokePixels = 3; // fewer pixels of another hue are a scan's noise on the stamp
    const auto [x0, y0, x1, y1] = bounds;
    if (std::abs(ink.tint - (ink.paper[2] - ink.paper[1])) < kClearTint || x1 <= x0 || y1 <= y0) {
        return {};
    }
    cv::Mat printed = cv::Mat::zeros(y1 - y0, x1 - x0, CV_8UC1);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * x0;
        uint8_t* out = printed.ptr<uint8_t>(y - y0);
        for (int x = x0; x < x1; ++x, p += 3) {
            out[x - x0] = printedByTint(p, ink) ? 255 : 0;
        }
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(printed, labels, stats, centroids, 8, CV_32S);
    std::vector<uint8_t> speck(static_cast<std::size_t>(count), 0);
    for (int i = 1; i < count; ++i) {
        speck[static_cast<std::size_t>(i)] = stats.at<int>(i, cv::CC_STAT_AREA) < kStrokePixels ? 1 : 0;
    }
    for (int y = 0; y < printed.rows; ++y) {
        uint8_t* out = printed.ptr<uint8_t>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < printed.cols; ++x) {
            out[x] = speck[static_cast<std::size_t>(l[x])] != 0 ? 0 : out[x];
        }
    }
    const int reach = std::max(1, static_cast<int>(std::lround(kStroke * std::min(seal.radiusX, seal.radiusY))));
    cv::dilate(printed, printed, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    return printed;
}

} // namespace

void eraseSealInk(cv::Mat& rgb, const SealRing& seal, const SealInk& ink)
{
    const std::array<int, 4> bounds = stampBounds(rgb, seal);
    const auto [x0, y0, x1, y1] = bounds;
    const cv::Mat printed = printByTint(rgb, bounds, ink, seal);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * x0;
        const uint8_t* kept = printed.empty() ? nullptr : printed.ptr<uint8_t>(y - y0);
        for (int x = x0; x < x1; ++x, p += 3) {
            if (isStampPixel(p, ink) && ringRadius(seal, x + 0.5, y + 0.5) <= kEraseRadius &&
                (kept == nullptr || kept[x - x0] == 0)) {
                std::copy(ink.paper.begin(), ink.paper.end(), p);
            }
        }
    }
}

void eraseSealInk(cv::Mat& rgb, const std::vector<SealRing>& seals)
{
    for (const SealRing& seal : seals) {
        if (const std::optional<SealInk> ink = sealInkOf(rgb, seal)) {
            eraseSealInk(rgb, seal, *ink);
        }
    }
}

} // namespace doc::convert
