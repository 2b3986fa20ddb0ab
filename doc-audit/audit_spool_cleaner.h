#pragma once

#include "doc-audit/audit_queue.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace doc::audit {

// Deletes one event's spool folder (spool root / clientEventId): its page
// files one by one, then the folder only if that left it empty. Nothing
// outside the spool root, no symbolic link and nothing recursive is ever
// removed; a folder or file already gone counts as removed.
bool removeAuditEventSpool(const QString& spoolRoot, const QString& clientEventId, const QList<AuditPage>& pages,
                           QString* error);

// `cleanRoot` is the spool root as a cleaned absolute path.
bool removeAuditSpoolFile(const QString& cleanRoot, const QString& path);

} // namespace doc::audit
