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

// Both readings behind a decision, so the point where the line check pays
// can be weighed from one pass: the views' vote alone, the vote as the
// page's lines leave it (asked whatever the vote said), whether detect
// would have asked them, what each reading cost, and how the lines read
// (the pieces counted each way they were tried).
struct AutoOrientReadings {
    AutoOrientResult views;
    AutoOrientResult lines;
    QString linesDetail;
    bool linesAsked = false;
    qint64 viewsMs = 0;
    qint64 linesMs = 0;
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
    AutoOrientReadings readings(const QImage& source) const;
    // Turns the page only on a decision of at least minConfidence and never
    // below kMinTurnConfidence.
    QImage orientImage(const QImage& source, double minConfidence, Strategy strategy,
                       AutoOrientResult* detection = nullptr) const;
    // Whether orientImage turns the page for this decision.
    static bool turns(const AutoOrientResult& result, double minConfidence);

    // Under this share of the four-way vote (chance is a quarter) a turn is a
    // guess. Measured with the shipped classifier: pages without text (solid
    // black, noise, an empty desk, a blank sheet photographed) drew votes of
    // 0.29 to 0.63, turned typed pages 0.70 to 0.98 where their lines could
    // not be asked.
    static constexpr double kMinTurnConfidence = 0.65;
    QImage rotateImage(const QImage& image, int angle) const;

    static QString strategyName(Strategy strategy);

private:
    QString modelRoot;
};
