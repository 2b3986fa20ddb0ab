#pragma once

#include <QString>

namespace doc::integration {

// The failure form of the scanner readers and writers: the message goes to
// `error` when the caller asked for one, and `result` is returned.
template <typename T>
T fail(QString* error, const QString& message, T result = T())
{
    if (error != nullptr) {
        *error = message;
    }
    return result;
}

} // namespace doc::integration
