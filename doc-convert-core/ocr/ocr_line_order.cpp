#include "doc-convert-core/ocr/ocr_line_order.h"

#include "doc-convert-core/core/tolerant_sort.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

constexpr std::size_t kMaxSeamOverlapBytes = 8;

double centreY(const OcrLine& line)
{
    return line.y + line.height / 2.0;
}

double rightEdge(const OcrLine& line)
{
    return line.x + line.width;
}

double bottomEdge(const OcrLine& line)
{
    return line.y + line.height;
}

bool hasPositiveBox(const OcrLine& line)
{
    return line.width > 0.0 && line.height > 0.0;
}

bool containsColon(const std::string& text)
{
    return text.find(':') != std::string::npos || text.find("\xEF\xBC\x9A") != std::string::npos;
}

bool endsWithColon(const std::string& text)
{
    return text.ends_with(':') || text.ends_with("\xEF\xBC\x9A");
}

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool ocrLineReadingOrderLess(const OcrLine& a, const OcrLine& b)
{
    return boxReadingOrderLess(a, b);
}

void sortOcrLinesByReadingOrder(std::vector<OcrLine>::iterator begin, std::vector<OcrLine>::iterator end)
{
    tolerantStableSort(begin, end, ocrLineReadingOrderLess);
}

bool startsWithClosingPunctuation(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case ')':
    case ',':
    case ':':
    case ';':
    case ']':
        return true;
    default:
        break;
    }
    for (const char* mark : {"\xEF\xBC\x8C", "\xEF\xBC\x9B", "\xEF\xBC\x9A", "\xEF\xBC\x89", "\xE3\x80\x81"}) {
        if (startsWith(text, mark)) {
            return true;
        }
    }
    return false;
}

bool startsWithClosingPunctuation(const OcrLine& line)
{
    return startsWithClosingPunctuation(line.text);
}

void joinOcrLineInto(OcrLine& last, OcrLine&& piece)
{
    // Only a colon at the seam takes the value straight after it: a colon
    // earlier in the line must not fuse the numbers of a row's later cells
    // ("五、38" and "1,284.17" into "五、381,284.17").
    if (!last.text.empty() && !piece.text.empty() && !endsWithColon(last.text) &&
        !startsWithClosingPunctuation(piece.text) && isAsciiAlphanumeric(last.text.back()) &&
        isAsciiAlphanumeric(piece.text.front())) {
        last.text += ' ';
    }

    // Neighbouring detections often repeat a few characters at their seam.
    std::size_t overlap = std::min({kMaxSeamOverlapBytes, last.text.size(), piece.text.size()});
    for (; overlap > 0; --overlap) {
        if (last.text.compare(last.text.size() - overlap, overlap, piece.text, 0, overlap) == 0) {
            break;
        }
    }
    last.text.append(piece.text, overlap, std::string::npos);

    if (!hasPositiveBox(last)) {
        last.x = piece.x;
        last.y = piece.y;
        last.width = piece.width;
        last.height = piece.height;
    } else if (hasPositiveBox(piece)) {
        const double left = std::min(last.x, piece.x);
        const double top = std::min(last.y, piece.y);
        const double right = std::max(rightEdge(last), rightEdge(piece));
        const double bottom = std::max(bottomEdge(last), bottomEdge(piece));
        last.x = left;
        last.y = top;
        last.width = right - left;
        last.height = bottom - top;
    }
    last.quad = {{last.x, last.y},
                 {last.x + last.width, last.y},
                 {last.x + last.width, last.y + last.height},
                 {last.x, last.y + last.height}};

    if (last.confidence <= 0.0 || last.confidence > piece.confidence) {
        last.confidence = piece.confidence;
    }
    last.words.insert(last.words.end(), std::make_move_iterator(piece.words.begin()),
                      std::make_move_iterator(piece.words.end()));
}

void mergePhysicalLines(std::vector<OcrLine>& lines, double pageWidth)
{
    if (lines.size() < 2) {
        return;
    }
    sortOcrLinesByReadingOrder(lines.begin(), lines.end());

    std::vector<OcrLine> merged;
    merged.reserve(lines.size());
    for (OcrLine& piece : lines) {
        if (!hasPositiveBox(piece)) {
            continue;
        }
        if (merged.empty() || !hasPositiveBox(merged.back())) {
            merged.push_back(std::move(piece));
            continue;
        }
        OcrLine& last = merged.back();
        const double hMin = std::max(1.0, std::min(last.height, piece.height));
        const double hMax = std::max(last.height, piece.height);
        const double overlap = std::max(0.0, std::min(bottomEdge(last), bottomEdge(piece)) - std::max(last.y, piece.y));
        const bool sameRow = std::abs(centreY(last) - centreY(piece)) <= 0.55 * hMin || overlap >= 0.35 * hMin;
        if (!sameRow) {
            merged.push_back(std::move(piece));
            continue;
        }

        const double gap = piece.x - rightEdge(last);
        const bool overlappingContinuation = gap < 0.0 && piece.x > last.x + 0.5 * hMin &&
                                             rightEdge(piece) > rightEdge(last) + 0.35 * hMax &&
                                             std::abs(gap) <= std::max(0.3 * last.width, 3.5 * hMax);
        if (gap < -0.75 * hMax && !overlappingContinuation) {
            merged.push_back(std::move(piece));
            continue;
        }

        const bool labelLine = containsColon(last.text) && (pageWidth <= 1.0 || last.width <= 0.48 * pageWidth);
        bool join = false;
        if (labelLine) {
            join = gap <= std::max(0.84 * pageWidth, 2.0 * hMax);
        } else if (startsWithClosingPunctuation(piece.text)) {
            join = gap <= std::max(0.78 * pageWidth, 2.0 * hMax);
        } else {
            join = gap <= std::max(0.08 * pageWidth, 2.5 * hMax) || overlappingContinuation;
        }
        if (join) {
            joinOcrLineInto(last, std::move(piece));
        } else {
            merged.push_back(std::move(piece));
        }
    }
    lines = std::move(merged);
}

} // namespace doc::convert
