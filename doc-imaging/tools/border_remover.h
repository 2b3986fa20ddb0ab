#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

// Removes dark scanner or camera margins: fills them with paper texture and
// trims them within crop limits. Strength below 3.5 is gentle, above 6.5
// strong, in between adaptive. Holds no state; a null source gives a null
// image, nothing to do an unchanged copy.
class BorderRemover : public QObject {
    Q_OBJECT

public:
    explicit BorderRemover(QObject* parent = nullptr);

    QImage removeBorderDefault(const QImage& source) const;
    QImage removeBorder(const QImage& source, double strength) const;
    // contentRect receives where the result lies in the source.
    QImage removeBorder(const QImage& source, double strength, QRect* contentRect) const;
    // The crop may reach at most tolerance (≤ 0.03) of each side, and at
    // most maxBorderMm at dpi when both are given.
    QImage removeBorderWithOptions(const QImage& source, double strength, int dpi, double maxBorderMm,
                                   double tolerance) const;

    QImage removeBorderWithLimits(const QImage& source, double strength, QRect* contentRect, int dpi,
                                  double maxBorderMm, double tolerance) const;
};
