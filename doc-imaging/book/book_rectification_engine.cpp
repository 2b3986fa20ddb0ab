/*
 * Cuts one page out of a photographed spread and flattens it. The validated geometry is turned
 * into four edge curves per page, computed in a frame aligned with the spine so that a tilted book
 * can be handled as if upright. Both pages are measured to agree on one output size, then the
 * requested side is cropped and its edges moved into crop pixels for the unwarp, with a simpler
 * flattening as fallback. The engine keeps the last RGB conversion, whose pixels the cropped page
 * refers to directly.
 */
#include "doc-imaging/book/book_rectification_engine.h"

#include "doc-imaging/detail/sample_statistics.h"
#include "doc-imaging/geometry/polygon_area.h"
#include "doc-imaging/unwarp/document_unwarp_boundary.h"
#include "doc-imaging/unwarp/page_unwarp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace doc::imaging {

namespace {

// Samples per edge curve, both ends included, so the parameter t moves in steps of 1/95 from
// exactly 0 to exactly 1.
constexpr int kTracePoints = 96;

// The page borrows the pixels of the RGB spread and must not be used after that buffer is gone. A
// null page means preparation failed, whatever the boundary holds.
struct PreparedBookPage {
    QImage page;
    DocumentUnwarpBoundary boundary;
};

// The frame of one side: origin at the spine's upper end, u down the spine,
// n across it (the left page lies at negative X).
struct SpineFrame {
    QPointF origin;
    QPointF u;
    QPointF n;

    // Projects onto two perpendicular unit vectors, which makes toImage the exact inverse apart
    // from rounding. With an upright spine starting at (500, 100), image point (300, 400) becomes
    // (-200, 300): 200 left of the spine and 300 down it.
    QPointF toFrame(const QPointF& p) const
    {
        const QPointF d = p - origin;
        return {d.x() * n.x() + d.y() * n.y(), d.x() * u.x() + d.y() * u.y()};
    }

    QPointF toImage(const QPointF& p) const { return origin + p.x() * n + p.y() * u; }
};

// The extreme crossing of the closed outline with the vertical line at x
// (or, swapped, with the horizontal line at y).
double outlineCrossing(const QPolygonF& outline, double at, bool smallest, double fallback, bool swapped)
{
    const auto along = [swapped](const QPointF& p) { return swapped ? p.y() : p.x(); };
    const auto across = [swapped](const QPointF& p) { return swapped ? p.x() : p.y(); };
    bool found = false;
    double best = fallback;
    const qsizetype count = outline.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF& p0 = outline[i];
        const QPointF& p1 = outline[(i + 1) % count];
        const double a0 = along(p0);
        const double a1 = along(p1);
        // The 0.75 pixel margin lets a line that just misses the end of a segment still count, as
        // happens near the outermost points of an outline.
        if (at < std::min(a0, a1) - 0.75 || at > std::max(a0, a1) + 0.75) {
            continue;
        }
        double value = 0.0;
        // A segment running along the line has no single crossing and would divide by nearly zero,
        // so its more extreme end is taken.
        if (std::abs(a1 - a0) < 0.001) {
            if (std::abs(at - a0) > 1.5) {
                continue;
            }
            value = smallest ? std::min(across(p0), across(p1)) : std::max(across(p0), across(p1));
        } else {
            // For a segment from (10, 40) to (20, 60), a line at 15 gives s 0.5 and value 50. A
            // line at 20.5, inside the margin, is clamped to the end and gives 60.
            const double s = std::clamp((at - a0) / (a1 - a0), 0.0, 1.0);
            value = across(p0) + s * (across(p1) - across(p0));
        }
        if (!found || (smallest ? value < best : value > best)) {
            best = value;
            found = true;
        }
    }
    return found ? best : fallback;
}

double outlineYAtX(const QPolygonF& outline, double x, bool top, double fallback)
{
    return outlineCrossing(outline, x, top, fallback, false);
}

QList<QPointF> traceHorizontalPageEdge(const QPolygonF& outline, const QPointF& c0, const QPointF& c1, bool top)
{
    QList<QPointF> edge;
    edge.reserve(kTracePoints);
    for (int k = 0; k < kTracePoints; ++k) {
        const double t = double(k) / (kTracePoints - 1);
        // Samples are evenly spaced in x, not along the curve. Where the outline has no crossing,
        // the straight line between the corners supplies the y.
        const double x = c0.x() + t * (c1.x() - c0.x());
        edge.append(QPointF(x, outlineYAtX(outline, x, top, c0.y() + t * (c1.y() - c0.y()))));
    }
    // The outline's extreme at a corner's x can differ from the corner itself; pinning the ends
    // makes adjoining edges share identical points.
    edge.first() = c0;
    edge.last() = c1;
    return edge;
}

