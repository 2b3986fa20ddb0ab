#include "doc-imaging/src/opencv/punch_hole_fill.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/src/opencv/box_inpaint.h"
#include "doc-imaging/src/opencv/kernel_support.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::imaging {

namespace {

constexpr int kDarkThreshold = 125;
constexpr int kBrightThreshold = 145;
constexpr float kDarknessRatio = 0.45f;
constexpr float kLargestAspect = 4.0f;
constexpr int kResidueThreshold = 20;
constexpr double kInpaintRadius = 5.0;

const cv::Mat& candidateKernel()
{
    static const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(11, 11));
    return kernel;
}

// Dark pixels (at or below `threshold`), widened by the 11 x 11 disc.
cv::Mat widenedDarkMask(const cv::Mat& bgr, int threshold)
{
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    cv::Mat dark;
    cv::threshold(gray, dark, threshold, 255, cv::THRESH_BINARY_INV);
    cv::dilate(dark, dark, candidateKernel());
    return dark;
}

// A hole shows the dark background through the paper: at most 55 % of its
// ellipse may be bright in any channel.
bool isDarkEnough(const cv::Mat& box)
{
    cv::Mat ellipse = cv::Mat::zeros(box.size(), CV_8U);
    const cv::Point centre(box.cols / 2, box.rows / 2);
    cv::ellipse(ellipse, centre, cv::Size(box.cols / 2, box.rows / 2), 0.0, 0.0, 360.0, cv::Scalar(255), cv::FILLED,
                cv::LINE_8);
    std::vector<cv::Mat> channels;
    cv::split(box, channels);
    double brightest = 0.0;
    for (const cv::Mat& channel : channels) {
        cv::Mat bright;
        cv::threshold(channel, bright, kBrightThreshold, 255, cv::THRESH_BINARY);
        brightest = std::max(brightest, cv::mean(bright, ellipse)[0]);
    }
    return 1.0f - static_cast<float>(brightest) / 255.0f >= kDarknessRatio;
}

struct HoleSearch {
    std::vector<cv::Rect> holes;
};

void searchBand(const cv::Mat& bgr, const cv::Rect& band, int minDiameter, int maxDiameter, HoleSearch& search)
{
    const cv::Mat candidates = widenedDarkMask(bgr(band), kDarkThreshold);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(candidates, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    for (const std::vector<cv::Point>& contour : contours) {
        cv::Rect box = cv::boundingRect(contour);
        const float diameter = std::sqrt(static_cast<float>(box.width) * static_cast<float>(box.height));
        // Only wide blobs are refused: a tall one may be a hole elongated by
        // the widening along an edge.
        if (static_cast<float>(box.width) / static_cast<float>(box.height) > kLargestAspect
            || diameter < static_cast<float>(minDiameter) || diameter > static_cast<float>(maxDiameter)) {
            continue;
        }
        box += band.tl();
        if (!isDarkEnough(bgr(box))) {
            continue;
        }
        // The whole box is filled, not only its ellipse.
        search.holes.push_back(box);
    }
}

// One OpenCV RNG draw, as a value below `n` (n > 0).
unsigned draw(cv::RNG& rng, unsigned n)
{
    return rng.next() % n;
}

// A point on the border of the rectangle: edge 1 top, 2 left, 3 bottom,
// 0 or 4 right; the position along the edge is drawn.
cv::Point borderSample(cv::RNG& rng, const cv::Rect& r, unsigned edge)
{
    const auto along = [&rng](int length) { return length - 1 > 0 ? static_cast<int>(draw(rng, unsigned(length - 1))) : 0; };
    switch (edge) {
    case 1:
        return {r.x + along(r.width), r.y};
    case 2:
        return {r.x, r.y + along(r.height)};
    case 3:
        return {r.x + along(r.width), r.y + r.height - 1};
    default:
        return {r.x + r.width - 1, r.y + along(r.height)};
    }
}

// Inpainting leaves a smooth patch and sometimes dark residue; blend in
// paper sampled from the rectangle's border so the patch has texture.
void addPaperTexture(cv::Mat& filled, const cv::Rect& r)
{
    const cv::Mat residue = widenedDarkMask(filled(r), kResidueThreshold);
    cv::RNG rng;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const unsigned rowEdge = draw(rng, 5);
        const uchar* flags = residue.ptr<uchar>(y - r.y);
        for (int x = r.x; x < r.x + r.width; ++x) {
            const bool flagged = flags[x - r.x] == 255;
            const unsigned edge = flagged ? rowEdge : draw(rng, 5);
            const cv::Point at = borderSample(rng, r, edge);
            const cv::Vec3b sample = filled.at<cv::Vec3b>(at);
            cv::Vec3b& pixel = filled.at<cv::Vec3b>(y, x);
            const float keep = flagged ? 0.4f : 0.7f;
            const float take = flagged ? 0.6f : 0.3f;
            for (int c = 0; c < 3; ++c) {
                const float mixed = std::rint(static_cast<float>(pixel[c]) * keep) + std::rint(static_cast<float>(sample[c]) * take);
                pixel[c] = static_cast<uchar>(std::clamp(mixed, 0.0f, 255.0f));
            }
        }
    }
    cv::Mat patch = filled(r);
    cv::medianBlur(patch, patch, 3);
}

