#include "doc-convert-core/converter/ocr_stage.h"

#include "doc-convert-core/converter/cut_lines.h"
#include "doc-convert-core/converter/missed_rows.h"
#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/ocr/column_characters.h"
#include "doc-convert-core/ocr/form_rules.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/ocr/seal_ink.h"
#include "doc-convert-core/planning/frame_words.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

namespace {

constexpr double kCropPaperInches = 0.15;
// Two readings of one text whose boxes share this much of the smaller are
// one reading.
constexpr double kSameInkShare = 0.35;
// Pixels between two pieces of a row that leave no room for a rule, and
// pixels looked at past a line's ends for a rule there.
constexpr double kPieceEdge = 2.0;
constexpr double kRuleSideColumns = 6.0;

void shift(std::vector<Point2d>& quad, double dx, double dy)
{
    for (Point2d& point : quad) {
        point.x += dx;
        point.y += dy;
    }
}

void shiftLine(OcrLine& line, double dx, double dy)
{
    line.x += dx;
    line.y += dy;
    shift(line.quad, dx, dy);
    for (OcrWord& word : line.words) {
        word.x += dx;
        word.y += dy;
        shift(word.quad, dx, dy);
    }
}

// Keeps a read inside the crop the page gave: a box the detector grew into
// the added paper must not reach past the region's crop, or past the page.
template <typename Read>
void clampBox(Read& read, const Box& crop)
{
    const double cropRight = crop.x + crop.width;
    const double cropBottom = crop.y + crop.height;
    const double left = std::clamp(read.x, crop.x, cropRight);
    const double top = std::clamp(read.y, crop.y, cropBottom);
    const double right = std::clamp(read.x + read.width, crop.x, cropRight);
    const double bottom = std::clamp(read.y + read.height, crop.y, cropBottom);
    read.x = left;
    read.y = top;
    read.width = right - left;
    read.height = bottom - top;
    for (Point2d& point : read.quad) {
        point.x = std::clamp(point.x, crop.x, cropRight);
        point.y = std::clamp(point.y, crop.y, cropBottom);
    }
}

// Share of a read's box that lies outside the crop the page gave.
double shareCutOff(const OcrLine& line, const Box& crop)
{
    const double area = line.width * line.height;
    if (area <= 0.0) {
        return 0.0;
    }
    return 1.0 - intersectionArea({line.x, line.y, line.width, line.height}, crop) / area;
}

void clampLine(OcrLine& line, const Box& crop)
{
    clampBox(line, crop);
    for (OcrWord& word : line.words) {
        clampBox(word, crop);
    }
}

double centreY(const OcrLine& line)
{
    return line.y + line.height / 2.0;
}

bool isLabel(const OcrLine& line, double pageWidth)
{
    const bool colon = line.text.find(':') != std::string::npos ||
                       (line.text.size() >= 3 && line.text.find("\xEF\xBC\x9A") != std::string::npos);
    return colon && (pageWidth < 2.0 || line.width <= 0.55 * pageWidth);
}

bool belongsToLine(const OcrLine& p, const OcrLine& l, double pageWidth)
{
    if (p.width <= 0.0 || p.height <= 0.0 || p.text.empty() || l.text.empty()) {
        return false;
    }
    const double m = std::max(1.0, std::min(l.height, p.height));
    const double hmax = std::max(l.height, p.height);
    if (std::abs(centreY(l) - centreY(p)) > 0.58 * m) {
        const double overlap = std::max(0.0, std::min(l.y + l.height, p.y + p.height) - std::max(l.y, p.y));
        if (overlap < 0.35 * m) {
            return false;
        }
    }
    if (hmax > 1.85 * m || l.x <= p.x + 0.5 * m) {
        return false;
    }
    if (isFieldAfterHeading(p, l)) {
        return false;
    }
    const double gap = l.x - (p.x + p.width);
    const bool overlapJoin = gap < 0.0 && l.x + l.width > p.x + p.width + 0.35 * hmax &&
                             std::abs(gap) <= std::max(0.3 * p.width, 3.5 * hmax);
    if (gap < -0.75 * hmax && !overlapJoin) {
        return false;
    }
    // As the engine's own joining: a bare label takes its value from far
    // along the row, a field with its value no other field. A reading that
    // opens with a figure opens with a value, however a field follows it
    // ("Date:" and "14 Dec 2026  Terms: FOB Ningbo").
    const bool opensWithValue = !l.text.empty() && std::isdigit(static_cast<unsigned char>(l.text.front())) != 0;
    if (isLabel(p, pageWidth) && startsField(l.text) && !opensWithValue) {
        return overlapJoin;
    }
    if (isLabel(p, pageWidth) && endsWithColon(p.text)) {
        return gap <= std::max(0.84 * pageWidth, 2.0 * hmax) || overlapJoin;
    }
    if (startsWithClosingPunctuation(l.text)) {
        return gap <= std::max(0.78 * pageWidth, 2.0 * hmax) || overlapJoin;
    }
    if (isLabel(p, 0.0) && !endsWithColon(p.text)) {
        return endsOpen(p.text) && (overlapJoin || gap <= kFilledFieldReach * hmax);
    }
    if (fieldStandsApart(p, l, gap, hmax)) {
        return overlapJoin;
    }
    return endsOpen(p.text) && (overlapJoin || gap <= std::max(0.08 * pageWidth, 2.5 * hmax));
}

double intersectionOverSmaller(const OcrLine& a, const OcrLine& b)
{
    const double overlap = intersectionArea({a.x, a.y, a.width, a.height}, {b.x, b.y, b.width, b.height});
    return overlap / std::min(a.width * a.height, b.width * b.height);
}

bool repeats(const OcrLine& kept, const OcrLine& line)
{
    if (line.text.empty() || kept.text != line.text || kept.width <= 0.0 || kept.height <= 0.0 ||
        line.width <= 0.0 || line.height <= 0.0) {
        return false;
    }
    if (intersectionOverSmaller(kept, line) >= kSameInkShare) {
        return true;
    }
    const double hmax = std::max(kept.height, line.height);
    return std::abs((kept.x + kept.width / 2.0) - (line.x + line.width / 2.0)) <= hmax &&
           std::abs(centreY(kept) - centreY(line)) <= 0.75 * hmax && std::abs(kept.x - line.x) <= hmax;
}

// A bit of a label down a column that another region's crop read again,
// whole or cut through (the foot of "信" read "司" by a crop whose top
// crosses it): the column holds it already.
bool insideGlyphColumn(const OcrLine& column, const OcrLine& bit)
{
    constexpr double kInside = 0.7;
    const double area = bit.width * bit.height;
    return isGlyphColumn(column) && !isGlyphColumn(bit) && area > 0.0 && bit.width <= 1.5 * column.width &&
           intersectionArea({column.x, column.y, column.width, column.height},
                            {bit.x, bit.y, bit.width, bit.height}) >= kInside * area;
}

enum class Repeat { None, DropNew, ReplaceKept };

// A repeat's box going on this many line heights past the fuller reading's
// end reads characters it cut off; the two share this many characters at
// least.
constexpr double kRunOnReach = 0.25;
constexpr std::size_t kRunOnOverlap = 3;

// Whether the shorter reading's box lies along the fuller one's row, within
// its width: two crops' detectors draw one line's box to other heights,
// so that the smaller box does not lie within the other.
bool alongTheSameRow(const OcrLine& shorter, const OcrLine& fuller)
{
    constexpr double kWithin = 0.9;
    const double left = std::max(shorter.x, fuller.x);
    const double right = std::min(shorter.x + shorter.width, fuller.x + fuller.width);
    return right - left >= kWithin * shorter.width &&
           std::abs(centreY(shorter) - centreY(fuller)) <= 0.25 * std::min(shorter.height, fuller.height);
}

// One printed line read by two overlapping region crops comes back with a
// misread letter, other spacing or full-width punctuation, or with a piece
// (a listing's line number) only the wider crop saw, so its two texts are
// seldom byte-equal. The shorter reading is a repeat when the smaller box
// lies in the other and the text fits into the other's with few edits; the
// fuller reading is the one kept.
Repeat nearRepeat(const OcrLine& kept, const OcrLine& line)
{
    if (kept.width <= 0.0 || kept.height <= 0.0 || line.width <= 0.0 || line.height <= 0.0) {
        return Repeat::None;
    }
    const std::u32string keptText = normalizeMatchText(kept.text);
    const std::u32string lineText = normalizeMatchText(line.text);
    const bool lineShorter = lineText.size() <= keptText.size();
    const std::u32string& shortText = lineShorter ? lineText : keptText;
    const std::u32string& longText = lineShorter ? keptText : lineText;
    if (shortText.size() < 3) {
        return Repeat::None;
    }
    if (intersectionOverSmaller(kept, line) < 0.8 && !alongTheSameRow(lineShorter ? line : kept, lineShorter ? kept : line)) {
        return Repeat::None;
    }
    if (editsToFitInside(shortText, longText) > shortText.size() / 5) {
        return Repeat::None;
    }
    return lineShorter ? Repeat::DropNew : Repeat::ReplaceKept;
}

bool sameBox(const Box& a, const Box& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Two text blocks beside each other, each taller than a row: columns, whose
// rows at one height are different lines however narrow the gutter. A block
// of one row beside a taller one, more than a word space (half a row) away,
// is the other column's heading or caption, not the rest of the line.
bool areSideBySideColumns(const Box& a, const Box& b, double rowHeight, std::size_t linesInA, std::size_t linesInB)
{
    const double gap = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
    if (gap < 0.0) {
        return false;
    }
    // A block is taller than a row when it holds more than one line: a box
    // between a form's rules round one label is one row however tall.
    const bool tallA = a.height >= 1.8 * rowHeight && linesInA > 1;
    const bool tallB = b.height >= 1.8 * rowHeight && linesInB > 1;
    return (tallA && tallB) || ((tallA || tallB) && gap >= 0.5 * rowHeight);
}

} // namespace

void appendShiftedOcrCandidates(const std::vector<OcrCandidate>* found, double dx, double dy,
                                std::vector<OcrCandidate>& out)
{
    if (found == nullptr) {
        return;
    }
    out.reserve(out.size() + found->size());
    for (OcrCandidate candidate : *found) {
        candidate.x += dx;
        candidate.y += dy;
        shift(candidate.quad, dx, dy);
        out.push_back(std::move(candidate));
    }
}

namespace {

// The pieces the rules down a form part a line's box into, on the page:
// with the rows a rule is followed through over and under the line, and a
// few columns either side to tell a rule at its end. Empty when no rule
// parts it.
std::vector<Box> partsAtRules(const PageImage& page, const Box& box, const std::vector<Point2d>& quad)
{
    if (!hasSize(box)) {
        return {};
    }
    const double reach = std::ceil(box.height) + 2.0;
    const cv::Rect around = pixelsOf(page, {box.x - kRuleSideColumns, box.y - reach,
                                            box.width + 2.0 * kRuleSideColumns, box.height + 2.0 * reach});
    if (around.empty()) {
        return {};
    }
    const cv::Mat rgb = copyPageRegionRgb(page, around.x, around.y, around.width, around.height);
    TextRegion region;
    region.x = box.x - around.x;
    region.y = box.y - around.y;
    region.width = box.width;
    region.height = box.height;
    region.score = 1.0;
    for (const Point2d& corner : quad) {
        region.quad.push_back({corner.x - around.x, corner.y - around.y});
    }
    const std::vector<TextRegion> cut = partTextRegionsAtRules(rgb, {region});
    if (cut.size() == 1 && std::abs(cut[0].x - region.x) < 1.0 && std::abs(cut[0].width - region.width) < 1.0) {
        return {};
    }
    std::vector<Box> pieces;
    for (const TextRegion& piece : cut) {
        pieces.push_back({piece.x + around.x, piece.y + around.y, piece.width, piece.height});
    }
    return pieces;
}

// Whether a rule down the page parts two pieces on one row: no piece of
// their joined box the rules leave reaches from the one to the other.
bool rulePartsPieces(const PageImage& page, const OcrLine& left, const OcrLine& right)
{
    const double from = left.x + left.width;
    const double to = right.x;
    if (to <= from + kPieceEdge) {
        return false;
    }
    const double top = std::min(left.y, right.y);
    const Box joined{left.x, top, right.x + right.width - left.x,
                     std::max(left.y + left.height, right.y + right.height) - top};
    const std::vector<Box> pieces = partsAtRules(page, joined, {});
    return !pieces.empty() && std::none_of(pieces.begin(), pieces.end(), [&](const Box& piece) {
        return piece.x < from && piece.x + piece.width > to;
    });
}

} // namespace

void joinLineFragments(std::vector<OcrLine>& lines, double pageWidth, const std::vector<Box>& lineRegions,
                       const PageImage* page)
{
    if (lines.size() < 2) {
        return;
    }
    const bool regionsGiven = lineRegions.size() == lines.size();
    // How many of the lines each line's region gave.
    std::vector<std::size_t> linesInRegion(lines.size(), 0);
    for (std::size_t i = 0; regionsGiven && i < lines.size(); ++i) {
        linesInRegion[i] = static_cast<std::size_t>(std::count_if(
            lineRegions.begin(), lineRegions.end(), [&](const Box& other) { return sameBox(other, lineRegions[i]); }));
    }
    std::vector<OcrLine> joined;
    joined.reserve(lines.size());
    Box lastRegion;
    std::size_t linesInLast = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        OcrLine& line = lines[i];
        if (line.width <= 0.0 || line.height <= 0.0) {
            continue;
        }
        const Box region = regionsGiven ? lineRegions[i] : Box{};
        if (!joined.empty() && belongsToLine(joined.back(), line, pageWidth) &&
            !(regionsGiven && areSideBySideColumns(lastRegion, region, std::max(joined.back().height, line.height),
                                                   linesInLast, linesInRegion[i])) &&
            !(page != nullptr && rulePartsPieces(*page, joined.back(), line))) {
            joinOcrLineInto(joined.back(), std::move(line));
        } else {
            joined.push_back(std::move(line));
            lastRegion = region;
            linesInLast = regionsGiven ? linesInRegion[i] : 0;
        }
    }
    lines = std::move(joined);
}

