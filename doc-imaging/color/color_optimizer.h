#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

// Colour renditions of a page image and the editor's interactive colour
// adjustments. Holds no state: callers make one per call. Every operation
// returns a new image; a null source gives a null image.
class ColorOptimizer : public QObject {
    Q_OBJECT

public:
    // A fixed int so that any mode value a caller passes is a value of the
    // type; values outside the list leave the page unchanged.
    enum ColorMode : int {
        FullColor = 0,
        Grayscale = 1,
        BlackWhite = 2,
        SmartEnhance = 3,
        OfficialDoc = 4,
        SealOnWhite = 5,
        IdCardTexture = 6,
        ColorEnhance = 7,
        AncientBook = 8,
        NoOptimize = 9,
        AutoOptimize = 10,
    };
    Q_ENUM(ColorMode)

    explicit ColorOptimizer(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // modelRoot goes to the smart enhancer (empty: the default models
    // directory). Unknown modes give an unchanged copy. When smart
    // enhancement cannot run, the page comes back unchanged and `error`
    // (when given) says why.
    QImage optimize(const QImage& image, ColorMode mode, const QString& modelRoot, QString* error = nullptr) const;

    // Factors run -100..100; 0 gives an unchanged copy in the source's format.
    QImage adjustContrast(const QImage& image, int factor) const;   // ARGB32, alpha kept
    QImage adjustSharpness(const QImage& image, int factor) const;  // RGB888
    QImage adjustClarity(const QImage& image, int factor) const;    // RGB888
    QImage adjustSaturation(const QImage& image, int factor) const; // ARGB32, alpha kept
    // Dark strokes thicken for a positive factor and thin for a negative
    // one; previewScale in (0, 1) shrinks the stroke kernel for a preview.
    QImage adjustTextWeight(const QImage& image, int factor, double previewScale) const; // RGB888
    // Contrast, saturation and one unsharp pass for sharpness and clarity,
    // in one go; logs "[PERF][applyAdjustCombo]" timing lines.
    QImage applyAdjustCombo(const QImage& image, int contrast, int sharpness, int clarity, int saturation,
                            double previewScale) const; // RGB888

private:
    QImage optimizeMode(const QImage& image, ColorMode mode, const QString& modelRoot, QString* error) const;
};

namespace doc::imaging::detail {

// The first 8-bit level at which the cumulative histogram of a one-channel
// matrix reaches fraction (clamped to 0..1) of its elements; 255 when none.
int histogramPercentile(const cv::Mat& gray, double fraction);

// The contrast factor for a contrast value n: ((n + 255) × 259) /
// ((259 − n) × 255).
double contrastFactor(int n);

} // namespace doc::imaging::detail
