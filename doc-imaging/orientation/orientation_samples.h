#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace doc::imaging {

// One view of a page for the orientation vote, weighted by its ink.
struct OrientationSample {
    QImage image;  // at most 1024 pixels on its long side
    QString name;  // "whole", "center", "top", "bottom", "left" or "right"
    double weight = 0.0;
};

using OrientationSampleList = QList<OrientationSample>;

// Up to six views in the order "whole", "center", "top", "bottom", "left",
// "right"; views with too little dark, edge-rich content are left out.
OrientationSampleList buildOrientationSamples(const QImage& source);

void addOrientationSample(OrientationSampleList& list, const QImage& image, const QString& name,
                          std::optional<QImage::Format> format);

// The band at fractions (x, y, width, height) of the image, at most 1024
// pixels long; null when narrower or lower than 24 pixels.
QImage cropRelativeRegion(const QImage& image, double x, double y, double width, double height);

QImage limitLongSide(const QImage& image);

} // namespace doc::imaging
