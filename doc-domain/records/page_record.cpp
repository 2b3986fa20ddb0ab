/*
 * Accepts results only if present, not stale and matching the image revision.
 */
#include "doc-domain/records/page_record.h"

namespace doc::domain {

bool PageRecord::hasCurrentRecognition() const
{
    if (analysis.isEmpty() || analysis.stale) {
        return false;
    }
    return analysisRevision == imageRevision;
}

} // namespace doc::domain
