/*
 * Joins text fragments of one region into whole paragraphs and decides whether the joined lines
 * keep their source breaks. Fragments are put in reading order, measures such as typical line
 * height and right edge are taken from the sorted list, and then each fragment is scored against
 * the latest finished entries and either appended to the best one or kept as a new entry. The sort
 * must come first because the line step is measured between neighbours, and the measures then stay
 * fixed while entries grow. Line breaks are judged last, on the final line lists. A separate entry
 * point joins two paragraphs the caller has already matched, without scoring them.
 */
#include "doc-convert-core/planning/paragraph_reconstruction.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/paragraph_features.h"
#include "doc-convert-core/planning/role_groups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

namespace doc::convert {

namespace {

// Zero when the boxes are apart or just touch. Spans 10 to 50 and 40 to 100 share 10.
double horizontalOverlap(const Box& a, const Box& b)
{
    return std::max(0.0, std::min(boxRight(a), boxRight(b)) - std::max(a.x, b.x));
}

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Latin text that ends a sentence or clause at the line end lost its space
// to the line break ("October." then "Each"). A hyphen or slash may cut a
// word or an address, and full-width punctuation takes no space, so only
// these ASCII marks count.
bool endsLatinClause(char c)
{
    return std::string_view(".,;:!?)]}").find(c) != std::string_view::npos;
}

// The page-wide measures every merge test is scaled by.
struct RegionMeasures {
    bool widthGiven = false;
    // The region width, or 1 when that width is below 2 and counts as unknown. Tests against a
    // share of it check widthGiven first, since a share of 1 would mean nothing.
    double d = 1.0;
    double lineHeight = 1.0;    // c
    double lineStep = 1.0;      // s
    double bodyLineWidth = 1.0; // b
    double rightEdge = 1.0;     // r
};

RegionMeasures measureRegion(const std::vector<Paragraph>& sorted, const RegionSize& region)
{
    RegionMeasures m;
    m.widthGiven = region.width >= 2;
    m.d = m.widthGiven ? static_cast<double>(region.width) : 1.0;

    std::vector<double> heights;
    for (const Paragraph& paragraph : sorted) {
        // A paragraph without lines still gives one height sample, its box height, so regions made
        // of bare boxes get a usable scale.
        if (paragraph.lines.empty()) {
            if (paragraph.bbox.height > 0.0) {
                heights.push_back(paragraph.bbox.height);
            }
            continue;
        }
        for (const OcrLine& line : paragraph.lines) {
            if (line.height > 0.0) {
                heights.push_back(line.height);
            }
        }
    }
    m.lineHeight = medianOf(std::move(heights), 1.0);

    std::vector<double> steps;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const Box a = firstLineBox(sorted[i - 1]);
        const Box b = firstLineBox(sorted[i]);
        const double dy = b.y - a.y;
        // Neighbours on one row, far apart or in different columns say nothing about line pitch,
        // so they give no sample.
        if (dy > 0.0 && dy <= 5.0 * m.lineHeight && horizontalOverlap(a, b) > 0.2 * std::min(a.width, b.width)) {
            steps.push_back(dy);
        }
    }
    if (steps.empty()) {
        m.lineStep = 1.45 * m.lineHeight;
    } else {
        std::sort(steps.begin(), steps.end());
        // The lower quartile, because gaps between paragraphs and fragments of several lines
        // inflate many steps. For 20, 21, 22, 40, 60 the index is 4 / 4 = 1, which picks 21.
        m.lineStep = steps[(steps.size() - 1) / 4];
    }