QList<QPointF> traceVerticalPageEdge(const QPolygonF& outline, const QPointF& c0, const QPointF& c1, bool leftmost)
{
    QList<QPointF> edge;
    edge.reserve(kTracePoints);
    for (int k = 0; k < kTracePoints; ++k) {
        const double t = double(k) / (kTracePoints - 1);
        const double y = c0.y() + t * (c1.y() - c0.y());
        // The swapped lookup searches by y and returns x, with the corner-to-corner line again as
        // fallback.
        edge.append(QPointF(outlineCrossing(outline, y, leftmost, c0.x() + t * (c1.x() - c0.x()), true), y));
    }
    edge.first() = c0;
    edge.last() = c1;
    return edge;
}

// The first point of the outline with the smallest (top) or largest y among
// those the predicate accepts.
template <typename Accept> bool extremeY(const QPolygonF& outline, bool top, Accept accept, QPointF* out)
{
    bool found = false;
    for (const QPointF& p : outline) {
        if (!accept(p)) {
            continue;
        }
        // The output is written only for an accepted point, so a failed search leaves it untouched
        // and the caller can go on to its next choice.
        if (!found || (top ? p.y() < out->y() : p.y() > out->y())) {
            *out = p;
            found = true;
        }
    }
    return found;
}

// The outer corner: the end of the straight outer edge found in the middle
// band of the outline, or failing that the extreme point near the outer side.
QPointF findOuterPageCorner(const QPolygonF& outline, bool outerIsLeft, bool top)
{
    const QRectF box = outline.boundingRect();
    const double bx = box.x();
    const double by = box.y();
    const double bw = box.width();
    const double bh = box.height();
    // The strip reaches 22 percent of the width in from the outer side: 88 pixels for a box 400
    // wide. Cutting 18 percent off the top and bottom keeps rounded or folded corners from bending
    // the fitted line.
    const double o = std::max(8.0, 0.22 * bw);
    QPolygonF strip;
    for (const QPointF& p : outline) {
        const bool middle = p.y() >= by + 0.18 * bh && p.y() <= by + bh - 0.18 * bh;
        const bool outer = outerIsLeft ? p.x() <= bx + o : p.x() >= bx + bw - o;
        if (middle && outer) {
            strip.append(p);
        }
    }
    QPointF corner;
    if (strip.size() > 3) {
        std::vector<double> slopes;
        for (qsizetype i = 0; i < strip.size(); ++i) {
            for (qsizetype j = 0; j < i; ++j) {
                const double dy = strip[i].y() - strip[j].y();
                // Pairs close together in height are left out, since a pixel of jitter over a
                // short distance would give a wild slope.
                if (std::abs(dy) >= 0.08 * bh) {
                    slopes.push_back((strip[i].x() - strip[j].x()) / dy);
                }
            }
        }
        if (!slopes.empty()) {
            // The slope is x per y, which stays finite for an upright edge. Taking medians of the
            // pair slopes and then of the offsets keeps a few stray points, such as a finger on
            // the edge, from tilting the line.
            const double k = detail::upperMedian(std::move(slopes));
            std::vector<double> offsets;
            offsets.reserve(size_t(strip.size()));
            for (const QPointF& p : strip) {
                // With slope 0.1, a point at (50, 200) has offset 30, the x at which its line
                // meets y 0.
                offsets.push_back(p.x() - k * p.y());
            }
            const double c = detail::upperMedian(std::move(offsets));
            // For a box 400 wide, points within 7.2 pixels sideways of the line belong to the
            // edge. The search covers the whole outline again, so the edge can be followed beyond
            // the middle band to its end.
            const double tau = std::max(4.0, 0.018 * bw);
            if (extremeY(
                    outline, top, [&](const QPointF& p) { return std::abs(p.x() - (k * p.y() + c)) <= tau; },
                    &corner)) {
                return corner;
            }
        }
    }
    const double o2 = std::max(4.0, 0.08 * bw);
    if (extremeY(
            outline, top, [&](const QPointF& p) { return outerIsLeft ? p.x() <= bx + o2 : p.x() >= bx + bw - o2; },
            &corner)) {
        return corner;
    }
    if (outerIsLeft) {
        return top ? box.topLeft() : box.bottomLeft();
    }
    return top ? box.topRight() : box.bottomRight();
}

