/*
 * Finds one card-shaped rectangle, first by the contour method with card aspect limits and, when
 * that yields no four corners, from straight lines. The line search turns an edge map into Hough
 * segments, picks the main directions, and for each direction collects two perpendicular families
 * that mergeParallelSegments joins into lines. Two lines from each family span a rectangle, which
 * is filtered by size, shape and side coverage and then scored. All of this runs in working-image
 * pixels; only the winning quad is scaled to the full image at the end.
 */
#include "doc-imaging/detection/card_detector.h"

#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/detection/detection_guard.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace doc::imaging {

namespace {

constexpr double kPi = std::numbers::pi;
// About 1.585. The accepted range of 1.32 to 1.95 lies around it, and the score falls with the
// distance from it.
constexpr double kCardAspect = 85.6 / 54.0;
constexpr size_t kMaxOrientations = 16;
// 14 lines give 91 pairs per family, so up to 91 * 91 = 8281 distinct rectangles for one
// direction; the work grows with the fourth power of this limit.
constexpr size_t kMaxLinesPerFamily = 14;

// Maps a direction to [0, pi), since a line has no forward or backward: -30 and 150 degrees both
// become 150.
double reduceAngle(double a)
{
    a = std::fmod(a, kPi);
    if (a < 0.0) {
        a += kPi;
    }
    // fmod of a value just below zero can land exactly on pi after the shift.
    return a >= kPi ? 0.0 : a;
}

double unitClamp(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

struct CardSizes {
    int voteThreshold = 0;
    int minSegmentLength = 0;
    int maxLineGap = 0;
    double mergeTolerance = 0.0;
    double minLineExtent = 0.0;
    double minProjectedLength = 0.0;
    double minLineSeparation = 0.0;
};

// The limits follow the shorter side, except the merge tolerance, which follows the longer one;
// minLineSeparation is the one without a floor for small images. For 1280 x 720 the vote threshold
// is 54, the segment length 86, the gap 25, the merge tolerance 15.36 and the line extent 86.4, so
// a segment must project to at least 64.8.
CardSizes cardSizes(int width, int height)
{
    const double s = std::min(width, height);
    const double l = std::max(width, height);
    CardSizes sizes;
    sizes.voteThreshold = std::max(32, int(std::lround(0.075 * s)));
    sizes.minSegmentLength = std::max(32, int(std::lround(0.12 * s)));
    sizes.maxLineGap = std::max(8, int(std::lround(0.035 * s)));
    sizes.mergeTolerance = std::max(6.0, 0.012 * l);
    sizes.minLineExtent = std::max(28.0, 0.12 * s);
    sizes.minProjectedLength = 0.75 * sizes.minLineExtent;
    sizes.minLineSeparation = 0.12 * s;
    return sizes;
}

std::vector<double> dominantOrientations(std::vector<HoughSegment> segments)
{
    // Longest first, so the limit on directions drops those backed only by shorter segments.
    detail::boundedSort(segments, [](const HoughSegment& a, const HoughSegment& b) { return a.length > b.length; });
    std::vector<double> orientations;
    for (const HoughSegment& segment : segments) {
        const double w = segment.angle;
        // A direction perpendicular to a stored one, within 5 degrees, is known too, because the
        // caller builds both families from a single angle. With 2 degrees stored, 91 is skipped:
        // turned by 90 it becomes 1.
        const bool known = std::any_of(orientations.begin(), orientations.end(), [w](double o) {
            return detail::angularDistance(w, o) < kPi / 36.0 || detail::angularDistance(w + kPi / 2.0, o) < kPi / 36.0;
        });
        if (!known) {
            orientations.push_back(w);
            if (orientations.size() == kMaxOrientations) {
                break;
            }
        }
    }
    return orientations;
}

// Segments near one direction, as records in that direction's frame:
// offset along `normal`, extent along `along`.
std::vector<MergedLine> familyRecords(const std::vector<HoughSegment>& segments, double direction,
                                      const cv::Point2d& along, const cv::Point2d& normal, double minProjected)
{
    std::vector<MergedLine> records;
    for (const HoughSegment& s : segments) {
        // Perspective tilts opposite sides against each other, so segments up to 18 degrees off
        // the direction still join the family.
        if (detail::angularDistance(s.angle, direction) > kPi / 10.0) {
            continue;
        }
        const cv::Point2d p1(s.x1, s.y1);
        const cv::Point2d p2(s.x2, s.y2);
        const double projection = std::abs(along.dot(p2 - p1));
        if (projection < minProjected) {
            continue;
        }
        // The midpoint gives a tilted segment its mean offset, where either endpoint would shift
        // the line to one side.
        const cv::Point2d mid = (p1 + p2) * 0.5;
        const double t1 = along.dot(p1);
        const double t2 = along.dot(p2);
        records.push_back(MergedLine{normal.dot(mid), std::min(t1, t2), std::max(t1, t2), projection});
    }
    return records;
}

} // namespace

namespace detail {

double angularDistance(double a, double b)
{
    // Directions wrap at 180 degrees: 179 and 1 differ by 178, which folds to 2.
    double d = std::abs(reduceAngle(a) - reduceAngle(b));
    while (d >= kPi) {
        d -= kPi;
    }
    return d > kPi / 2.0 ? kPi - d : d;
}

// Returns an empty quad for an empty image, too few segments or no convincing rectangle. OpenCV
// errors pass through, so the callers run it inside guardedDetection.
DocumentQuad detectCardQuadOnWorkingImage(const WorkingImage& working)
{
    if (working.image.empty()) {
        return {};
    }
    const int width = working.image.cols;
    const int height = working.image.rows;
    const double imageArea = double(width) * double(height);
    const CardSizes sizes = cardSizes(width, height);
    const cv::Mat edges = closedEdgeMap(working.image, 3, 45.0, 145.0, 3);

    std::vector<cv::Vec4i> lines;
    cv::HoughLinesP(edges, lines, 1.0, kPi / 180.0, sizes.voteThreshold, sizes.minSegmentLength, sizes.maxLineGap);
    if (lines.size() < 4) {
        return {};
    }
    std::vector<HoughSegment> segments;
    for (const cv::Vec4i& l : lines) {
        HoughSegment s{double(l[0]), double(l[1]), double(l[2]), double(l[3]), 0.0, 0.0};
        s.length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
        if (s.length < sizes.minSegmentLength) {
            continue;
        }
        s.angle = reduceAngle(std::atan2(s.y2 - s.y1, s.x2 - s.x1));
        segments.push_back(s);
    }
    if (segments.size() < 4) {
        return {};
    }

    DocumentQuad best;
    double bestScore = 0.0;
    for (const double theta : dominantOrientations(segments)) {
        // u runs along the first family and n across it. Offsets of familyA are therefore
        // positions along n and those of familyB positions along u, which is why the second
        // familyRecords call swaps the vectors.
        const cv::Point2d u(std::cos(theta), std::sin(theta));
        const cv::Point2d n(-u.y, u.x);
        const std::vector<MergedLine> familyA = mergeParallelSegments(
            familyRecords(segments, theta, u, n, sizes.minProjectedLength), sizes.mergeTolerance, sizes.minLineExtent);
        const std::vector<MergedLine> familyB =
            mergeParallelSegments(familyRecords(segments, theta + kPi / 2.0, n, u, sizes.minProjectedLength),
                                  sizes.mergeTolerance, sizes.minLineExtent);
        if (familyA.size() < 2 || familyB.size() < 2) {
            continue;
        }
        for (size_t ia = 0; ia < familyA.size(); ++ia) {
            for (size_t ja = 0; ja < familyA.size(); ++ja) {
                if (ia == ja) {
                    continue;
                }
                // Ordering by offset keeps sa positive whichever index comes first. Both visits to
                // a pair yield the same rectangle, and the strict score test ignores the repeat.
                const bool aFirstLow = familyA[ia].offset < familyA[ja].offset;
                const MergedLine& loA = aFirstLow ? familyA[ia] : familyA[ja];
                const MergedLine& hiA = aFirstLow ? familyA[ja] : familyA[ia];
                const double sa = hiA.offset - loA.offset;
                if (sa < sizes.minLineSeparation) {
                    continue;
                }
                for (size_t ib = 0; ib < familyB.size(); ++ib) {
                    for (size_t jb = 0; jb < familyB.size(); ++jb) {
                        if (ib == jb) {
                            continue;
                        }
                        const bool bFirstLow = familyB[ib].offset < familyB[jb].offset;
                        const MergedLine& loB = bFirstLow ? familyB[ib] : familyB[jb];
                        const MergedLine& hiB = bFirstLow ? familyB[jb] : familyB[ib];
                        const double sb = hiB.offset - loB.offset;
                        if (sb < sizes.minLineSeparation) {
                            continue;
                        }
                        // sa and sb are the side lengths of the rectangle, so this is its share of
                        // the image area.
                        const double f = sa * sb / imageArea;
                        if (f < 0.025 || f > 0.85) {
                            continue;
                        }
                        // Long side over short side, so a portrait card passes as well as a
                        // landscape one.
                        const double r = std::max(sa, sb) / std::max(std::min(sa, sb), 1.0);
                        if (r < 1.32 || r > 1.95) {
                            continue;
                        }
                        const double coverages[] = {unitClamp((loA.tMax - loA.tMin) / sb),
                                                    unitClamp((hiA.tMax - hiA.tMin) / sb),
                                                    unitClamp((loB.tMax - loB.tMin) / sa),
                                                    unitClamp((hiB.tMax - hiB.tMin) / sa)};
                        const double minCoverage = *std::min_element(std::begin(coverages), std::end(coverages));
                        const double meanCoverage = (coverages[0] + coverages[1] + coverages[2] + coverages[3]) / 4.0;
                        if (minCoverage < 0.3 || meanCoverage < 0.45) {
                            continue;
                        }
                        // u and n are perpendicular unit vectors, so two offsets give the corner
                        // directly and no line intersection has to be solved.
                        const auto corner = [&](double a, double b) {
                            const cv::Point2d p = a * n + b * u;
                            return cv::Point2f(float(p.x), float(p.y));
                        };
                        const QPolygonF quad = orderCornerPoints({corner(loA.offset, loB.offset), corner(loA.offset, hiB.offset),
                                                                  corner(hiA.offset, hiB.offset), corner(hiA.offset, loB.offset)});
                        if (quad.size() != 4) {
                            continue;
                        }
                        // Merged offsets can put a corner slightly outside the frame; up to 2
                        // pixels beyond the outermost pixels are accepted.
                        const bool inside = std::all_of(quad.begin(), quad.end(), [width, height](const QPointF& p) {
                            return p.x() >= -2.0 && p.x() <= width + 1.0 && p.y() >= -2.0 && p.y() <= height + 1.0;
                        });
                        if (!inside || !quadMeetsAreaAndSides(quad, QSize(width, height), 0.02, 28.0)) {
                            continue;
                        }
                        const double strength = loA.strength + hiA.strength + loB.strength + hiB.strength;
                        const cv::Point2d centre = ((loA.offset + hiA.offset) / 2.0) * n + ((loB.offset + hiB.offset) / 2.0) * u;
                        // 0 when the rectangle is centred in the image, 1 when its centre sits on
                        // an image corner.
                        const double e = (std::abs(centre.x - width / 2.0) / std::max(width / 2.0, 1.0)
                                          + std::abs(centre.y - height / 2.0) / std::max(height / 2.0, 1.0))
                            / 2.0;
                        // The terms add up to at most 10.8, and the aspect weighs most: a ratio of
                        // 1.95 is 0.365 off and earns about 0.76 of its 4 points. Strength is
                        // measured against the perimeter, so full marks need segments that add up
                        // to the whole outline.
                        const double score = 0.8 * unitClamp(f / 0.22)
                            + 2.0 * unitClamp(strength / std::max(2.0 * (sa + sb), 1.0))
                            + 4.0 * (1.0 - unitClamp(std::abs(r - kCardAspect) / 0.45)) + 3.0 * meanCoverage
                            + (1.0 - unitClamp(e));
                        if (score > bestScore) {
                            bestScore = score;
                            best = quad;
                        }
                    }
                }
            }
        }
    }
    // A best score under 4.2 counts as nothing found, although the rectangle passed each filter
    // above.
    if (bestScore < 4.2 || best.size() != 4) {
        return {};
    }
    return scaleToFullImage(best, working.scale);
}

} // namespace detail

std::vector<MergedLine> mergeParallelSegments(std::vector<MergedLine> records, double mergeTolerance,
                                              double minLineExtent)
{
    std::vector<MergedLine> kept;
    if (records.empty()) {
        return kept;
    }
    // The sweep compares a record only with the line being built, so it relies on this order.
    detail::boundedSort(records, [](const MergedLine& a, const MergedLine& b) { return a.offset < b.offset; });
    const auto close = [&kept, minLineExtent](const MergedLine& line) {
        if (line.tMax - line.tMin >= minLineExtent) {
            kept.push_back(line);
        }
    };
    MergedLine current = records.front();
    for (size_t i = 1; i < records.size(); ++i) {
        const MergedLine& record = records[i];
        // The distance is taken to the running mean, not to the first record, so a line can drift
        // as records join it.
        if (std::abs(record.offset - current.offset) <= mergeTolerance) {
            const double total = current.strength + record.strength;
            if (total > 0.0) {
                // Offsets 100 with strength 200 and 106 with strength 100 merge to 102 with
                // strength 300. When both strengths are zero the offset stays as it is, which
                // avoids a division by zero.
                current.offset = (current.offset * current.strength + record.offset * record.strength) / total;
            }
            // The extent runs across gaps between the pieces, so a side interrupted by a finger
            // becomes one long line, while strength sums the pieces alone.
            current.tMin = std::min(current.tMin, record.tMin);
            current.tMax = std::max(current.tMax, record.tMax);
            current.strength = total;
        } else {
            close(current);
            current = record;
        }
    }
    // The last line has no successor that would close it.
    close(current);
    detail::boundedSort(kept, [](const MergedLine& a, const MergedLine& b) { return a.strength > b.strength; });
    // Cutting must follow the sort by strength, or strong lines could be lost.
    if (kept.size() > kMaxLinesPerFamily) {
        kept.resize(kMaxLinesPerFamily);
    }
    return kept;
}

DocumentQuad detectCardQuad(const QImage& image)
{
    return detail::guardedDetection<DocumentQuad>("detectCardQuad", [&] {
        // Both methods share one working image, so conversion and scaling run once. A null image
        // gives an empty one, for which both return an empty quad.
        const WorkingImage working = prepareWorkingImage(image);
        const DocumentQuad contour =
            detail::detectContourQuadOnWorkingImage(working, ContourQuadLimits{0.02, 0.02, 28.0, 1.32, 1.95});
        if (contour.size() == 4) {
            return contour;
        }
        return detail::detectCardQuadOnWorkingImage(working);
    });
}

} // namespace doc::imaging
