#include "doc-convert-core/ocr/seal_edge_reading.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace doc::convert {

namespace {

constexpr double kPastRing = 1.05; // a corner this far out, in the ring's radii, is past it
constexpr double kSure = 0.8;      // least confidence of a reading as the page was

bool isLetterOrFigure(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::size_t lettersAndFigures(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), isLetterOrFigure));
}

} // namespace

bool runsOutOfSeal(const TextRegion& region, const SealRing& seal)
{
    if (!(region.width > 0.0) || !(region.height > 0.0) || !(seal.radiusX > 0.0) || !(seal.radiusY > 0.0)) {
        return false;
    }
    // The region's point nearest the ring's centre.
    const double x = std::clamp(seal.centreX, region.x, region.x + region.width);
    const double y = std::clamp(seal.centreY, region.y, region.y + region.height);
    return ringRadius(seal, x, y) < 1.0 && farthestCorner(seal, region.x, region.y, region.width, region.height) > kPastRing;
}

LineRecognition chooseReadingAcrossSealEdge(LineRecognition painted, LineRecognition unpainted, cv::Size cropSize,
                                            const TextRegion& region, const SealRing& seal)
{
    if (painted.text.empty() || unpainted.code != 0 || unpainted.text.empty() || unpainted.confidence < kSure ||
        unpainted.confidence <= painted.confidence || cropSize.width <= 0) {
        return painted;
    }
    // The seal's number: letters and figures closing the reading, each
    // within the ring, that the painted reading does not hold (print under
    // the stamp, darker than it, is read there too).
    const double middle = region.y + region.height / 2.0;
    std::size_t keep = unpainted.characters.size();
    while (keep > 0) {
        const CtcCharacter& last = unpainted.characters[keep - 1];
        const double x =
            region.x + cropColumnOfStep(cropSize, unpainted.timeSteps, last.step) * region.width / cropSize.width;
        if (last.offset >= unpainted.text.size() || !isLetterOrFigure(unpainted.text[last.offset]) ||
            ringRadius(seal, x, middle) >= 1.0) {
            break;
        }
        --keep;
    }
    if (keep < unpainted.characters.size()) {
        const std::size_t from = unpainted.characters[keep].offset;
        if (painted.text.find(unpainted.text.substr(from)) == std::string::npos) {
            unpainted.text.resize(from);
            while (!unpainted.text.empty() && unpainted.text.back() == ' ') {
                unpainted.text.pop_back();
            }
            while (keep > 0 && unpainted.characters[keep - 1].offset >= unpainted.text.size()) {
                --keep;
            }
            unpainted.characters.resize(keep);
        }
    }
    if (unpainted.text.empty() || lettersAndFigures(unpainted.text) > lettersAndFigures(painted.text)) {
        return painted;
    }
    return unpainted;
}

} // namespace doc::convert