DocumentUnwarpBoundary buildBookPageBoundary(const BookGeometry& geometry, int side)
{
    const QPolygonF& outline = side != 0 ? geometry.right : geometry.left;
    const QPolygonF& spine = geometry.spine;
    if (outline.size() < 4 || spine.size() < 2) {
        return {};
    }
    // Either spine direction is accepted here; from this point on, top is the end with the smaller
    // y.
    const bool firstIsTop = spine.first().y() <= spine.last().y();
    const QPointF top = firstIsTop ? spine.first() : spine.last();
    const QPointF bottom = firstIsTop ? spine.last() : spine.first();
    const double chord = QLineF(top, bottom).length();
    // Guards the division below and also turns away a NaN length.
    if (!(chord >= 1.0)) {
        return {};
    }
    SpineFrame frame;
    frame.origin = top;
    frame.u = (bottom - top) / chord;
    // Perpendicular to u and pointing right when the spine runs down, which puts the left page at
    // negative x.
    frame.n = QPointF(frame.u.y(), -frame.u.x());

    QPolygonF local;
    local.reserve(outline.size());
    for (const QPointF& p : outline) {
        local.append(frame.toFrame(p));
    }
    QPolygonF localSpine;
    localSpine.reserve(spine.size());
    for (const QPointF& p : spine) {
        localSpine.append(frame.toFrame(p));
    }
    const QPointF T(0.0, 0.0);
    const QPointF B(0.0, chord);

    const bool isLeft = side == 0;
    const QPointF outerTop = findOuterPageCorner(local, isLeft, true);
    const QPointF outerBottom = findOuterPageCorner(local, isLeft, false);
    // The mean distance of the outer corners from the spine sets the inset: 500 gives 6 pixels,
    // 100 is raised to 2, and anything above 2000 is held at 24.
    const double D = std::max(1.0, (std::abs(outerTop.x() - T.x()) + std::abs(outerBottom.x() - B.x())) / 2.0);
    // A small inset from the spine into the page, away from the gutter.
    double g = std::min(24.0, std::max(2.0, 0.012 * D));
    if (isLeft) {
        g = -g;
    }
    // The inner corners sit on the page outline at the inset, so they follow paper that rises or
    // dips beside the spine. The spine end's height is used if the outline has no crossing there.
    const QPointF innerTop(T.x() + g, outlineYAtX(local, T.x() + g, true, T.y()));
    const QPointF innerBottom(B.x() + g, outlineYAtX(local, B.x() + g, false, B.y()));

    const QPointF topLeft = isLeft ? outerTop : innerTop;
    const QPointF topRight = isLeft ? innerTop : outerTop;
    const QPointF bottomLeft = isLeft ? outerBottom : innerBottom;
    const QPointF bottomRight = isLeft ? innerBottom : outerBottom;

    QList<QPointF> spineSide;
    spineSide.reserve(kTracePoints);
    for (int k = 0; k < kTracePoints; ++k) {
        const double t = double(k) / (kTracePoints - 1);
        // The spine side follows the spine's own curve, shifted sideways by the inset, rather than
        // the page outline.
        const double Y = innerTop.y() + t * (innerBottom.y() - innerTop.y());
        double X = innerTop.x() + t * (innerBottom.x() - innerTop.x()) - g;
        if (localSpine.size() >= 2) {
            double nearest = std::numeric_limits<double>::infinity();
            for (qsizetype s = 0; s + 1 < localSpine.size(); ++s) {
                const QPointF& p0 = localSpine[s];
                const QPointF& p1 = localSpine[s + 1];
                const double low = std::min(p0.y(), p1.y());
                const double high = std::max(p0.y(), p1.y());
                // Zero when Y falls within the segment's height range, otherwise the gap to it.
                // Heights beyond the spine thus take the nearest segment's end, and equal
                // distances go to the later segment.
                const double distance = Y < low ? low - Y : (Y > high ? Y - high : 0.0);
                if (distance <= nearest) {
                    nearest = distance;
                    // A level segment has no usable y span, so its midpoint is taken. On a segment
                    // from (0, 0) to (10, 100), Y 50 gives X 5, and an inset of 6 places the edge
                    // at 11.
                    const double f = std::abs(p1.y() - p0.y()) > 1e-6
                        ? (std::clamp(Y, low, high) - p0.y()) / (p1.y() - p0.y())
                        : 0.5;
                    X = p0.x() + f * (p1.x() - p0.x());
                }
            }
        }
        spineSide.append(QPointF(X + g, Y));
    }
    spineSide.first() = innerTop;
    spineSide.last() = innerBottom;

    DocumentUnwarpBoundary boundary;
    boundary.top = traceHorizontalPageEdge(local, topLeft, topRight, true);
    boundary.bottom = traceHorizontalPageEdge(local, bottomLeft, bottomRight, false);
    const QList<QPointF> outerEdge = isLeft ? traceVerticalPageEdge(local, topLeft, bottomLeft, true)
                                            : traceVerticalPageEdge(local, topRight, bottomRight, false);
    // Whichever page is built, left and right run from top to bottom, and top and bottom from left
    // to right.
    boundary.left = isLeft ? outerEdge : spineSide;
    boundary.right = isLeft ? spineSide : outerEdge;
    for (QList<QPointF>* edge : {&boundary.top, &boundary.bottom, &boundary.left, &boundary.right}) {
        // The points have been in the spine frame until here; callers expect pixels of the full
        // image.
        for (QPointF& p : *edge) {
            p = frame.toImage(p);
        }
    }
    return boundary;
}

