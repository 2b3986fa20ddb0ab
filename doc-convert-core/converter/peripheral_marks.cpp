/*
 * Finds small paragraphs that look like check boxes, strokes or codes rather than running text and
 * moves them to a separate list, optionally with a picture cut from the page.
 * promotePeripheralMarks filters by role, size, text and confidence, then asks the row and body
 * tests whether the position fits a mark. It decides for the whole list before moving anything,
 * because those tests compare a candidate with its neighbours. appendMarkVisual makes such a
 * picture from a plain box instead of a paragraph.
 */
#include "doc-convert-core/converter/peripheral_marks.h"

#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doc::convert {

namespace {

// Dropping single bytes keeps UTF-8 intact, since its multi-byte characters contain no ASCII
// bytes. Blanks outside ASCII stay.
std::string withoutBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasBodyLikeRole(const Paragraph& paragraph)
{
    return paragraph.role == 0 || paragraph.role == static_cast<int>(TextRole::body) ||
           paragraph.role == static_cast<int>(TextRole::list_item);
}

// Labels, dates and any non-Latin text are content even when small.
bool isLabelLike(const std::string& s)
{
    if (s.empty()) {
        return false;
    }
    if (s.find(':') != std::string::npos) {
        return true;
    }
    if (s.size() >= 3 && s.find("\xEF\xBC\x9A") != std::string::npos) {
        return true;
    }
    if (s.size() >= 3 && std::any_of(s.begin(), s.end(), isAsciiDigit) && s.find("\xE5\xB9\xB4") != std::string::npos &&
        s.find("\xE6\x9C\x88") != std::string::npos && s.find("\xE6\x97\xA5") != std::string::npos) {
        return true;
    }
    // Must come before the last test, which would take these non-ASCII glyphs for text.
    if (isCheckboxGlyph(s)) {
        return false;
    }
    // char may be signed, and without the cast a negative value would never reach 0x80.
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool endsABodyRow(const Paragraph& candidate, const Box& u, const std::vector<Paragraph>& paragraphs, double w,
                  double h)
{
    const double cx = u.x + u.width / 2.0;
    const double cy = u.y + u.height / 2.0;
    for (const Paragraph& other : paragraphs) {
        // The candidate is recognised by its address, so it must be an element of paragraphs and
        // not a copy.
        if (&other == &candidate || !hasBodyLikeRole(other)) {
            continue;
        }
        for (const OcrLine& line : other.lines) {
            if (line.width <= 0.0 || line.height <= 0.0 || isMarkText(line.text) || line.width < 0.3 * w) {
                continue;
            }
            const double rowTolerance = std::max({0.045 * h, 2.4 * line.height, 1.35 * u.height});
            // Across the page, the mark's centre must lie in the line's last fifth or beyond it,
            // or in the right 30 % of the page. For a line at x 100 that is 600 wide, that is from
            // 580 on.
            if (std::abs(cy - (line.y + line.height / 2.0)) <= rowTolerance &&
                (cx >= line.x + 0.8 * line.width || cx >= 0.7 * w)) {
                return true;
            }
        }
    }
    return false;
}

// Whether more text stands on the candidate's row past its right end: a
// quantity and its unit ("200 pcs") in an unruled items row, with the price
// and amount after it, is a cell of the row, not a mark ending it.
bool textFollowsOnRow(const Paragraph& candidate, const Box& u, const std::vector<Paragraph>& paragraphs)
{
    for (const Paragraph& other : paragraphs) {
        if (&other == &candidate) {
            continue;
        }
        for (const OcrLine& line : other.lines) {
            // Sharing half of the smaller height puts a line on the row. Paragraphs of any role
            // count here, unlike in endsABodyRow.
            const double overlap = std::min(u.y + u.height, line.y + line.height) - std::max(u.y, line.y);
            if (line.x >= u.x + u.width && overlap >= 0.5 * std::min(u.height, line.height) &&
                !withoutBlanks(line.text).empty()) {
                return true;
            }
        }
    }
    return false;
}

bool isCheckboxInBody(const Paragraph& candidate, const Box& u, const std::vector<Paragraph>& paragraphs, double w)
{
    const double cx = u.x + u.width / 2.0;
    for (const Paragraph& other : paragraphs) {
        if (&other == &candidate || !hasBodyLikeRole(other)) {
            continue;
        }
        const Box v = paragraphTextBox(other);
        if (!hasSize(v) || v.width < 0.3 * w || v.height < 0.55 * u.height) {
            continue;
        }
        if (cx < v.x - 0.02 * w || cx > v.x + v.width + 0.02 * w) {
            continue;
        }
        const double overlap = std::max(0.0, std::min(u.y + u.height, v.y + v.height) - std::max(u.y, v.y));
        // At least 60 % of the box's height must lie beside the paragraph. A box from 100 to 120
        // and a tall paragraph starting at 106 share 14 / 20 = 0.7; one starting at 109 gives 0.55
        // and fails.
        if (overlap / std::max(u.height, 1.0) >= 0.6) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isCheckboxGlyph(std::string_view text)
{
    static constexpr std::string_view kGlyphs[] = {"\xE5\x8F\xA3", "\xE2\x96\xA1", "\xE2\x98\x90", "\xE2\x98\x91",
                                                   "\xE2\x98\x92", "\xE2\x96\xA2", "\xE2\x97\xBB"};
    const std::string s = withoutBlanks(text);
    return std::find(std::begin(kGlyphs), std::end(kGlyphs), s) != std::end(kGlyphs);
}

bool isVerticalBarGlyph(std::string_view text)
{
    static constexpr std::string_view kGlyphs[] = {"I", "l", "|", "1", "\xE4\xB8\xA8"};
    const std::string s = withoutBlanks(text);
    return std::find(std::begin(kGlyphs), std::end(kGlyphs), s) != std::end(kGlyphs);
}

bool isShortAlphanumericCode(std::string_view text)
{
    const std::string s = withoutBlanks(text);
    if (s.size() < 2 || s.size() > 16) {
        return false;
    }
    const bool allowed = std::all_of(s.begin(), s.end(), [](char c) {
        return isAsciiDigit(c) || isAsciiLetter(c) || c == '-' || c == '/' || c == '_';
    });
    // "A-12" passes, and so does "200 pcs", its blank dropped first; "2024" and "12/34" fail for
    // want of a letter.
    return allowed && std::any_of(s.begin(), s.end(), isAsciiDigit) && std::any_of(s.begin(), s.end(), isAsciiLetter);
}

bool isMarkText(std::string_view text)
{
    return isCheckboxGlyph(text) || isVerticalBarGlyph(text) || isShortAlphanumericCode(text);
}

double minimumPositiveConfidence(const Paragraph& paragraph)
{
    double least = 0.0;
    auto consider = [&](double value) {
        // A least of 0 means nothing found yet. Confidences 0.9, 0 and 0.4 give 0.4.
        if (value > 0.0 && (least <= 0.0 || value < least)) {
            least = value;
        }
    };
    consider(paragraph.confidence);
    for (const OcrLine& line : paragraph.lines) {
        consider(line.confidence);
    }
    return least;
}

VisualObject markVisualFromParagraph(const Paragraph& paragraph, const PageImage& page)
{
    VisualObject object;
    const Box box = visualCropBox(page, paragraphTextBox(paragraph));
    if (box.width <= 0.0 || box.height <= 0.0) {
        return object;
    }
    object.kind = VisualFigure;
    object.bbox = box;
    object.zOrder = 20;
    object.confidence = std::max(paragraph.confidence, 0.5);
    object.image = cropPageImage(page, box, "#mark").image;
    return object;
}

void appendMarkVisual(std::vector<VisualObject>& objects, const PageImage& page, const Box& source, double confidence,
                      const char* suffix)
{
    const Box box = visualCropBox(page, source);
    if (box.width <= 0.0 || box.height <= 0.0) {
        return;
    }
    VisualObject object;
    object.kind = VisualFigure;
    object.bbox = box;
    object.zOrder = 20;
    object.confidence = confidence;
    object.image = cropPageImage(page, box, suffix).image;
    if (isCompletePageImage(object.image)) {
        objects.push_back(std::move(object));
    }
}

void promotePeripheralMarks(std::vector<Paragraph>& paragraphs, std::vector<VisualObject>* visualObjects,
                            const PageImage& page, bool makeVisuals, std::vector<Paragraph>& promoted)
{
    if (paragraphs.empty()) {
        return;
    }
    const double w = std::max(page.width, 1);
    const double h = std::max(page.height, 1);
    std::vector<bool> isMark(paragraphs.size(), false);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        const Box u = paragraphTextBox(p);
        // On a page of 1000 by 1400 a mark is at most 120 wide and 77 high. A caption may be a
        // mark, but it does not serve as the body text a mark is tested against.
        if (!(hasBodyLikeRole(p) || p.role == static_cast<int>(TextRole::caption)) || !hasSize(u) ||
            u.width > 0.12 * w || u.height > 0.055 * h) {
            continue;
        }
        std::string text;
        for (const OcrLine& line : p.lines) {
            // Lines are joined without a separator, so "A" over "12" is judged as the code "A12".
            text += line.text;
        }
        const std::string s = withoutBlanks(text);
        if (isLabelLike(s)) {
            continue;
        }
        const double c = minimumPositiveConfidence(p);
        // A confidence of 0 is no sign of weakness. After isLabelLike the text is ASCII or a check
        // box glyph, so under four bytes means at most three characters.
        const bool weakShort = c > 0.0 && c < 0.45 && s.size() < 4;
        if (!isMarkText(text) && !weakShort) {
            continue;
        }
        // code also covers the weak short guesses. Text further right on the row keeps these in
        // place as cells; check boxes and strokes are not held back by it.
        const bool code = !isCheckboxGlyph(text) && !isVerticalBarGlyph(text);
        isMark[i] = (endsABodyRow(p, u, paragraphs, w, h) && !(code && textFollowsOnRow(p, u, paragraphs))) ||
                    (isCheckboxGlyph(text) && isCheckboxInBody(p, u, paragraphs, w));
    }
    // Every decision above sees the full list; the list changes only now.
    std::vector<Paragraph> kept;
    kept.reserve(paragraphs.size());
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (!isMark[i]) {
            kept.push_back(std::move(paragraphs[i]));
            continue;
        }
        if (visualObjects != nullptr && makeVisuals) {
            // The picture is made before the paragraph is moved away below. When no usable picture
            // results, the paragraph is still promoted.
            VisualObject object = markVisualFromParagraph(paragraphs[i], page);
            if (isCompletePageImage(object.image) && hasSize(object.bbox)) {
                visualObjects->push_back(std::move(object));
            }
        }
        promoted.push_back(std::move(paragraphs[i]));
    }
    paragraphs = std::move(kept);
}

} // namespace doc::convert
