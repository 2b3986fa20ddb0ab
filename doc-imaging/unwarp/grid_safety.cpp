/*
 * Measures how strongly an unwarp lattice bends the page and refuses one that folds it or
 * stretches it too far. checkUnwarpGrid turns node differences into four corner Jacobians per
 * cell, tests them alone, as a cell and against neighbours, and collects failures as reasons; no
 * reasons means the lattice passed. fitTextLineResidualGrid runs that check on blends between a
 * residual grid and the identity and keeps the strongest blend that passes. Successive checks
 * overwrite the same workspace, so a workspace serves one check at a time.
 */
#include "doc-imaging/unwarp/grid_safety.h"

#include <algorithm>
#include <cmath>

namespace doc::imaging::detail {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTiny = 1e-10;
// Natural log of 1.25. A stretch by 1.25 and a shrink to 0.8 have the same absolute log, so one
// limit covers both.
constexpr double kLogOnePointTwoFive = 0.22314355131420976;
constexpr double kResidualXTolerance = 1.0 / 131072.0; // 2^-17

const QString kInvalidGrid = QStringLiteral("invalid_grid");
const QString kNonFinite = QStringLiteral("nonfinite");
const QString kCanonicalOob = QStringLiteral("canonical_oob");
const QString kOrientation = QStringLiteral("orientation");
const QString kDeterminantRange = QStringLiteral("determinant_range");
const QString kSingularScaleHard = QStringLiteral("singular_scale_hard");
const QString kConditionHard = QStringLiteral("condition_hard");
const QString kNeighborChange = QStringLiteral("neighbor_change");
const QString kSingularScaleP95 = QStringLiteral("singular_scale_p95");
const QString kConditionP95 = QStringLiteral("condition_p95");
const QString kNonVertical = QStringLiteral("non_vertical_textline_residual");

double determinant(const Jacobian2& m)
{
    return m.a * m.d - m.b * m.c;
}

struct SingularValues {
    double frobenius = 0.0; // a^2 + b^2 + c^2 + d^2
    double max = 0.0;
    double min = 0.0;
};

// Closed form for 2 x 2: the squared singular values are the roots of t^2 - frobenius * t + det^2.
// For diag(1.2, 0.9), frobenius is 2.25, det 1.08 and root 0.63, which gives 1.2 and 0.9. The
// clamps to 0 absorb rounding when both values are equal. An all-zero matrix makes min 0/0, so
// callers must test max before they use min.
SingularValues singularValues(const Jacobian2& m, double det)
{
    SingularValues s;
    s.frobenius = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double root = std::sqrt(std::max(0.0, s.frobenius * s.frobenius - 4.0 * det * det));
    s.max = std::sqrt(std::max(0.0, (s.frobenius + root) / 2.0));
    s.min = std::abs(det) / s.max;
    return s;
}

// Distance from "no scaling" on a log axis: 0 when both singular values are 1. A collapsed
// direction gives infinity instead of log(0).
double logSingularScale(const SingularValues& s)
{
    return s.min <= kTiny ? kInfinity : std::max(std::abs(std::log(s.max)), std::abs(std::log(s.min)));
}

double conditionNumber(const SingularValues& s)
{
    return s.min <= kTiny ? kInfinity : s.max / s.min;
}

// Two nodes per side are the least that form a cell, and later code divides by the count minus
// one.
bool gridShapeIsValid(const cv::Mat& grid)
{
    return !grid.empty() && grid.type() == CV_32FC2 && grid.cols >= 2 && grid.cols <= 128 && grid.rows >= 2
        && grid.rows <= 128;
}

Jacobian2 jacobianOf(const cv::Point2f& horizontal, const cv::Point2f& vertical, double sx, double sy)
{
    return {double(horizontal.x) * sx, double(vertical.x) * sy, double(horizontal.y) * sx, double(vertical.y) * sy};
}

float identityCoordinate(int index, int count)
{
    return 2.0f * float(index) / float(count - 1) - 1.0f;
}

} // namespace

void appendReasonOnce(QStringList* reasons, const QString& reason)
{
    if (reasons && !reasons->contains(reason)) {
        reasons->append(reason);
    }
}

