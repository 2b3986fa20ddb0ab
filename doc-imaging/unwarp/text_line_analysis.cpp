/*
 * Estimates how far the text lines of a flattened preview still slope and builds a grid that
 * levels them. Ink is thresholded and joined into line fragments, the centre line of each fragment
 * yields slope samples, one smooth slope field is fitted to the samples of the whole page, and
 * that field is integrated across the page into vertical shifts. A stage may find too little
 * evidence; analyzeTextLineGrid then returns the counts gathered so far and leaves residualGrid
 * untouched, which callers must check.
 */
#include "doc-imaging/unwarp/text_line_analysis.h"
#include "doc-imaging/detail/sample_statistics.h"


#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace doc::imaging::detail {

namespace {

constexpr int kGridRows = 97;
// The 64 column steps of 1/32 are exact in float, so x equals the identity position that
// fitTextLineResidualGrid recomputes.
constexpr int kGridColumns = 65;

// x and y are preview pixels, slope is dy/dx in pixels per pixel, and weight lies between 0.15 and
// 1.
struct TextLineSample {
    double x = 0.0;
    double y = 0.0;
    double slope = 0.0;
    double weight = 0.0;
};

int roundToInt(double v)
{
    return int(std::lround(v));
}


// Counts the glyph boxes centred in r whose size suits a line of that height, which helps tell
// text from rules and pictures. For r.height 20 a glyph must be 6 to 25 high and at most 44 wide.
int supportingGlyphs(const cv::Rect& r, const std::vector<cv::Rect>& glyphs)
{
    const int minHeight = std::max(2, roundToInt(0.28 * r.height));
    const int maxHeight = roundToInt(1.25 * r.height);
    const int maxWidth = std::max(6, roundToInt(2.2 * r.height));
    int support = 0;
    for (const cv::Rect& g : glyphs) {
        const int cx = g.x + g.width / 2;
        const int cy = g.y + g.height / 2;
        if (cx >= r.x && cx < r.x + r.width && cy >= r.y && cy < r.y + r.height && g.height >= minHeight
            && g.height <= maxHeight && g.width <= maxWidth) {
            ++support;
        }
    }
    return support;
}

// The centre line of one candidate: the (upper) median ink row of each
// column slice.
std::vector<cv::Point2d> traceCentreLine(const cv::Mat& closed, const cv::Rect& r, const cv::Point& origin)
{
    std::vector<cv::Point2d> points;
    // Aims at about 70 points per fragment: 700 columns give slices of 10, while narrow fragments
    // keep slices of 3.
    const int step = std::max(3, r.width / 70);
    std::vector<int> rows;
    for (int c0 = r.x; c0 < r.x + r.width; c0 += step) {
        const int c1 = std::min(c0 + step, r.x + r.width);
        rows.clear();
        for (int y = r.y; y < r.y + r.height; ++y) {
            const uchar* line = closed.ptr<uchar>(y);
            for (int x = c0; x < c1; ++x) {
                if (line[x] != 0) {
                    rows.push_back(y);
                }
            }
        }
        if (rows.size() < 3) {
            continue;
        }
        // c1 is exclusive, so columns 10 to 19 centre on 14.5. origin turns positions in the
        // cropped area into page positions.
        points.emplace_back((c0 + c1 - 1) / 2.0 + origin.x, double(detail::upperMedian(std::move(rows)) + origin.y));
    }
    return points;
}

// Robust quadratic y = a + bX + cX^2 over one fragment; appends the slopes
// of its inliers and says how many it appended.
int appendFragmentSlopes(const std::vector<cv::Point2d>& points, double width, double fragmentWidth,
                         std::vector<TextLineSample>* samples)
{
    const size_t n = points.size();
    std::vector<double> X(n);
    for (size_t i = 0; i < n; ++i) {
        // X runs from -1 to 1 over the page width, which keeps the powers in the normal equations
        // similar in size.
        X[i] = points[i].x * 2.0 / (width - 1.0) - 1.0;
    }
    std::vector<char> inlier(n, 1);
    cv::Matx31d coefficients;
    std::vector<double> residuals(n);
    // Each round fits the current inliers and then judges all points anew, so a point dropped
    // early can come back.
    for (int round = 0; round < 5; ++round) {
        if (std::count(inlier.begin(), inlier.end(), 1) < 8) {
            return 0;
        }
        cv::Matx33d a = cv::Matx33d::zeros();
        cv::Matx31d b = cv::Matx31d::zeros();
        for (size_t i = 0; i < n; ++i) {
            if (!inlier[i]) {
                continue;
            }
            const double phi[3] = {1.0, X[i], X[i] * X[i]};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    a(r, c) += phi[r] * phi[c];
                }
                b(r) += phi[r] * points[i].y;
            }
        }
        if (!cv::solve(a, b, coefficients, cv::DECOMP_CHOLESKY)) {
            return 0;
        }
        for (size_t i = 0; i < n; ++i) {
            residuals[i] = points[i].y - (coefficients(0) + coefficients(1) * X[i] + coefficients(2) * X[i] * X[i]);
        }
        const double m = detail::median(residuals);
        std::vector<double> deviations(n);
        for (size_t i = 0; i < n; ++i) {
            deviations[i] = std::abs(residuals[i] - m);
        }
        // The floor of 1.5 pixels keeps a nearly perfect fit from rejecting points over tiny
        // deviations: a median deviation of 0.2 gives 0.89 and is raised, 0.5 gives 2.22 and
        // stands.
        const double threshold = std::max(1.5, 4.4478 * detail::median(deviations));
        for (size_t i = 0; i < n; ++i) {
            inlier[i] = deviations[i] <= threshold ? 1 : 0;
        }
    }
    // The last round changed the inliers after its own count, so they are counted once more.
    if (std::count(inlier.begin(), inlier.end(), 1) < 8) {
        return 0;
    }
    const double weight = std::min(1.0, std::max(0.15, fragmentWidth / width));
    int appended = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!inlier[i]) {
            continue;
        }
        // Chain rule from X back to pixels: at width 1001, a dy/dX of 50 becomes 50 * 2 / 1000 =
        // 0.1.
        const double slope = (2.0 * coefficients(2) * X[i] + coefficients(1)) * 2.0 / (width - 1.0);
        if (std::abs(slope) >= 0.65) {
            continue;
        }
        samples->push_back({points[i].x, points[i].y, slope, weight});
        ++appended;
    }
    return appended;
}

