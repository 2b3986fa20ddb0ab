/*
 * Text and floating-point tests, with rectangles compared field by field through the scalar one.
 */
#include "doc-domain/records/value_rules.h"

#include <algorithm>
#include <cmath>

namespace doc::domain {

bool isNonBlank(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return true;
        }
    }
    return false;
}

bool relativelyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool fuzzyEqual(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return false;
    }
    // A zero would shrink the relative margin to nothing, so 0 against 1e-13 goes to the absolute
    // test below and passes.
    if (a != 0.0 && b != 0.0) {
        return relativelyEqual(a, b);
    }
    return std::abs(a - b) <= 1e-12;
}

bool fuzzyEqualRects(const QRectF& a, const QRectF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width())
        && fuzzyEqual(a.height(), b.height());
}

} // namespace doc::domain
