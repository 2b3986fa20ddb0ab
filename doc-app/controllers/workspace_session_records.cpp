/*
 * Accepts a request with a DPI from 0 to 1200 and a path or, for kind 1, listed images.
 */
#include "doc-app/controllers/workspace_session_records.h"

namespace doc::app {

bool WorkspaceOpenRequest::isValid() const
{
    if (static_cast<unsigned int>(renderDpi) > 1200U) {
        return false;
    }
    if (!sourcePath.trimmed().isEmpty()) {
        return true;
    }
    return kind == 1 && !imagePaths.isEmpty();
}

} // namespace doc::app
