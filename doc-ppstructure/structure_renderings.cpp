/*
 * Renders a page result as Markdown, plain text and HTML. Markdown is built from the structured
 * regions when there are some, otherwise from the layout regions, with text blocks matched to them
 * by index or by overlap. Both routes collect parts, join them with blank lines and pass the whole
 * through normalizeBlankLines. Plain text and HTML skip the regions and walk the sorted text
 * blocks, with HTML adding the tables at the end. The result is never changed, since sorting works
 * on copies.
 */
#include "doc-ppstructure/structure_renderings.h"

#include "doc-convert-core/core/tolerant_sort.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace doc::ppstructure {

namespace {

QString escapeHtml(const QString& text)
{
    return text.toHtmlEscaped();
}

// Each row becomes one line, so the cells "a" and "b" give "| a | b |". A table without rows gives
// an empty string, which the callers use to leave the table out.
QString pipeTable(const TableBlock& table)
{
    QString text;
    for (const QStringList& row : table.cells) {
        text += QLatin1Char('|');
        for (const QString& cell : row) {
            text += QStringLiteral(" %1 |").arg(cell);
        }
        text += QLatin1Char('\n');
    }
    return text.trimmed();
}

// Texts joined with single spaces, a space only after text already gathered.
QString joinWithSpaces(const QList<TextBlock>& blocks)
{
    QString text;
    for (const TextBlock& block : blocks) {
        if (!text.isEmpty()) {
            text += QLatin1Char(' ');
        }
        text += block.text;
    }
    return text;
}

// Boxes that merely touch along an edge do not count, because their intersection has zero width or
// height.
bool hasCommonArea(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    return common.width() > 0.0 && common.height() > 0.0;
}

// Ready HTML wins over the cell texts, as Markdown may contain HTML blocks; the pipe form is the
// fallback.
QString tableMarkdown(const TableBlock& table)
{
    return table.html.isEmpty() ? pipeTable(table) : table.html;
}

QString markdownFromStructuredRegions(const StructuredDocumentResult& result)
{
    QList<StructuredRegion> regions = result.structuredRegions;
    doc::convert::tolerantStableSort(regions.begin(), regions.end(),
                                     [](const StructuredRegion& a, const StructuredRegion& b) {
                                         return a.readingOrder < b.readingOrder;
                                     });
    QStringList parts;
    for (const StructuredRegion& region : regions) {
        const QString& type = region.type;
        if (type == QLatin1String("header") || type == QLatin1String("footer") || type == QLatin1String("seal")) {
            continue;
        }
        if (type == QLatin1String("title")) {
            if (!region.textBlocks.isEmpty()) {
                // The heading mark can be added before escaping because # is not among the escaped
                // characters.
                parts.append(escapeMarkdown(QStringLiteral("# ") + joinWithSpaces(region.textBlocks)));
            }
        } else if (type == QLatin1String("table")) {
            if (region.hasTable) {
                const QString table = tableMarkdown(region.table);
                if (!table.isEmpty()) {
                    parts.append(table);
                }
            }
        } else if (type == QLatin1String("text")) {
            // Body text alone gets paragraph detection from line positions; titles and the
            // remaining types are joined into one run of words.
            const QString text = joinRegionParagraphs(region.bbox, region.textBlocks);
            if (!text.isEmpty()) {
                parts.append(escapeMarkdown(text));
            }
        } else if (!region.textBlocks.isEmpty()) {
            parts.append(escapeMarkdown(joinWithSpaces(region.textBlocks)));
        }
    }
    QString joined = parts.join(QStringLiteral("\n\n"));
    // Reached when no region contributed a part, for example when the page holds just headers and
    // seals. The full text then goes in without Markdown escaping.
    if (joined.isEmpty() && !result.fullText.isEmpty()) {
        joined = result.fullText;
    }
    return normalizeBlankLines(joined);
}

QString markdownFromLayoutRegions(const StructuredDocumentResult& result)
{
    QList<PageLayoutRegion> regions = result.layoutRegions;
    doc::convert::tolerantStableSort(regions.begin(), regions.end(),
                                     [](const PageLayoutRegion& a, const PageLayoutRegion& b) {
                                         // Equal reading orders are common before numbering, as
                                         // the field starts at 0; the top edge then decides.
                                         if (a.readingOrder != b.readingOrder) {
                                             return a.readingOrder < b.readingOrder;
                                         }
                                         return a.bbox.y() < b.bbox.y();
                                     });
    const QList<TextBlock> blocks = sortedTextBlocks(result.textBlocks);
    QStringList parts;
    for (qsizetype i = 0; i < regions.size(); ++i) {
        const PageLayoutRegion& region = regions[i];
        const QString& type = region.type;
        if (type == QLatin1String("table") || type == QLatin1String("header") || type == QLatin1String("footer") ||
            type == QLatin1String("seal")) {
            continue;
        }
        QList<TextBlock> lines;
        for (const TextBlock& block : blocks) {
            // regionIndex is a list position, compared here with the position after sorting. The
            // two agree when reading orders follow the list order, as orderLayoutRegions leaves
            // them. A block with a negative index has no owner and is taken by each region it
            // shares area with.
            if (block.regionIndex == i || (block.regionIndex < 0 && hasCommonArea(block.bbox, region.bbox))) {
                lines.append(block);
            }
        }
        lines = sortedTextBlocks(lines);
        if (type == QLatin1String("title") && !lines.isEmpty()) {
            parts.append(QStringLiteral("# ") + lines.first().text);
        } else if (type == QLatin1String("text")) {
            const QString text = joinRegionParagraphs(region.bbox, lines);
            if (!text.isEmpty()) {
                parts.append(escapeMarkdown(text));
            }
        } else if (!lines.isEmpty()) {
            parts.append(escapeMarkdown(joinWithSpaces(lines)));
        }
    }
    // Table regions were skipped above and a TableBlock carries no region index, so on this route
    // the tables follow all the text instead of standing at their place on the page.
    for (const TableBlock& table : result.tables) {
        const QString text = tableMarkdown(table);
        if (!text.isEmpty()) {
            parts.append(text);
        }
    }
    return normalizeBlankLines(parts.join(QStringLiteral("\n\n")));
}

} // namespace

