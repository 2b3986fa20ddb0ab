#pragma once

#include <QByteArray>
#include <QString>

namespace doc::fileio {

// Encoder that writes image files of this suffix (case ignored): "JPEG",
// "BMP", "TIFF", "WEBP" or "PNG"; empty when the suffix names no image
// format this program writes.
QByteArray writableImageEncoder(const QString& suffix);

} // namespace doc::fileio
