#pragma once

#include "doc-ppstructure/ppstructure.h"
#include "doc-structure/runtime/structured_page_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Document;
class Page;

namespace doc::convert {
class CoreOnnxOcrEngine;
}

namespace doc::structure {

using doc::ppstructure::StructuredProgressCallback;

// One page structure pipeline with the OCR engine and provider its OCR and
// table stages read through. No lock: a start or a stop must not overlap an
// analysis on the same record.
struct StructuredRuntime {
    StructuredRuntime();
    ~StructuredRuntime();
    StructuredRuntime(const StructuredRuntime&) = delete;
    StructuredRuntime& operator=(const StructuredRuntime&) = delete;

    // Provider, then OCR engine, then pipeline: each borrows the next.
    void reset();

    std::unique_ptr<doc::ppstructure::PPStructure> engine;
    std::unique_ptr<doc::convert::CoreOnnxOcrEngine> ocrEngine;
    std::unique_ptr<doc::ppstructure::IOcrProvider> ocrProvider;
    bool ready = false;
};

// One line per missing model item; empty when everything is installed.
QStringList structuredModelIssues(const QString& modelsRoot);
// The OCR part of the check (size 0 tiny, 1 small); one line per problem.
QStringList ocrModelIssues(const QString& onnxRoot, int ocrModelSize);
// What the service shows as its status.
QString structuredRuntimeUnavailableReason(const QString& modelsRoot, bool ready);

// Starts the runtime from the program's models root unless it is ready.
bool ensureStructuredRuntime(StructuredRuntime& runtime, QString* error);
// The same from the given models root.
bool ensureStructuredRuntimeAt(StructuredRuntime& runtime, const QString& modelsRoot, QString* error);

bool analyzeImageWithStructuredRuntime(StructuredRuntime& runtime, const QImage& image,
                                       doc::ppstructure::StructuredDocumentResult* result,
                                       QList<DocEngine::DocPage>* pages, QString* error,
                                       const StructuredProgressCallback& progress);
// Pages without an image or without content are left out; the built pages
// carry the index of the page they came from.
bool analyzeDocumentWithStructuredRuntime(StructuredRuntime& runtime, const Document* document,
                                          QList<doc::ppstructure::StructuredDocumentResult>* results,
                                          DocEngine::DocResult* docResult, QString* error,
                                          const StructuredProgressCallback& progress);
// The same over copies of a document's pages, which a worker may read while
// the document itself is edited or closed; built pages carry the index of
// the copy they came from.
bool analyzePagesWithStructuredRuntime(StructuredRuntime& runtime, const QList<Page>& pages,
                                       QList<doc::ppstructure::StructuredDocumentResult>* results,
                                       DocEngine::DocResult* docResult, QString* error,
                                       const StructuredProgressCallback& progress);
// Copies of the document's pages, taken on the document's own thread.
QList<Page> pageCopies(const Document& document);

// Writes each result into the page it was analysed from: results[i] was
// built into docResult.pages[i], which names its page. Other pages keep
// what they hold.
void applyResultsToDocument(Document* document, const QList<doc::ppstructure::StructuredDocumentResult>& results,
                            const DocEngine::DocResult& docResult, const QString& source);

} // namespace doc::structure
