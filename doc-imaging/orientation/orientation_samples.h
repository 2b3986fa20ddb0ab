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

// The views of one page, each made on its own so that they can be built
// side by side: view() may be called from several threads at once.
class OrientationViews {
public:
    static constexpr int kCount = 6;

    explicit OrientationViews(const QImage& source);

    // View 0 to kCount - 1 in the order "whole", "center", "top", "bottom",
    // "left", "right"; none when it has too little dark, edge-rich content.
    std::optional<OrientationSample> view(int index) const;

private:
    QImage source;
    QImage working;
    std::optional<QImage::Format> target;
};

// Up to six views in the order of OrientationViews, one after another.
OrientationSampleList buildOrientationSamples(const QImage& source);

void addOrientationSample(OrientationSampleList& list, const QImage& image, const QString& name,
                          std::optional<QImage::Format> format);

// The band at fractions (x, y, width, height) of the image, at most 1024
// pixels long; null when narrower or lower than 24 pixels.
QImage cropRelativeRegion(const QImage& image, double x, double y, double width, double height);

QImage limitLongSide(const QImage& image);

} // namespace doc::imaging
