/*
 * Derives the text keys that tell thumbnail variants apart and the pixel size a thumbnail takes
 * from its source.
 */
#include "doc-app/images/thumbnail_shape.h"

#include <algorithm>
#include <cmath>

namespace doc::app {

QString ThumbnailSpec::key() const
{
    return QStringLiteral("v1-%1x%2-%3-%4-%5")
        .arg(size.width())
        .arg(size.height())
        .arg(fitWidth ? 1 : 0)
        .arg(static_cast<int>(transformationMode))
        .arg(quality);
}

QSize ThumbnailSpec::targetSize(const QSize& sourceSize) const
{
    if (sourceSize.isEmpty() || size.width() <= 0) {
        return {};
    }
    if (fitWidth) {
        // Worked out in double, so the product cannot overflow int: width 320 from a 1000x1500
        // source gives height 480.
        const double height =
            static_cast<double>(size.width()) * sourceSize.height() / static_cast<double>(sourceSize.width());
        // A very wide source would round to height 0, so one row is kept.
        return QSize(size.width(), std::max(1, static_cast<int>(std::round(height))));
    }
    if (size.height() <= 0) {
        return {};
    }
    // Small sources are enlarged too: 100x50 in a 320x320 box becomes 320x160.
    return sourceSize.scaled(size, Qt::KeepAspectRatio);
}

QString sourceThumbnailKey(const doc::domain::PageSource& source)
{
    return QStringLiteral("source:%1:%2").arg(source.pageIndex).arg(source.path);
}

} // namespace doc::app
