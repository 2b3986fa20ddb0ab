#pragma once

#include <QString>

namespace doc::fileio {

// The hash trimmed and lower-cased when it is 64 hex digits, else empty.
// Every lookup by hash, and every file named after one, goes through this.
QString normalizeAssetHash(const QString& hash);

} // namespace doc::fileio
