#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"
#include "doc-convert-core/office/package_writer.h"

#include <string>
#include <vector>

namespace doc::convert {

// Writes the text of "word/document.xml" for a planned document: one Word
// section per page (several for column sections) with its footer, the
// pictures anchored to the page, and the body as plain flow, page-anchored
// frames and tables, or column sections. Footer and PNG parts go into
// `files`, their relationship elements are appended to `relationships` in
// the order the parts were made. Each page's plan is checked right before it
// is written, and a failing check ends the call with its status. The footer
// count and the document text are set only on success.
Status buildDocxDocumentXml(const DocumentAnalysis& document, PackageFiles& files,
                            std::vector<std::string>& relationships, int& footerCount, const AnalyzeOptions& options,
                            std::string& documentXml);

} // namespace doc::convert
