// Lines a text region's crop cut: read again from the page, whole.

#include "doc-convert-core/converter/cut_lines.h"

#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace doc::convert {

namespace {

// A line read again from the page as one crop, put on the page box it was
// cut from, as one word.
void placeOnBox(OcrLine& line, const Box& box)
{
    line.x = box.x;
    line.y = box.y;
    line.width = box.width;
    line.height = box.height;
    line.quad = {{box.x, box.y}, {box.x + box.width, box.y}, {box.x + box.width, box.y + box.height},
                 {box.x, box.y + box.height}};
    line.words = {lineAsWord(line)};
}

constexpr double kAtCropSide = 2.0;     // pixels: a reading this close to its crop's side reaches it
constexpr double kCutLineTaller = 1.8;  // most the two readings stand, in the taller one's height

// Two crops overlapping on one line read the ink they share twice, each
// ending or starting inside a character ("收款收" and "欠收据" for a spaced
// title's "收款收据", the second from the right half of "款"), whether or
// not a reading reaches its crop's side.
bool overlapOnOneLine(const OcrLine& a, const OcrLine& b)
{
    const double across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return down >= 0.6 * std::min(a.height, b.height) && across >= 0.5 * std::min(a.width, b.width);
}

// The spaces between two characters of Latin script, digits or marks: a
// reading of the whole line keeps those of its pieces ("Muller & Sohne",
// "021-6458 2210"), where the spaces beside an ideograph are the pieces'
// noise.
std::size_t latinSpaces(std::string_view text)
{
    std::size_t spaces = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const auto before = static_cast<unsigned char>(text[i - 1]);
        const auto after = static_cast<unsigned char>(text[i + 1]);
        spaces += text[i] == ' ' && before < 0x80 && before != ' ' && after < 0x80 && after != ' ' ? 1 : 0;
    }
    return spaces;
}

// Characters other than spaces.
std::size_t inkedCharacters(std::string_view text)
{
    return utf8Characters(text) - static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
}

// Whether the right piece opens with what the left one ends with (two bytes
// or more), or one piece holds the other: the pieces' join takes the repeat
// out and keeps two fields apart.
bool repeatsAtSeam(std::string_view left, std::string_view right)
{
    return left.find(right) != std::string_view::npos || right.find(left) != std::string_view::npos ||
           seamRepeatBytes(left, right, std::min(left.size(), right.size())) >= 2;
}

bool meetCut(const OcrLine& a, const Box& cropA, const OcrLine& b, const Box& cropB)
{
    const double high = std::max(a.height, b.height);
    const double low = std::min(a.height, b.height);
    const double across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    const auto atSide = [](double edge, double side) { return std::abs(edge - side) <= kAtCropSide; };
    const OcrLine& upper = a.y <= b.y ? a : b;
    const OcrLine& lower = a.y <= b.y ? b : a;
    const Box& upperCrop = a.y <= b.y ? cropA : cropB;
    const Box& lowerCrop = a.y <= b.y ? cropB : cropA;
    const double top = upper.y;
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    if (across >= 0.6 * std::min(a.width, b.width) && down > -0.3 * high && bottom - top <= kCutLineTaller * high &&
        bottom - top < std::min(a.width, b.width)) {
        return atSide(upper.y + upper.height, upperCrop.y + upperCrop.height) || atSide(lower.y, lowerCrop.y);
    }
    const OcrLine& left = a.x <= b.x ? a : b;
    const OcrLine& right = a.x <= b.x ? b : a;
    const Box& leftCrop = a.x <= b.x ? cropA : cropB;
    const Box& rightCrop = a.x <= b.x ? cropB : cropA;
    if (down >= 0.6 * low && across > -0.3 * high && across < 0.5 * std::min(a.width, b.width)) {
        return atSide(left.x + left.width, leftCrop.x + leftCrop.width) || atSide(right.x, rightCrop.x);
    }
    return false;
}

constexpr double kLeastCutShare = 0.15;  // of the line's height: the ink must run on this far
constexpr double kLeastCutWidthShare = 0.1; // of its height: past its end, a fifth of a figure's width
constexpr double kAtCropEnd = 3.0;           // pixels: a line's end this close to its crop's side reaches it
constexpr double kStrokeGap = 0.12;          // of its height: the gap between two parts of an ideograph
constexpr double kLetterPart = 0.6;          // of its height: an ideograph's part standing past such a gap
constexpr double kSureSideways = 0.5;        // the least sureness of a line read on past its crop's end
constexpr double kInkedRowShare = 0.02;  // of the line's width: a row holding this much ink continues it
constexpr double kCutInkShare = 0.5;     // of the ink as many rows inside hold: the line's other part

} // namespace

