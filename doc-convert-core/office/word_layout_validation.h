#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"

namespace doc::convert {

// Checks the Word layout plan of every page (see validateWordPagePlan) with
// the page's reference layer written exactly when the options ask for it.
// The first failing page ends the check; "document is empty" without pages.
Status validateWordLayoutPlan(const DocumentAnalysis& document, const DocxWriteOptions& options);

// Checks that one page's Word layout plan can be written as it stands: its
// resolution, page size and margins, that every body paragraph and table has
// exactly one place in the flow, that column sections replay the flow on the
// page, that positioned frames fit and do not collide, and that footers,
// pictures, runs and tables are fully planned. Reports the first problem
// with code 1 and never repairs anything.
Status validateWordPagePlan(const PageAnalysis& page, const DocxWriteOptions& options, bool referenceLayerWritten);

} // namespace doc::convert
