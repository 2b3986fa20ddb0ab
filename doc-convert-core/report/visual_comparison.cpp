#include "doc-convert-core/report/visual_comparison.h"

#include "doc-convert-core/report/quality_check_helpers.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace doc::convert {

namespace {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

double luminance(double r, double g, double b)
{
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// Reads pixels of a raster, bounds-checked against its pixel data.
class PixelReader {
public:
    explicit PixelReader(const PageImage& image)
        : m_data(pixelData(image)), m_size(pixelDataSize(image)), m_pitch(rowLength(image)),
          m_bpp(static_cast<std::size_t>(bytesPerPixel(image.pixelFormat))), m_format(image.pixelFormat)
    {
    }

    bool read(int x, int y, Rgb& out) const
    {
        if (m_pitch < 1 || m_data == nullptr) {
            return false;
        }
        const std::size_t offset = std::size_t(y) * m_pitch + std::size_t(x) * m_bpp;
        if (offset + m_bpp > m_size) {
            return false;
        }
        const uint8_t* p = m_data + offset;
        switch (m_format) {
        case Gray8:
            out = {p[0], p[0], p[0]};
            break;
        case Bgra32:
            out = {p[2], p[1], p[0]};
            break;
        default:
            out = {p[0], p[1], p[2]};
            break;
        }
        return true;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pitch;
    std::size_t m_bpp;
    int m_format;
};

bool isInk(const Rgb& p)
{
    const double l = luminance(p.r, p.g, p.b);
    const int maxC = std::max({p.r, p.g, p.b});
    const int minC = std::min({p.r, p.g, p.b});
    return l < 135.0 || (l < 235.0 && minC < 210 && maxC - minC >= 46);
}

int normalizedChannel(int value, double level)
{
    const long scaled = std::lround(value * 255.0 / std::max(level, 1.0));
    return static_cast<int>(std::clamp<long>(scaled, 0, 255));
}

Rgb normalized(const Rgb& p, const PaperWhiteEstimate& paper)
{
    if (!paper.valid) {
        return p;
    }
    return {normalizedChannel(p.r, paper.red), normalizedChannel(p.g, paper.green), normalizedChannel(p.b, paper.blue)};
}

struct BilinearAxis {
    int i0 = 0;
    int i1 = 0;
    double f = 0.0;
};

BilinearAxis bilinearAxis(int candidateExtent, int referenceExtent, int position)
{
    const double s = double(candidateExtent) * (position + 0.5) / double(referenceExtent) - 0.5;
    const double floored = std::floor(s);
    BilinearAxis axis;
    axis.i0 = static_cast<int>(std::clamp(floored, 0.0, double(candidateExtent - 1)));
    axis.i1 = std::min(axis.i0 + 1, candidateExtent - 1);
    axis.f = std::clamp(s - floored, 0.0, 1.0);
    return axis;
}

int interpolate(int a, int b, int c, int d, double fx, double fy)
{
    const double value = (a * (1.0 - fx) + b * fx) * (1.0 - fy) + (c * (1.0 - fx) + d * fx) * fy;
    return static_cast<int>(std::min<long>(std::lround(value), 255));
}

bool isValidRaster(const PageImage& image)
{
    return image.width > 0 && image.height > 0 && image.dpiX > 0.0 && image.dpiY > 0.0;
}

int countSet(const std::vector<uint8_t>& mask)
{
    return static_cast<int>(std::count(mask.begin(), mask.end(), uint8_t(1)));
}

} // namespace

int medianLevel(std::vector<int> levels)
{
    if (levels.empty()) {
        return 255;
    }
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    return *middle;
}

PaperWhiteEstimate estimatePaperWhite(const PageImage& image)
{
    PaperWhiteEstimate estimate;
    if (!isValidRaster(image) || bytesPerPixel(image.pixelFormat) == 0) {
        return estimate;
    }
    const int step = std::max(1, static_cast<int>(std::sqrt(double(image.width) * double(image.height) / 12000.0)));
    const PixelReader reader(image);
    std::vector<int> reds;
    std::vector<int> greens;
    std::vector<int> blues;
    for (int y = step / 2; y < image.height; y += step) {
        for (int x = step / 2; x < image.width; x += step) {
            Rgb p;
            if (!reader.read(x, y, p)) {
                continue;
            }
            if (luminance(p.r, p.g, p.b) >= 175.0 && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) <= 55) {
                reds.push_back(p.r);
                greens.push_back(p.g);
                blues.push_back(p.b);
            }
        }
    }
    if (reds.size() >= 32) {
        estimate.red = medianLevel(std::move(reds));
        estimate.green = medianLevel(std::move(greens));
        estimate.blue = medianLevel(std::move(blues));
        estimate.valid = luminance(estimate.red, estimate.green, estimate.blue) >= 175.0;
    }
    return estimate;
}

int largestMaskComponent(const std::vector<uint8_t>& mask, int width, int height)
{
    if (width <= 0 || height <= 0 || mask.empty()) {
        return 0;
    }
    const std::size_t count = std::min(mask.size(), std::size_t(width) * std::size_t(height));
    std::vector<uint8_t> visited(count, 0);
    std::vector<std::size_t> queue;
    int largest = 0;
    for (std::size_t start = 0; start < count; ++start) {
        if (mask[start] == 0 || visited[start] != 0) {
            continue;
        }
        visited[start] = 1;
        queue.assign(1, start);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t i = queue[head];
            const std::size_t x = i % std::size_t(width);
            const auto visit = [&](std::size_t j) {
                if (j < count && mask[j] != 0 && visited[j] == 0) {
                    visited[j] = 1;
                    queue.push_back(j);
                }
            };
            if (x > 0) {
                visit(i - 1);
            }
            if (x + 1 < std::size_t(width)) {
                visit(i + 1);
            }
            if (i >= std::size_t(width)) {
                visit(i - std::size_t(width));
            }
            visit(i + std::size_t(width));
        }
        largest = std::max(largest, static_cast<int>(queue.size()));
    }
    return largest;
}

