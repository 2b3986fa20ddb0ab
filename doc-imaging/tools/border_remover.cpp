/*
 * Turns a strength, a tolerance and an optional millimetre limit into a removal level and a crop
 * limit in pixels for each axis, then hands both to removeScanBorder. The shorter variants only
 * fill in defaults and end in removeBorderWithLimits, which does the work. The millimetre limit
 * can lower what the tolerance allows but never raise it.
 */
#include "doc-imaging/tools/border_remover.h"

#include "doc-imaging/src/opencv/scan_border_removal.h"
#include "doc-imaging/tools/tool_guard.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultTolerance = 0.03;

// Both comparisons are strict, so exactly 3.5 or 6.5, and also NaN, end in Adaptive.
doc::imaging::BorderRemovalLevel levelFor(double strength)
{
    if (strength < 3.5) {
        return doc::imaging::BorderRemovalLevel::Gentle;
    }
    if (strength > 6.5) {
        return doc::imaging::BorderRemovalLevel::Strong;
    }
    return doc::imaging::BorderRemovalLevel::Adaptive;
}

// How deep the crop may reach into a side of the given length.
int sideLimit(int length, bool toleranceCounts, double tolerance)
{
    if (length < 1 || !toleranceCounts) {
        return 0;
    }
    // Rounds to the nearest pixel but grants at least 1: at 0.03 a side of 1000 gives 30, and a
    // side of 10 gives 1 although 0.3 rounds to 0.
    return std::max(1, static_cast<int>(tolerance * length + 0.5));
}

} // namespace

BorderRemover::BorderRemover(QObject* parent)
    : QObject(parent)
{
}

QImage BorderRemover::removeBorderDefault(const QImage& source) const
{
    return removeBorderWithLimits(source, 5.0, nullptr, 0, 0.0, kDefaultTolerance);
}

QImage BorderRemover::removeBorder(const QImage& source, double strength) const
{
    return removeBorderWithLimits(source, strength, nullptr, 0, 0.0, kDefaultTolerance);
}

QImage BorderRemover::removeBorder(const QImage& source, double strength, QRect* contentRect) const
{
    return removeBorderWithLimits(source, strength, contentRect, 0, 0.0, kDefaultTolerance);
}

QImage BorderRemover::removeBorderWithOptions(const QImage& source, double strength, int dpi, double maxBorderMm,
                                              double tolerance) const
{
    return removeBorderWithLimits(source, strength, nullptr, dpi, maxBorderMm, tolerance);
}

QImage BorderRemover::removeBorderWithLimits(const QImage& source, double strength, QRect* contentRect, int dpi,
                                             double maxBorderMm, double tolerance) const
{
    // Cleared first, so the caller holds no old rectangle when the source is null or the removal
    // throws.
    if (contentRect) {
        *contentRect = QRect();
    }
    if (source.isNull()) {
        return source.copy();
    }
    const bool toleranceCounts = std::isfinite(tolerance) && tolerance > 0.0;
    // Larger tolerances are cut to 0.03; a zero, negative or non-finite one makes both limits 0.
    const double used = std::min(tolerance, kDefaultTolerance);
    int vertical = sideLimit(source.height(), toleranceCounts, used);
    int horizontal = sideLimit(source.width(), toleranceCounts, used);
    // At 300 dpi, 5 mm is 59.06 px: a height of 3508 drops from 105 to 59, while a width of 1000
    // keeps its 30.
    if (dpi > 0 && std::isfinite(maxBorderMm) && maxBorderMm > 0.0) {
        const double px = dpi * maxBorderMm / 25.4;
        const int cap = std::max(1, static_cast<int>(px + 0.5));
        if (px < vertical) {
            vertical = std::min(vertical, cap);
        }
        if (px < horizontal) {
            horizontal = std::min(horizontal, cap);
        }
    }
    return doc::imaging::detail::guardedToolCall(nullptr, [&] {
        const doc::imaging::ScanBorderRemovalResult result = doc::imaging::removeScanBorder(
            source, static_cast<int>(levelFor(strength)), QSize(horizontal, vertical));
        if (contentRect) {
            *contentRect = result.contentRect;
        }
        return result.image;
    });
}