double percentile95(std::vector<double>& values)
{
    if (values.empty()) {
        return 0.0;
    }
    // The rank is one-based: 30 values give ceil(28.5) = 29, so index 28, the second largest.
    // nth_element puts that value in place without a full sort; the values must hold no NaN, which
    // has no order.
    const double k = std::ceil(0.95 * double(values.size()));
    const size_t index = std::min(values.size() - 1, k > 0.0 ? size_t(k) - 1 : size_t(0));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return values[index];
}

// Compares the local stretch at two adjacent corners through R = A * inverse(B), which is the
// identity when they agree. The limits 1.25 and 0.8 are reciprocals, so they treat growth and
// shrinkage between the corners alike.
void checkNeighborJacobians(GridSafetyReport* report, const Jacobian2& a, bool usableA, const Jacobian2& b,
                            bool usableB)
{
    // checkUnwarpGrid has already recorded a reason for a corner it marked unusable, so skipping
    // it here hides nothing.
    if (!usableA || !usableB) {
        return;
    }
    const double detB = determinant(b);
    if (!(detB > kTiny) || !std::isfinite(detB)) {
        appendReasonOnce(&report->reasons, kNeighborChange);
        return;
    }
    // R = A * inverse(B).
    const Jacobian2 inverse{b.d / detB, -b.b / detB, -b.c / detB, b.a / detB};
    const Jacobian2 r{a.a * inverse.a + a.b * inverse.c, a.a * inverse.b + a.b * inverse.d,
                      a.c * inverse.a + a.d * inverse.c, a.c * inverse.b + a.d * inverse.d};
    const double detR = determinant(r);
    const SingularValues s = singularValues(r, detR);
    if (!(detR > kTiny) || !std::isfinite(s.frobenius) || !std::isfinite(detR) || !(s.max > kTiny)
        || !std::isfinite(s.max) || !std::isfinite(s.min)) {
        appendReasonOnce(&report->reasons, kNeighborChange);
        return;
    }
    report->maxNeighborLogChange = std::max(report->maxNeighborLogChange, logSingularScale(s));
    if (s.max > 1.25 || s.min < 0.8) {
        appendReasonOnce(&report->reasons, kNeighborChange);
    }
}

