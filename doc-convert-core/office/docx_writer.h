#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"

#include <filesystem>

namespace doc::convert {

// Writes a planned document as a minimal DOCX package (content types,
// relationships, the document, its footers and PNG pictures; all formatting
// direct) to outputPath in one write. Nothing is written when the document
// has no pages or a page's plan fails its check.
Status writeDocx(const DocumentAnalysis& document, const std::filesystem::path& outputPath,
                 const AnalyzeOptions& options);

} // namespace doc::convert