void clearBorderConnectedForeground(std::vector<uint8_t>& mask, int width, int height)
{
    if (width <= 0 || height <= 0 || mask.size() < std::size_t(width) * std::size_t(height)) {
        return;
    }
    const auto w = std::size_t(width);
    const auto h = std::size_t(height);
    std::deque<std::size_t> queue;
    const auto seed = [&](std::size_t i) {
        if (mask[i] != 0) {
            mask[i] = 0;
            queue.push_back(i);
        }
    };
    for (std::size_t x = 0; x < w; ++x) {
        seed(x);
        seed((h - 1) * w + x);
    }
    for (std::size_t y = 0; y < h; ++y) {
        seed(y * w);
        seed(y * w + w - 1);
    }
    while (!queue.empty()) {
        const std::size_t i = queue.front();
        queue.pop_front();
        const std::size_t x = i % w;
        if (x > 0) {
            seed(i - 1);
        }
        if (x + 1 < w) {
            seed(i + 1);
        }
        if (i >= w) {
            seed(i - w);
        }
        if (i + w < w * h) {
            seed(i + w);
        }
    }
}

std::vector<uint8_t> dilateMask(const std::vector<uint8_t>& mask, int width, int height, int radius)
{
    if (width <= 0 || height <= 0 || mask.size() < std::size_t(width) * std::size_t(height)) {
        return mask;
    }
    const auto w = std::size_t(width);
    const auto h = std::size_t(height);
    const int r = std::max(0, radius);
    // Running counts of set pixels in a sliding window, rows then columns.
    std::vector<uint8_t> horizontal(w * h, 0);
    for (std::size_t y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + y * w;
        int count = 0;
        for (int x = 0; x < std::min(r, width); ++x) {
            count += row[x] != 0;
        }
        for (int x = 0; x < width; ++x) {
            if (x + r < width) {
                count += row[x + r] != 0;
            }
            if (x - r - 1 >= 0) {
                count -= row[x - r - 1] != 0;
            }
            horizontal[y * w + std::size_t(x)] = count > 0;
        }
    }
    std::vector<uint8_t> out(w * h, 0);
    for (std::size_t x = 0; x < w; ++x) {
        int count = 0;
        for (int y = 0; y < std::min(r, height); ++y) {
            count += horizontal[std::size_t(y) * w + x] != 0;
        }
        for (int y = 0; y < height; ++y) {
            if (y + r < height) {
                count += horizontal[std::size_t(y + r) * w + x] != 0;
            }
            if (y - r - 1 >= 0) {
                count -= horizontal[std::size_t(y - r - 1) * w + x] != 0;
            }
            out[std::size_t(y) * w + x] = count > 0;
        }
    }
    return out;
}