std::vector<OcrLine> readBoxesAsLines(const PageImage& page, IOcrEngine& ocr, const std::vector<Box>& boxes)
{
    if (boxes.empty()) {
        return {};
    }
    std::vector<PageImage> rasters;
    rasters.reserve(boxes.size());
    for (const Box& box : boxes) {
        const int paper = std::max(1, static_cast<int>(std::lround(0.15 * box.height)));
        rasters.push_back(cropPageImage(page, box, "#line", paper).image);
    }
    std::vector<OcrLine> read;
    if (!ocr.recognizeLines(rasters, &read).ok() || read.size() != boxes.size()) {
        return {};
    }
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        placeOnBox(read[k], boxes[k]);
    }
    return read;
}

void readCutLinesWhole(const PageImage& page, IOcrEngine& ocr, std::vector<OcrLine>& lines,
                       std::vector<std::size_t>& regionOf, std::vector<double>& cutOff, std::vector<Box>& crops)
{
    struct Pair {
        std::size_t a;
        std::size_t b;
        Box whole;
        bool overlapping = false;
    };
    std::vector<Pair> pairs;
    std::vector<bool> taken(lines.size(), false);
    // Lines cut at their crops' sides first, then the crops' overlaps.
    for (const bool overlapping : {false, true}) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (std::size_t j = i + 1; j < lines.size() && !taken[i]; ++j) {
                if (taken[j] || regionOf[i] == regionOf[j] || !hasSize(lineBox(lines[i])) ||
                    !hasSize(lineBox(lines[j])) ||
                    !(overlapping ? overlapOnOneLine(lines[i], lines[j]) &&
                                        !repeatsAtSeam(lines[i].x <= lines[j].x ? lines[i].text : lines[j].text,
                                                       lines[i].x <= lines[j].x ? lines[j].text : lines[i].text)
                                  : meetCut(lines[i], crops[i], lines[j], crops[j]))) {
                    continue;
                }
                Box whole = lineBox(lines[i]);
                uniteBox(whole, lineBox(lines[j]));
                pairs.push_back({i, j, whole, overlapping});
                taken[i] = taken[j] = true;
            }
        }
    }
    if (pairs.empty()) {
        return;
    }
    std::vector<Box> wholes;
    for (const Pair& pair : pairs) {
        wholes.push_back(pair.whole);
    }
    std::vector<OcrLine> reread = readBoxesAsLines(page, ocr, wholes);
    if (reread.empty()) {
        return;
    }
    std::vector<bool> drop(lines.size(), false);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const Pair& pair = pairs[k];
        OcrLine& line = reread[k];
        if (line.text.empty() || line.confidence < std::min(lines[pair.a].confidence, lines[pair.b].confidence) ||
            line.confidence < 0.5) {
            continue;
        }
        if (pair.overlapping &&
            (latinSpaces(line.text) < std::max(latinSpaces(lines[pair.a].text), latinSpaces(lines[pair.b].text)) ||
             inkedCharacters(line.text) <
                 std::max(inkedCharacters(lines[pair.a].text), inkedCharacters(lines[pair.b].text)))) {
            continue;
        }
        // The line belongs to the region holding more of it.
        const auto areaA = lines[pair.a].width * lines[pair.a].height;
        const auto areaB = lines[pair.b].width * lines[pair.b].height;
        const std::size_t keep = areaA >= areaB ? pair.a : pair.b;
        const std::size_t gone = keep == pair.a ? pair.b : pair.a;
        lines[keep] = std::move(line);
        cutOff[keep] = 0.0;
        drop[gone] = true;
    }
    std::vector<double> keptCutOff;
    std::vector<Box> keptCrops;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!drop[i]) {
            keptCutOff.push_back(cutOff[i]);
            keptCrops.push_back(crops[i]);
        }
    }
    dropLinesIf(lines, &regionOf, [&](std::size_t i) { return drop[i]; });
    cutOff = std::move(keptCutOff);
    crops = std::move(keptCrops);
}