// Both sides of a spread get one size: the middle two of the four widths
// and of the four heights, so a page cut short on one edge does not decide.
QSize commonPageSize(const BookGeometry& geometry, const DocumentUnwarpBoundary& leftB,
                     const DocumentUnwarpBoundary& rightB, const QSize& imageSize)
{
    for (const DocumentUnwarpBoundary* b : {&leftB, &rightB}) {
        if (b->top.size() < 2 || b->bottom.size() < 2 || b->left.size() < 2 || b->right.size() < 2) {
            // An empty QSize is invalid, which is how the caller recognises an unusable edge.
            return {};
        }
    }
    using detail::polylineLength;
    double width = detail::median(std::array{polylineLength(leftB.top), polylineLength(leftB.bottom),
                                             polylineLength(rightB.top), polylineLength(rightB.bottom)});
    double height = detail::median(std::array{polylineLength(leftB.left), polylineLength(leftB.right),
                                              polylineLength(rightB.left), polylineLength(rightB.right)});
    const double spineLength = polylineLength(QList<QPointF>(geometry.spine.begin(), geometry.spine.end()));
    if (spineLength > 1.0) {
        // Area divided by spine length estimates page width independently of the traced edges:
        // 600000 square pixels over a spine of 1000 give 600.
        const double areaWidth
            = (polygonArea(geometry.left) / spineLength + polygonArea(geometry.right) / spineLength) / 2.0;
        // Edges that measure wider than tall are overruled when the spine is more than 10 percent
        // longer than the area-based width. Width 1000 and height 600, with spine 1000 and area
        // width 600, become 600 by 1000.
        if (width > height && spineLength > areaWidth && std::abs(areaWidth - spineLength) > 0.1 * spineLength) {
            const double swappedWidth = std::max(height, areaWidth);
            height = std::max(width, spineLength);
            width = swappedWidth;
        }
    }
    // No side may exceed the image diagonal, 5000 for 4000 by 3000, or fall below 64. Capping at
    // 1e9 before the conversion keeps the double within int range.
    const int limit = std::max(
        64, int(std::min(std::ceil(std::hypot(double(imageSize.width()), double(imageSize.height()))), 1e9)));
    const auto side = [limit](double v) { return std::clamp(int(std::min(std::round(v), 1e9)), 64, limit); };
    return {side(width), side(height)};
}