QList<TextBlock> sortedTextBlocks(QList<TextBlock> blocks)
{
    // The list was taken by value, so the sort leaves the caller's list as it was.
    doc::convert::tolerantStableSort(blocks.begin(), blocks.end(), textBlockOrderLess);
    return blocks;
}

QString escapeMarkdown(const QString& text)
{
    static const QList<QChar> kEscaped{QLatin1Char('*'), QLatin1Char('`'), QLatin1Char('~'), QLatin1Char('$')};
    QString escaped = text;
    // One pass per character. Backslash is not in the list, so backslashes added by an earlier
    // pass are not doubled by a later one: "a*b$" becomes "a\*b\$".
    for (const QChar c : kEscaped) {
        escaped.replace(c, QStringLiteral("\\") + c);
    }
    return escaped;
}

QString normalizeBlankLines(const QString& text)
{
    static const QRegularExpression kBlankRuns(QStringLiteral("\n{3,}"));
    QString normalized = text;
    normalized.replace(kBlankRuns, QStringLiteral("\n\n"));
    return normalized.trimmed();
}

// Guesses paragraph breaks from line positions. The first line picks the mode: with the box at x
// 100, a first line at x 130 and height 20 is indented by 30 > 20, so indents mark the breaks;
// otherwise short lines do. The blocks must already be in reading order, as neighbours are
// compared. Lines of one paragraph are joined without a space.
QString joinRegionParagraphs(const QRectF& box, const QList<TextBlock>& blocks)
{
    if (blocks.isEmpty()) {
        return {};
    }
    QString text;
    const TextBlock& first = blocks.first();
    if (first.bbox.x() - box.x() > first.bbox.height()) {
        // Indented paragraphs: a paragraph starts at an indented line, and
        // its following lines start further left.
        text = first.text;
        bool paragraphStart = true;
        for (qsizetype i = 1; i < blocks.size(); ++i) {
            const TextBlock& block = blocks[i];
            // A sideways move of at least one line height, in either direction, counts as a shift.
            // Starting at x 130, a line at 100 continues the paragraph, another at 100 does too,
            // and a return to 130 opens the next one.
            const bool shift = std::abs(blocks[i - 1].bbox.x() - block.bbox.x()) >= block.bbox.height();
            if (paragraphStart) {
                if (shift) {
                    text += block.text;
                    paragraphStart = false;
                } else {
                    // The previous line opened a paragraph and this one has the same indent, so
                    // the previous paragraph was a single line and a new one starts here.
                    text += QStringLiteral("\n\n") + block.text;
                }
            } else if (shift) {
                text += QStringLiteral("\n\n") + block.text;
                paragraphStart = true;
            } else {
                text += block.text;
            }
        }
        return text;
    }
    // Flush-left paragraphs end at a short line.
    bool newParagraph = true;
    for (const TextBlock& block : blocks) {
        // The first block also gets the break in front, so the text begins with two line breaks.
        // The callers in this file remove them through normalizeBlankLines; any other caller has
        // to trim for itself.
        text += newParagraph ? QStringLiteral("\n\n") + block.text : block.text;
        newParagraph = block.bbox.width() < box.width() - block.bbox.height();
    }
    return text;
}

QString buildFullText(const StructuredDocumentResult& result)
{
    if (!result.fullText.isEmpty()) {
        return result.fullText;
    }
    QString text;
    for (const TextBlock& block : sortedTextBlocks(result.textBlocks)) {
        text += block.text;
        text += QLatin1Char('\n');
    }
    return text.trimmed();
}

QString buildHtml(const StructuredDocumentResult& result)
{
    if (!result.html.isEmpty()) {
        return result.html;
    }
    QString html = QStringLiteral("<html><body>\n");
    for (const TextBlock& block : sortedTextBlocks(result.textBlocks)) {
        html += QStringLiteral("<p>%1</p>\n").arg(escapeHtml(block.text));
    }
    for (const TableBlock& table : result.tables) {
        if (!table.html.isEmpty()) {
            // Inserted as it stands, since escaping would turn its tags into visible text. Tables
            // built from cells below have each text escaped instead.
            html += table.html;
            html += QLatin1Char('\n');
            continue;
        }
        html += QStringLiteral("<table border=\"1\">\n");
        for (const QStringList& row : table.cells) {
            html += QStringLiteral("<tr>");
            for (const QString& cell : row) {
                html += QStringLiteral("<td>%1</td>").arg(escapeHtml(cell));
            }
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

// A stored text comes first, then structured regions, then layout regions. The choice depends on
// the list being non-empty, so structured regions that yield no text do not lead to the layout
// route.
QString buildMarkdown(const StructuredDocumentResult& result)
{
    if (!result.markdown.isEmpty()) {
        return result.markdown;
    }
    if (!result.structuredRegions.isEmpty()) {
        return markdownFromStructuredRegions(result);
    }
    return markdownFromLayoutRegions(result);
}

} // namespace doc::ppstructure