// Starts from a fresh report and goes on after a failed test, so the reasons name the different
// problems found, not just the first. A wrong shape ends the check before measuring and leaves the
// percentiles at infinity.
void checkUnwarpGrid(GridSafetyReport* report, const cv::Mat& grid, GridCheckWorkspace* workspace)
{
    *report = GridSafetyReport();
    if (!gridShapeIsValid(grid)) {
        appendReasonOnce(&report->reasons, kInvalidGrid);
        return;
    }
    const int rows = grid.rows;
    const int cols = grid.cols;

    bool nonFinite = false;
    bool outOfRange = false;
    for (int i = 0; i < rows; ++i) {
        const auto* row = grid.ptr<cv::Point2f>(i);
        for (int j = 0; j < cols; ++j) {
            const double x = row[j].x;
            const double y = row[j].y;
            if (!std::isfinite(x) || !std::isfinite(y)) {
                nonFinite = true;
            } else if (std::abs(x) > 1.0001 || std::abs(y) > 1.0001) {
                outOfRange = true;
            }
        }
    }
    if (nonFinite) {
        appendReasonOnce(&report->reasons, kNonFinite);
    }
    if (outOfRange) {
        appendReasonOnce(&report->reasons, kCanonicalOob);
    }

    const size_t corners = 4 * size_t(rows - 1) * size_t(cols - 1);
    workspace->logScales.clear();
    workspace->conditions.clear();
    workspace->logScales.reserve(corners);
    workspace->conditions.reserve(corners);
    workspace->previousRow.assign(size_t(cols - 1), CellJacobians());
    workspace->currentRow.assign(size_t(cols - 1), CellJacobians());

    // Cancels the node spacing, so the identity lattice gives the identity matrix at any
    // resolution: with 65 columns a step is 2/64 and sx is 32. Determinants then read as area
    // change, 1 meaning none.
    const double sx = (cols - 1) / 2.0;
    const double sy = (rows - 1) / 2.0;
    for (int i = 0; i + 1 < rows; ++i) {
        const auto* upper = grid.ptr<cv::Point2f>(i);
        const auto* lower = grid.ptr<cv::Point2f>(i + 1);
        for (int j = 0; j + 1 < cols; ++j) {
            const cv::Point2f top = upper[j + 1] - upper[j];
            const cv::Point2f bottom = lower[j + 1] - lower[j];
            const cv::Point2f left = lower[j] - upper[j];
            const cv::Point2f right = lower[j + 1] - upper[j + 1];
            CellJacobians& cell = workspace->currentRow[size_t(j)];
            // Each corner pairs the horizontal and the vertical edge that meet there: 0 upper
            // left, 1 upper right, 2 lower left, 3 lower right.
            cell.corner[0] = jacobianOf(top, left, sx, sy);
            cell.corner[1] = jacobianOf(top, right, sx, sy);
            cell.corner[2] = jacobianOf(bottom, left, sx, sy);
            cell.corner[3] = jacobianOf(bottom, right, sx, sy);

            double smallestDeterminant = kInfinity;
            double largestSingular = -kInfinity;
            for (int k = 0; k < 4; ++k) {
                // The row buffers are swapped and reused, so the flag may hold the value of an
                // earlier row until it is cleared.
                cell.usable[k] = false;
                const double det = determinant(cell.corner[k]);
                if (!std::isfinite(det)) {
                    appendReasonOnce(&report->reasons, kNonFinite);
                    continue;
                }
                smallestDeterminant = std::min(smallestDeterminant, det);
                report->minDeterminant = std::min(report->minDeterminant, det);
                report->maxDeterminant = std::max(report->maxDeterminant, det);
                // A determinant near or below zero means a collapsed or folded corner. It is also
                // under 0.6, so both reasons are recorded.
                if (det <= kTiny) {
                    appendReasonOnce(&report->reasons, kOrientation);
                }
                if (det < 0.6 || det > 1.65) {
                    appendReasonOnce(&report->reasons, kDeterminantRange);
                }
                const SingularValues s = singularValues(cell.corner[k], det);
                // A corner squeezed to a point, or one whose squares overflow, has no usable
                // ratio. Leaving it out also keeps NaN out of the lists that percentile95 orders.
                if (!std::isfinite(std::abs(det)) || !std::isfinite(s.frobenius) || !(s.max > kTiny)
                    || std::isinf(s.max) || std::isinf(s.min)) {
                    appendReasonOnce(&report->reasons, kSingularScaleHard);
                    appendReasonOnce(&report->reasons, kConditionHard);
                    continue;
                }
                const double scale = logSingularScale(s);
                const double condition = conditionNumber(s);
                workspace->logScales.push_back(scale);
                workspace->conditions.push_back(condition);
                report->maxLogSingularScale = std::max(report->maxLogSingularScale, scale);
                report->maxCondition = std::max(report->maxCondition, condition);
                if (s.max > 1.65 || s.min < 2.0 / 3.0) {
                    appendReasonOnce(&report->reasons, kSingularScaleHard);
                }
                if (condition > 2.0) {
                    appendReasonOnce(&report->reasons, kConditionHard);
                }
                largestSingular = std::max(largestSingular, s.max);
                cell.usable[k] = det > kTiny;
            }

            // The cell as a whole: its weakest area change against its
            // strongest stretch.
            if (smallestDeterminant > kTiny && largestSingular > kTiny) {
                // Matrices inside a bilinear cell are blends of the corner ones, so with four
                // measured corners ratio is a lower bound for the smallest singular value in the
                // cell. This can refuse a cell whose corners pass one by one: a smallest
                // determinant of 0.9 and a largest stretch of 1.4 give 0.64, below 2/3.
                const double ratio = smallestDeterminant / largestSingular;
                const double condition = largestSingular * largestSingular / smallestDeterminant;
                report->maxLogSingularScale = std::max(report->maxLogSingularScale, std::abs(std::log(ratio)));
                report->maxCondition = std::max(report->maxCondition, condition);
                if (ratio < 2.0 / 3.0) {
                    appendReasonOnce(&report->reasons, kSingularScaleHard);
                }
                if (condition > 2.0) {
                    appendReasonOnce(&report->reasons, kConditionHard);
                }
            }

            const auto compare = [report](const CellJacobians& a, int ka, const CellJacobians& b, int kb) {
                checkNeighborJacobians(report, a.corner[ka], a.usable[ka], b.corner[kb], b.usable[kb]);
            };
            // The four pairs that share an edge inside the cell; diagonal pairs are left out.
            compare(cell, 1, cell, 0);
            compare(cell, 2, cell, 0);
            compare(cell, 3, cell, 1);
            compare(cell, 3, cell, 2);
            // Across a border, the two corners that meet at the same node are compared. Only the
            // left and upper neighbours are looked up, since their Jacobians are already filled
            // in; the cells to the right and below handle the other borders.
            if (j > 0) {
                const CellJacobians& leftCell = workspace->currentRow[size_t(j - 1)];
                compare(cell, 0, leftCell, 1);
                compare(cell, 2, leftCell, 3);
            }
            if (i > 0) {
                const CellJacobians& upperCell = workspace->previousRow[size_t(j)];
                compare(cell, 0, upperCell, 2);
                compare(cell, 1, upperCell, 3);
            }
        }
        std::swap(workspace->previousRow, workspace->currentRow);
    }

    // Reached when no corner could be measured. percentile95 would return 0 for the empty lists,
    // which would look like a perfect grid.
    if (workspace->logScales.empty() || workspace->conditions.empty()) {
        appendReasonOnce(&report->reasons, kInvalidGrid);
        return;
    }
    report->singularScaleP95 = percentile95(workspace->logScales);
    report->conditionP95 = percentile95(workspace->conditions);
    // The percentile limits are tighter than the hard ones, 1.25 against 1.65 for stretch and 1.5
    // against 2.0 for condition, so only about one corner in twenty may lie between them.
    if (report->singularScaleP95 > kLogOnePointTwoFive) {
        appendReasonOnce(&report->reasons, kSingularScaleP95);
    }
    if (report->conditionP95 > 1.5) {
        appendReasonOnce(&report->reasons, kConditionP95);
    }
}

