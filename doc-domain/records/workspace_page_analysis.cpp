/*
 * Tests a page for results and drops them; clearing assigns a default-built value, so a field
 * added later is reset too.
 */
#include "doc-domain/records/workspace_page_analysis.h"

namespace doc::domain {

bool WorkspacePageAnalysis::isEmpty() const
{
    return text.isEmpty() && textLines.isEmpty() && barcodeText.isEmpty() && !hasTextLayer && fullText.isEmpty()
        && markdown.isEmpty() && textBlocks.isEmpty() && tables.isEmpty() && !hasTextBlocks && !hasTables;
}

void WorkspacePageAnalysis::clear()
{
    *this = WorkspacePageAnalysis{};
}

} // namespace doc::domain
