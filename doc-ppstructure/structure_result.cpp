/*
 * Puts layout regions into reading order and defines the sort rules for text blocks and tables.
 * orderLayoutRegions sorts by top edge, then walks down the page gathering left and right column
 * regions separately until a region spanning the page closes the band. Numbering and the single or
 * double label come last, as numbers must follow the final order.
 */
#include "doc-ppstructure/structure_result.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-domain/records/value_rules.h"

#include <algorithm>
#include <cmath>

namespace doc::ppstructure {

namespace {

// On a page 1000 wide, a box from 100 to 450 is left, one from 550 to 900 is right, and one from
// 100 to 900 is neither. The two tests exclude each other, because one needs x below 250 and the
// other above it.
bool inLeftColumn(const QRectF& box, double pageWidth)
{
    return box.x() < 0.25 * pageWidth && box.x() + box.width() < 0.75 * pageWidth;
}

bool inRightColumn(const QRectF& box, double pageWidth)
{
    return box.x() > 0.25 * pageWidth && box.x() + box.width() > 0.5 * pageWidth;
}

} // namespace

bool textBlockOrderLess(const TextBlock& a, const TextBlock& b)
{
    if (a.readingOrder != b.readingOrder) {
        return a.readingOrder < b.readingOrder;
    }
    return a.bbox.y() < b.bbox.y();
}

bool tableOrderLess(const TableBlock& a, const TableBlock& b)
{
    if (doc::domain::relativelyEqual(a.bbox.y(), b.bbox.y())) {
        return a.bbox.x() < b.bbox.x();
    }
    return a.bbox.y() < b.bbox.y();
}

void orderLayoutRegions(QList<PageLayoutRegion>& regions, double pageWidth)
{
    if (pageWidth > 0.0 && regions.size() >= 2) {
        QList<PageLayoutRegion> sorted = regions;
        // The fuzzy top-edge test is not transitive at the edges of its tolerance.
        doc::convert::tolerantStableSort(sorted.begin(), sorted.end(), [](const PageLayoutRegion& a, const PageLayoutRegion& b) {
            const double ya = a.bbox.y();
            const double yb = b.bbox.y();
            if (doc::domain::relativelyEqual(ya, yb)) {
                return a.bbox.x() < b.bbox.x();
            }
            return ya < yb;
        });

        const double mid = 0.5 * pageWidth;
        QList<PageLayoutRegion> output;
        output.reserve(sorted.size());
        QList<PageLayoutRegion> left;
        QList<PageLayoutRegion> right;
        // Emits the whole left column before the right one and empties both, so the next band
        // starts fresh.
        const auto flush = [&] {
            output += left;
            output += right;
            left.clear();
            right.clear();
        };
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            const PageLayoutRegion& region = sorted[i];
            const double x = region.bbox.x();
            const double r = x + region.bbox.width();
            if (i + 1 < sorted.size()) {
                if (inLeftColumn(region.bbox, pageWidth)) {
                    left.append(region);
                } else if (inRightColumn(region.bbox, pageWidth)) {
                    right.append(region);
                } else {
                    flush();
                    output.append(region);
                }
                continue;
            }
            // The last region follows its own rule, based on the page middle. If it crosses the
            // middle and starts below the bottom of the previous one, it comes after both columns;
            // otherwise its right edge picks the column. Each branch flushes, so nothing gathered
            // is lost.
            const PageLayoutRegion* previous = i > 0 ? &sorted[i - 1] : nullptr;
            if (previous != nullptr && x < mid && r > mid &&
                region.bbox.y() > previous->bbox.y() + previous->bbox.height()) {
                flush();
                output.append(region);
            } else if (r > mid) {
                right.append(region);
                flush();
            } else {
                // Also a degenerate box at or right of the middle, so that
                // every region is placed exactly once.
                left.append(region);
                flush();
            }
        }
        flush();
        regions = std::move(output);
    }

    // Runs even when sorting was skipped, so a single region or a page of unknown width still gets
    // numbers, in the given order.
    for (qsizetype i = 0; i < regions.size(); ++i) {
        regions[i].readingOrder = static_cast<int>(i);
    }
    if (pageWidth > 0.0) {
        for (PageLayoutRegion& region : regions) {
            const bool twoColumn = inLeftColumn(region.bbox, pageWidth) || inRightColumn(region.bbox, pageWidth);
            region.layout = twoColumn ? QStringLiteral("double") : QStringLiteral("single");
        }
    }
}

} // namespace doc::ppstructure
