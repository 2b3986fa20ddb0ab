#pragma once

#include <QtCore/QString>

namespace doc::domain {

// The message for a caller that asked for one (a non-null `error`).
inline void setError(QString* error, const QString& message)
{
    if (error != nullptr) {
        *error = message;
    }
}

// setError, for the common `return fail(error, ...)` of a failing call.
inline bool fail(QString* error, const QString& message)
{
    setError(error, message);
    return false;
}

} // namespace doc::domain
