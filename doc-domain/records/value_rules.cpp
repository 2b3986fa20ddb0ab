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

bool fuzzyEqual(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return false;
    }
    const double difference = std::abs(a - b);
    if (a != 0.0 && b != 0.0) {
        return difference * 1e12 <= std::min(std::abs(a), std::abs(b));
    }
    return difference <= 1e-12;
}

bool fuzzyEqualRects(const QRectF& a, const QRectF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width())
        && fuzzyEqual(a.height(), b.height());
}

} // namespace doc::domain
