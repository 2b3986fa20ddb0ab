#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace doc::app {

// A page that is still only a reference into its document, drawn straight
// from that document at the size of a page-list tile: a long document's
// list shows its pages without rendering any of them at full resolution.
// Fits the page inside `box` keeping its aspect ratio; a null image when
// the source cannot be read.
QImage renderSourcePageThumbnail(const QString& sourcePath, int pageIndex, const QSize& box);

} // namespace doc::app
