#pragma once

#include <QRectF>
#include <QString>

namespace doc::domain {

// True when the text holds anything besides white space. Every test of
// whether an asset hash is present goes through this.
bool isNonBlank(const QString& text);

// Equal within a relative 1e-12 of the smaller magnitude: a zero equals only
// zero, NaN nothing.
bool relativelyEqual(double a, double b);

// Relative comparison to 1e-12 for non-zero values, absolute 1e-12 when one
// side is zero; NaN never compares equal.
bool fuzzyEqual(double a, double b);

bool fuzzyEqualRects(const QRectF& a, const QRectF& b);

} // namespace doc::domain
