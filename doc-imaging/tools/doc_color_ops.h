#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariantMap>

// Document colour operations: recolouring red, green and black document
// heads, replacing one colour by another, seal on white, ID-card texture
// and automatic colour optimisation. Holds no state; every operation returns
// a new image.
class DocColorOps : public QObject {
    Q_OBJECT

public:
    explicit DocColorOps(QObject* parent = nullptr);

    // An empty region searches the head automatically; an invalid colour
    // takes the preset head colour.
    QImage applyRedHead(const QImage& image, const QRect& region, const QColor& headColor) const;
    QImage applyGreenHead(const QImage& image, const QRect& region, const QColor& headColor) const;
    // Deepens only the dark head lettering toward target (invalid: RGB 34,
    // 34, 34); rules and solid blocks stay as they are.
    QImage applyBlackHead(const QImage& image, const QRect& region, const QColor& target) const;
    // Pixels within deltaE (CIE L*a*b*; not above 0: the preset distance) of
    // from become to. RGB888.
    QImage applyColorReplace(const QImage& image, const QColor& from, const QColor& to, double deltaE) const;
    QImage applySealOnWhite(const QImage& image) const;
    QImage applyIdTexture(const QImage& image) const;
    QImage applyAutoOptimize(const QImage& image) const;
};

namespace doc::imaging {

// One 8-connected group of dark pixels of the black head, in region
// coordinates.
struct BlackHeadComponent {
    QRect bounds;
    QList<int> pixels; // y × regionWidth + x, in flood order
    int coreCount = 0;
    double fillRatio = 0.0;
};

// The document colour engine family: "doc-red-head", "doc-green-head",
// "doc-black-head", "doc-color-replace", "color-seal-on-white",
// "color-id-texture" and "color-auto".
bool isDocColorTool(const QString& engineId);
QImage applyDocColorTool(const QString& engineId, const QImage& image, const QVariantMap& params);

// Capture's entry: head type 0 red, 1 green, 2 black; any other type gives
// an unchanged copy.
QImage applyDocHeadColor(const QImage& image, int headType, const QRect& region, const QColor& color);

QColor readDocColorTarget(const QVariantMap& params);
QRect readDocColorSelection(const QImage& image, const QVariantMap& params);

} // namespace doc::imaging
