#include "doc-app/capture/face_detector.h"

#include "doc-imaging/cv_engine.h"

#include <QDebug>
#include <QDir>
#include <QMutex>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <vector>

namespace {

class CascadeFaceDetector final : public IFaceDetector {
public:
    CascadeFaceDetector()
    {
        const QString file =
            QDir(QStringLiteral(QUILLO_OPENCV_DATA_DIR)).filePath(QStringLiteral("haarcascades/haarcascade_frontalface_default.xml"));
        try {
            loaded_ = cascade_.load(file.toStdString());
        } catch (const cv::Exception& exception) {
            qWarning().noquote() << "[FaceDetector] cascade failed to load:" << exception.what();
        }
        if (!loaded_) {
            qWarning().noquote() << "[FaceDetector] no face cascade at" << file;
        }
    }

    QList<DetectedFace> detect(const QImage& bgrFrame) override
    {
        QList<DetectedFace> faces;
        if (!loaded_ || bgrFrame.isNull()) {
            return faces;
        }
        // The bytes are blue, green, red: Qt's own greying would weigh them as
        // red, green, blue.
        const QImage packed = bgrFrame.convertToFormat(QImage::Format_RGB888);
        const cv::Mat bgr(packed.height(), packed.width(), CV_8UC3, const_cast<uchar*>(packed.constBits()),
                          static_cast<size_t>(packed.bytesPerLine()));
        cv::Mat grey;
        cv::Mat equalised;
        std::vector<cv::Rect> found;
        try {
            cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
            cv::equalizeHist(grey, equalised);
            // One classifier for the process; its detection is not re-entrant.
            const QMutexLocker lock(&mutex_);
            cascade_.detectMultiScale(equalised, found, 1.1, 4, 0, cv::Size(20, 20));
        } catch (const cv::Exception& exception) {
            qWarning().noquote() << "[FaceDetector] detection failed:" << exception.what();
            return faces;
        }
        for (const cv::Rect& r : found) {
            faces.append(DetectedFace{100, QRect(r.x, r.y, r.width, r.height)});
        }
        return faces;
    }

private:
    QMutex mutex_;
    cv::CascadeClassifier cascade_;
    bool loaded_ = false;
};

} // namespace

std::shared_ptr<IFaceDetector> makeCascadeFaceDetector()
{
    static const std::shared_ptr<IFaceDetector> shared = std::make_shared<CascadeFaceDetector>();
    return shared;
}
