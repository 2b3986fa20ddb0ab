/*
 * Turns SVG resources into pixmaps and icons at the application's device pixel ratio. The text is
 * loaded, recoloured and then rendered, and a state icon runs that path for each entry it adds.
 * Failures travel on as an empty string or a null pixmap, so the caller gets no picture instead of
 * an error.
 */
#include "doc-ui/widgets/icon_utils.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

QString loadIconSvg(const QString& name)
{
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString recolorSvg(const QString& svg, const QColor& color)
{
    if (svg.isEmpty()) {
        return svg;
    }
    QString result = svg;
    return result.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
}

QPixmap renderIconPixmap(const QString& name, int size, const QColor& color)
{
    const QString text = recolorSvg(loadIconSvg(name), color);
    if (text.isEmpty() || size <= 0) {
        return {};
    }
    QSvgRenderer renderer(text.toUtf8());
    if (!renderer.isValid()) {
        return {};
    }
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Counts device pixels: a size of 16 at a ratio of 1.5 gives a side of 24.
    const int side = roundHalfAway(size * ratio);
    if (side <= 0) {
        return {};
    }
    QPixmap pixmap(side, side);
    // Once the ratio is set, the painter works in logical units, so the target rectangle below is
    // `size` wide and not `side`.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return pixmap;
}

QPixmap brandWordmarkPixmap()
{
    const QPixmap source(QStringLiteral(":/icons/brand-wordmark.png"));
    if (source.isNull()) {
        return {};
    }
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 2 this asks for 56 device pixels, and the width follows the aspect ratio.
    QPixmap scaled = source.scaledToHeight(roundHalfAway(28 * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QIcon makeStateIcon(const QString& name, int size, const QColor& color)
{
    static const QColor accent(59, 130, 246);
    static const QColor disabled(203, 213, 225);
    QIcon icon;
    icon.addPixmap(renderIconPixmap(name, size, color), QIcon::Normal, QIcon::Off);
    icon.addPixmap(renderIconPixmap(name, size, accent), QIcon::Active, QIcon::Off);
    icon.addPixmap(renderIconPixmap(name, size, accent), QIcon::Selected, QIcon::Off);
    icon.addPixmap(renderIconPixmap(name, size, disabled), QIcon::Disabled, QIcon::Off);
    return icon;
}