namespace {

// A repeat read by a crop that reached further than the fuller reading's
// (a text region stopping short of a line's last figures: "…2026-01-0"
// beside "2026-11-04至2026-01-09"): the fuller reading runs on by the
// characters past its end, which the repeat alone saw. Only where the
// repeat begins with the fuller reading's end and its box goes on past it.
void runOnPastEnd(OcrLine& fuller, const OcrLine& repeat)
{
    const double fullerRight = fuller.x + fuller.width;
    const double repeatRight = repeat.x + repeat.width;
    if (repeatRight <= fullerRight + kRunOnReach * fuller.height || repeat.text.size() < 2) {
        return;
    }
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const std::string& a = fuller.text;
    const std::string& b = repeat.text;
    for (std::size_t k = std::min(a.size(), b.size() - 1); k > 0; --k) {
        if (continuation(b[k]) || continuation(a[a.size() - k]) ||
            a.compare(a.size() - k, k, b, 0, k) != 0) {
            continue;
        }
        const std::string tail = b.substr(k);
        // Most of the repeat is the fuller reading's: a few characters run
        // on, up to a third of it ("共 3 张" after "…单据及附件").
        if (utf8Characters(std::string_view(b).substr(0, k)) < kRunOnOverlap ||
            utf8Characters(tail) * 3 > utf8Characters(b)) {
            return;
        }
        // A box and its quad (corners clockwise from the top left) run on
        // to the repeat's right side.
        const auto runOn = [repeatRight](double x, double& width, std::vector<Point2d>& quad) {
            width = std::max(width, repeatRight - x);
            if (quad.size() == 4) {
                quad[1].x = std::max(quad[1].x, repeatRight);
                quad[2].x = std::max(quad[2].x, repeatRight);
            }
        };
        fuller.text += tail;
        if (!fuller.words.empty()) {
            OcrWord& last = fuller.words.back();
            last.text += tail;
            runOn(last.x, last.width, last.quad);
        }
        runOn(fuller.x, fuller.width, fuller.quad);
        return;
    }
}

// A line of one region that opens over the end of another region's line on
// its row, reading again the characters both boxes hold ("…壹万零贰佰柒拾元整"
// and "贰佰柒拾元整（小写）￥10,270.00", two regions drawn over one line of
// an invoice's total): the repeat goes from its start, with the words that
// held it, so the text after it stands alone. Two characters at least, and
// whole words, are a repeat.
void trimRepeatedStart(const OcrLine& kept, OcrLine& line)
{
    const double keptRight = kept.x + kept.width;
    const double shared = std::min(kept.y + kept.height, line.y + line.height) - std::max(kept.y, line.y);
    if (kept.text.empty() || line.words.size() < 2 || line.x <= kept.x || line.x >= keptRight ||
        line.x + line.width <= keptRight || shared < 0.5 * std::min(kept.height, line.height)) {
        return;
    }
    const double letter = kept.width / static_cast<double>(std::max<std::size_t>(1, utf8Characters(kept.text)));
    const std::size_t covered = static_cast<std::size_t>(std::ceil((keptRight - line.x) / letter)) + 1;
    const std::size_t repeat = seamRepeatBytes(kept.text, line.text, 4 * covered);
    std::size_t words = 0;
    std::size_t bytes = 0;
    while (words < line.words.size() && bytes < repeat) {
        bytes += line.words[words++].text.size();
    }
    if (bytes != repeat || words >= line.words.size() ||
        utf8Characters(std::string_view(line.text).substr(0, repeat)) < 2) {
        return;
    }
    line.words.erase(line.words.begin(), line.words.begin() + static_cast<std::ptrdiff_t>(words));
    line.text.erase(0, repeat);
    line.text.erase(0, line.text.find_first_not_of(' '));
    const double right = line.x + line.width;
    line.x = line.words.front().x;
    line.width = right - line.x;
    line.quad = {{line.x, line.y}, {right, line.y}, {right, line.y + line.height}, {line.x, line.y + line.height}};
}

// dropRepeatedLines, and with the region of each line (one per line) only
// lines of two different regions repeat each other, the regions kept in
// step with the lines.
void dropRepeats(std::vector<OcrLine>& lines, std::vector<Box>* regions)
{
    if (lines.size() < 2) {
        return;
    }
    std::vector<OcrLine> kept;
    std::vector<Box> keptRegions;
    kept.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        OcrLine& line = lines[i];
        const auto apart = [&](std::size_t k) { return regions == nullptr || !sameBox(keptRegions[k], (*regions)[i]); };
        bool repeated = false;
        for (std::size_t k = 0; k < kept.size() && !repeated; ++k) {
            // Pieces are words and numbers, short enough that two of one
            // text can stand a line height apart: only overlapping ones are
            // one piece.
            repeated = apart(k) && repeats(kept[k], line) &&
                       (regions == nullptr || intersectionOverSmaller(kept[k], line) >= kSameInkShare);
        }
        for (std::size_t k = 0; k < kept.size() && !repeated; ++k) {
            repeated = apart(k) && insideGlyphColumn(kept[k], line);
        }
        if (repeated) {
            continue;
        }
        for (std::size_t k = 0; k < kept.size() && regions != nullptr; ++k) {
            if (apart(k)) {
                trimRepeatedStart(kept[k], line);
            }
        }
        for (std::size_t k = kept.size(); k-- > 0;) {
            if (apart(k) && insideGlyphColumn(line, kept[k])) {
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
                if (regions != nullptr) {
                    keptRegions.erase(keptRegions.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
        }
        Repeat repeat = Repeat::None;
        std::size_t same = 0;
        for (; same < kept.size(); ++same) {
            repeat = apart(same) ? nearRepeat(kept[same], line) : Repeat::None;
            if (repeat != Repeat::None) {
                break;
            }
        }
        if (repeat == Repeat::DropNew) {
            runOnPastEnd(kept[same], line);
        } else if (repeat == Repeat::ReplaceKept) {
            runOnPastEnd(line, kept[same]);
            kept[same] = std::move(line);
            if (regions != nullptr) {
                keptRegions[same] = (*regions)[i];
            }
        } else if (repeat == Repeat::None) {
            kept.push_back(std::move(line));
            if (regions != nullptr) {
                keptRegions.push_back((*regions)[i]);
            }
        }
    }
    lines = std::move(kept);
    if (regions != nullptr) {
        *regions = std::move(keptRegions);
    }
}

// A region's crop that takes in the top or foot of a line of the next
// region reads that sliver as a line of its own, often with a good score and
// a wrong text. Most of its box lies past the crop, where a line that is the
// region's own lies mostly inside; the sliver goes when another region read
// the line it was cut from.
constexpr double kSliverCutOff = 0.4;

void dropCutSlivers(std::vector<OcrLine>& lines, std::vector<std::size_t>& regionOf, const std::vector<double>& cutOff)
{
    std::vector<bool> drop(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (cutOff[i] < kSliverCutOff || lines[i].width <= 0.0 || lines[i].height <= 0.0) {
            continue;
        }
        for (std::size_t j = 0; j < lines.size() && !drop[i]; ++j) {
            drop[i] = regionOf[j] != regionOf[i] && cutOff[j] < kSliverCutOff && lines[j].width > 0.0 &&
                      lines[j].height > 0.0 && intersectionOverSmaller(lines[i], lines[j]) >= kSameInkShare;
        }
    }
    dropLinesIf(lines, &regionOf, [&](std::size_t i) { return drop[i]; });
}

// A two-dimensional code, a bar code or a logo's solid ink reads as short
// runs of doubtful characters ("248", "机m0"), each inside the ink block:
// with half a line height round it such a line is over a fifth dark ink
// (0.27 to 0.45 on drawn codes), where text with the paper round it is
// under a sixth, a bold title's included.
constexpr double kDenseInkShare = 0.22;
constexpr double kDoubtfulLine = 0.8;

bool liesOnDenseInk(const PageImage& page, const OcrLine& line)
{
    if (!(line.confidence < kDoubtfulLine) || !(line.width > 0.0) || !(line.height > 0.0)) {
        return false;
    }
    const double margin = 0.5 * line.height;
    const int left = std::max(0, static_cast<int>(std::floor(line.x - margin)));
    const int top = std::max(0, static_cast<int>(std::floor(line.y - margin)));
    const int right = std::min(page.width, static_cast<int>(std::ceil(line.x + line.width + margin)));
    const int bottom = std::min(page.height, static_cast<int>(std::ceil(line.y + line.height + margin)));
    if (right <= left || bottom <= top) {
        return false;
    }
    const cv::Mat grey = pageGreyImage(page, cv::Rect(left, top, right - left, bottom - top));
    if (grey.empty()) {
        return false;
    }
    cv::Mat dark;
    cv::compare(grey, 128, dark, cv::CMP_LT);
    return cv::countNonZero(dark) >= kDenseInkShare * static_cast<double>(grey.total());
}

// A rule down a form between a label and its value, or a bracket of it,
// read doubtfully as one character ("I", "["): a stroke as tall as a box
// round a line, over one and a half times the page's lines of several
// characters, and a quarter as wide as it is tall. A lone figure or letter
// of the text is no taller than its line.
constexpr double kStrokeConfidence = 0.5;
constexpr double kStrokeOverLines = 1.6;
constexpr double kStrokeThinness = 4.0;

void dropRuleStrokes(std::vector<OcrLine>& lines, std::vector<std::size_t>* regionOf)
{
    std::vector<double> heights;
    for (const OcrLine& line : lines) {
        if (utf8Characters(line.text) >= 2 && line.width > line.height) {
            heights.push_back(line.height);
        }
    }
    if (heights.empty()) {
        return;
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double typical = heights[heights.size() / 2];
    dropLinesIf(lines, regionOf, [&](std::size_t i) {
        const OcrLine& line = lines[i];
        return line.confidence < kStrokeConfidence && utf8Characters(line.text) == 1 &&
               line.height >= kStrokeOverLines * typical && line.height >= kStrokeThinness * line.width;
    });
}

void dropLinesOnDenseInk(const PageImage& page, std::vector<OcrLine>& lines, std::vector<std::size_t>* regionOf)
{
    dropLinesIf(lines, regionOf, [&](std::size_t i) { return liesOnDenseInk(page, lines[i]); });
    dropRuleStrokes(lines, regionOf);
}

// A line read across a rule down a form (a label printed a character a
// line down the box's left column, the column's rule, then the field:
// "买地址、电话：…", "「名称：…") was read from a crop with paper round it,
// where the rule's run on past the line, which tells it from a stroke, is
// not to be seen. On the page it is: such a line is read again in the
// pieces the rule parts it into.
void readLinesAcrossRulesApart(const PageImage& page, IOcrEngine& ocr, std::vector<OcrLine>& lines,
                               std::vector<std::size_t>& regionOf, std::vector<double>& cutOff,
                               std::vector<Box>& crops)
{
    std::vector<std::size_t> parted;
    std::vector<std::size_t> pieceCount;
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OcrLine& line = lines[i];
        const std::vector<Box> pieces = partsAtRules(page, {line.x, line.y, line.width, line.height}, line.quad);
        if (pieces.empty()) {
            continue;
        }
        boxes.insert(boxes.end(), pieces.begin(), pieces.end());
        parted.push_back(i);
        pieceCount.push_back(pieces.size());
    }
    if (parted.empty()) {
        return;
    }
    std::vector<OcrLine> reread = readBoxesAsLines(page, ocr, boxes);
    if (reread.size() != boxes.size()) {
        return;
    }
    std::vector<std::vector<OcrLine>> readings(lines.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k < parted.size(); ++k) {
        for (std::size_t p = 0; p < pieceCount[k]; ++p, ++next) {
            if (!reread[next].text.empty()) {
                readings[parted[k]].push_back(std::move(reread[next]));
            }
        }
    }
    std::vector<OcrLine> kept;
    std::vector<std::size_t> keptRegion;
    std::vector<double> keptCutOff;
    std::vector<Box> keptCrops;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool replaced = !readings[i].empty();
        if (!replaced) {
            readings[i].push_back(std::move(lines[i]));
        }
        for (OcrLine& line : readings[i]) {
            kept.push_back(std::move(line));
            keptRegion.push_back(regionOf[i]);
            keptCutOff.push_back(replaced ? 0.0 : cutOff[i]);
            keptCrops.push_back(crops[i]);
        }
    }
    lines = std::move(kept);
    regionOf = std::move(keptRegion);
    cutOff = std::move(keptCutOff);
    crops = std::move(keptCrops);
}

// A column of glyphs over the ends of rows already read (a shadow's edge
// down a till slip taken for a label, read "费费" from the last letters of
// two items): at least two of them, wider than it, cover most of its box. A
// label down a form's box stands beside its rows, not over them.
void dropColumnsOverRows(std::vector<OcrLine>& lines)
{
    constexpr double kCoveredShare = 0.7;
    std::vector<bool> over(lines.size(), false);
    for (std::size_t c = 0; c < lines.size(); ++c) {
        const OcrLine& column = lines[c];
        if (!isGlyphColumn(column)) {
            continue;
        }
        const Box box{column.x, column.y, column.width, column.height};
        double covered = 0.0;
        int rows = 0;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const OcrLine& row = lines[r];
            const double shared = intersectionArea(box, {row.x, row.y, row.width, row.height});
            if (r != c && shared > 0.0 && row.width > column.width && !isGlyphColumn(row)) {
                covered += shared;
                ++rows;
            }
        }
        over[c] = rows >= 2 && covered >= kCoveredShare * column.width * column.height;
    }
    dropLinesIf(lines, nullptr, [&](std::size_t i) { return over[i]; });
}

} // namespace

