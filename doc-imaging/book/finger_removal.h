#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

namespace doc::imaging {

struct FingerRemovalResult {
    // The cleaned page when applied, else the page as given.
    QImage image;
    bool applied = false;
    double confidence = 0.0;
    QString message;
};

// Removes hands and fingers from a flattened book page with the three
// models of "ONNX/book_cleanup_v1": page content, hand occlusion and page
// repair. detectionImage is the page before colour optimisation (the same
// size as page); an empty modelRoot stands for the default models folder.
FingerRemovalResult cleanupBookPage(const QImage& detectionImage, const QImage& page, const QString& modelRoot);

// Finds fingers reaching into the page from an edge by colour (appearance
// 0 bare skin, anything else finger cots) and paints paper over them.
FingerRemovalResult removeEdgeFingers(const QImage& source, int appearance);

namespace detail {

// The 320 x 320 CV_32FC4 picture (R, G, B in [0, 1], A = 1) of a page that
// the clean-up models see.
cv::Mat pageCleanupProxy(const QImage& image, bool sharpen);
// Writes the repaired proxy (or paperColour when repaired is empty) into
// the page under the mask, at full resolution.
QImage pageCleanupComposite(const QImage& page, const cv::Mat& mask, const cv::Mat& repaired,
                            const cv::Vec4f& paperColour, bool* applied);
// One model run; throws std::runtime_error on every failure.
cv::Mat runCleanupModel(const QDir& folder, const QString& fileName, const char* inputName, const cv::Mat& input,
                        const char* outputName, int channels);
// Per proxy pixel, how far its colour lies from the median colour of the
// occluded pixels (largest channel difference); empty when none is occluded.
cv::Mat fingerToneDistance(const cv::Mat& detection, const cv::Mat& occlusion);
// The occlusion widened by 12 pixels, except over sure content that is
// neither occluded nor of the finger's colour (toneDistance may be empty).
cv::Mat combineCleanupMasks(const cv::Mat& occlusion, const cv::Mat& content, const cv::Mat& toneDistance);
// Takes out of the mask the pixels around the finger (not occluded, far
// from its colour) where the page proxy is brighter than what would be
// painted there: the repaired proxy, or paperColour when it is empty.
void keepBrighterPage(cv::Mat& mask, const cv::Mat& occlusion, const cv::Mat& toneDistance, const cv::Mat& page,
                      const cv::Mat& repaired, const cv::Vec4f& paperColour);
bool estimatePaperColour(const cv::Mat& proxy, const cv::Mat& grey, const cv::Mat& mask, cv::Vec4f* colour);

// The 0/255 mask of the finger colour rules for a BGR proxy.
cv::Mat buildFingerColourMask(const cv::Mat& proxy, int appearance, bool loose);

} // namespace detail

} // namespace doc::imaging
