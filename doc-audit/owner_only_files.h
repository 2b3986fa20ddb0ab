#pragma once

#include <QtCore/QString>

namespace doc::audit {

// Audit evidence (the queue, the spool, the binding) is readable by this
// account only, whatever the umask: folders 0700, files 0600.

// Makes the folder and its missing parents; the folder itself (not the
// parents, which may be shared) becomes owner-only. False when it cannot
// be made.
bool makeOwnerOnlyFolder(const QString& path);
// An existing file (not a link) becomes owner-only; a missing one is fine.
void restrictFileToOwner(const QString& path);
// The folder, every folder below it and every file in them, links left
// alone: what an earlier run left with wider permissions.
void restrictTreeToOwner(const QString& folder);

} // namespace doc::audit
