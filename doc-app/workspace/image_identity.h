#pragma once

#include "doc-domain/records/image_asset_ref.h"

#include <QSizeF>

#include <cmath>

namespace doc::app {

// Two references show the same image when content hash, pixel size and DPI
// agree; where the store keeps the file does not matter.
inline bool sameImageContent(const doc::domain::ImageAssetRef& a, const doc::domain::ImageAssetRef& b)
{
    return a.hash == b.hash && a.size == b.size && a.dpi == b.dpi;
}

inline bool isPositiveFiniteSize(const QSizeF& size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0.0 && size.height() > 0.0;
}

} // namespace doc::app