std::vector<TextLineSample> collectSamples(const cv::Mat& grey, int* fragmentCount)
{
    std::vector<TextLineSample> samples;
    const int width = grey.cols;
    const int height = grey.rows;
    // Skips 8% at each side and 6% at top and bottom: 1000 x 1415 leaves 840 x 1245 at (80, 85).
    const cv::Rect roi(roundToInt(0.08 * width), roundToInt(0.06 * height), roundToInt(0.84 * width),
                       roundToInt(0.88 * height));
    if (roi.width < 64 || roi.height < 64 || width < 2) {
        return samples;
    }
    cv::Mat binary;
    cv::adaptiveThreshold(grey(roi), binary, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY_INV, 31, 13);
    cv::Mat closed;
    // The 17 x 1 element bridges gaps of up to 16 pixels along a row, which joins neighbouring
    // letters into one fragment, and has no vertical reach that would merge lines.
    cv::morphologyEx(binary, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(17, 1)));

    std::vector<std::vector<cv::Point>> contours;
    // Glyph boxes come from the image before closing, where letters are still separate.
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Rect> glyphs;
    glyphs.reserve(contours.size());
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        if (box.area() >= 3) {
            glyphs.push_back(box);
        }
    }
    contours.clear();
    cv::findContours(closed, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    for (const auto& contour : contours) {
        const cv::Rect r = cv::boundingRect(contour);
        if (r.width < 0.18 * roi.width || r.height < 5 || r.height > 0.05 * height) {
            continue;
        }
        // Longer lines need more glyphs: 840 x 20 needs round(10.5) = 11, while 300 x 20 falls
        // back on the minimum of 6.
        if (supportingGlyphs(r, glyphs) < std::max(6, roundToInt(0.25 * r.width / r.height))) {
            continue;
        }
        const std::vector<cv::Point2d> points = traceCentreLine(closed, r, roi.tl());
        // Points run left to right, so last minus first is the traced span. The size test comes
        // first because an empty list has no front.
        if (points.size() < 8 || points.back().x - points.front().x < 0.15 * width) {
            continue;
        }
        // With fewer than 8 slopes the samples stay in the list, but the fragment is not counted.
        if (appendFragmentSlopes(points, width, r.width, &samples) >= 8) {
            ++*fragmentCount;
        }
    }
    return samples;
}

