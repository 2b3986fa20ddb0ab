#pragma once

#include <QtCore/QSettings>

#include <memory>

namespace doc::integration {

// The user's own settings file, where what was learned of each camera
// (its brightness, the preview format that worked) is kept.
inline std::unique_ptr<QSettings> cameraUserSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"),
                                       QStringLiteral("QuilloTool"));
}

} // namespace doc::integration
