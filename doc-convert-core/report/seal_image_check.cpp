/*
 * Judges the cut-out images of seals by their pixels. checkSealImages picks the seal objects of
 * each page, checkSeal turns the pixel counts of one image into ratios, an ink mode and failure
 * texts, and the report gathers the extremes and the distinct messages. A ratio is worked out only
 * for a complete image.
 */
#include "doc-convert-core/report/seal_image_check.h"

#include "doc-convert-core/report/quality_check_helpers.h"

#include <algorithm>

namespace doc::convert {

namespace {

// A pixel that is read is either transparent or visible. The last three counts are subsets of the
// visible pixels and can overlap: colour (80, 60, 50) has a spread of 30 and is both chromatic and
// dark.
struct PixelCounts {
    uint64_t visible = 0;
    uint64_t transparent = 0;
    uint64_t alphaSum = 0;
    uint64_t chromatic = 0;
    uint64_t darkResidual = 0;
    uint64_t lightResidual = 0;
};

PixelCounts countPixels(const PageImage& image)
{
    PixelCounts counts;
    const int bpp = bytesPerPixel(image.pixelFormat);
    if (bpp == 0) {
        return counts;
    }
    const uint8_t* data = pixelData(image);
    const std::size_t size = pixelDataSize(image);
    const std::size_t pitch = rowLength(image);
    const bool alpha = image.pixelFormat == Rgba32 || image.pixelFormat == Bgra32;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t offset = std::size_t(y) * pitch + std::size_t(x) * std::size_t(bpp);
            // Skips a pixel whose bytes would reach past the end of the data; it enters no count.
            if (offset + std::size_t(bpp) > size) {
                continue;
            }
            const uint8_t* p = data + offset;
            if (alpha) {
                counts.alphaSum += p[3];
                // An alpha of 8 or less counts as transparent, and the colour beneath is ignored.
                if (p[3] <= 8) {
                    ++counts.transparent;
                    continue;
                }
            } else {
                // Formats without alpha count as fully opaque, which gives a mean alpha of 1.
                counts.alphaSum += 255;
            }
            // One grey byte serves as all three channels unless a colour format is handled below.
            int r = p[0];
            int g = p[0];
            int b = p[0];
            if (image.pixelFormat == Rgb24 || image.pixelFormat == Rgba32) {
                g = p[1];
                b = p[2];
            } else if (image.pixelFormat == Bgra32) {
                r = p[2];
                g = p[1];
                b = p[0];
            }
            ++counts.visible;
            const int maxC = std::max({r, g, b});
            const int minC = std::min({r, g, b});
            // The spread between the strongest and weakest channel tells colour from grey. Red
            // (200, 40, 50) has a spread of 160 and is chromatic, (60, 60, 70) is dark, (240, 238,
            // 230) is light, and mid grey 130 is only visible.
            if (maxC >= 45 && maxC - minC >= 24) {
                ++counts.chromatic;
            }
            if (minC < 96 && maxC < 111 && maxC - minC < 36) {
                ++counts.darkResidual;
            }
            if (minC >= 170 && maxC - minC < 25) {
                ++counts.lightResidual;
            }
        }
    }
    return counts;
}