void dropRepeatedLines(std::vector<OcrLine>& lines)
{
    dropRepeats(lines, nullptr);
    dropColumnsOverRows(lines);
}

void dropRepeatedPieces(std::vector<OcrLine>& lines, std::vector<Box>& lineRegions)
{
    if (lineRegions.size() == lines.size()) {
        dropRepeats(lines, &lineRegions);
    }
}

namespace {

// The grey of a ring's ink: the darkest pixel across its band at each of
// many points round it, the middle one of those.
double ringInk(const cv::Mat& gray, const SealRing& ring)
{
    constexpr int kPoints = 120;
    constexpr double kBandInside = 0.85; // of the radius: the ring's stroke and blur lie outside
    constexpr double kBandOutside = 1.03;
    std::vector<uchar> darkest;
    for (int a = 0; a < kPoints; ++a) {
        const double angle = 2.0 * CV_PI * a / kPoints;
        uchar least = 255;
        for (double f = kBandInside; f <= kBandOutside; f += 0.01) {
            const int x = static_cast<int>(std::lround(ring.centreX + f * ring.radiusX * std::cos(angle)));
            const int y = static_cast<int>(std::lround(ring.centreY + f * ring.radiusY * std::sin(angle)));
            if (x >= 0 && y >= 0 && x < gray.cols && y < gray.rows) {
                least = std::min(least, gray.at<uchar>(y, x));
            }
        }
        darkest.push_back(least);
    }
    std::nth_element(darkest.begin(), darkest.begin() + kPoints / 2, darkest.end());
    return darkest[kPoints / 2];
}

// The grey of a line's ink: the level a twentieth of its box is darker than.
double lineInk(const cv::Mat& gray, const OcrLine& line)
{
    const cv::Rect box = cv::Rect(static_cast<int>(line.x), static_cast<int>(line.y), static_cast<int>(line.width),
                                  static_cast<int>(line.height)) &
                         cv::Rect(0, 0, gray.cols, gray.rows);
    if (box.area() <= 0) {
        return 255.0;
    }
    std::vector<uchar> levels;
    levels.reserve(static_cast<std::size_t>(box.area()));
    for (int y = box.y; y < box.y + box.height; ++y) {
        const uchar* row = gray.ptr<uchar>(y);
        levels.insert(levels.end(), row + box.x, row + box.x + box.width);
    }
    const auto at = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 20);
    std::nth_element(levels.begin(), at, levels.end());
    return *at;
}

} // namespace