    double widest = 0.0;
    std::vector<double> rights;
    // Short lines do not show where the text column ends. At a region width of 1000, lines
    // narrower than 250 give no right-edge sample, though they still count for the widest line.
    const double minWidth = m.widthGiven ? 0.25 * m.d : 1.0;
    for (const Paragraph& paragraph : sorted) {
        if (!isBodyOrCaptionRole(paragraph.role)) {
            continue;
        }
        for (const OcrLine& line : paragraph.lines) {
            if (line.width > 0.0) {
                widest = std::max(widest, line.width);
            }
            if (line.width >= minWidth) {
                rights.push_back(line.x + line.width);
            }
        }
    }
    m.bodyLineWidth = widest > 0.0 ? widest : (m.widthGiven ? 0.7 * m.d : 1.0);
    if (rights.empty()) {
        m.rightEdge = m.widthGiven ? 0.86 * m.d : 1.0;
    } else {
        std::sort(rights.begin(), rights.end());
        // The value at about 80 percent, so a few overlong lines cannot push the edge out. With 11
        // samples the index is 40 / 5 = 8, which leaves the two largest aside.
        m.rightEdge = rights[4 * (rights.size() - 1) / 5];
    }
    return m;
}

// The merge score of candidate q for fragment p, or nothing when a rule
// rejects it; the rules run in order and the first that fires decides.
std::optional<double> candidateScore(const Paragraph& q, const Paragraph& p, const Box& b, std::size_t distance,
                                     const RegionMeasures& m)
{
    // Measured anew on each call, because q may have grown through earlier merges in the same
    // pass. The caller has already checked that b, the first line box of p, has a size.
    const ParagraphGeometry g = measureParagraphGeometry(q);
    const Box& last = g.lastLineBox;
    const double lineH = std::max(m.lineHeight, 1.0);
    // Takes the larger of q's own line height and the region's, so fragments in large type get
    // wider tolerances. It is at least 1, which keeps the tolerances built on it above zero.
    const double refH = std::max({1.0, g.medianLineHeight, m.lineHeight});
    // With line height 20, line step 30 and q's median height 20, lookBack is max(80, 97.5) =
    // 97.5, maxGap is max(15.5, 22) = 22 and stepLimit is max(48, 55.5) = 55.5.
    const double lookBack = std::max(4.0 * m.lineHeight, 3.25 * m.lineStep);
    const double maxGap = std::max(1.55 * std::max(m.lineStep - m.lineHeight, 0.0), 1.1 * m.lineHeight);
    const double stepLimit = std::max(2.4 * refH, 1.85 * m.lineStep);
    const double horizontalTolerance = m.widthGiven ? 0.035 * m.d : 2.0 * refH;
    const double indentTolerance = m.widthGiven ? 0.012 * m.d : 3.0;
    const double edgeTolerance = std::max(0.018 * m.d, 0.85 * refH);

    const double dy = b.y - last.y;
    const double gap = b.y - boxBottom(last);
    const double overlap = horizontalOverlap(b, last);
    const double narrower = std::min(b.width, last.width);

    if (!hasSize(last)) {
        return std::nullopt;
    }
    if (dy <= -0.25 * lineH || dy > lookBack) {
        return std::nullopt;
    }
    if (!isBodyOrCaptionRole(q.role) || !isBodyOrCaptionRole(p.role)) {
        return std::nullopt;
    }
    // At equal heights this is tighter than the bound above: at height 20 it rejects from -3 up
    // the page, not from -5. Once refH exceeds 5/3 of lineH the earlier bound has already decided.
    if (dy <= -0.15 * refH) {
        return std::nullopt;
    }
    if (dy < 0.35 * refH && overlap < 0.2 * narrower) {
        return std::nullopt; // side by side on one row
    }
    if (gap > maxGap) {
        return std::nullopt;
    }
    if (!hasSize(g.textBox)) {
        return std::nullopt;
    }
    // When p shares almost no width with q's last line or with its whole text, it stays a
    // candidate only if it starts near one of q's left edges or its centre lies within q's text
    // box widened by t.
    if (overlap < 0.18 * narrower &&
        horizontalOverlap(b, g.textBox) < 0.16 * std::min(b.width, g.textBox.width)) {
        const double t = std::max(horizontalTolerance, 1.4 * refH);
        const double centre = b.x + b.width / 2.0;
        const bool aligned = std::abs(b.x - g.leftEdge) <= t || std::abs(b.x - g.firstLineLeft) <= t ||
                             std::abs(b.x - last.x) <= t ||
                             (centre >= g.textBox.x - t && centre <= boxRight(g.textBox) + t);
        if (!aligned) {
            return std::nullopt;
        }
    }
    // Three lines are required so that a short last line is real evidence of an ending. At width
    // 1000, a last line of up to 300 followed by one of at least 450 on the same left edge is a
    // break.
    if (m.widthGiven && g.lineCount >= 3 && last.width <= 0.3 * m.d &&
        std::abs(last.x - g.leftEdge) <= edgeTolerance && b.width >= 0.45 * m.d &&
        std::abs(b.x - g.leftEdge) <= edgeTolerance) {
        return std::nullopt; // q ended flush left with a short line
    }
    if (dy <= stepLimit) {
        const double indentSlack = std::max(0.55 * refH, 3.0);
        // q shows its own indent pattern: its first line is set off from the edge and its last
        // line is back on it. If p starts where q's first line did, it repeats the pattern. At
        // refH 20 the offset must exceed 7.2 and p must lie within 11 of it.
        if (g.lineCount >= 2 && std::abs(g.firstLineLeft - g.leftEdge) > std::max(0.36 * refH, 3.0) &&
            std::abs(b.x - g.firstLineLeft) <= indentSlack && std::abs(last.x - g.leftEdge) <= indentSlack) {
            return std::nullopt; // p starts a new indented paragraph
        }
        const double startSlack = std::max(indentTolerance, 0.7 * refH);
        if (b.x < m.rightEdge &&
            (std::abs(b.x - g.firstLineLeft) <= startSlack || std::abs(b.x - g.leftEdge) <= startSlack)) {
            // With the right edge at 900 and text starting at 100, 800 is available, and at refH
            // 20 a last line leaving more than max(84, 52) = 84 unused ends q. A one-line q is
            // weak evidence, so p must then be at least 0.58 * 800 = 464 wide.
            const double available = std::max(m.rightEdge - std::min(b.x, g.textBox.x), 1.0);
            if ((g.lineCount >= 2 || b.width / available >= 0.58) &&
                m.rightEdge - boxRight(last) > std::max(0.105 * available, 2.6 * refH)) {
                return std::nullopt; // q's last line ended short
            }
        }
    }
    // A short last line followed by a wide line set in from q's left edge reads as the indented
    // start of a new paragraph.
    if (m.widthGiven && last.width <= 0.48 * m.d && b.width >= 0.45 * m.d && b.x - g.leftEdge > 0.85 * refH) {
        return std::nullopt;
    }
    if (m.widthGiven && last.width <= 0.48 * m.d && b.x - last.x > 2.0 * refH) {
        return std::nullopt;
    }
    if (!(overlap >= 0.35 * narrower || std::abs(g.leftEdge - b.x) <= 2.5 * refH)) {
        return std::nullopt;
    }
    // Lower is better. Vertical distance dominates, the offset from q's nearer left edge adds 35
    // percent, and each entry further back adds 2: a dy of 30, an offset of 10 and a distance of 1
    // give 30 + 3.5 + 2 = 35.5.
    return dy + 0.35 * std::min(std::abs(b.x - g.firstLineLeft), std::abs(b.x - g.leftEdge)) +
           2.0 * static_cast<double>(distance);
}

// Appends p's lines after w's without sorting them, so callers must pass the upper part as w. The
// role of w stays as it is.
void mergeInto(Paragraph& w, const Paragraph& p)
{
    if (!hasSize(w.bbox)) {
        w.bbox = p.bbox;
    } else if (hasSize(p.bbox)) {
        uniteBox(w.bbox, p.bbox);
    }
    w.lines.insert(w.lines.end(), p.lines.begin(), p.lines.end());
    // Keeps the lower confidence, except that a value of zero or below in w gives way to whatever
    // p holds.
    if (w.confidence <= 0.0 || w.confidence > p.confidence) {
        w.confidence = p.confidence;
    }
    // Confidence and evidence move together so that the number still belongs to the evidence
    // beside it.
    if (p.roleConfidence > w.roleConfidence) {
        w.roleConfidence = p.roleConfidence;
        w.roleEvidence = p.roleEvidence;
    }
    w.lineSpacingPx = std::max(w.lineSpacingPx, p.lineSpacingPx);
}

// "名称：…", "Date: …": a label of up to 16 characters before a colon, with
// no comma or stop before it that would make it a clause of prose. A stop
// right before the colon closes an abbreviation ("Invoice No.:").
bool opensWithLabel(const std::string& text)
{
    const auto isColon = [](std::string_view glyph) { return glyph == ":" || glyph == "\uFF1A"; };
    std::size_t at = 0;
    // Counts characters, not bytes, so a full-width label gets the same limit as a Latin one.
    // "Date: 5" meets the colon at count 4 and passes, while a text that starts with a colon fails
    // at count 0.
    for (int count = 0; at < text.size() && count <= 16; ++count) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        const std::string_view glyph = std::string_view(text).substr(at, length);
        if (isColon(glyph)) {
            return count > 0;
        }
        // The look-ahead takes one byte for an ASCII colon and three otherwise, the length of the
        // full-width colon in UTF-8.
        const bool abbreviation = glyph == "." && at + 1 < text.size() &&
                                  isColon(std::string_view(text).substr(at + 1, text[at + 1] == ':' ? 1 : 3));
        if (glyph == "," || (glyph == "." && !abbreviation) || glyph == "\uFF0C" || glyph == "\u3002" ||
            glyph == "\uFF1B") {
            return false;
        }
        at += length;
    }
    return false;
}

