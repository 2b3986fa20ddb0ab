/*
 * Turns what a printer reports and what the user chose into a colour mode and a rendering DPI. The
 * functions keep no state; a DPI from choosePrintRenderDpi() can be lowered for a single page by
 * fitRenderDpiToPixelBudget().
 */
#include "doc-ui/print/printworkspacesettings.h"

#include <algorithm>
#include <cmath>

bool supportsColorAndGrayscale(const QList<QPrinter::ColorMode>& modes)
{
    return modes.contains(QPrinter::Color) && modes.contains(QPrinter::GrayScale);
}

bool supportsGrayscaleOnly(const QList<QPrinter::ColorMode>& modes)
{
    return modes.contains(QPrinter::GrayScale) && !modes.contains(QPrinter::Color);
}

QPrinter::ColorMode resolvePrinterColorMode(int colorChoice, const QList<QPrinter::ColorMode>& supported)
{
    if (supportsGrayscaleOnly(supported)) {
        return QPrinter::GrayScale;
    }
    return colorChoice == static_cast<int>(PrintColorChoice::Grayscale) ? QPrinter::GrayScale : QPrinter::Color;
}

int choosePrintRenderDpi(const QList<int>& supportedResolutions)
{
    int best = 0;
    for (const int value : supportedResolutions) {
        // {300, 1200} gives 600, {150, 203} gives 203, and an empty list ends at 300.
        if (value > 600) {
            return 600;
        }
        best = std::max(best, value);
    }
    return best > 0 ? best : 300;
}

int fitRenderDpiToPixelBudget(const QSizeF& pageSizePoints, int dpi, qint64 maxPixels)
{
    const int d = std::max(dpi, 1);
    const double width = pageSizePoints.width();
    const double height = pageSizePoints.height();
    // NaN fails both comparisons and so counts as unknown.
    if (!(width > 0.0) || !(height > 0.0) || maxPixels <= 0) {
        return d;
    }
    const double area = (width * d / 72.0) * (height * d / 72.0);
    if (static_cast<double>(maxPixels) >= area) {
        return d;
    }
    // Pixels grow with the square of the DPI, hence the root: 720 x 720 points at 300 DPI is
    // 9,000,000 pixels, so a budget of 2,250,000 gives 150.
    const int fitted = static_cast<int>(std::floor(d * std::sqrt(static_cast<double>(maxPixels) / area)));
    return std::max(fitted, 1);
}