namespace {

void copyReport(const GridSafetyReport& report, TextLineResidualFit* fit)
{
    fit->reasons = report.reasons;
    fit->minDeterminant = report.minDeterminant;
    fit->maxDeterminant = report.maxDeterminant;
    fit->singularScaleP95 = report.singularScaleP95;
    fit->maxLogSingularScale = report.maxLogSingularScale;
    fit->conditionP95 = report.conditionP95;
    fit->maxCondition = report.maxCondition;
    fit->maxNeighborLogChange = report.maxNeighborLogChange;
}

// The outcome of one blend without its grid, which stays in the search's buffer until the next
// evaluation.
struct TextLineBlendCandidate {
    double alpha = 0.0;
    GridSafetyReport report;
    double maxDisplacement = 0.0;
};

// The blend search of one residual grid: one output grid and one workspace,
// overwritten by every evaluation.
class TextLineBlendSearch {
public:
    // Keeps the reference and the pointer, so residual and fit must outlive the search.
    explicit TextLineBlendSearch(const cv::Mat& residual, TextLineResidualFit* fit)
        : m_residual(residual)
        , m_blended(residual.size(), CV_32FC2)
        , m_fit(fit)
    {
    }

    // Moves each node's y from the identity toward the residual by alpha: an identity y of 0.5 and
    // a residual y of 0.58 give 0.54 at alpha 0.5. x is rebuilt from the column index, which drops
    // the small deviations the caller tolerates. maxDisplacement is in normalised units, where 2
    // spans the page height.
    TextLineBlendCandidate evaluateTextLineBlend(double alpha)
    {
        TextLineBlendCandidate candidate;
        candidate.alpha = std::clamp(alpha, 0.0, 1.0);
        const float a = float(candidate.alpha);
        const int rows = m_residual.rows;
        const int cols = m_residual.cols;
        double maxDisplacement = 0.0;
        for (int i = 0; i < rows; ++i) {
            const float e = identityCoordinate(i, rows);
            const auto* in = m_residual.ptr<cv::Point2f>(i);
            auto* out = m_blended.ptr<cv::Point2f>(i);
            for (int j = 0; j < cols; ++j) {
                out[j].x = identityCoordinate(j, cols);
                out[j].y = (in[j].y - e) * a + e;
                maxDisplacement = std::max(maxDisplacement, double(std::abs(out[j].y - e)));
            }
        }
        candidate.maxDisplacement = maxDisplacement;
        checkUnwarpGrid(&candidate.report, m_blended, &m_workspace);
        ++m_fit->evaluations;
        return candidate;
    }

