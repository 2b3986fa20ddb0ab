#pragma once

#include <QString>

namespace doc::app {

// The error out-parameter convention of the edit model and controllers: an
// optional QString*, cleared on entry, holding one message on failure.
inline void clearError(QString* error)
{
    if (error != nullptr) {
        *error = QString();
    }
}

inline bool failWith(QString* error, const QString& message)
{
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

} // namespace doc::app