// phi = (1, X, Y, X^2, XY, Y^2, X^2 Y, X Y^2)
void fieldBasis(double X, double Y, double* phi)
{
    // integrateField writes out the antiderivatives in X of these terms by index, so the two have
    // to change together.
    phi[0] = 1.0;
    phi[1] = X;
    phi[2] = Y;
    phi[3] = X * X;
    phi[4] = X * Y;
    phi[5] = Y * Y;
    phi[6] = X * X * Y;
    phi[7] = X * Y * Y;
}

// Robust (Tukey) fit of the slope field over the page; false when it
// failed or rests on fewer than 40 samples.
bool fitSlopeField(const std::vector<TextLineSample>& samples, int width, int height, cv::Matx<double, 8, 1>* field,
                   int* inlierCount)
{
    const size_t n = samples.size();
    std::vector<std::array<double, 8>> phis(n);
    for (size_t i = 0; i < n; ++i) {
        fieldBasis(2.0 * samples[i].x / (width - 1.0) - 1.0, 2.0 * samples[i].y / (height - 1.0) - 1.0, phis[i].data());
    }
    std::vector<double> robust(n, 1.0);
    std::vector<double> residuals(n);
    std::vector<double> deviations(n);
    cv::Matx<double, 8, 1> coefficients;
    // Iteratively reweighted least squares: each round weakens samples far from the current field.
    // A sample at zero weight is still judged and can return.
    for (int round = 0; round < 8; ++round) {
        cv::Matx<double, 8, 8> a = cv::Matx<double, 8, 8>::zeros();
        cv::Matx<double, 8, 1> b = cv::Matx<double, 8, 1>::zeros();
        int used = 0;
        for (size_t i = 0; i < n; ++i) {
            const double g = samples[i].weight * robust[i];
            if (g <= 1e-8) {
                continue;
            }
            ++used;
            const double* phi = phis[i].data();
            for (int r = 0; r < 8; ++r) {
                for (int c = 0; c < 8; ++c) {
                    a(r, c) += g * phi[r] * phi[c];
                }
                b(r) += g * phi[r] * samples[i].slope;
            }
        }
        if (used < 40 || !cv::solve(a, b, coefficients, cv::DECOMP_CHOLESKY)) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            double model = 0.0;
            for (int k = 0; k < 8; ++k) {
                model += coefficients(k) * phis[i][size_t(k)];
            }
            residuals[i] = samples[i].slope - model;
        }
        const double m = detail::median(residuals);
        for (size_t i = 0; i < n; ++i) {
            deviations[i] = std::abs(residuals[i] - m);
        }
        const double scale = std::max(0.018, 3.7065 * detail::median(deviations));
        for (size_t i = 0; i < n; ++i) {
            const double u = deviations[i] / scale;
            // Smooth falloff: u = 0.5 keeps 0.75^2 = 0.5625 of the weight, u of 1 or more keeps
            // none. The floor of 0.018 in scale stops a very even page from rejecting samples over
            // slight differences.
            robust[i] = u < 1.0 ? (1.0 - u * u) * (1.0 - u * u) : 0.0;
        }
    }
    *inlierCount = int(std::count_if(robust.begin(), robust.end(), [](double w) { return w > 1e-8; }));
    *field = coefficients;
    return *inlierCount >= 40;
}

