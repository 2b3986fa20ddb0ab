/*
 * Decides whether preview geometry or quads are complete enough to use, and whether the geometry
 * is recent enough.
 */
#include "doc-app/capture/capture_job_request.h"

bool PreviewPageGeometry::isUsable() const
{
    bool geometryValid = false;
    if (kind == 2) {
        geometryValid = doc::imaging::isValidBookGeometry(bookGeometry, sourceSize);
    } else if (kind == 1) {
        geometryValid = doc::imaging::isUsablePageRegion(pageRegion, sourceSize);
    }
    return geometryValid && sourceSize.isValid() && previewRequestId != 0 && submittedAtMs > 0 && completedAtMs > 0;
}

bool PreviewPageGeometry::isFresh(qint64 nowMs, qint64 maxAgeMs) const
{
    // With a limit of 500, an age of 400 passes; a completion time later than nowMs gives a
    // negative age and fails.
    const qint64 age = nowMs - completedAtMs;
    return isUsable() && age >= 0 && age <= maxAgeMs;
}

bool PreviewDocumentQuads::isUsable() const
{
    return sourceSize.isValid() && !quads.isEmpty() && selectedIndex >= 0 && selectedIndex < quads.size()
           && analysisStamp > 0;
}