PunchHoleFillResult fill(const QImage& source, const PunchHoleFillSettings& settings)
{
    PunchHoleFillResult unchanged{source, {}};
    // Our own copy of the pixels: filled in place below.
    cv::Mat bgr = CvEngine::qImageToMat(source);
    if (bgr.empty() || !(settings.left || settings.right || settings.top || settings.bottom)) {
        return unchanged;
    }
    const int minDiameter = settings.minDiameter < 3 ? 2 : settings.minDiameter;
    const int maxDiameter = std::max(minDiameter, settings.maxDiameter);

    const int w = bgr.cols;
    const int h = bgr.rows;
    const auto bandW = static_cast<int>(static_cast<float>(w) * 12.0f / 100.0f);
    const auto bandH = static_cast<int>(static_cast<float>(h) * 12.0f / 100.0f);
    const struct {
        bool wanted;
        cv::Rect band;
    } bands[] = {
        {settings.left, cv::Rect(0, 0, bandW, h)},
        {settings.right, cv::Rect(w - bandW, 0, bandW, h)},
        {settings.top, cv::Rect(0, 0, w, bandH)},
        {settings.bottom, cv::Rect(0, h - bandH, w, bandH)},
    };
    HoleSearch search;
    for (const auto& entry : bands) {
        if (entry.wanted && entry.band.width >= 1 && entry.band.height >= 1) {
            searchBand(bgr, entry.band, minDiameter, maxDiameter, search);
        }
    }
    if (search.holes.empty()) {
        return unchanged;
    }

    cv::Mat& filled = bgr;
    detail::inpaintBoxes(filled, search.holes, kInpaintRadius);
    // A corner hole found from two edges is listed twice but textured once.
    std::vector<cv::Rect> textured;
    for (const cv::Rect& hole : search.holes) {
        if (std::find(textured.begin(), textured.end(), hole) == textured.end()) {
            addPaperTexture(filled, hole);
            textured.push_back(hole);
        }
    }

    PunchHoleFillResult result{source, {}};
    for (const cv::Rect& hole : search.holes) {
        result.holes.append(QRect(hole.x, hole.y, hole.width, hole.height));
    }
    QImage image = CvEngine::matToQImage(filled);
    if (!image.isNull()) {
        detail::copyResolutionAndColorSpace(source, image);
        result.image = image;
    }
    return result;
}

} // namespace

PunchHoleFillResult fillPunchHoles(const QImage& source, const PunchHoleFillSettings& settings)
{
    if (source.isNull()) {
        return {};
    }
    return detail::guardedKernel(PunchHoleFillResult{}, [&] { return fill(source, settings); });
}

} // namespace doc::imaging
