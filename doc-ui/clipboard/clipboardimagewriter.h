#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

// Puts one image on the clipboard in several forms at once (Qt's own image
// entry plus PNG, TIFF and BMP bytes), so every program can paste it in the
// form it understands best.
class ClipboardImageWriter
{
public:
    static bool write(const QImage& image, QString* error);
};

bool copyImageToClipboard(const QImage& image, QString* error);
