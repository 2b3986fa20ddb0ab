/*
 * Breaks the body text of a page into one paragraph per word, each with its own box, while page
 * furniture passes through whole. isolateFrameWords builds the new list beside the page and moves
 * it in only at the end, so an early exit leaves the page as it was. On the way a word is checked
 * against the table cells and then against the words already kept, and both checks compare texts
 * in the form normalizeMatchText gives. Repeats are judged by overlap first, then by digits and
 * edit distance, because two readings of one word can differ by a few characters.
 */
#include "doc-convert-core/planning/frame_words.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/role_groups.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::convert {

namespace {

double area(const Box& box)
{
    return box.width * box.height;
}

// Only ASCII digits count, in their order. Full-width digits qualify too, because the texts passed
// in here have already been folded by normalizeMatchText.
std::u32string digitsOf(const std::u32string& text)
{
    std::u32string digits;
    for (const char32_t c : text) {
        if (c >= U'0' && c <= U'9') {
            digits.push_back(c);
        }
    }
    return digits;
}

// Edits that turn a into b; with anywhereInB, into the run of b's
// characters that takes the fewest (a free start and end in b).
std::size_t editDistance(const std::u32string& a, const std::u32string& b, bool anywhereInB)
{
    // A single row of the distance table is kept, indexed by how many characters of b are used.
    // Zeros in the starting row let the run begin anywhere in b, and the smallest entry at the end
    // lets it stop anywhere: "abc" against "xabcy" costs 0 that way, but 2 against the whole text.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = anywhereInB ? 0 : j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous pass's entry for j - 1, which the write to row[j - 1] has already
        // replaced.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return anywhereInB ? *std::min_element(row.begin(), row.end()) : row[b.size()];
}

// A short, less confident box cut out of a confident full-height
// recognition of the same word.
bool isTruncatedRecognition(const OcrWord& a, const OcrWord& b, double intersection)
{
    const OcrWord& tall = a.height > b.height ? a : b;
    const OcrWord& shorter = a.height > b.height ? b : a;
    const Box t = wordBox(tall);
    const Box s = wordBox(shorter);
    const double ratio = s.height / t.height;
    const double slack = 0.2 * s.height;
    // Left, right and bottom edges must agree within a fifth of the shorter height, so only the
    // top may be missing. For a 40 px word, a 24 px box (ratio 0.6) may be off by 4.8 px at each
    // of these edges. Equal heights give a ratio of 1 and fail.
    return ratio >= 0.45 && ratio <= 0.8 && std::abs(t.x - s.x) <= slack &&
           std::abs(boxRight(t) - boxRight(s)) <= slack && std::abs(boxBottom(t) - boxBottom(s)) <= slack &&
           intersection >= 0.85 * area(s) && std::isfinite(tall.confidence) && tall.confidence >= 0.9 &&
           tall.confidence <= 1.0 && std::isfinite(shorter.confidence) && shorter.confidence >= 0.0 &&
           tall.confidence - shorter.confidence >= 0.15;
}

// A single-word paragraph of the model's role and style for one word.
Paragraph framedWord(const Paragraph& shell, const OcrWord& word)
{
    // The shell must hold no lines, or the result would carry more than this word and isSingleWord
    // would pass it over in the search for repeats.
    Paragraph paragraph = shell;
    paragraph.bbox = wordBox(word);
    paragraph.lines.push_back(wordAsLine(word));
    return paragraph;
}

bool isSingleWord(const Paragraph& paragraph)
{
    return paragraph.lines.size() == 1 && paragraph.lines.front().words.size() == 1;
}

} // namespace

std::u32string normalizeMatchText(const std::string& utf8)
{
    std::u32string text;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        // A byte that opens no sequence, such as a stray continuation byte, is kept as its own
        // value, so broken text still yields a key.
        char32_t c = lead;
        int following = 0;
        if (lead >= 0xC0 && lead <= 0xDF) {
            c = lead & 0x1Fu;
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0Fu;
            following = 2;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            c = lead & 0x07u;
            following = 3;
        }
        for (; following > 0 && i < utf8.size(); --following) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3Fu);
        }
        // Full-width forms lie 0xFEE0 above their ASCII twins: U+FF21 becomes U+0041, the letter
        // A. Letter case is left alone.
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c -= 0xFEE0;
        }
        if (c == 9 || c == 10 || c == 13 || c == 32 || c == 0x3000) {
            continue;
        }
        text.push_back(c);
    }
    return text;
}

std::size_t editsToFitInside(const std::u32string& needle, const std::u32string& hay)
{
    return editDistance(needle, hay, true);
}

bool wordInTableCell(const OcrWord& word, const PageAnalysis& page)
{
    const std::u32string key = normalizeMatchText(word.text);
    const Box box = wordBox(word);
    // An empty key would be found in every cell text, so a blank word has to be turned away first.
    if (key.empty() || !isValidBox(box)) {
        return false;
    }
    for (const RecognizedTable& table : page.tables) {
        for (const TableCell& cell : table.cells) {
            if (0.95 * area(box) > intersectionArea(cell.bbox, box)) {
                continue;
            }
            // Words are joined without a separator, since the key has no blanks either; a word the
            // table holds in several pieces can still match. The cell's own text serves only when
            // it has no lines.
            std::string cellText;
            if (cell.lines.empty()) {
                cellText = cell.text;
            } else {
                for (const OcrLine& line : cell.lines) {
                    for (const OcrWord& cellWord : line.words) {
                        cellText += cellWord.text;
                    }
                }
            }
            if (normalizeMatchText(cellText).find(key) != std::u32string::npos) {
                return true;
            }
        }
    }
    return false;
}

