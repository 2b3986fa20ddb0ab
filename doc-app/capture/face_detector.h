#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <memory>

// One face a detector found, in the pixels of the image it was given.
struct DetectedFace {
    // 0..100.
    int confidence = 0;
    QRect rect;
};

// The face detector the face preview analyzer calls on small 24-bit BGR
// frames (at most 320 x 240); safe to call from any thread.
class IFaceDetector {
public:
    virtual ~IFaceDetector() = default;
    virtual QList<DetectedFace> detect(const QImage& bgrFrame) = 0;
};

// OpenCV's frontal-face Haar cascade. The cascade has no calibrated score:
// what survives its neighbour vote is reported with confidence 100. No face
// is ever found when the cascade file cannot be loaded.
std::shared_ptr<IFaceDetector> makeCascadeFaceDetector();
