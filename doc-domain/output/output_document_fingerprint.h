#pragma once

#include "doc-domain/output/output_document_snapshot.h"

#include <QByteArray>

namespace doc::domain {

// The workspace record over the snapshot's pages: equal to the fingerprint
// of the workspace the snapshot was taken from.
QByteArray outputWorkspaceFingerprint(const OutputDocumentSnapshot& snapshot);

// The workspace fingerprint plus every page's recognition analysis: changes
// with anything an output would contain.
QByteArray outputContentFingerprint(const OutputDocumentSnapshot& snapshot);

} // namespace doc::domain
