#pragma once

#include "doc-imaging/unwarp/document_unwarp_boundary.h"
#include "doc-imaging/unwarp/grid_safety.h"

#include <QSize>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

// Sampling maps of a page boundary: CV_32FC2 matrices holding, for every
// pixel of the flattened page, the source position it takes its colour from.
namespace doc::imaging::detail {

// The four edges resampled to the output size, meeting exactly at the
// averaged corners.
struct BoundaryEdgeSamples {
    std::vector<cv::Point2f> top;
    std::vector<cv::Point2f> bottom;
    std::vector<cv::Point2f> left;
    std::vector<cv::Point2f> right;
    cv::Point2f topLeft;
    cv::Point2f topRight;
    cv::Point2f bottomLeft;
    cv::Point2f bottomRight;
};

// One pair of align-corners bilinear taps per output position.
struct AxisTable {
    std::vector<int> lower;
    std::vector<int> upper;
    std::vector<float> fraction;
};

// A sampling map that hands out its rows on demand, so a full-size map
// need never be held in memory: a stored map, the boundary's Coons patch,
// or a canonical grid brought to the output size and composed with the
// boundary. Every row equals the row of the materialised map exactly.
class SourceMapRows {
public:
    static SourceMapRows stored(const cv::Mat& map);
    static SourceMapRows coons(const DocumentUnwarpBoundary& boundary);
    // grid: a canonical CV_32FC2 grid (already checked); its size must not
    // be empty and the boundary's outputSize must be positive.
    static SourceMapRows composedGrid(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    bool isStored() const { return m_kind == Kind::Stored; }
    const cv::Mat& storedMap() const { return m_map; }

    void fillRow(int row, cv::Point2f* out) const;
    cv::Mat materialise() const;

private:
    enum class Kind { Stored, Coons, Grid };

    Kind m_kind = Kind::Stored;
    int m_rows = 0;
    int m_cols = 0;
    cv::Mat m_map;
    std::shared_ptr<const BoundaryEdgeSamples> m_edges;
    cv::Mat m_grid;
    std::shared_ptr<const AxisTable> m_columnTaps;
    std::shared_ptr<const AxisTable> m_rowTaps;
};

BoundaryEdgeSamples sampleBoundaryEdges(const DocumentUnwarpBoundary& boundary);
// The boundary alone spanned as a Coons patch; the caller checks isValid.
cv::Mat makeBoundaryMap(const DocumentUnwarpBoundary& boundary);
// Bilinear resize that keeps the corner nodes (align corners); empty for an
// empty grid or a target with a side of 0 or less.
cv::Mat resizeGridAlignCorners(const cv::Mat& grid, const QSize& size);
// Replaces every canonical node ([-1, 1]^2) by its source position.
void composeCanonicalGridWithBoundary(cv::Mat* grid, const DocumentUnwarpBoundary& boundary);
// The canonical grid composed with the boundary when it passes the safety
// checks, else the boundary map; report and gridUsed may be null.
cv::Mat makeGridGuidedBoundaryMap(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary, GridSafetyReport* report,
                                  bool* gridUsed);
// The same decision, with the map's rows made on demand.
SourceMapRows gridGuidedBoundaryRows(const cv::Mat& grid, const DocumentUnwarpBoundary& boundary,
                                     GridSafetyReport* report, bool* gridUsed);

} // namespace doc::imaging::detail
