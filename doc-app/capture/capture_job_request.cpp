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

bool PreviewDocumentQuads::isUsable() const
{
    return sourceSize.isValid() && !quads.isEmpty() && selectedIndex >= 0 && selectedIndex < quads.size()
           && analysisStamp > 0;
}
