#pragma once

#include "doc-ppstructure/structure_json.h"
#include "doc-structure/runtime/structured_page_model.h"

#include <QJsonObject>
#include <QList>

namespace doc::structure {

// The page result plus "page_count": the pages built for the analysed image.
QJsonObject pageResultToJson(const doc::ppstructure::StructuredDocumentResult& result,
                             const QList<DocEngine::DocPage>& pages);
// "pages", one page result each, and "page_count" from the document's pages.
QJsonObject documentResultsToJson(const QList<doc::ppstructure::StructuredDocumentResult>& results,
                                  const DocEngine::DocResult& docResult);

} // namespace doc::structure