void dropDarkSealText(const PageImage& page, std::vector<OcrLine>& lines, PageSealRings* seals)
{
    // A line inside a ring all round, its corners within this many radii.
    constexpr double kInside = 0.95;
    // Print this much darker than the ring is the page's, stamped over: the
    // name signed under a seal a grey scan turned grey.
    constexpr double kDarkerThanSeal = 48.0;
    if (lines.empty()) {
        return;
    }
    PageSealRings own(page);
    PageSealRings& found = seals != nullptr ? *seals : own;
    if (!found.red().empty()) {
        return;
    }
    const std::vector<SealRing>& rings = found.dark();
    const cv::Mat rgb = rings.empty() ? cv::Mat() : pageImageToRgbRaster(page);
    if (rgb.empty()) {
        return;
    }
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    std::vector<double> ringLevels;
    for (const SealRing& ring : rings) {
        ringLevels.push_back(ringInk(gray, ring));
    }
    std::erase_if(lines, [&](const OcrLine& line) {
        for (std::size_t r = 0; r < rings.size(); ++r) {
            if (farthestCorner(rings[r], line.x, line.y, line.width, line.height) <= kInside) {
                return lineInk(gray, line) > ringLevels[r] - kDarkerThanSeal;
            }
        }
        return false;
    });
}

