/*
 * Computes page and workspace digests by handing the record fields to the shared digest templates,
 * which encode everything anew on each call; nothing is cached.
 */
#include "doc-domain/fingerprint/persistent_fingerprint.h"

#include "doc-domain/fingerprint/record_encoding.h"

namespace doc::domain {

QByteArray pageFingerprint(const PageRecord& page)
{
    return pageRecordDigest(page);
}

QByteArray workspaceFingerprint(const WorkspaceSnapshot& snapshot)
{
    return workspaceRecordDigest(snapshot.sourceKind, snapshot.sourcePath, snapshot.pages);
}

QString hexString(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

} // namespace doc::domain
