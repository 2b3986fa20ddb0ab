/*
 * Renders an analysed document as plain text by following each page's planned flow blocks, which
 * refer to paragraphs and tables by index. Flow planning must therefore have run before rendering.
 * Blank lines separate blocks and pages, and blocks or pages without text leave no gap.
 */
#include "doc-convert-core/office/plain_text_renderer.h"

#include "doc-convert-core/typography/typography_estimators.h"

namespace doc::convert {

namespace {

bool isCSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

std::string paragraphText(const Paragraph& paragraph)
{
    std::string text;
    for (const OcrLine& line : paragraph.lines) {
        const std::string piece = ocrLineText(line);
        if (piece.empty()) {
            continue;
        }
        if (!text.empty()) {
            if (paragraph.preserveLineBreaks) {
                text += '\n';
            } else {
                // Latin words need a space between lines; CJK text (lead bytes
                // above 0xDF) joins without one.
                const auto last = static_cast<unsigned char>(text.back());
                const auto first = static_cast<unsigned char>(piece.front());
                if (last <= 0xDF && first <= 0xDF && !isCSpace(last) && !isCSpace(first)) {
                    text += ' ';
                }
            }
        }
        text += piece;
    }
    return text;
}

// Tabs separate columns and newlines separate rows. A position without a cell stays empty but
// keeps its tab: a 2 by 2 table with "a" at (0,0) and "b" at (1,1) gives "a\t\n\tb".
std::string tableText(const RecognizedTable& table)
{
    std::string text;
    if (table.rows <= 0 || table.cols <= 0) {
        return text;
    }
    for (int r = 0; r < table.rows; ++r) {
        for (int c = 0; c < table.cols; ++c) {
            if (c > 0) {
                text += '\t';
            }
            for (const TableCell& cell : table.cells) {
                // If two cells claim the same position, the first in the list wins.
                if (cell.row == r && cell.col == c) {
                    text += cell.text;
                    break;
                }
            }
        }
        text += '\n';
    }
    // Removes the last row's newline; at least one row exists here, so the text cannot be empty.
    text.pop_back();
    return text;
}

Status pageText(const PageAnalysis& page, std::string& text)
{
    // Content without a flow plan is an error rather than silently empty output, while a page with
    // no content at all passes and yields no text.
    if (page.flowBlocks.empty() && (!page.paragraphs.empty() || !page.tables.empty())) {
        return {1, "text render requires planned page flow blocks"};
    }
    for (const FlowBlock& block : page.flowBlocks) {
        std::string blockText;
        if (block.kind == FlowBlockTable) {
            if (block.index >= page.tables.size()) {
                return {1, "text render table flow index is out of range"};
            }
            blockText = tableText(page.tables[block.index]);
        } else if (block.kind == FlowBlockParagraph) {
            if (block.index >= page.paragraphs.size()) {
                return {1, "text render paragraph flow index is out of range"};
            }
            blockText = paragraphText(page.paragraphs[block.index]);
        }
        if (blockText.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += "\n\n";
        }
        text += blockText;
    }
    return {};
}

} // namespace

TextRenderResult renderPlainText(const DocumentAnalysis& document, bool includeTextPageHeaders)
{
    TextRenderResult result;
    // Counts all pages, including those that turn out empty.
    const bool headers = includeTextPageHeaders && document.pages.size() >= 2;
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        std::string text;
        if (Status status = pageText(document.pages[i], text); !status.ok()) {
            // One failing page discards the text gathered from earlier pages.
            return {status, {}};
        }
        if (text.empty()) {
            continue;
        }
        if (!result.text.empty()) {
            result.text += "\n\n";
        }
        if (headers) {
            // Numbers follow the position in the document, so when the second of three pages is
            // empty the headers read 1 and 3.
            result.text += "===== 第 " + std::to_string(i + 1) + " 页 =====\n";
        }
        result.text += text;
    }
    return result;
}

} // namespace doc::convert
