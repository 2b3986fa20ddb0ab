#include "doc-convert-core/ocr/seal_edge_reading.h"

#include "doc-convert-core/ocr/printed_labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace doc::convert {

namespace {

constexpr double kPastRing = 1.05; // a corner this far out, in the ring's radii, is past it
constexpr double kSure = 0.8;      // least confidence of a reading as the page was
constexpr int kLighter = 40;       // a stamp's darkest ink over print's, in levels
constexpr std::size_t kLeastNumber = 4; // letters and figures of a seal's number, at least

bool isLetterOrFigure(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::size_t lettersAndFigures(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isLetterOrFigure));
}

// How dark the darkest ink of a band of the page is: the level a twentieth
// of its pixels' darkest channel lies under. 255 for an empty band.
int inkOfBand(const cv::Mat& rgb, int x0, int x1, int y0, int y1)
{
    x0 = std::clamp(x0, 0, rgb.cols);
    x1 = std::clamp(x1, 0, rgb.cols);
    y0 = std::clamp(y0, 0, rgb.rows);
    y1 = std::clamp(y1, 0, rgb.rows);
    std::vector<uint8_t> levels;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * x0;
        for (int x = x0; x < x1; ++x, p += 3) {
            levels.push_back(std::min({p[0], p[1], p[2]}));
        }
    }
    if (levels.empty()) {
        return 255;
    }
    const auto at = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 20);
    std::nth_element(levels.begin(), at, levels.end());
    return *at;
}

// Where a character of a reading (its crop `cropSize` pixels, cut from
// `region`) stands along the page.
double pageColumn(const LineRecognition& line, cv::Size cropSize, const TextRegion& region, const CtcCharacter& c)
{
    return region.x + cropColumnOfStep(cropSize, line, c.step) * region.width / cropSize.width;
}

// The first of the letters and figures closing a reading that all stand
// within the seal's ring on the line's middle: the seal's number, when
// there is one. The characters' count when none does.
std::size_t numberWithinRing(const LineRecognition& line, cv::Size cropSize, const TextRegion& region,
                             const SealRing& seal)
{
    const double middle = region.y + region.height / 2.0;
    std::size_t first = line.characters.size();
    while (first > 0) {
        const CtcCharacter& c = line.characters[first - 1];
        if (c.offset >= line.text.size() || !isLetterOrFigure(line.text[c.offset]) ||
            ringRadius(seal, pageColumn(line, cropSize, region, c), middle) >= 1.0) {
            break;
        }
        --first;
    }
    return first;
}

// The reading up to its character `end`, without the spaces before it.
void cutReadingAt(LineRecognition& line, std::size_t end)
{
    line.text.resize(line.characters[end].offset);
    while (!line.text.empty() && line.text.back() == ' ') {
        line.text.pop_back();
    }
    while (end > 0 && line.characters[end - 1].offset >= line.text.size()) {
        --end;
    }
    line.characters.resize(end);
}

} // namespace

bool endsInLettersAfterOthers(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') {
        --end;
    }
    std::size_t start = end;
    while (start > 0 && isLetterOrFigure(text[start - 1])) {
        --start;
    }
    return end - start >= kLeastNumber && start > 0;
}

void dropGreySealNumber(const cv::Mat& rgb, cv::Size cropSize, const TextRegion& region, const SealRing& seal,
                        LineRecognition& line)
{
    if (rgb.empty() || rgb.type() != CV_8UC3 || cropSize.width <= 0 || line.characters.empty()) {
        return;
    }
    const std::size_t keep = numberWithinRing(line, cropSize, region, seal);
    if (keep == 0 || line.characters.size() - keep < kLeastNumber) {
        return;
    }
    // The run starts halfway between its first character and the one before.
    const double first = pageColumn(line, cropSize, region, line.characters[keep]);
    const double before = pageColumn(line, cropSize, region, line.characters[keep - 1]);
    const int split = static_cast<int>(std::lround((before + first) / 2.0));
    const int y0 = static_cast<int>(std::floor(region.y));
    const int y1 = static_cast<int>(std::ceil(region.y + region.height));
    const int label = inkOfBand(rgb, static_cast<int>(std::floor(region.x)), split, y0, y1);
    const int number = inkOfBand(rgb, split, static_cast<int>(std::ceil(region.x + region.width)), y0, y1);
    if (number - label >= kLighter) {
        cutReadingAt(line, keep);
    }
}

bool runsOutOfSeal(const TextRegion& region, const SealRing& seal)
{
    if (!(region.width > 0.0) || !(region.height > 0.0) || !(seal.radiusX > 0.0) || !(seal.radiusY > 0.0)) {
        return false;
    }
    // The region's point nearest the ring's centre.
    const double x = std::clamp(seal.centreX, region.x, region.x + region.width);
    const double y = std::clamp(seal.centreY, region.y, region.y + region.height);
    return ringRadius(seal, x, y) < 1.0 &&
           farthestCorner(seal, region.x, region.y, region.width, region.height) > kPastRing;
}

LineRecognition chooseReadingAcrossSealEdge(LineRecognition painted, LineRecognition unpainted, cv::Size cropSize,
                                            const TextRegion& region, const SealRing& seal)
{
    if (painted.text.empty() || unpainted.code != 0 || unpainted.text.empty() || unpainted.confidence < kSure ||
        unpainted.confidence <= painted.confidence || cropSize.width <= 0) {
        return painted;
    }
    // The seal's number, when the painted reading does not hold it (print
    // under the stamp, darker than it, is read there too).
    const std::size_t keep = numberWithinRing(unpainted, cropSize, region, seal);
    if (keep < unpainted.characters.size() &&
        painted.text.find(unpainted.text.substr(unpainted.characters[keep].offset)) == std::string::npos) {
        cutReadingAt(unpainted, keep);
    }
    if (unpainted.text.empty() || lettersAndFigures(unpainted.text) > lettersAndFigures(painted.text)) {
        return painted;
    }
    return unpainted;
}

bool stopsAtSeal(const Box& line, const SealRing& seal)
{
    if (!(line.width > 0.0) || !(line.height > 0.0) || !(seal.radiusX > 0.0) || !(seal.radiusY > 0.0)) {
        return false;
    }
    const double middle = line.y + line.height / 2.0;
    const double end = line.x + line.width;
    return ringRadius(seal, line.x, middle) > 1.0 &&
           ringRadius(seal, std::clamp(seal.centreX, end, end + line.height), middle) <= 1.0;
}

void mendSealLabels(std::vector<OcrLine>& lines, const std::function<const std::vector<SealRing>&()>& rings)
{
    for (OcrLine& line : lines) {
        std::string mended = line.text;
        if (!mendSealLabel(mended, false)) {
            if (!mendSealLabel(mended, true)) {
                continue;
            }
            const std::vector<SealRing>& seals = rings();
            const Box box{line.x, line.y, line.width, line.height};
            if (std::none_of(seals.begin(), seals.end(), [&](const SealRing& seal) { return stopsAtSeal(box, seal); })) {
                continue;
            }
        }
        line.text = std::move(mended);
        line.words.assign(1, {line.text, line.x, line.y, line.width, line.height, line.quad, line.confidence});
    }
}

} // namespace doc::convert
