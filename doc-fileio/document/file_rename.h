#pragma once

#include <QString>

#include <functional>

namespace doc::fileio {

// Renames within the file system, never replacing an existing file and
// never falling back to a copy. On failure *systemError (when given) holds
// the operating system's text.
bool renameWithoutReplacing(const QString& from, const QString& to, QString* systemError);

// 32 lower-case hexadecimal digits of a fresh random UUID.
QString randomHexId();

// Fault injection for tests of staged publication: when set, a rename for
// which the hook answers true fails as if the file system had refused it.
using RenameFaultHook = std::function<bool(const QString& from, const QString& to)>;
void setRenameFaultHook(RenameFaultHook hook);

} // namespace doc::fileio
