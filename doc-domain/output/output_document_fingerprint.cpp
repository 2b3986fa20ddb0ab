/*
 * Computes two digests of a snapshot: one over its source kind, source path and pages, and one
 * that feeds the first into an encoder together with the page count and each page's id and
 * analysis, in page order.
 */
#include "doc-domain/output/output_document_fingerprint.h"

#include "doc-domain/fingerprint/record_encoding.h"

namespace doc::domain {

QByteArray outputWorkspaceFingerprint(const OutputDocumentSnapshot& snapshot)
{
    return workspaceRecordDigest(snapshot.sourceKind, snapshot.sourcePath, snapshot.pages);
}

QByteArray outputContentFingerprint(const OutputDocumentSnapshot& snapshot)
{
    FingerprintEncoder out;
    out.str(QStringLiteral("quillo-output-document-v1"));
    out.bytes(outputWorkspaceFingerprint(snapshot));
    out.u64(static_cast<quint64>(snapshot.pages.size()));
    for (const OutputPage& page : snapshot.pages) {
        out.uuid(page.id.uuid);
        out.str(QStringLiteral("quillo-page-analysis-v1"));
        encodePageAnalysis(out, page.analysis);
    }
    return out.result();
}

} // namespace doc::domain