PreparedBookPage prepareBookPage(const QImage& rgb, const BookGeometry& geometry, int side)
{
    const QPolygonF& outline = side != 0 ? geometry.right : geometry.left;
    if (rgb.isNull() || outline.size() < 4 || geometry.spine.size() < 2) {
        return {};
    }
    // Both boundaries are built even for one requested side, because the common size needs the
    // measurements of both pages.
    const DocumentUnwarpBoundary leftB = buildBookPageBoundary(geometry, 0);
    const DocumentUnwarpBoundary rightB = buildBookPageBoundary(geometry, 1);
    PreparedBookPage prepared;
    prepared.boundary = side != 0 ? rightB : leftB;
    prepared.boundary.outputSize = commonPageSize(geometry, leftB, rightB, rgb.size());
    if (!prepared.boundary.outputSize.isValid()) {
        return prepared;
    }
    // Rounded outwards to whole pixels and then clipped, since valid outlines may reach one pixel
    // past the image and the view must stay inside the buffer.
    const QRect crop = outline.boundingRect().toAlignedRect() & rgb.rect();
    if (crop.width() < 64 || crop.height() < 64) {
        return {};
    }
    // A view into the converted spread, without a pixel copy.
    QImage view(rgb.constBits() + qsizetype(crop.y()) * rgb.bytesPerLine() + qsizetype(crop.x()) * 3, crop.width(),
                crop.height(), rgb.bytesPerLine(), QImage::Format_RGB888);
    // An image wrapped around raw memory does not know the source's resolution, so it is copied
    // over.
    view.setDotsPerMeterX(rgb.dotsPerMeterX());
    view.setDotsPerMeterY(rgb.dotsPerMeterY());
    // The edges must move by the crop's origin to match the view, whose pixel (0, 0) is the crop's
    // top left.
    const QPointF offset = crop.topLeft();
    for (QList<QPointF>* edge :
         {&prepared.boundary.top, &prepared.boundary.bottom, &prepared.boundary.left, &prepared.boundary.right}) {
        for (QPointF& p : *edge) {
            p -= offset;
        }
    }
    if (!prepared.boundary.isValid(view.size())) {
        return {};
    }
    prepared.page = view;
    return prepared;
}

} // namespace

UvDocBookRectificationEngine::UvDocBookRectificationEngine(const QString& /*modelRoot*/)
{
}

BookRectificationResult UvDocBookRectificationEngine::rectify(const QImage& image, const BookGeometry& geometry,
                                                              int side)
{
    QElapsedTimer timer;
    timer.start();
    BookRectificationResult result;
    if (!isValidBookGeometry(geometry, image.size())) {
        result.failure = BookRectificationFailure::InvalidGeometry;
        result.message
            = QCoreApplication::translate("Quillo::doc-imaging/book/book_rectification_engine", "书籍校正边界无效");
        return result;
    }
    // Rectifying the second page of the same image reuses the conversion. The member also keeps
    // alive the pixels that the prepared page points into, so it must not be replaced before the
    // unwarp and fallback are done.
    if (m_cachedSourceKey != image.cacheKey() || m_cachedSourceRgb.size() != image.size()) {
        m_cachedSourceRgb = image.convertToFormat(QImage::Format_RGB888);
        m_cachedSourceKey = image.cacheKey();
    }
    const PreparedBookPage prepared = prepareBookPage(m_cachedSourceRgb, geometry, side);
    const qint64 prepareMs = timer.elapsed();
    if (prepared.page.isNull() || !prepared.boundary.isValid(prepared.page.size())) {
        result.failure = BookRectificationFailure::PageExtractionFailed;
        result.message = QCoreApplication::translate("Quillo::doc-imaging/book/book_rectification_engine",
                                                     "无法按书籍边界提取页面");
        return result;
    }
    QString unwarpMessage;
    result.image = unwarpPageWithBoundary(prepared.page, prepared.boundary, &unwarpMessage, nullptr);
    // Taken before the fallback, whose time therefore shows up only in the total.
    const qint64 unwarpMs = timer.elapsed() - prepareMs;
    if (result.image.isNull()) {
        result.failure = BookRectificationFailure::UnwarpFailed;
        result.message = unwarpMessage.isEmpty()
            ? QCoreApplication::translate("Quillo::doc-imaging/book/book_rectification_engine", "曲面书页展平失败")
            : unwarpMessage;
        // The failure stays set even when the fallback yields an image, so callers have to read
        // the failure field to tell a flattened page from an unwarped one.
        result.image = flattenPageWithBoundary(prepared.page, prepared.boundary);
    }
    qInfo().noquote() << QStringLiteral(
                             "[PERF][book-rectify] side=%1 source=%2x%3 page=%4x%5 prepare=%6ms unwarp=%7ms total=%8ms")
                             .arg(side == 0 ? QStringLiteral("left") : QStringLiteral("right"))
                             .arg(image.width())
                             .arg(image.height())
                             .arg(result.image.isNull() ? 0 : result.image.width())
                             .arg(result.image.isNull() ? 0 : result.image.height())
                             .arg(prepareMs)
                             .arg(unwarpMs)
                             .arg(timer.elapsed());
    return result;
}

} // namespace doc::imaging
