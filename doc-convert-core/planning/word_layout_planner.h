#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"

namespace doc::convert {

// Plans a document for Word: every page first as flowing content (as
// planDocumentLayout does), then every page with a two-column gutter once
// more as Word column sections, or as positioned text frames where text sits
// beside a picture. A candidate replaces the page's flowing plan only when
// the DOCX plan check and the Word flow validation accept it; the reason a
// candidate was given up is the detail of its "layout.word_candidate" stage.
// `input` and `*output` may be the same document. Code 1 "Word layout output
// is null" without an output; a general planning failure is returned as is.
Status planWordLayout(const DocumentAnalysis& input, const DocxWriteOptions& options, DocumentAnalysis* output);

} // namespace doc::convert
