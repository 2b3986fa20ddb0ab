/*
 * Converts between QImage and OpenCV matrices and sets OpenCV's thread count. Matrices leave
 * qImageToMat as 8-bit BGR with three channels, whatever the source format, so alpha is dropped
 * and grey is expanded. Both directions return data that owns its pixels and can outlive the
 * input.
 */
#include "doc-imaging/cv_engine.h"

#include <opencv2/imgproc.hpp>

cv::Mat CvEngine::qImageToMat(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    // Keeps the pixel buffer alive while the raw pointer below is in use, also when the image had
    // to be converted first.
    QImage source = image;
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_Grayscale8:
    case QImage::Format_BGR888:
        break;
    default:
        source = source.convertToFormat(QImage::Format_RGB888);
        break;
    }

    // Rows may be padded: five RGB888 pixels take 15 bytes but Qt stores 16, so the real stride is
    // passed on.
    const auto step = static_cast<size_t>(source.bytesPerLine());
    // const_cast only to build a read-only header: the conversions below
    // always write into a fresh matrix.
    void* bits = const_cast<uchar*>(source.constBits());
    cv::Mat result;
    switch (source.format()) {
    case QImage::Format_RGB888:
        cv::cvtColor(cv::Mat(source.height(), source.width(), CV_8UC3, bits, step), result, cv::COLOR_RGB2BGR);
        break;
    case QImage::Format_BGR888:
        // The channel order already fits, so nothing is converted; without the clone the matrix
        // would point into a buffer released on return.
        result = cv::Mat(source.height(), source.width(), CV_8UC3, bits, step).clone();
        break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        cv::cvtColor(cv::Mat(source.height(), source.width(), CV_8UC4, bits, step), result, cv::COLOR_RGBA2BGR);
        break;
    case QImage::Format_Grayscale8:
        cv::cvtColor(cv::Mat(source.height(), source.width(), CV_8UC1, bits, step), result, cv::COLOR_GRAY2BGR);
        break;
    default:
        // RGB32 and ARGB32 lie in memory as B, G, R, A on little-endian hosts.
        cv::cvtColor(cv::Mat(source.height(), source.width(), CV_8UC4, bits, step), result, cv::COLOR_BGRA2BGR);
        break;
    }
    return result;
}

QImage CvEngine::matToQImage(const cv::Mat& mat)
{
    if (mat.empty()) {
        return {};
    }
    const auto step = static_cast<qsizetype>(mat.step);
    switch (mat.type()) {
    case CV_8UC1:
        // This QImage constructor only wraps the matrix memory, so copy() is needed to detach the
        // result from it.
        return QImage(mat.data, mat.cols, mat.rows, step, QImage::Format_Grayscale8).copy();
    case CV_8UC4:
        return QImage(mat.data, mat.cols, mat.rows, step, QImage::Format_ARGB32).copy();
    case CV_8UC3: {
        QImage result(mat.cols, mat.rows, QImage::Format_RGB888);
        if (result.isNull()) {
            return {};
        }
        // The header already has the size and type cvtColor needs, so the conversion writes
        // straight into the image's own rows.
        cv::Mat target(mat.rows, mat.cols, CV_8UC3, result.bits(), static_cast<size_t>(result.bytesPerLine()));
        cv::cvtColor(mat, target, cv::COLOR_BGR2RGB);
        return result;
    }
    default:
        return {};
    }
}

void CvEngine::setThreadCount(int count)
{
    // Zero and negative counts become 1, because OpenCV takes a negative number as a request for
    // its default thread count.
    cv::setNumThreads(count < 2 ? 1 : count);
}

int CvEngine::threadCount()
{
    return cv::getNumThreads();
}
