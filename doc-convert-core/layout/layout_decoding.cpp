/*
 * Converts raw detection rows into labelled page regions and puts them in reading order. Decoding
 * takes two passes: the first filters rows and finds out which coordinate frame the output uses,
 * the second scales, clips and labels the boxes that were kept. Sorting is a separate step that
 * callers run afterwards, since decoding does not number the regions.
 */
#include "doc-convert-core/layout/layout_decoding.h"

#include "doc-convert-core/core/tolerant_sort.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doc::convert {

namespace {

constexpr float kMinimumScore = 0.3f;
constexpr double kModelSide = 800.0;
// Model-pixel boxes may overshoot the input by a pixel.
constexpr double kModelFrameLimit = 801.0;
constexpr double kSameLineTolerance = 8.0;

struct Detection {
    int classIndex = 0;
    float score = 0.0f;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

} // namespace

const char* layoutLabelForClass(int classIndex)
{
    // The position in this table is the class index, so the order matters. The class limit of 24
    // in decodeLayoutDetections() has to match its last index.
    static constexpr std::array<const char*, 25> kLabels{
        "abstract",        "algorithm",     "aside_text",     "chart",      "content",
        "display_formula", "doc_title",     "figure_title",   "footer",     "footer_image",
        "footnote",        "formula_number", "header",        "header_image", "image",
        "inline_formula",  "number",        "paragraph_title", "reference", "reference_content",
        "seal",            "table",         "text",           "vertical_text", "vision_footnote",
    };
    if (classIndex < 0 || classIndex >= static_cast<int>(kLabels.size())) {
        return nullptr;
    }
    return kLabels[static_cast<std::size_t>(classIndex)];
}

std::vector<LayoutRegion> decodeLayoutDetections(const InferenceTensor& output, int pageWidth, int pageHeight)
{
    std::vector<LayoutRegion> regions;
    // Fields 0 to 5 of a row are read below, so shorter rows are refused; this also keeps the row
    // length from being zero in the division.
    if (output.shape.empty() || output.shape.back() < 6 || pageWidth <= 0 || pageHeight <= 0) {
        return regions;
    }
    const auto rowLength = static_cast<std::size_t>(output.shape.back());
    // Leading dimensions are flattened: shape {1, 300, 6} with 1800 floats gives 300 rows. An
    // incomplete last row is dropped.
    const std::size_t rowCount = output.floatData.size() / rowLength;

    std::vector<Detection> detections;
    bool pagePixels = false;
    for (std::size_t i = 0; i < rowCount; ++i) {
        const float* row = output.floatData.data() + i * rowLength;
        // Written as a negation so that a NaN score fails as well.
        if (!(row[1] >= kMinimumScore) || !std::isfinite(row[0])) {
            continue;
        }
        const double classValue = std::round(static_cast<double>(row[0]));
        // Tested while still a double, before the cast to int: 24.4 rounds to 24 and stays, 24.5
        // rounds to 25 and is skipped.
        if (classValue < 0.0 || classValue > 24.0) {
            continue;
        }
        if (!std::isfinite(row[2]) || !std::isfinite(row[3]) || !std::isfinite(row[4]) || !std::isfinite(row[5])) {
            continue;
        }
        Detection detection{static_cast<int>(classValue), row[1], row[2], row[3], row[4], row[5]};
        // One output speaks in one frame: a single box beyond the model input
        // means the model answered in page pixels.
        if (detection.x2 > kModelFrameLimit || detection.y2 > kModelFrameLimit) {
            pagePixels = true;
        }
        detections.push_back(detection);
    }

    const double scaleX = static_cast<double>(static_cast<float>(pageWidth / kModelSide));
    const double scaleY = static_cast<double>(static_cast<float>(pageHeight / kModelSide));
    // Scaling waits for this second pass because the last kept row may still switch the frame for
    // all of them. On a page 1600 wide, model x 100 to 300 becomes 200 to 600.
    for (Detection& d : detections) {
        if (!pagePixels) {
            d.x1 *= scaleX;
            d.x2 *= scaleX;
            d.y1 *= scaleY;
            d.y2 *= scaleY;
        }
        const double x1 = std::clamp(d.x1, 0.0, static_cast<double>(pageWidth));
        const double x2 = std::clamp(d.x2, 0.0, static_cast<double>(pageWidth));
        const double y1 = std::clamp(d.y1, 0.0, static_cast<double>(pageHeight));
        const double y2 = std::clamp(d.y2, 0.0, static_cast<double>(pageHeight));
        const double w = x2 - x1;
        const double h = y2 - y1;
        // Checked after clipping, so a box wholly off the page has shrunk to zero here; swapped
        // corners give a negative size and go too.
        if (w <= 1.0 || h <= 1.0) {
            continue;
        }
        LayoutRegion region;
        // Never null here, as the first pass kept only classes 0 to 24.
        region.type = layoutLabelForClass(d.classIndex);
        region.textRole = textRoleForLayoutLabel(region.type);
        region.bbox = {x1, y1, w, h};
        region.confidence = d.score;
        regions.push_back(std::move(region));
    }
    return regions;
}

void sortLayoutRegionsForReading(std::vector<LayoutRegion>& regions)
{
    // Not transitive: three regions can rank in a cycle, so only a sort that
    // stays within its range whatever the answers may use it.
    tolerantStableSort(regions.begin(), regions.end(), [](const LayoutRegion& a, const LayoutRegion& b) {
        // Example of a cycle, as (x, y): A (20, 0), B (10, 6), C (0, 12). B precedes A and C
        // precedes B by x, yet A precedes C by y.
        const double dy = std::fabs(a.bbox.y - b.bbox.y);
        if (dy > kSameLineTolerance) {
            return a.bbox.y < b.bbox.y;
        }
        return a.bbox.x < b.bbox.x;
    });
    for (std::size_t i = 0; i < regions.size(); ++i) {
        regions[i].readingOrder = static_cast<int>(i);
    }
}

} // namespace doc::convert
