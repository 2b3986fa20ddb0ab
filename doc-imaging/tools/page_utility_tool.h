#pragma once

#include "doc-imaging/book/single_page_rectification_engine.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The page utility engine family: "document-unwarp" (flatten a photographed
// page), "blank-detect" (a null result means the page was judged blank),
// "rename" (pass-through) and "combine-pages" (join with "image2").
bool isPageUtilityTool(const QString& engineId);
QImage applyPageUtilityTool(const QString& engineId, const QImage& image, const QVariantMap& params);

// The models root for "document-unwarp": the process-wide models directory,
// or a "modelRoot" parameter when it names a folder inside that directory
// (after resolving links and ".."); anything else falls back to the
// directory itself, so a parameter map cannot point model loading at an
// arbitrary folder.
QString resolveToolModelRoot(const QVariantMap& params);

QImage combinePageImages(const QImage& image, const QVariantMap& params);

enum class BlankPageVerdict {
    Blank,
    NotBlank,
    // The page could not be judged; it must be kept.
    Undecided,
};

// The deletion strength (-50..50) of "blank-detect": "strength", else
// 50 × log2 of "sensitivityScale" (or "threshold" / 5) clamped to 0.5..2.
int readBlankDetectStrength(const QVariantMap& params);

// The "blank-detect" judgement at that strength. Only Blank may lead to a
// page being removed.
BlankPageVerdict judgeBlankPage(const QImage& image, const QVariantMap& params);

// The document unwarp tool's output image: the flattened page, or the
// untouched input; with diagnostics, the image texts "_quillo_tool_status",
// "_quillo_tool_message" and "_quillo_detected_page_count".
QImage makeDocumentUnwarpToolResult(const QImage& source, const SinglePageRectificationResult& result,
                                    bool includeDiagnostics);

} // namespace doc::imaging
