#pragma once

#include "doc-domain/records/page_record.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QByteArray>
#include <QString>

namespace doc::domain {

// SHA-256 digests that name a saved state of a document: two states with
// equal digests save the same file, whatever history led to them.
// Identities of the session (workspace id, generation, revisions,
// materialisation state, current page) and recognition results are left out.

QByteArray pageFingerprint(const PageRecord& page);
QByteArray workspaceFingerprint(const WorkspaceSnapshot& snapshot);

// Lower-case hexadecimal text of a digest, for log lines and messages.
QString hexString(const QByteArray& digest);

} // namespace doc::domain