bool isSameRecognizedWord(const OcrWord& candidate, const OcrWord& existing)
{
    const Box a = wordBox(candidate);
    const Box b = wordBox(existing);
    if (!isValidBox(a) || !isValidBox(b)) {
        return false;
    }
    const double intersection = intersectionArea(a, b);
    // Measured against the smaller box, so a reading nested inside a larger one passes this first
    // gate.
    if (intersection < 0.8 * std::min(area(a), area(b))) {
        return false;
    }
    const std::u32string textA = normalizeMatchText(candidate.text);
    const std::u32string textB = normalizeMatchText(existing.text);
    if (textA == textB) {
        return !textA.empty();
    }
    const std::size_t shorter = std::min(textA.size(), textB.size());
    // In a four-letter word a single edit already changes a quarter of the text, so short texts
    // must match exactly.
    if (shorter < 5) {
        return false;
    }
    const bool truncated = shorter >= 8 && isTruncatedRecognition(candidate, existing, intersection);
    const double ratio = intersection / std::max(area(a), area(b));
    // A cut-out box of half the height covers only about half of the larger area, so the truncated
    // case is let past this limit.
    if (ratio < 0.65 && !truncated) {
        return false;
    }
    const std::u32string digits = digitsOf(textA);
    // Different digits mean different words however alike the rest is: "Item1024" and "Item1025"
    // have a similarity of 0.875, yet both are kept.
    if (digits != digitsOf(textB)) {
        return false;
    }
    const double similarity = 1.0 - static_cast<double>(editDistance(textA, textB, false)) /
                                         static_cast<double>(std::max(textA.size(), textB.size()));
    if (ratio >= 0.65) {
        // One edit in ten characters (0.9) is enough at this overlap. Two edits (0.8) need boxes
        // that share 0.85 of the larger area, or a truncated reading without digits.
        if (similarity >= 0.9 || (ratio >= 0.85 && similarity >= 0.8)) {
            return true;
        }
        return truncated && similarity >= 0.8 && digits.empty();
    }
    return similarity >= 0.8 && digits.empty();
}

bool isolateFrameWords(PageAnalysis& page, const ColumnSplit& split)
{
    std::vector<Paragraph> result;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (isPageFurnitureRole(paragraph.role)) {
            result.push_back(paragraph);
            continue;
        }
        // Carries the paragraph's role and style to each of its words. A paragraph whose words are
        // all skipped leaves nothing in the result.
        Paragraph shell = paragraph;
        shell.lines.clear();
        for (const OcrLine& line : paragraph.lines) {
            std::vector<OcrWord> words = line.words;
            // A line that has text but no words is treated as one word, so its text is not lost.
            if (words.empty() && !line.text.empty()) {
                OcrWord word = lineAsWord(line);
                word.style = paragraph.style;
                words.push_back(std::move(word));
            }
            for (const OcrWord& word : words) {
                // Skipping comes before the box test, so a blank with a bad box or a table word
                // across the gutter does not fail the whole page.
                if (isBlankText(word.text) || wordInTableCell(word, page)) {
                    continue;
                }
                const Box box = wordBox(word);
                if (!isValidBox(box) || columnSide(box, split) == ColumnSpanning) {
                    return false;
                }
                // The search covers the words kept so far from all body paragraphs, not just this
                // one, and the first match is taken.
                const auto duplicate = std::find_if(result.begin(), result.end(), [&](const Paragraph& existing) {
                    return !isPageFurnitureRole(existing.role) && isSingleWord(existing) &&
                           isSameRecognizedWord(word, existing.lines.front().words.front());
                });
                if (duplicate == result.end()) {
                    result.push_back(framedWord(shell, word));
                    continue;
                }
                OcrWord& kept = duplicate->lines.front().words.front();
                // On equal confidence the earlier reading stays. Otherwise the word, line and
                // paragraph boxes change together, since later comparisons read the word's box.
                // The paragraph keeps its role and its place in the list.
                if (word.confidence > kept.confidence) {
                    // The better reading takes the earlier word's place.
                    kept.text = word.text;
                    kept.x = word.x;
                    kept.y = word.y;
                    kept.width = word.width;
                    kept.height = word.height;
                    kept.style = word.style;
                    kept.confidence = word.confidence;
                    OcrLine& keptLine = duplicate->lines.front();
                    keptLine.x = word.x;
                    keptLine.y = word.y;
                    keptLine.width = word.width;
                    keptLine.height = word.height;
                    keptLine.text = word.text;
                    duplicate->bbox = box;
                }
            }
        }
    }
    page.paragraphs = std::move(result);
    return true;
}

} // namespace doc::convert