PageImageComparison comparePageImages(const PageImage& reference, const PageImage& candidate)
{
    PageImageComparison result;
    result.referenceWidth = reference.width;
    result.referenceHeight = reference.height;
    result.candidateWidth = candidate.width;
    result.candidateHeight = candidate.height;
    if (!isValidRaster(reference) || !isValidRaster(candidate)) {
        result.status = {1, "invalid page image"};
        return result;
    }
    if (bytesPerPixel(reference.pixelFormat) == 0 || bytesPerPixel(candidate.pixelFormat) == 0) {
        result.status = {5, "unsupported pixel format"};
        return result;
    }
    result.normalizedCandidateSize = reference.width != candidate.width || reference.height != candidate.height;
    const Status geometry{1, "image buffer does not match declared geometry"};

    const PaperWhiteEstimate referencePaper = estimatePaperWhite(reference);
    const PaperWhiteEstimate candidatePaper = estimatePaperWhite(candidate);
    const PixelReader referenceReader(reference);
    const PixelReader candidateReader(candidate);
    const int width = reference.width;
    const int height = reference.height;
    const std::size_t pixelCount = std::size_t(width) * std::size_t(height);
    std::vector<uint8_t> differing(pixelCount, 0);
    std::vector<uint8_t> referenceInk(pixelCount, 0);
    std::vector<uint8_t> candidateInk(pixelCount, 0);
    std::vector<BilinearAxis> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        columns[std::size_t(x)] = bilinearAxis(candidate.width, width, x);
    }

    double channelSum = 0.0;
    double luminanceSum = 0.0;
    int64_t differingCount = 0;
    int64_t compared = 0;
    for (int y = 0; y < height; ++y) {
        const BilinearAxis row = bilinearAxis(candidate.height, height, y);
        for (int x = 0; x < width; ++x) {
            Rgb ref;
            if (!referenceReader.read(x, y, ref)) {
                result.status = geometry;
                return result;
            }
            const BilinearAxis& column = columns[std::size_t(x)];
            Rgb a;
            Rgb b;
            Rgb c;
            Rgb d;
            if (!candidateReader.read(column.i0, row.i0, a) || !candidateReader.read(column.i1, row.i0, b) ||
                !candidateReader.read(column.i0, row.i1, c) || !candidateReader.read(column.i1, row.i1, d)) {
                result.status = geometry;
                return result;
            }
            Rgb cand{interpolate(a.r, b.r, c.r, d.r, column.f, row.f), interpolate(a.g, b.g, c.g, d.g, column.f, row.f),
                     interpolate(a.b, b.b, c.b, d.b, column.f, row.f)};
            ref = normalized(ref, referencePaper);
            cand = normalized(cand, candidatePaper);

            const int dr = std::abs(ref.r - cand.r);
            const int dg = std::abs(ref.g - cand.g);
            const int db = std::abs(ref.b - cand.b);
            channelSum += dr + dg + db;
            const double lumaDiff = std::abs(luminance(ref.r, ref.g, ref.b) - luminance(cand.r, cand.g, cand.b));
            luminanceSum += lumaDiff;
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            referenceInk[i] = isInk(ref);
            candidateInk[i] = isInk(cand);
            if (lumaDiff >= 24.0 || (dr + dg + db) / 3.0 >= 28.0) {
                differing[i] = 1;
                ++differingCount;
            }
            ++compared;
        }
    }
    if (compared == 0) {
        result.status = {1, "no pixels compared"};
        return result;
    }
    const double n = double(compared);
    result.comparedPixels = static_cast<int>(compared);
    result.meanAbsoluteChannelError = channelSum / (3.0 * n);
    result.differingPixelRatio = double(differingCount) / n;
    result.channelSimilarity = std::clamp(1.0 - result.meanAbsoluteChannelError / 255.0, 0.0, 1.0);
    result.luminanceSimilarity = std::clamp(1.0 - (luminanceSum / n) / 255.0, 0.0, 1.0);
    result.visualSimilarity = 0.35 * result.channelSimilarity + 0.65 * result.luminanceSimilarity;
    result.maxDiffComponentPixels = largestMaskComponent(differing, width, height);
    result.maxDiffComponentRatio = result.maxDiffComponentPixels / n;

    clearBorderConnectedForeground(referenceInk, width, height);
    clearBorderConnectedForeground(candidateInk, width, height);
    result.referenceForegroundPixels = countSet(referenceInk);
    result.candidateForegroundPixels = countSet(candidateInk);
    const int radius = width < 2400 ? 2 : width < 9600 ? width / 1200 : 7;
    const std::vector<uint8_t> referenceNear = dilateMask(referenceInk, width, height, radius);
    const std::vector<uint8_t> candidateNear = dilateMask(candidateInk, width, height, radius);
    std::vector<uint8_t> foregroundDiff(pixelCount, 0);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const bool miss = referenceInk[i] != 0 && candidateNear[i] == 0;
        const bool extra = candidateInk[i] != 0 && referenceNear[i] == 0;
        result.foregroundMissPixels += miss;
        result.foregroundExtraPixels += extra;
        if (miss || extra) {
            foregroundDiff[i] = 1;
            ++result.foregroundDiffPixels;
        }
    }
    result.foregroundMaxDiffComponentPixels = largestMaskComponent(foregroundDiff, width, height);
    const int referenceInkCount = result.referenceForegroundPixels;
    const int candidateInkCount = result.candidateForegroundPixels;
    if (referenceInkCount > 0) {
        result.foregroundCoverage = 1.0 - double(result.foregroundMissPixels) / referenceInkCount;
    } else {
        result.foregroundCoverage = candidateInkCount == 0 ? 1.0 : 0.0;
    }
    const double inkTotal = std::max(1, referenceInkCount + candidateInkCount);
    result.foregroundMissRatio = double(result.foregroundMissPixels) / std::max(1, referenceInkCount);
    result.foregroundExtraRatio = double(result.foregroundExtraPixels) / std::max(1, candidateInkCount);
    result.foregroundDiffRatio = result.foregroundDiffPixels / inkTotal;
    result.foregroundMaxDiffComponentRatio = result.foregroundMaxDiffComponentPixels / inkTotal;
    return result;
}

