#pragma once

#include "doc-audit/audit_queue.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

namespace doc::audit {

// Deletes one event's spool folder (spool root / clientEventId): its page
// files one by one, then the folder only if that left it empty. Nothing
// outside the spool root, no symbolic link and nothing recursive is ever
// removed; a folder or file already gone counts as removed.
bool removeAuditEventSpool(const QString& spoolRoot, const QString& clientEventId, const QList<AuditPage>& pages,
                           QString* error);

// `cleanRoot` is the spool root as a cleaned absolute path.
bool removeAuditSpoolFile(const QString& cleanRoot, const QString& path);

// When this process started (taken when the library is loaded).
QDateTime auditProcessStartTime();

// What a kill between staging and the queue's commit leaves: spool folders
// named by a brace-less UUID that `hasEvent` does not know and that nothing
// touched since `startedAt` (a recording in flight keeps touching its
// own). Their files go, then the folder; a symbolic link anywhere in the
// spool is removed as a link, its target untouched. Other names are left
// alone. Returns how many entries of the spool root were removed.
int removeOrphanAuditSpoolFolders(const QString& spoolRoot, const std::function<bool(const QString&)>& hasEvent,
                                  const QDateTime& startedAt);

} // namespace doc::audit