Status recognizeTextRegions(const PageImage& page, const std::vector<LayoutRegion>& textRegions, bool wholePage,
                            IOcrEngine& ocr, std::vector<OcrLine>& lines, std::vector<OcrCandidate>* candidates,
                            const PageImage* asWas, const std::vector<SealRing>& seals)
{
    lines.clear();
    if (wholePage) {
        Status read = ocr.recognize(page, &lines);
        if (read.ok() && candidates != nullptr) {
            appendShiftedOcrCandidates(ocr.candidates(), 0.0, 0.0, *candidates);
        }
        if (read.ok()) {
            dropLinesOnDenseInk(page, lines, nullptr);
        }
        return read;
    }
    // Blank paper round each crop, as the page itself would show round a
    // line: the line detector breaks a line whose ink touches its image's
    // edge into slivers and the recogniser misreads them.
    const int paper = std::max(0, static_cast<int>(std::lround(kCropPaperInches * std::min(page.dpiX, page.dpiY))));
    // The regions' crops are read together: the engine fills its batches
    // and threads with the lines of all of them.
    std::vector<PageImage> crops;
    std::vector<RasterSeals> cropSeals;
    std::vector<Point2d> origins;
    std::vector<std::size_t> cropRegion;
    const bool unsealed = asWas != nullptr && !seals.empty();
    for (std::size_t index = 0; index < textRegions.size(); ++index) {
        const Box& r = textRegions[index].bbox;
        const double margin = std::max(2.0, 0.01 * std::min(r.width, r.height));
        const Box box{r.x - margin, r.y - margin, r.width + 2.0 * margin, r.height + 2.0 * margin};
        PageCrop crop = cropPageImage(page, box, "#text", paper);
        if (crop.image.width <= 0 || crop.image.height <= 0 || crop.image.dpiX <= 0.0 || crop.image.dpiY <= 0.0) {
            continue;
        }
        if (unsealed) {
            RasterSeals reached;
            for (const SealRing& ring : seals) {
                const Box bounds{ring.centreX - ring.radiusX, ring.centreY - ring.radiusY, 2.0 * ring.radiusX,
                                 2.0 * ring.radiusY};
                if (intersectionArea(bounds, {crop.originX, crop.originY, static_cast<double>(crop.image.width),
                                              static_cast<double>(crop.image.height)}) > 0.0) {
                    reached.rings.push_back(
                        {ring.centreX - crop.originX, ring.centreY - crop.originY, ring.radiusX, ring.radiusY});
                }
            }
            if (!reached.rings.empty()) {
                reached.asWas = cropPageImage(*asWas, box, "#text", paper).image;
            }
            cropSeals.push_back(std::move(reached));
        }
        crops.push_back(std::move(crop.image));
        origins.push_back({crop.originX, crop.originY});
        cropRegion.push_back(index);
    }
    std::vector<std::vector<OcrLine>> reads;
    std::vector<std::vector<OcrCandidate>> cropCandidates;
    std::vector<std::vector<OcrCandidate>>* const readCandidates = candidates != nullptr ? &cropCandidates : nullptr;
    if (Status status = unsealed ? ocr.recognizeEachUnsealed(crops, cropSeals, &reads, readCandidates)
                                 : ocr.recognizeEach(crops, &reads, readCandidates);
        !status.ok()) {
        return status;
    }
    CropLines read;
    std::vector<Box> cropBounds;
    for (std::size_t k = 0; k < crops.size(); ++k) {
        const Point2d origin = origins[k];
        const Box bounds{origin.x + paper, origin.y + paper, crops[k].width - 2.0 * paper,
                         crops[k].height - 2.0 * paper};
        cropBounds.push_back(bounds);
        if (candidates != nullptr && k < cropCandidates.size()) {
            appendShiftedOcrCandidates(&cropCandidates[k], origin.x, origin.y, *candidates);
        }
        for (OcrLine& line : reads[k]) {
            shiftLine(line, origin.x, origin.y);
            read.cutOff.push_back(shareCutOff(line, bounds));
            clampLine(line, bounds);
            read.lines.push_back(std::move(line));
            read.cropOf.push_back(k);
        }
    }
    if (Status status = readRowsTheCropsMissed(page, ocr, crops, cropBounds, paper, read); !status.ok()) {
        return status;
    }
    std::vector<OcrLine> found = std::move(read.lines);
    std::vector<double> cutOff = std::move(read.cutOff);
    std::vector<std::size_t> regionOf;
    std::vector<Box> lineCrops;
    for (const std::size_t k : read.cropOf) {
        regionOf.push_back(cropRegion[k]);
        lineCrops.push_back(cropBounds[k]);
    }
    readCutLinesWhole(page, ocr, found, regionOf, cutOff, lineCrops);
    readLinesCutByTheirCrop(page, ocr, found, cutOff, lineCrops);
    readLinesAcrossRulesApart(page, ocr, found, regionOf, cutOff, lineCrops);
    dropCutSlivers(found, regionOf, cutOff);
    dropLinesOnDenseInk(page, found, &regionOf);
    // Sorted by index so each line keeps the region it was read from.
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    tolerantStableSort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return ocrLineReadingOrderLess(found[a], found[b]); });
    std::vector<Box> lineRegions;
    lines.reserve(found.size());
    lineRegions.reserve(found.size());
    for (const std::size_t i : order) {
        lines.push_back(std::move(found[i]));
        lineRegions.push_back(textRegions[regionOf[i]].bbox);
    }
    // Pieces read twice by overlapping regions go before the pieces are
    // joined: joined first, each region's reading of a row starts or ends
    // elsewhere and neither line repeats the other.
    dropRepeatedPieces(lines, lineRegions);
    joinColumnCharacters(lines, lineRegions);
    joinLineFragments(lines, page.width, lineRegions, &page);
    dropRepeatedLines(lines);
    return {};
}

} // namespace doc::convert