SealImageCheck checkSeal(const VisualObject& object, int pageIndex, int objectIndex)
{
    const PageImage& image = object.image;
    SealImageCheck check;
    check.pageIndex = pageIndex;
    check.objectIndex = objectIndex;
    check.widthPx = image.width;
    check.heightPx = image.height;
    check.hasAlpha = image.pixelFormat == Rgba32 || image.pixelFormat == Bgra32;
    // Stops here because the ratios below need real pixels.
    if (!isCompletePageImage(image)) {
        check.failures.push_back("seal image is missing or invalid");
        return check;
    }
    if (!check.hasAlpha) {
        check.failures.push_back("seal image has no alpha channel");
    }
    const PixelCounts counts = countPixels(image);
    const double pixels = double(image.width) * double(image.height);
    check.opaquePixelRatio = double(counts.visible) / pixels;
    check.transparentPixelRatio = double(counts.transparent) / pixels;
    check.meanAlpha = double(counts.alphaSum) / (255.0 * pixels);
    // Ink ratios relate to the visible pixels, not the whole crop. With 10000 pixels, 2000 visible
    // and 300 chromatic, the opaque ratio is 0.2 and the chromatic one 0.15, which makes the seal
    // chromatic.
    if (counts.visible > 0) {
        const double visible = double(counts.visible);
        check.chromaticInkRatio = double(counts.chromatic) / visible;
        check.darkResidualRatio = double(counts.darkResidual) / visible;
        check.lightBackgroundResidualRatio = double(counts.lightResidual) / visible;
        // Colour is tested first, so a coloured seal with much dark stays chromatic and the dark
        // part is judged as residue. In a neutral seal the dark pixels are the ink itself.
        if (check.chromaticInkRatio >= 0.08) {
            check.inkMode = SealInkChromatic;
        } else if (check.darkResidualRatio >= 0.18) {
            check.inkMode = SealInkNeutral;
        }
    }
    const auto add = [&](const char* message) { appendUniqueMessage(check.failures, message); };
    if (counts.visible == 0) {
        add("seal image has no visible foreground ink");
    }
    // The mask rules need an alpha channel; an image without one already has its own failure. If
    // no pixel was skipped, both ratios add up to 1, so this message and the next go together.
    if (check.hasAlpha && check.opaquePixelRatio > 0.92) {
        add("seal alpha mask keeps almost the whole crop opaque");
    }
    if (check.hasAlpha && check.transparentPixelRatio < 0.08) {
        add("seal transparent background ratio is too low");
    }
    if (counts.visible > 0 && check.inkMode == SealInkNone) {
        add("seal image has no classifiable seal ink");
    }
    if (check.inkMode == SealInkChromatic && check.darkResidualRatio > 0.035) {
        add("seal image contains dark neutral residual pixels");
    }
    if (check.lightBackgroundResidualRatio > 0.08) {
        add("seal image contains opaque paper/background residue");
    }
    return check;
}

} // namespace

SealQualityReport checkSealImages(const DocumentAnalysis& document)
{
    SealQualityReport report;
    for (const PageAnalysis& page : document.pages) {
        for (std::size_t i = 0; i < page.visualObjects.size(); ++i) {
            const VisualObject& object = page.visualObjects[i];
            if (object.kind != VisualSeal) {
                continue;
            }
            ++report.sealCount;
            if (isCompletePageImage(object.image)) {
                ++report.sealImageCount;
            }
            // The index counts the page's visual objects of any kind, so it points into that list
            // and not into the seals.
            SealImageCheck check = checkSeal(object, page.pageIndex, static_cast<int>(i));
            if (check.inkMode == SealInkChromatic) {
                ++report.chromaticSealCount;
            } else if (check.inkMode == SealInkNeutral) {
                ++report.neutralSealCount;
            }
            report.maxOpaquePixelRatio = std::max(report.maxOpaquePixelRatio, check.opaquePixelRatio);
            report.minTransparentPixelRatio = std::min(report.minTransparentPixelRatio, check.transparentPixelRatio);
            report.maxDarkResidualRatio = std::max(report.maxDarkResidualRatio, check.darkResidualRatio);
            report.maxLightBackgroundResidualRatio =
                std::max(report.maxLightBackgroundResidualRatio, check.lightBackgroundResidualRatio);
            if (!check.failures.empty()) {
                ++report.failedSealCount;
                for (const std::string& message : check.failures) {
                    appendUniqueMessage(report.failures, message);
                }
            }
            // Moved last, since the lines above still read the check.
            report.seals.push_back(std::move(check));
        }
    }
    return report;
}

} // namespace doc::convert