    // Must follow the evaluation of this very candidate, because the grid is taken from m_blended.
    // A refused candidate leaves the fit as it was; a passing one replaces the stored result only
    // if its alpha is higher.
    bool acceptTextLineBlend(const TextLineBlendCandidate& candidate)
    {
        if (!candidate.report.reasons.isEmpty()) {
            return false;
        }
        // The empty test lets a blend of alpha 0 be stored, since the fit's alpha also starts at
        // 0.
        if (m_fit->grid.empty() || candidate.alpha > m_fit->alpha) {
            // A plain assignment would share memory with m_blended, which the next evaluation
            // overwrites.
            m_fit->grid = m_blended.clone();
            copyReport(candidate.report, m_fit);
            m_fit->alpha = candidate.alpha;
            m_fit->maxDisplacement = candidate.maxDisplacement;
        }
        return true;
    }

    bool offer(double alpha) { return acceptTextLineBlend(evaluateTextLineBlend(alpha)); }

private:
    const cv::Mat& m_residual;
    cv::Mat m_blended;
    GridCheckWorkspace m_workspace;
    TextLineResidualFit* m_fit;
};

// Reads the nodes as cv::Point2f, so the shape and type check has to come first.
bool allFinite(const cv::Mat& grid)
{
    for (int i = 0; i < grid.rows; ++i) {
        const auto* row = grid.ptr<cv::Point2f>(i);
        for (int j = 0; j < grid.cols; ++j) {
            if (!std::isfinite(row[j].x) || !std::isfinite(row[j].y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Needs at most 1 + 4 + 6 = 11 evaluations. When no blend passes, the grid stays empty and so do
// the reasons, so callers have to look at the grid.
TextLineResidualFit fitTextLineResidualGrid(const cv::Mat& residualGrid)
{
    TextLineResidualFit fit;
    if (!gridShapeIsValid(residualGrid) || !allFinite(residualGrid)) {
        GridSafetyReport report;
        GridCheckWorkspace workspace;
        checkUnwarpGrid(&report, residualGrid, &workspace);
        copyReport(report, &fit);
        return fit;
    }
    // Only vertical bends may come from text lines.
    for (int i = 0; i < residualGrid.rows; ++i) {
        const auto* row = residualGrid.ptr<cv::Point2f>(i);
        for (int j = 0; j < residualGrid.cols; ++j) {
            if (std::abs(double(row[j].x) - double(identityCoordinate(j, residualGrid.cols))) > kResidualXTolerance) {
                fit.reasons = QStringList{kNonVertical};
                return fit;
            }
        }
    }

    TextLineBlendSearch search(residualGrid, &fit);
    if (search.offer(1.0)) {
        return fit;
    }
    // Coarse steps down bracket the limit between a passing and a failing alpha. failedAlpha
    // starts at 1 because the full bend was just refused; -1 marks that nothing has passed yet.
    double failedAlpha = 1.0;
    double passedAlpha = -1.0;
    for (double alpha : {0.75, 0.5, 0.25, 0.0}) {
        if (search.offer(alpha)) {
            passedAlpha = alpha;
            break;
        }
        failedAlpha = alpha;
    }
    if (passedAlpha < 0.0) {
        return fit;
    }
    double lo = passedAlpha;
    double hi = failedAlpha;
    // Each halving keeps lo passing and hi failing. If 0.75 failed and 0.5 passed, the first try
    // is 0.625; after six steps the bracket is 0.25 / 64, about 0.004, wide.
    for (int step = 0; step < 6; ++step) {
        const double mid = (lo + hi) / 2.0;
        if (search.offer(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return fit;
}

} // namespace doc::imaging::detail
