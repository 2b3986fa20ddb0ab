/*
 * Picks the usable table detections out of a page's layout regions and puts them in reading order.
 * Each candidate is tested against the regions kept so far; when it covers the same table as one
 * of them, size and confidence decide which stays, so the input order can matter. The survivors
 * are then sorted by row and, within a row, by left edge.
 */
#include "doc-convert-core/table/table_region_selection.h"

#include "doc-convert-core/core/tolerant_sort.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

constexpr double kOverlapShare = 0.82;
constexpr double kCentreShiftX = 0.04;
constexpr double kCentreShiftY = 0.12;
constexpr double kClearlyLarger = 1.04;
constexpr double kEnoughConfidence = 0.55;
constexpr double kSameRowTolerance = 4.0;

double area(const Box& box)
{
    return box.width * box.height;
}

bool duplicates(const Box& a, const Box& b)
{
    const double areaA = area(a);
    const double areaB = area(b);
    // Keeps a zero area out of the division below; written negated, the test turns away a NaN area
    // too.
    if (!(areaA > 0.0) || !(areaB > 0.0)) {
        return false;
    }
    const double overlapW = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double overlapH = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    const double overlap = overlapW > 0.0 && overlapH > 0.0 ? overlapW * overlapH : 0.0;
    // The share is of the smaller box, so a box wholly inside another scores 1; the centre test
    // then tells a part of a table from a second detection of it.
    if (overlap / std::min(areaA, areaB) < kOverlapShare) {
        return false;
    }
    const double dx = std::fabs((a.x + a.width / 2.0) - (b.x + b.width / 2.0));
    const double dy = std::fabs((a.y + a.height / 2.0) - (b.y + b.height / 2.0));
    // Boxes 500 wide and 200 high may have centres up to 20 apart across and 24 down.
    return dx <= kCentreShiftX * std::max(a.width, b.width) && dy <= kCentreShiftY * std::max(a.height, b.height);
}

// A candidate of area 1200 and confidence 0.5 replaces a kept region of 1000 and 0.9, since 1200 >
// 1040 and 0.5 >= 0.495. Equal areas and confidences leave the kept region in place.
bool candidateReplaces(const LayoutRegion& candidate, const LayoutRegion& kept)
{
    const double candidateArea = area(candidate.bbox);
    const double keptArea = area(kept.bbox);
    if (candidateArea > kClearlyLarger * keptArea && candidate.confidence >= kEnoughConfidence * kept.confidence) {
        return true;
    }
    if (keptArea > kClearlyLarger * candidateArea && kept.confidence >= kEnoughConfidence * candidate.confidence) {
        return false;
    }
    return candidate.confidence > kept.confidence;
}

} // namespace

std::vector<LayoutRegion> selectTableRegions(const std::vector<LayoutRegion>& regions)
{
    std::vector<LayoutRegion> kept;
    for (const LayoutRegion& candidate : regions) {
        if (candidate.type != "table" || !(candidate.bbox.width > 0.0) || !(candidate.bbox.height > 0.0)) {
            continue;
        }
        const auto duplicate = std::find_if(kept.begin(), kept.end(), [&](const LayoutRegion& region) {
            return duplicates(candidate.bbox, region.bbox);
        });
        if (duplicate == kept.end()) {
            kept.push_back(candidate);
        } else if (candidateReplaces(candidate, *duplicate)) {
            *duplicate = candidate;
        }
    }
    // Not transitive (tops within 4 pixels count as one row): stable and
    // range-bound whatever the comparisons answer.
    tolerantStableSort(kept.begin(), kept.end(), [](const LayoutRegion& a, const LayoutRegion& b) {
        if (std::fabs(a.bbox.y - b.bbox.y) > kSameRowTolerance) {
            return a.bbox.y < b.bbox.y;
        }
        return a.bbox.x < b.bbox.x;
    });
    return kept;
}

} // namespace doc::convert