// Decides whether the lines are wrapped prose. Each failed test returns false, which makes the
// caller keep the breaks. It works on a sorted copy and leaves the paragraph alone.
bool linesFlow(const Paragraph& paragraph, const RegionMeasures& m)
{
    if (!isBodyTextRole(paragraph.role) || !m.widthGiven) {
        return false;
    }
    const std::vector<OcrLine> lines = linesInReadingOrder(paragraph);
    int measured = 0;
    double widest = 0.0;
    for (const OcrLine& line : lines) {
        if (line.width > 0.0) {
            ++measured;
            widest = std::max(widest, line.width);
        }
    }
    if (measured < 2 || widest < 0.32 * m.d) {
        return false;
    }
    // A stack of key-value fields (a form's or an invoice's party lines) is
    // a list, however long its lines: joined, one field runs into the next.
    // So is one of two fields and more with a line of its own under them (a
    // receipt's totals over its closing words).
    const auto labelled = [](const OcrLine& line) { return opensWithLabel(line.text); };
    if (std::all_of(lines.begin(), lines.end(), labelled) ||
        (lines.size() >= 3 && std::all_of(lines.begin(), lines.end() - 1, labelled))) {
        return false;
    }
    const double lineH = std::max(m.lineHeight, 1.0);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        if (!hasSize(lineBox(lines[k - 1])) || !hasSize(lineBox(lines[k]))) {
            continue;
        }
        const double step = lines[k].y - lines[k - 1].y;
        // A step of zero or less means two lines on one row or out of order, and a large one means
        // a gap; neither is running text. At line height 20 the limit is 53.
        if (!(step > 0.0) || step > 2.65 * lineH) {
            return false;
        }
    }
    // At width 1000 with a widest body line of 800, a line counts as long from min(688, 640) =
    // 640.
    const double longWidth = std::min(0.86 * std::max(m.bodyLineWidth, 1.0), 0.64 * m.d);
    // The last line of a paragraph is often short, so from three lines up it is not counted. Five
    // lines leave four, of which two must be long; with two lines one long line is enough.
    const std::size_t counted = lines.size() >= 3 ? lines.size() - 1 : lines.size();
    std::size_t longLines = 0;
    for (std::size_t k = 0; k < counted; ++k) {
        if (lines[k].width >= longWidth) {
            ++longLines;
        }
    }
    return longLines >= std::max<std::size_t>((counted + 1) / 2, 1);
}

