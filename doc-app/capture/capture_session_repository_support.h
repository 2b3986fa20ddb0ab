#pragma once

#include "doc-app/capture/capture_session_repository.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>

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

// The page with that id in the session, or null.
template <typename SessionT>
auto findPage(SessionT& session, const QUuid& pageId) -> decltype(session.pages.data())
{
    const auto found = std::find_if(session.pages.begin(), session.pages.end(),
                                    [&pageId](const CaptureSessionPage& page) { return page.summary.pageId == pageId; });
    return found == session.pages.end() ? nullptr : &*found;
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
