#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Every pictogram of the interface is a one-colour SVG resource
// (":/icons/<name>.svg") drawn with "currentColor", recoloured when it is
// rendered; nothing is cached, the icons are tiny.

// The SVG text of an icon; empty when the resource cannot be read.
QString loadIconSvg(const QString& name);
// The text with every "currentColor" replaced by the colour's #rrggbb name.
QString recolorSvg(const QString& svg, const QColor& color);
// A transparent square of `size` logical pixels at the application's device
// pixel ratio; null for a missing or broken icon or a size below 1.
QPixmap renderIconPixmap(const QString& name, int size, const QColor& color);
// ":/icons/brand-wordmark.png" 28 logical pixels high; null when absent.
QPixmap brandWordmarkPixmap();
// Normal in `color`, Active and Selected in #3B82F6, Disabled in #CBD5E1.
QIcon makeStateIcon(const QString& name, int size, const QColor& color);