VisualGateEvaluation evaluateVisualGate(const PageImageComparison& comparison, const VisualComparisonOptions& options)
{
    VisualGateEvaluation evaluation;
    if (comparison.status.code != 0) {
        evaluation.failures.push_back(comparison.status.message);
        return evaluation;
    }
    const auto below = [](const char* what, double value, double threshold) {
        return std::string(what) + " " + formatFixed4(value) + " is below required " + formatFixed4(threshold);
    };
    const auto above = [](const char* what, double value, double threshold) {
        return std::string(what) + " " + formatFixed4(value) + " is above allowed " + formatFixed4(threshold);
    };
    std::vector<std::string> general;
    if (comparison.visualSimilarity < options.minimumVisualSimilarity) {
        general.push_back(below("visual similarity", comparison.visualSimilarity, options.minimumVisualSimilarity));
    }
    if (comparison.meanAbsoluteChannelError > options.maxMeanAbsoluteChannelError) {
        general.push_back(above("mean absolute channel error", comparison.meanAbsoluteChannelError,
                                options.maxMeanAbsoluteChannelError));
    }
    if (comparison.differingPixelRatio > options.maxDifferingPixelRatio) {
        general.push_back(above("differing pixel ratio", comparison.differingPixelRatio, options.maxDifferingPixelRatio));
    }
    if (comparison.maxDiffComponentRatio > options.maxVisualDiffComponentRatio) {
        general.push_back(above("largest visual diff component ratio", comparison.maxDiffComponentRatio,
                                options.maxVisualDiffComponentRatio));
    }
    const double inkNeeded = std::max(32.0, std::ceil(comparison.comparedPixels * 0.0002));
    const bool inkEvaluable = comparison.referenceForegroundPixels >= inkNeeded ||
                              comparison.candidateForegroundPixels >= inkNeeded;
    if (inkEvaluable && comparison.foregroundMaxDiffComponentRatio > options.maxForegroundDiffComponentRatio) {
        if (comparison.foregroundCoverage < options.minForegroundCoverage) {
            evaluation.failures.push_back(
                below("foreground coverage", comparison.foregroundCoverage, options.minForegroundCoverage));
        }
        if (comparison.foregroundExtraRatio > options.maxForegroundExtraRatio) {
            evaluation.failures.push_back(
                above("foreground extra ratio", comparison.foregroundExtraRatio, options.maxForegroundExtraRatio));
        }
        if (comparison.foregroundDiffRatio > options.maxForegroundDiffRatio) {
            evaluation.failures.push_back(
                above("foreground diff ratio", comparison.foregroundDiffRatio, options.maxForegroundDiffRatio));
        }
        evaluation.failures.push_back(above("largest foreground diff component ratio",
                                            comparison.foregroundMaxDiffComponentRatio,
                                            options.maxForegroundDiffComponentRatio));
    }
    evaluation.failures.insert(evaluation.failures.end(), general.begin(), general.end());
    evaluation.passed = evaluation.failures.empty();
    return evaluation;
}

} // namespace doc::convert
