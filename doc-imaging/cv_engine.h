#pragma once

#include <QImage>
#include <QObject>

#include <opencv2/core.hpp>

// The one boundary between Qt images and OpenCV matrices. Both directions
// copy the pixels, so neither side can ever alias the other's memory, and a
// matrix handed to an image tool is always 8-bit BGR.
class CvEngine : public QObject {
    Q_OBJECT

public:
    CvEngine() = default;

    // CV_8UC3 in BGR order, owning its pixels; empty for a null image.
    static cv::Mat qImageToMat(const QImage& image);
    // Deep copy from CV_8UC1, CV_8UC3 (BGR) or CV_8UC4 (BGRA); null otherwise.
    static QImage matToQImage(const cv::Mat& mat);

    static void setThreadCount(int count);
    static int threadCount();
};
