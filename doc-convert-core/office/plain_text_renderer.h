#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"

#include <string>

namespace doc::convert {

struct TextRenderResult {
    Status status;
    std::string text;
};

// The planned document as UTF-8 text: pages in order, each page's paragraphs
// and tables in the order of its flow blocks, blocks apart by an empty line,
// table cells by tabs. With includeTextPageHeaders a document of two or more
// pages gets a "===== 第 N 页 =====" line before each page with text. A page
// with content but no flow, or a flow index out of range, fails the whole
// rendering with an empty text.
TextRenderResult renderPlainText(const DocumentAnalysis& document, bool includeTextPageHeaders);

} // namespace doc::convert