void readLinesCutByTheirCrop(const PageImage& page, IOcrEngine& ocr, std::vector<OcrLine>& lines,
                             std::vector<double>& cutOff, const std::vector<Box>& crops)
{
    // Rows of ink that run on from a crop's side, outwards; 0 when the row
    // just inside the side holds none, when the ink runs a whole line's
    // height on (a picture or a block of ink, not the line's other part),
    // and when the rows past the side hold much less ink than as many rows
    // inside: a few descenders under a line's box, not its other half.
    const auto rowsRunningOn = [&](const OcrLine& line, double side, int step) {
        const int reach = static_cast<int>(std::ceil(line.height));
        const int edge = static_cast<int>(std::lround(side));
        const cv::Rect rows = pixelsOf(page, {line.x, static_cast<double>(edge - reach), line.width, 2.0 * reach});
        if (rows.height != 2 * reach || rows.y != edge - reach) {
            return 0;
        }
        const cv::Mat ink = inkOf(page, rows);
        if (ink.empty()) {
            return 0;
        }
        const int least = std::max(2, static_cast<int>(std::lround(kInkedRowShare * ink.cols)));
        // Row k past the side, and row k inside it, counted from the side.
        const auto past = [&](int k) { return cv::countNonZero(ink.row(step > 0 ? reach + k : reach - 1 - k)); };
        const auto inside = [&](int k) { return cv::countNonZero(ink.row(step > 0 ? reach - 1 - k : reach + k)); };
        if (inside(0) < least) {
            return 0;
        }
        int run = 0;
        while (run < reach && past(run) >= least) {
            ++run;
        }
        if (run == reach) {
            return 0;
        }
        int pastInk = 0;
        int insideInk = 0;
        for (int k = 0; k < run; ++k) {
            pastInk += past(k);
            insideInk += inside(k);
        }
        return pastInk >= kCutInkShare * insideInk ? run : 0;
    };
    // Columns of ink that run on from a crop's left or right side past a
    // line's end, outwards: a letter or digit the side cut, or the part of
    // an ideograph standing past the side a stroke's gap away ("细" read as
    // "纟"). 0 when the ink runs a letter's width on (the next word, not
    // the rest of a letter), or, starting past a gap, more than the part of
    // a letter (the next ideograph of a line the side parts).
    const auto columnsRunningOn = [&](const OcrLine& line, double side, int step) {
        const int reach = static_cast<int>(std::ceil(line.height));
        const int edge = static_cast<int>(std::lround(side));
        const cv::Rect columns = pixelsOf(page, {static_cast<double>(edge - reach), line.y, 2.0 * reach, line.height});
        if (columns.width != 2 * reach || columns.x != edge - reach) {
            return 0;
        }
        const cv::Mat ink = inkOf(page, columns);
        if (ink.empty()) {
            return 0;
        }
        const auto past = [&](int k) { return cv::countNonZero(ink.col(step > 0 ? reach + k : reach - 1 - k)) > 0; };
        const bool inside = cv::countNonZero(ink.col(step > 0 ? reach - 1 : reach)) > 0;
        const int gap = std::max(1, static_cast<int>(std::lround(kStrokeGap * line.height)));
        int run = 0;
        while (!inside && run < gap && !past(run)) {
            ++run;
        }
        if (!inside && run == gap) {
            return 0;
        }
        const int start = run;
        while (run < reach && past(run)) {
            ++run;
        }
        const bool part = inside || run - start <= kLetterPart * line.height;
        return run == reach || !part ? 0 : run;
    };
    std::vector<std::size_t> cut;
    std::vector<Box> wholes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OcrLine& line = lines[i];
        const Box& crop = crops[i];
        // A line read whole across two crops above lies past its own.
        if (!hasSize(lineBox(line)) || line.y < crop.y - kAtCropSide ||
            line.y + line.height > crop.y + crop.height + kAtCropSide) {
            continue;
        }
        int below = 0;
        int above = 0;
        if (std::abs(line.y + line.height - (crop.y + crop.height)) <= kAtCropSide) {
            below = rowsRunningOn(line, crop.y + crop.height, 1);
        }
        if (std::abs(line.y - crop.y) <= kAtCropSide) {
            above = rowsRunningOn(line, crop.y, -1);
        }
        // Ink past the side that another line reads (the next region's
        // first word) is that line's: the seam between them joins the two.
        const auto readElsewhere = [&](double from, double to) {
            for (std::size_t j = 0; j < lines.size(); ++j) {
                const OcrLine& other = lines[j];
                if (j != i && other.x < to && other.x + other.width > from && other.y < line.y + line.height &&
                    other.y + other.height > line.y) {
                    return true;
                }
            }
            return false;
        };
        // Only a line read as text, not a doubtful mark or two (bits of a
        // bar code a small region holds), is read on past its crop's side.
        const bool text = line.confidence >= kSureSideways && utf8Characters(line.text) >= 2;
        int right = 0;
        int left = 0;
        const double end = crop.x + crop.width;
        if (text && std::abs(line.x + line.width - end) <= kAtCropEnd) {
            right = columnsRunningOn(line, end, 1);
            right = right > 0 && readElsewhere(end, end + right) ? 0 : right;
        }
        if (text && std::abs(line.x - crop.x) <= kAtCropEnd) {
            left = columnsRunningOn(line, crop.x, -1);
            left = left > 0 && readElsewhere(crop.x - left, crop.x) ? 0 : left;
        }
        if (std::max(below, above) < kLeastCutShare * line.height &&
            std::max(right, left) < kLeastCutWidthShare * line.height) {
            continue;
        }
        // Sideways out to where the cut letter's ink stops past the side.
        const double from = left > 0 ? std::min(line.x, crop.x - left) : line.x;
        const double to = right > 0 ? std::max(line.x + line.width, end + right) : line.x + line.width;
        cut.push_back(i);
        wholes.push_back({from, line.y - above, to - from, line.height + above + below});
    }
    std::vector<OcrLine> reread = readBoxesAsLines(page, ocr, wholes);
    for (std::size_t k = 0; k < reread.size(); ++k) {
        OcrLine& line = reread[k];
        const std::size_t i = cut[k];
        if (line.text.empty() || line.confidence < lines[i].confidence || line.confidence < 0.5) {
            continue;
        }
        lines[i] = std::move(line);
        cutOff[i] = 0.0;
    }
}

} // namespace doc::convert
