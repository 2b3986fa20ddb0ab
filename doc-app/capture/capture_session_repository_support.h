#pragma once

#include <QCoreApplication>
#include <QString>

// Helpers shared by the repository's source files.
namespace doc::app::capture_repository {

inline QString sessionMissing()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "采集会话不存在");
}

inline QString pageMissing()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "采集页面不存在");
}

// Clears the caller's text on entry, as every operation promises.
inline void resetError(QString* error)
{
    if (error && !error->isNull()) {
        *error = QString();
    }
}

template <typename T>
T fail(QString* error, const QString& message, T result = T())
{
    if (error) {
        *error = message;
    }
    return result;
}

} // namespace doc::app::capture_repository
