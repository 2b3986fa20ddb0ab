#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// The orientation decision: the clockwise turn (as displayed) that makes the
// page upright, the winning share of the weighted vote, and how it was
// decided ("model", "model-unavailable", "model-error"; empty for a null
// source).
struct AutoOrientResult {
    int correctionAngle = 0;
    double confidence = 0.0;
    QString method;
};

// Decides whether a page is upright or turned by 90, 180 or 270 degrees with
// the document orientation classifier. The model lives in one process-wide
// state, so objects are cheap; all detections of the process run one at a
// time.
class AutoOrient : public QObject {
    Q_OBJECT

public:
    enum Strategy {
        Auto = 0,
        ModelOnly = 1,
    };
    Q_ENUM(Strategy)

    explicit AutoOrient(QObject* parent = nullptr);
    AutoOrient(const QString& modelRoot, QObject* parent);

    AutoOrientResult detect(const QImage& source, Strategy strategy) const;
    QImage orientImage(const QImage& source, double minConfidence, Strategy strategy,
                       AutoOrientResult* detection = nullptr) const;
    QImage rotateImage(const QImage& image, int angle) const;

    static QString strategyName(Strategy strategy);

private:
    QString modelRoot;
};
