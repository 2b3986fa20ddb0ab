#include "doc-convert-core/ocr/column_characters.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/ocr/printed_labels.h"
#include "doc-convert-core/planning/frame_words.h"
#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doc::convert {

namespace {

// A lone ideograph, as one character of a label down a column reads.
bool isLoneIdeograph(const std::string& text)
{
    const std::u32string characters = normalizeMatchText(text);
    return characters.size() == 1 && isIdeograph(characters.front());
}

// Whether a lone character stands on the centre line of a column's end
// character (`end`), of like width, `gap` pixels from it and no further
// than `reach` pixels.
bool onColumnLine(const Box& end, const OcrLine& glyph, double gap, double reach)
{
    const double size = std::max(end.width, end.height);
    return isLoneIdeograph(glyph.text) && glyph.width >= 0.6 * end.width && glyph.width <= 1.6 * end.width &&
           std::abs((glyph.x + glyph.width / 2.0) - (end.x + end.width / 2.0)) <= 0.35 * size && gap >= -0.5 * size &&
           gap <= reach;
}

// Whether a lone character continues a label down a column, just under its
// last character or over its first, on the column's centre line: no further
// off than a character, or than the column's own characters stand apart
// (a label spread down a tall box), between their boxes or their middles.
// The middles' step holds where the boxes' sizes differ, and a photograph
// taken at a slant spreads a column's characters a little further apart
// towards its foot.
bool continuesColumn(const OcrLine& column, const OcrLine& glyph, bool below)
{
    constexpr double kOwnSpacing = 1.2;
    constexpr double kOwnStep = 1.25;
    const OcrWord& end = below ? column.words.back() : column.words.front();
    const double size = std::max(end.width, end.height);
    const double gap = below ? glyph.y - (end.y + end.height) : end.y - (glyph.y + glyph.height);
    double spacing = 0.0;
    double step = 0.0;
    for (std::size_t k = 1; k < column.words.size(); ++k) {
        const OcrWord& upper = column.words[k - 1];
        const OcrWord& lower = column.words[k];
        spacing = std::max(spacing, lower.y - (upper.y + upper.height));
        step = std::max(step, (lower.y + lower.height / 2.0) - (upper.y + upper.height / 2.0));
    }
    const double byStep = kOwnStep * step - (end.height + glyph.height) / 2.0;
    return onColumnLine({end.x, end.y, end.width, end.height}, glyph, gap,
                        std::max({1.2 * size, kOwnSpacing * spacing, byStep}));
}

// A character read apart joins a label's column at its foot or its head.
void takeIntoColumn(OcrLine& column, const OcrLine& glyph, bool below)
{
    OcrWord word{glyph.text, glyph.x, glyph.y, glyph.width, glyph.height, glyph.quad, glyph.confidence};
    column.text = below ? column.text + glyph.text : glyph.text + column.text;
    column.words.insert(below ? column.words.end() : column.words.begin(), std::move(word));
    Box box = lineBox(column);
    uniteBox(box, lineBox(glyph));
    column.x = box.x;
    column.y = box.y;
    column.width = box.width;
    column.height = box.height;
    const double right = box.x + box.width;
    const double bottom = box.y + box.height;
    column.quad = {{box.x, box.y}, {right, box.y}, {right, bottom}, {box.x, bottom}};
    column.confidence = std::min(column.confidence, glyph.confidence);
}

// The lone character under a lone character, as the two of a label spread
// down a tall box ("备注") read from crops of their own: on its centre line,
// of like size, at most three characters apart and with no other line
// across the column between them; none when there is no such character.
std::size_t characterUnder(const std::vector<OcrLine>& lines, std::size_t top)
{
    constexpr double kSpreadApart = 3.0;
    const OcrLine& upper = lines[top];
    std::size_t found = lines.size();
    if (!isLoneIdeograph(upper.text) || upper.words.size() > 1) {
        return found;
    }
    const double size = std::max(upper.width, upper.height);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OcrLine& lower = lines[i];
        if (i != top && lower.words.size() <= 1 &&
            onColumnLine(lineBox(upper), lower, lower.y - (upper.y + upper.height), kSpreadApart * size) &&
            (found == lines.size() || lower.y < lines[found].y)) {
            found = i;
        }
    }
    // Two cells of a table's column of units ("次", "项") each sit on a row
    // with cells either side.
    const auto besides = [&](std::size_t i) { return i == top || i == found; };
    if (found == lines.size() ||
        (hasCellsEitherSide(lines, top, besides) && hasCellsEitherSide(lines, found, besides))) {
        return lines.size();
    }
    const double from = upper.y + upper.height;
    const double to = lines[found].y;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const OcrLine& other = lines[k];
        const double centre = other.y + other.height / 2.0;
        if (k != top && k != found && centre > from && centre < to && other.x < upper.x + upper.width &&
            other.x + other.width > upper.x) {
            return lines.size();
        }
    }
    return found;
}

void joinCharacters(std::vector<OcrLine>& lines, std::vector<Box>* lineRegions, bool startColumns)
{
    if (lineRegions != nullptr && lineRegions->size() != lines.size()) {
        return;
    }
    const auto erase = [&](std::size_t i) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        if (lineRegions != nullptr) {
            lineRegions->erase(lineRegions->begin() + static_cast<std::ptrdiff_t>(i));
        }
    };
    for (std::size_t c = 0; c < lines.size(); ++c) {
        // Two lone characters, one over the other, start a column.
        if (const std::size_t under = startColumns ? characterUnder(lines, c) : lines.size(); under < lines.size()) {
            OcrLine& column = lines[c];
            column.words = {{column.text, column.x, column.y, column.width, column.height, column.quad, column.confidence}};
            takeIntoColumn(column, lines[under], true);
            erase(under);
            c -= under < c ? 1 : 0;
        }
        if (!isGlyphColumn(lines[c])) {
            continue;
        }
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t p = 0; p < lines.size() && !grown; ++p) {
                OcrLine& column = lines[c];
                const OcrLine& glyph = lines[p];
                const bool below = p != c && continuesColumn(column, glyph, true);
                if (p == c || (!below && !continuesColumn(column, glyph, false))) {
                    continue;
                }
                takeIntoColumn(column, glyph, below);
                erase(p);
                c -= p < c ? 1 : 0;
                grown = true;
            }
        }
        dropStrokePieces(lines[c]);
        mendColumnLabel(lines[c]);
    }
}

} // namespace

void joinColumnCharacters(std::vector<OcrLine>& lines, std::vector<Box>& lineRegions)
{
    joinCharacters(lines, &lineRegions, true);
}

void growGlyphColumns(std::vector<OcrLine>& lines)
{
    joinCharacters(lines, nullptr, false);
}

} // namespace doc::convert
