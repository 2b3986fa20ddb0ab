#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>

// How the camera code writes values into its log lines.

namespace doc::integration {

inline QString cameraSizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

inline QString cameraBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace doc::integration