// A break between two Latin words or numbers becomes a space at the start
// of the line after it.
void spaceAfterBreak(const OcrLine& previous, OcrLine& line)
{
    // A line that already begins with a space fails the alphanumeric test, so a second call on the
    // same pair adds nothing. Scripts written without spaces, such as Chinese, are left alone too.
    if (previous.text.empty() || line.text.empty() || !isAsciiAlnum(line.text.front())
        || !(isAsciiAlnum(previous.text.back()) || endsLatinClause(previous.text.back()))) {
        return;
    }
    line.text.insert(line.text.begin(), ' ');
    // The first word gets the same space, so the word list stays in step with the line text.
    if (!line.words.empty()) {
        line.words.front().text.insert(line.words.front().text.begin(), ' ');
    }
}

// Lines that flow lose their breaks.
void joinFlowingLines(Paragraph& paragraph)
{
    // The line entries stay separate; this adds just the spaces, while the caller clears
    // preserveLineBreaks.
    for (std::size_t k = 1; k < paragraph.lines.size(); ++k) {
        spaceAfterBreak(paragraph.lines[k - 1], paragraph.lines[k]);
    }
}

} // namespace

// Treats the two as one running paragraph whatever their layout, so the line-break flag is cleared
// without a test. Spacing is repaired just where they meet; breaks inside either part are not
// touched.
void continueParagraph(Paragraph& upper, const Paragraph& lower)
{
    // Taken before the merge, while the line count of upper is still the index that lower's first
    // line will get. If either part has no lines there is no seam to space.
    const std::size_t seam = upper.lines.size();
    mergeInto(upper, lower);
    upper.preserveLineBreaks = false;
    if (seam > 0 && seam < upper.lines.size()) {
        spaceAfterBreak(upper.lines[seam - 1], upper.lines[seam]);
    }
}

