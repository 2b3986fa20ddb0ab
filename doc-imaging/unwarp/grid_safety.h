#pragma once

#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <limits>
#include <vector>

// Safety checks of canonical unwarp grids: CV_32FC2 lattices of 2 to 128
// nodes per side holding normalised page positions in [-1, 1]^2. A grid
// that folds, tears or stretches the page is refused with named reasons.
namespace doc::imaging::detail {

// A 2 x 2 matrix [[a, b], [c, d]].
struct Jacobian2 {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
};

struct CellJacobians {
    Jacobian2 corner[4]; // J00, J01, J10, J11
    bool usable[4] = {false, false, false, false};
};

struct GridSafetyReport {
    QStringList reasons;
    double minDeterminant = std::numeric_limits<double>::infinity();
    double maxDeterminant = -std::numeric_limits<double>::infinity();
    double singularScaleP95 = std::numeric_limits<double>::infinity();
    double maxLogSingularScale = 0.0;
    double conditionP95 = std::numeric_limits<double>::infinity();
    double maxCondition = 0.0;
    double maxNeighborLogChange = 0.0;
};

// Scratch space of one check; nothing survives from one check to the next.
struct GridCheckWorkspace {
    std::vector<double> logScales;
    std::vector<double> conditions;
    std::vector<CellJacobians> previousRow;
    std::vector<CellJacobians> currentRow;
};

void checkUnwarpGrid(GridSafetyReport* report, const cv::Mat& grid, GridCheckWorkspace* workspace);
void checkNeighborJacobians(GridSafetyReport* report, const Jacobian2& a, bool usableA, const Jacobian2& b,
                            bool usableB);
// Nearest-rank 95th percentile; reorders the values; 0 when empty.
double percentile95(std::vector<double>& values);
void appendReasonOnce(QStringList* reasons, const QString& reason);

// The text-line residual grid blended toward the identity until it passes.
struct TextLineResidualFit {
    cv::Mat grid;
    QStringList reasons;
    double minDeterminant = std::numeric_limits<double>::infinity();
    double maxDeterminant = -std::numeric_limits<double>::infinity();
    double singularScaleP95 = std::numeric_limits<double>::infinity();
    double maxLogSingularScale = std::numeric_limits<double>::infinity();
    double conditionP95 = std::numeric_limits<double>::infinity();
    double maxCondition = std::numeric_limits<double>::infinity();
    double maxNeighborLogChange = std::numeric_limits<double>::infinity();
    double alpha = 0.0;
    double maxDisplacement = 0.0;
    int evaluations = 0;
};

TextLineResidualFit fitTextLineResidualGrid(const cv::Mat& residualGrid);

} // namespace doc::imaging::detail
