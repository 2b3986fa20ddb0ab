#include "doc-convert-core/converter/visual_objects.h"

#include "doc-convert-core/converter/cut_lines.h"
#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/peripheral_marks.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/table/table_cell_text.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace doc::convert {

namespace {

// Share of a formula's box inside a caption or heading that makes it theirs.
constexpr double kFormulaInside = 0.8;
constexpr double kWeakFormula = 0.6; // the layout's sureness under which a formula may be text

bool isPictureKind(int kind)
{
    return kind >= VisualFigure && kind <= VisualFormulaImage;
}

// Touched by a picture at all: 5 % of the line under it, or its centre inside.
bool isUnderVisual(const Box& line, const std::vector<VisualObject>& objects)
{
    if (!hasSize(line)) {
        return false;
    }
    const double cx = line.x + line.width / 2.0;
    const double cy = line.y + line.height / 2.0;
    return std::any_of(objects.begin(), objects.end(), [&](const VisualObject& object) {
        const Box& o = object.bbox;
        if (!isPictureKind(object.kind) || !hasSize(o)) {
            return false;
        }
        return intersectionArea(line, o) / (line.width * line.height) >= 0.05 ||
               (cx >= o.x && cx <= o.x + o.width && cy >= o.y && cy <= o.y + o.height);
    });
}

int visualKindOf(const std::string& label)
{
    if (label == "seal") {
        return VisualSeal;
    }
    if (label == "display_formula" || label == "inline_formula") {
        return VisualFormulaImage;
    }
    return VisualFigure;
}

// A formula the layout found inside a caption or heading is a piece of its
// text ("Table 2 Test results"): cut out as a picture, its words would be
// lost to a text export, and a caption sets no display formula.
// So is a formula the layout was unsure of inside a region it also found
// text in: a receipt's "Thank you for shopping with us", taken for a display
// formula and for a line of text at once, would be a picture of its words;
// or inside a table, whose cells it covers (a photographed stock list's
// head row, its words set tight in their cells).
bool isPieceOfText(const LayoutRegion& formula, const std::vector<LayoutRegion>& regions)
{
    const double area = areaOf(formula.bbox);
    return area > 0.0 && std::any_of(regions.begin(), regions.end(), [&](const LayoutRegion& region) {
        const TextRole role = textRoleForLayoutLabel(region.type);
        const bool takes = role == TextRole::title || role == TextRole::caption || role == TextRole::section_heading ||
                           (formula.confidence < kWeakFormula && (isTextLabel(region.type) || region.type == "table"));
        return takes && intersectionArea(region.bbox, formula.bbox) >= kFormulaInside * area;
    });
}

// A date written in Chinese ("2026年12月22日") anywhere in the text: no
// formula reads so, and a form's date set apart on its line, wide gaps
// either side, is boxed as one.
bool holdsChineseDate(std::string_view text)
{
    const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool starts = digit(at) && (at == 0 || !digit(at - 1));
        if (starts && chineseDateEnd(text, at) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A heading in two scripts ("發 票 INVOICE", "收据 RECEIPT"): ideographs and
// a word of four letters or more, and nothing else, no figure nor sign, as
// no formula reads.
bool readsAsTwoScriptsHeading(std::string_view text)
{
    constexpr std::size_t kWordLetters = 4;
    std::size_t run = 0;
    std::size_t longest = 0;
    for (const std::string_view c : utf8CharacterViews(text)) {
        const bool letter = c.size() == 1 && std::isalpha(static_cast<unsigned char>(c[0])) != 0;
        if (!letter && c != " " && ideographs(c) == 0) {
            return false;
        }
        run = letter ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest >= kWordLetters && ideographs(text) >= 2;
}

void cleanCell(TableCell& cell, const PageImage& page, const std::vector<VisualObject>& objects)
{
    const std::size_t before = cell.lines.size();
    std::erase_if(cell.lines, [&](const OcrLine& line) {
        return std::any_of(objects.begin(), objects.end(), [&](const VisualObject& object) {
            return isLineCoveredByVisual(object, page, lineBox(line));
        });
    });
    if (cell.lines.size() != before) {
        cell.text = cellTextOf(cell.lines);
        if (cell.text.empty()) {
            cell.confidence *= 0.7;
        }
    }
    bool anyUnderVisual = false;
    for (OcrLine& line : cell.lines) {
        const bool under = isUnderVisual(lineBox(line), objects);
        anyUnderVisual = anyUnderVisual || under;
        std::string color = "000000";
        if (!under) {
            const InkColorEstimate ink = estimateRegionInkColor(page, lineBox(line));
            if (ink.coverage >= 0.2) {
                color = ink.color;
            }
        }
        for (OcrWord& word : line.words) {
            if (under || isChromaticColor(word.style.color)) {
                word.style.color = color;
            }
        }
    }
    if (anyUnderVisual && isChromaticColor(cell.style.color)) {
        cell.style.color = "000000";
    }
}

} // namespace

void readFormulasOfChineseAsText(const PageImage& page, IOcrEngine& ocr, std::vector<LayoutRegion>& regions)
{
    constexpr std::size_t kFewestIdeographs = 4;
    constexpr double kIdeographShare = 0.6; // of the characters read: a line of Chinese, not a formula's signs
    constexpr double kBesideTextShare = 0.4; // the same beside text on its line: fields' dates and figures
    constexpr double kLineGap = 1.0;        // of the line's height: paper that ends the line
    constexpr double kBesideGap = 2.0;      // of the formula's height: text this near on its line shares it
    // Text on the formula's line, as tall as it, next to it.
    const auto besideText = [&](const LayoutRegion& formula) {
        const Box& f = formula.bbox;
        return std::any_of(regions.begin(), regions.end(), [&](const LayoutRegion& other) {
            const Box& o = other.bbox;
            const double down = std::min(f.y + f.height, o.y + o.height) - std::max(f.y, o.y);
            const double gap = std::max(o.x - (f.x + f.width), f.x - (o.x + o.width));
            return isTextLabel(other.type) && down >= 0.5 * std::min(f.height, o.height) &&
                   gap <= kBesideGap * f.height;
        });
    };
    std::vector<std::size_t> candidates;
    std::vector<double> shares;
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const LayoutRegion& region = regions[i];
        if ((region.type != "display_formula" && region.type != "inline_formula") || !hasSize(region.bbox) ||
            isPieceOfText(region, regions)) {
            continue;
        }
        const bool beside = besideText(region);
        if (beside || region.confidence < kWeakFormula) {
            candidates.push_back(i);
            shares.push_back(beside ? kBesideTextShare : kIdeographShare);
            boxes.push_back(region.bbox);
        }
    }
    if (boxes.empty()) {
        return;
    }
    const std::vector<OcrLine> read = readBoxesAsLines(page, ocr, boxes);
    for (std::size_t k = 0; k < read.size(); ++k) {
        const std::vector<std::string_view> readCharacters = utf8CharacterViews(read[k].text);
        const auto characters = static_cast<std::size_t>(
            std::count_if(readCharacters.begin(), readCharacters.end(), [](std::string_view c) { return c != " "; }));
        const std::size_t chinese = ideographs(read[k].text);
        // A field beside others on its line, its label's full-width colon
        // before a long number ("票据号码：0004518827"), is text however few
        // of its characters are ideographs.
        const bool field = shares[k] == kBesideTextShare && read[k].text.find("：") != std::string::npos;
        const bool unsure = regions[candidates[k]].confidence < kWeakFormula;
        if (!holdsChineseDate(read[k].text) && !(unsure && readsAsTwoScriptsHeading(read[k].text)) &&
            (chinese < kFewestIdeographs || (!field && chinese < shares[k] * characters))) {
            continue;
        }
        LayoutRegion& region = regions[candidates[k]];
        region.type = "text";
        region.textRole = textRoleForLayoutLabel(region.type);
        // The line's ink either side, up to a gap of a line's height.
        const cv::Rect box = pixelsOf(page, region.bbox);
        const cv::Mat ink = inkOf(page, cv::Rect(0, box.y, page.width, box.height));
        if (ink.empty()) {
            continue;
        }
        cv::Mat columns;
        cv::reduce(ink, columns, 0, cv::REDUCE_MAX);
        const int gap = std::max(1, static_cast<int>(std::lround(kLineGap * box.height)));
        const auto grown = [&](int from, int step) {
            int edge = from;
            for (int x = from + step, paper = 0; x >= 0 && x < columns.cols && paper <= gap; x += step) {
                if (columns.at<std::uint8_t>(0, x) != 0) {
                    edge = x;
                    paper = 0;
                } else {
                    ++paper;
                }
            }
            return edge;
        };
        const double left = std::min(region.bbox.x, static_cast<double>(grown(box.x, -1)));
        const double right = std::max(region.bbox.x + region.bbox.width, grown(box.x + box.width - 1, 1) + 1.0);
        region.bbox.x = left;
        region.bbox.width = right - left;
    }
}

void extractVisualObjects(const PageImage& page, const std::vector<LayoutRegion>& regions,
                          const AnalyzeOptions& options, PageAnalysis& analysis)
{
    std::vector<VisualObject> objects;
    for (const LayoutRegion& region : regions) {
        if (!isVisualLabel(region.type)) {
            continue;
        }
        const int kind = visualKindOf(region.type);
        if (!(kind == VisualSeal ? options.extractSeals : options.extractVisuals)) {
            continue;
        }
        if (kind == VisualFormulaImage && isPieceOfText(region, regions)) {
            continue;
        }
        const Box crop = visualCropBox(page, region.bbox);
        if (crop.width <= 0.0 || crop.height <= 0.0) {
            continue;
        }
        VisualObject object;
        object.kind = kind;
        object.zOrder = kind == VisualSeal ? 100 : 10;
        object.confidence = region.confidence;
        if (kind == VisualSeal) {
            // A seal without ink gives nothing: a plain crop would paint the
            // paper over the text beneath it.
            SealForeground seal = extractSealForeground(page, crop);
            if (!isCompletePageImage(seal.image) || seal.width <= 0.0 || seal.height <= 0.0) {
                continue;
            }
            object.bbox = {seal.x, seal.y, seal.width, seal.height};
            object.image = std::move(seal.image);
            object.confidence = std::min(seal.confidence, region.confidence);
        } else {
            object.bbox = crop;
            object.image = cropPageImage(page, crop, "#visual").image;
            if (!isCompletePageImage(object.image)) {
                continue;
            }
        }
        objects.push_back(std::move(object));
    }
    if (options.extractVisuals) {
        for (const LayoutRegion& region : regions) {
            if (isPeripheralAsideText(region, page, regions)) {
                appendMarkVisual(objects, page, region.bbox, std::max(region.confidence, 0.45),
                                 "#peripheral_text_visual");
            }
        }
    }
    analysis.visualObjects = std::move(objects);
}

void cleanTableCellsUnderVisuals(const PageImage& page, PageAnalysis& analysis)
{
    if (analysis.tables.empty() || analysis.visualObjects.empty()) {
        return;
    }
    for (RecognizedTable& table : analysis.tables) {
        for (TableCell& cell : table.cells) {
            if (!cell.lines.empty()) {
                cleanCell(cell, page, analysis.visualObjects);
            }
        }
    }
}

} // namespace doc::convert