std::vector<OcrLine> linesInReadingOrder(const Paragraph& paragraph)
{
    std::vector<OcrLine> lines = paragraph.lines;
    sortLinesInReadingOrder(lines.begin(), lines.end());
    return lines;
}

// Falls back to the whole text box when there are no lines or the first has no size. The result
// can still be without size, so callers that measure from it need to check.
Box firstLineBox(const Paragraph& paragraph)
{
    if (paragraph.lines.empty()) {
        return paragraphTextBox(paragraph);
    }
    // Only the first line in reading order is needed: the earliest under the
    // stable order, found without copying every line.
    std::vector<std::size_t> order(paragraph.lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    tolerantStableSort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return lineReadingOrderLess(paragraph.lines[a], paragraph.lines[b]);
    });
    const Box first = lineBox(paragraph.lines[order.front()]);
    return hasSize(first) ? first : paragraphTextBox(paragraph);
}

ParagraphGeometry measureParagraphGeometry(const Paragraph& paragraph)
{
    ParagraphGeometry g;
    g.textBox = paragraphTextBox(paragraph);
    g.lineCount = paragraph.lines.size();
    const std::vector<OcrLine> lines = linesInReadingOrder(paragraph);

    g.firstLineBox = g.textBox;
    g.lastLineBox = g.textBox;
    if (!lines.empty()) {
        if (const Box first = lineBox(lines.front()); hasSize(first)) {
            g.firstLineBox = first;
        }
        if (const Box last = lineBox(lines.back()); hasSize(last)) {
            g.lastLineBox = last;
        }
    }

    g.medianLineHeight = std::max(medianParagraphLineHeight(paragraph), 1.0);

    g.firstLineLeft = hasSize(g.firstLineBox) ? g.firstLineBox.x : g.textBox.x;
    g.continuationLeft = continuationLineLeft(lines, g.firstLineLeft);
    // A clear first-line offset makes the later lines define the edge; a small one is treated as
    // noise and the smaller x wins. At height 20 the threshold is 5.6: a first line at 140 over
    // lines at 100 gives 100, and one at 100 over lines at 130 gives 130.
    g.leftEdge = std::abs(g.firstLineLeft - g.continuationLeft) > std::max(0.28 * g.medianLineHeight, 3.0)
                     ? g.continuationLeft
                     : std::min(g.firstLineLeft, g.continuationLeft);
    return g;
}

