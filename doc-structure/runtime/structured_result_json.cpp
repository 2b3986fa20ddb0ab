/*
 * Serialises structure results to JSON by delegating each one to resultToJson and adding a page
 * count taken from the built page model.
 */
#include "doc-structure/runtime/structured_result_json.h"

#include <QJsonArray>

namespace doc::structure {

QJsonObject pageResultToJson(const doc::ppstructure::StructuredDocumentResult& result,
                             const QList<DocEngine::DocPage>& pages)
{
    QJsonObject object = doc::ppstructure::resultToJson(result);
    // Replaces a "page_count" that resultToJson may already have written.
    object.insert(QStringLiteral("page_count"), static_cast<qint64>(pages.size()));
    return object;
}

QJsonObject documentResultsToJson(const QList<doc::ppstructure::StructuredDocumentResult>& results,
                                  const DocEngine::DocResult& docResult)
{
    QJsonArray pages;
    for (const doc::ppstructure::StructuredDocumentResult& result : results) {
        pages.append(doc::ppstructure::resultToJson(result));
    }
    // The count comes from the page model and the array from the results, so they agree only if
    // the caller passes matching lists.
    return QJsonObject{{QStringLiteral("pages"), pages},
                       {QStringLiteral("page_count"), static_cast<qint64>(docResult.pages.size())}};
}

} // namespace doc::structure