// Rises from 0 to 1 with zero slope at both ends, so the taper starts and stops without a kink; t
// must lie in [0, 1].
double smoothstep(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// The slope field integrated along each row from the page centre, tapered
// to nothing at the top and bottom edges. Gains shrink until no column
// folds.
void integrateField(const cv::Matx<double, 8, 1>& c, int width, int height, TextLineGridAnalysis* analysis)
{
    // Converts pixel slopes to normalised units, dY/dX = slope * (width - 1) / (height - 1); 1000
    // x 1415 gives 0.707.
    const double aspect = double(width - 1) / (height - 1 < 2 ? 1.0 : double(height - 1));
    double gain = 1.0;
    // Six attempts take the gain down to 0.7^5, about 0.17. If the last one still folds, no grid
    // is stored.
    for (int attempt = 0; attempt < 6; ++attempt, gain *= 0.7) {
        cv::Mat grid(kGridRows, kGridColumns, CV_32FC2);
        double largest = 0.0;
        for (int j = 0; j < kGridRows; ++j) {
            const double Y = 2.0 * j / (kGridRows - 1) - 1.0;
            // e is the height fraction from top to bottom. The taper acts in the outer 8% at
            // either end and is at half strength at e = 0.04.
            const double e = (Y + 1.0) / 2.0;
            const double taper
                = smoothstep(std::clamp((1.0 - e) / 0.08, 0.0, 1.0)) * smoothstep(std::clamp(e / 0.08, 0.0, 1.0));
            auto* row = grid.ptr<cv::Point2f>(j);
            for (int k = 0; k < kGridColumns; ++k) {
                const double X = 2.0 * k / (kGridColumns - 1) - 1.0;
                // Zero at X = 0, so the middle column stays in place. A line that drops to the
                // right has a positive slope, which makes D positive on that side; the page is
                // then sampled lower there and the line comes out level.
                double D
                    = (c(0) * X + c(1) * X * X / 2.0 + c(2) * Y * X + c(3) * X * X * X / 3.0 + c(4) * Y * X * X / 2.0
                       + c(5) * Y * Y * X + c(6) * Y * X * X * X / 3.0 + c(7) * Y * Y * X * X / 2.0)
                    * aspect * taper * gain;
                // At height 1415 this caps the shift at 0.12 * 1414 / 2 = 84.8 pixels.
                D = std::clamp(D, -0.12, 0.12);
                largest = std::max(largest, std::abs(D));
                row[k] = cv::Point2f(float(X), float(std::clamp(Y + D, -1.0, 1.0)));
            }
        }
        // Overwritten by each attempt, so it includes the gain of the latest one.
        analysis->rawDisparityPx = float(largest * (height - 1) / 2.0);
        bool folds = false;
        for (int j = 1; j < kGridRows && !folds; ++j) {
            const auto* above = grid.ptr<cv::Point2f>(j - 1);
            const auto* row = grid.ptr<cv::Point2f>(j);
            for (int k = 0; k < kGridColumns; ++k) {
                // Undisturbed rows are 2/96 = 0.0208 apart, so a gap may shrink to about a fifth
                // of that. The negated test makes NaN count as a fold.
                if (!(row[k].y - above[k].y >= 0.004f)) {
                    folds = true;
                    break;
                }
            }
        }
        if (!folds) {
            analysis->residualGrid = grid;
            return;
        }
    }
}

} // namespace

TextLineGridAnalysis analyzeTextLineGrid(const QImage& preview)
{
    TextLineGridAnalysis analysis;
    if (preview.isNull() || preview.format() != QImage::Format_RGB888) {
        return analysis;
    }
    const cv::Mat rgb(preview.height(), preview.width(), CV_8UC3, const_cast<uchar*>(preview.constBits()),
                      size_t(preview.bytesPerLine()));
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    if (grey.empty() || grey.type() != CV_8UC1) {
        return analysis;
    }
    const std::vector<TextLineSample> samples = collectSamples(grey, &analysis.fragmentCount);
    if (grey.cols < 2 || grey.rows < 2 || samples.size() < 40) {
        return analysis;
    }
    cv::Matx<double, 8, 1> field;
    int inliers = 0;
    const bool usable = fitSlopeField(samples, grey.cols, grey.rows, &field, &inliers);
    // Stored before the verdict is used, so the caller sees the count of a refused fit too.
    analysis.inlierCount = inliers;
    if (usable) {
        integrateField(field, grey.cols, grey.rows, &analysis);
    }
    return analysis;
}

} // namespace doc::imaging::detail