// The row tolerance is not transitive: tops 0 and 2 match, 2 and 4 match, but 0 and 4 do not. That
// breaks the ordering std::sort requires, so pair it with a sort that accepts such comparisons.
bool paragraphReadingOrderLess(const Paragraph& a, const Paragraph& b)
{
    const Box boxA = paragraphTextBox(a);
    const Box boxB = paragraphTextBox(b);
    if (std::abs(boxA.y - boxB.y) > 3.0) {
        return boxA.y < boxB.y;
    }
    return boxA.x < boxB.x;
}

std::vector<Paragraph> reconstructParagraphs(std::vector<Paragraph> paragraphs, const RegionSize& region)
{
    // A single paragraph is returned as it came, with its line-break flag unchanged.
    if (paragraphs.size() < 2) {
        return paragraphs;
    }

    // Sort by index over precomputed text boxes, then move the paragraphs
    // once; tops within 3 pixels, or boxes sharing most rows, are one row.
    std::vector<Box> boxes;
    boxes.reserve(paragraphs.size());
    for (const Paragraph& paragraph : paragraphs) {
        boxes.push_back(paragraphTextBox(paragraph));
    }
    std::vector<std::size_t> order(paragraphs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    tolerantStableSort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (std::abs(boxes[a].y - boxes[b].y) > 3.0 && !shareMostRows(boxes[a], boxes[b])) {
            return boxes[a].y < boxes[b].y;
        }
        return boxes[a].x < boxes[b].x;
    });
    std::vector<Paragraph> sorted;
    sorted.reserve(paragraphs.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(paragraphs[index]));
    }

    const RegionMeasures m = measureRegion(sorted, region);

    std::vector<Paragraph> out;
    out.reserve(sorted.size());
    for (Paragraph& p : sorted) {
        const Box b = firstLineBox(p);
        // Without a sized first line there is nothing to score against, so the fragment becomes
        // its own entry.
        if (out.empty() || !hasSize(b)) {
            out.push_back(std::move(p));
            continue;
        }
        // Looking back over several entries lets a fragment find its own column when fragments of
        // another column were sorted in between.
        const std::size_t lookedAt = std::min<std::size_t>(12, out.size());
        std::optional<std::size_t> winner;
        double bestScore = std::numeric_limits<double>::infinity();
        for (std::size_t distance = 0; distance < lookedAt; ++distance) {
            const std::size_t index = out.size() - 1 - distance;
            const std::optional<double> score = candidateScore(out[index], p, b, distance, m);
            // The strict comparison lets the nearer entry win a tie, since the search runs from
            // the newest entry backwards.
            if (score && *score < bestScore) {
                winner = index;
                bestScore = *score;
            }
        }
        if (winner) {
            // The grown entry keeps its place in the output, so the order follows each paragraph's
            // first fragment.
            mergeInto(out[*winner], p);
        } else {
            out.push_back(std::move(p));
        }
    }

    for (Paragraph& paragraph : out) {
        // With fewer than two lines there is no break to judge, so the flag keeps its incoming
        // value.
        if (paragraph.lines.size() < 2) {
            continue;
        }
        if (linesFlow(paragraph, m)) {
            paragraph.preserveLineBreaks = false;
            joinFlowingLines(paragraph);
        } else {
            paragraph.preserveLineBreaks = true;
        }
    }
    return out;
}

} // namespace doc::convert
