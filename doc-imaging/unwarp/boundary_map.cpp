/*
 * Computes, for each pixel of the flattened page, where in the source image to sample. The four
 * boundary edges are resampled to the output size and joined at averaged corners, and a Coons
 * patch blends them across the interior. A canonical grid can bend that patch by choosing where in
 * it each pixel looks. SourceMapRows keeps the prepared edges and resize taps and computes single
 * rows from them, while gridGuidedBoundaryRows decides whether a grid is used or the plain patch.
 */
#include "doc-imaging/unwarp/boundary_map.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>

namespace doc::imaging::detail {

namespace {

// A polyline read at parameter t by point index, not by arc length.
cv::Point2f pointAt(const QPointF* points, size_t count, float t)
{
    if (count == 0) {
        return {0.0f, 0.0f};
    }
    if (count == 1) {
        return {float(points[0].x()), float(points[0].y())};
    }
    // With 3 points and t = 0.75 the position is 1.5, halfway between the second and third.
    // Capping i0 at count - 2 lets t = 1 reach the last point without reading past it.
    const float position = float(count - 1) * t;
    const size_t i0 = std::min(count - 2, size_t(std::max(0.0f, std::floor(position))));
    const double f = double(position) - double(i0);
    const double x = points[i0].x() + f * (points[i0 + 1].x() - points[i0].x());
    const double y = points[i0].y() + f * (points[i0 + 1].y() - points[i0].y());
    return {float(x), float(y)};
}

cv::Point2f samplePoint(const std::vector<cv::Point2f>& samples, float t)
{
    const size_t count = samples.size();
    if (count == 0) {
        return {0.0f, 0.0f};
    }
    if (count == 1) {
        return samples[0];
    }
    const float position = float(count - 1) * t;
    const size_t i0 = std::min(count - 2, size_t(std::max(0.0f, std::floor(position))));
    const float f = position - float(i0);
    return samples[i0] + f * (samples[i0 + 1] - samples[i0]);
}

// A count of 5 reads the edge at t = 0, 0.25, 0.5, 0.75 and 1; a count of 1 takes the first point,
// and zero or less gives no samples.
std::vector<cv::Point2f> resampled(const QList<QPointF>& edge, int count)
{
    std::vector<cv::Point2f> samples(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        const float t = count > 1 ? std::min(1.0f, float(k) / float(count - 1)) : 0.0f;
        samples[size_t(k)] = pointAt(edge.constData(), size_t(edge.size()), t);
    }
    return samples;
}

// Adding the two ruled surfaces counts the corners twice, so their bilinear blend is subtracted.
// At u = v = 0 this is 2 * topLeft - topLeft. The patch follows the edges exactly only if they
// meet at the corner points, which sampleBoundaryEdges arranges.
cv::Point2f coons(const BoundaryEdgeSamples& e, const cv::Point2f& top, const cv::Point2f& bottom,
                  const cv::Point2f& left, const cv::Point2f& right, float u, float v)
{
    const cv::Point2f ruled = (1.0f - v) * top + v * bottom + (1.0f - u) * left + u * right;
    const cv::Point2f bilinear = (1.0f - u) * (1.0f - v) * e.topLeft + u * (1.0f - v) * e.topRight
        + (1.0f - u) * v * e.bottomLeft + u * v * e.bottomRight;
    return ruled - bilinear;
}

// A canonical node ([-1, 1]^2) replaced by its source position.
cv::Point2f composeNode(const BoundaryEdgeSamples& e, const cv::Point2f& node)
{
    // Maps -1, 0 and 1 to 0, 0.5 and 1; a node outside the range, such as 1.2, is held at the page
    // edge.
    const float gx = std::clamp((node.x + 1.0f) / 2.0f, 0.0f, 1.0f);
    const float gy = std::clamp((node.y + 1.0f) / 2.0f, 0.0f, 1.0f);
    return coons(e, samplePoint(e.top, gx), samplePoint(e.bottom, gx), samplePoint(e.left, gy),
                 samplePoint(e.right, gy), gx, gy);
}

// First and last positions land on the first and last source nodes. For target 5 and source 3, x
// runs 0, 0.5, 1, 1.5, 2: j = 3 blends nodes 1 and 2 equally, and j = 4 uses node 2 for both taps.
// source must be at least 1.
AxisTable alignCornersTable(int target, int source)
{
    AxisTable table;
    table.lower.resize(size_t(target));
    table.upper.resize(size_t(target));
    table.fraction.resize(size_t(target));
    for (int j = 0; j < target; ++j) {
        const float x = target < 2 ? 0.0f : float(source - 1) * float(j) / float(target - 1);
        const int x0 = std::clamp(int(std::floor(x)), 0, source - 1);
        table.lower[size_t(j)] = x0;
        table.upper[size_t(j)] = std::min(source - 1, x0 + 1);
        table.fraction[size_t(j)] = x - float(x0);
    }
    return table;
}

// Output row i of the align-corners resize of grid.
void resizedRow(const cv::Mat& grid, const AxisTable& rows, const AxisTable& columns, int i, cv::Point2f* out)
{
    const auto* g0 = grid.ptr<cv::Point2f>(rows.lower[size_t(i)]);
    const auto* g1 = grid.ptr<cv::Point2f>(rows.upper[size_t(i)]);
    const float fy = rows.fraction[size_t(i)];
    const size_t width = columns.lower.size();
    for (size_t j = 0; j < width; ++j) {
        const int x0 = columns.lower[j];
        const int x1 = columns.upper[j];
        const float fx = columns.fraction[j];
        out[j] = (1.0f - fy) * ((1.0f - fx) * g0[x0] + fx * g0[x1]) + fy * ((1.0f - fx) * g1[x0] + fx * g1[x1]);
    }
}

// Rows may run on several threads at once, so body must write only to its own row. The call
// returns after all rows are done, which lets bodies capture locals by reference.
template <typename Body> void forEachRow(int rows, Body body)
{
    cv::parallel_for_(cv::Range(0, rows), [&body](const cv::Range& range) {
        for (int r = range.start; r < range.end; ++r) {
            body(r);
        }
    });
}

} // namespace

// Shares the matrix's pixels instead of copying them; map must be CV_32FC2, as fillRow reads it as
// points.
SourceMapRows SourceMapRows::stored(const cv::Mat& map)
{
    SourceMapRows rows;
    rows.m_kind = Kind::Stored;
    rows.m_map = map;
    rows.m_rows = map.rows;
    rows.m_cols = map.cols;
    return rows;
}

SourceMapRows SourceMapRows::coons(const DocumentUnwarpBoundary& boundary)
{
    SourceMapRows rows;
    rows.m_kind = Kind::Coons;
    rows.m_rows = std::max(boundary.outputSize.height(), 0);
    rows.m_cols = std::max(boundary.outputSize.width(), 0);
    rows.m_edges = std::make_shared<const BoundaryEdgeSamples>(sampleBoundaryEdges(boundary));
    return rows;
}

// Starts from the Coons form to take over its size and edges. The grid's pixels are shared, so
// they must not change while the rows are in use.
SourceMapRows SourceMapRows::composedGrid(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary)
{
    SourceMapRows rows = coons(boundary);
    rows.m_kind = Kind::Grid;
    rows.m_grid = grid;
    rows.m_columnTaps = std::make_shared<const AxisTable>(alignCornersTable(rows.m_cols, grid.cols));
    rows.m_rowTaps = std::make_shared<const AxisTable>(alignCornersTable(rows.m_rows, grid.rows));
    return rows;
}

// out needs room for cols() points. Nothing in the object is modified, so materialise can call
// this from several threads.
void SourceMapRows::fillRow(int row, cv::Point2f* out) const
{
    switch (m_kind) {
    case Kind::Stored:
        std::copy_n(m_map.ptr<cv::Point2f>(row), m_cols, out);
        return;
    case Kind::Coons: {
        const BoundaryEdgeSamples& e = *m_edges;
        const float v = m_rows < 2 ? 0.0f : float(row) / float(m_rows - 1);
        const cv::Point2f& left = e.left[size_t(row)];
        const cv::Point2f& right = e.right[size_t(row)];
        for (int j = 0; j < m_cols; ++j) {
            const float u = m_cols < 2 ? 0.0f : float(j) / float(m_cols - 1);
            // The qualifier is needed because the static member coons hides the free function
            // here.
            out[j] = detail::coons(e, e.top[size_t(j)], e.bottom[size_t(j)], left, right, u, v);
        }
        return;
    }
    case Kind::Grid:
        if (m_grid.rows == m_rows && m_grid.cols == m_cols) {
            std::copy_n(m_grid.ptr<cv::Point2f>(row), m_cols, out);
        } else {
            resizedRow(m_grid, *m_rowTaps, *m_columnTaps, row, out);
        }
        // Composing after the resize lets each pixel read the edge curves at its own position,
        // instead of interpolating between already composed nodes.
        for (int j = 0; j < m_cols; ++j) {
            out[j] = composeNode(*m_edges, out[j]);
        }
        return;
    }
}

// A stored map is returned sharing its pixels; the other kinds fill a new matrix.
cv::Mat SourceMapRows::materialise() const
{
    if (m_kind == Kind::Stored) {
        return m_map;
    }
    cv::Mat map(m_rows, m_cols, CV_32FC2);
    forEachRow(m_rows, [&](int i) { fillRow(i, map.ptr<cv::Point2f>(i)); });
    return map;
}

BoundaryEdgeSamples sampleBoundaryEdges(const DocumentUnwarpBoundary& boundary)
{
    const int w = boundary.outputSize.width();
    const int h = boundary.outputSize.height();
    BoundaryEdgeSamples e;
    e.top = resampled(boundary.top, w);
    e.bottom = resampled(boundary.bottom, w);
    e.left = resampled(boundary.left, h);
    e.right = resampled(boundary.right, h);
    // With no columns or no rows some edges are empty, and front() and back() below would be
    // undefined.
    if (w < 1 || h < 1) {
        return e;
    }
    // Edges may miss each other slightly at a corner: a top starting at (10, 10) and a left
    // starting at (12, 14) both get (11, 12).
    e.topLeft = (e.top.front() + e.left.front()) * 0.5f;
    e.topRight = (e.top.back() + e.right.front()) * 0.5f;
    e.bottomLeft = (e.bottom.front() + e.left.back()) * 0.5f;
    e.bottomRight = (e.bottom.back() + e.right.back()) * 0.5f;
    e.top.front() = e.left.front() = e.topLeft;
    e.top.back() = e.right.front() = e.topRight;
    e.bottom.front() = e.left.back() = e.bottomLeft;
    e.bottom.back() = e.right.back() = e.bottomRight;
    return e;
}

cv::Mat makeBoundaryMap(const DocumentUnwarpBoundary& boundary)
{
    return SourceMapRows::coons(boundary).materialise();
}

cv::Mat resizeGridAlignCorners(const cv::Mat& grid, const QSize& size)
{
    if (grid.empty() || size.width() <= 0 || size.height() <= 0) {
        return {};
    }
    if (grid.cols == size.width() && grid.rows == size.height()) {
        // Cloned so that the result never shares pixels with the input grid.
        return grid.clone();
    }
    const AxisTable columns = alignCornersTable(size.width(), grid.cols);
    const AxisTable rows = alignCornersTable(size.height(), grid.rows);
    cv::Mat out(size.height(), size.width(), CV_32FC2);
    forEachRow(size.height(), [&](int i) { resizedRow(grid, rows, columns, i, out.ptr<cv::Point2f>(i)); });
    return out;
}

// Works in place and must run once per grid, since a second pass would read source positions as
// canonical coordinates.
void composeCanonicalGridWithBoundary(cv::Mat* grid, const DocumentUnwarpBoundary& boundary)
{
    const BoundaryEdgeSamples e = sampleBoundaryEdges(boundary);
    forEachRow(grid->rows, [&](int i) {
        auto* row = grid->ptr<cv::Point2f>(i);
        for (int j = 0; j < grid->cols; ++j) {
            row[j] = composeNode(e, row[j]);
        }
    });
}

SourceMapRows gridGuidedBoundaryRows(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary,
                                     GridSafetyReport* report, bool* gridUsed)
{
    // Cleared first, so both fallback returns below leave it false.
    if (gridUsed) {
        *gridUsed = false;
    }
    cv::Mat working;
    // A grid of another type, or with a side outside 2..128, reaches the check as an empty matrix.
    // The clone also gives the returned rows pixels that the caller cannot change.
    if (!grid.empty() && grid.type() == CV_32FC2 && grid.cols >= 2 && grid.cols <= 128 && grid.rows >= 2
        && grid.rows <= 128) {
        working = grid.clone();
    }
    GridSafetyReport local;
    GridCheckWorkspace workspace;
    checkUnwarpGrid(&local, working, &workspace);
    // Any reason rejects the grid in favour of the plain boundary patch.
    if (!local.reasons.isEmpty()) {
        if (report) {
            *report = local;
        }
        return SourceMapRows::coons(boundary);
    }
    if (boundary.outputSize.width() <= 0 || boundary.outputSize.height() <= 0) {
        // The resize would give nothing: report it as the check does.
        checkUnwarpGrid(&local, cv::Mat(), &workspace);
        if (report) {
            *report = local;
        }
        return SourceMapRows::coons(boundary);
    }
    if (report) {
        *report = local;
    }
    if (gridUsed) {
        *gridUsed = true;
    }
    return SourceMapRows::composedGrid(working, boundary);
}

cv::Mat makeGridGuidedBoundaryMap(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary, GridSafetyReport* report,
                                  bool* gridUsed)
{
    return gridGuidedBoundaryRows(grid, boundary, report, gridUsed).materialise();
}

} // namespace doc::imaging::detail
