#pragma once

#include "doc-ppstructure/structure_result.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace doc::ppstructure {

// Each renderer returns its own field unchanged when it is already set.
// Markdown follows the structured regions in reading order and leaves out
// headers, footers and seals; plain text and HTML follow the text blocks.
QString buildMarkdown(const StructuredDocumentResult& result);
QString buildFullText(const StructuredDocumentResult& result);
QString buildHtml(const StructuredDocumentResult& result);

// By readingOrder, then top edge.
QList<TextBlock> sortedTextBlocks(QList<TextBlock> blocks);
// The lines of one region joined into paragraphs separated by blank lines.
QString joinRegionParagraphs(const QRectF& box, const QList<TextBlock>& blocks);
// Backslash before * ` ~ and $.
QString escapeMarkdown(const QString& text);
// Runs of three or more line breaks become one blank line; the whole is trimmed.
QString normalizeBlankLines(const QString& text);

} // namespace doc::ppstructure
