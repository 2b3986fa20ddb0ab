/*
 * Finds the text on a page: the image is shrunk, normalised and padded into a tensor, the model
 * turns it into a probability map, and the map's blobs become scored quadrilaterals in source
 * pixels. detect() drives this and needs an earlier successful initialize(). TextDetectionInput
 * carries the source, resized and padded sizes from preparation to decoding, which uses them to
 * undo the scaling and leave the padding out. Decoding then sorts the regions, optionally marks
 * characters stacked in a column, and joins the pieces of a line, in that order. Detectors in one
 * process share a gate that limits how much tensor area is in flight.
 */
#include "doc-convert-core/ocr/core_onnx_text_detector.h"

#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <condition_variable>
#include <mutex>

namespace doc::convert {

namespace {

// The side limits in textDetectionLimitSide (736, 960, 1216) are multiples of this too, so a page
// scaled down to its limit gets no padding along its longest side.
constexpr int kSizeMultiple = 32;
// Bounding both sides keeps height times width at or below 100 million, so the product in
// probabilityMapSize cannot overflow.
constexpr int kMaxMapSide = 10000;
// Both tables are in red, green, blue order and apply to channel values already divided by 255.
constexpr float kMean[3] = {0.485f, 0.456f, 0.406f};
constexpr float kStd[3] = {0.229f, 0.224f, 0.225f};
// Multiplied by a box's area over its perimeter, this gives the distance each side is moved
// outwards in decodeTextRegions.
constexpr double kExpansionRatio = 1.5;

// A detection's input and activations grow with its input tensor's area: a
// whole page's hold a hundred-odd megabytes while it runs, a line's region
// a sixth of that or less. Detections running at once, of the pages
// recognised side by side and of the regions each reads in parallel, share
// a budget of one page's tensor, so the memory of an export does not grow
// with the pages and regions it has in flight. Turns are given in the order
// asked: a page waits for the regions before it, and regions asked for after
// a page wait for it. A page larger than the budget runs alone.
constexpr long long kDetectionBudget = 768LL * 960;

// A scoped share of the budget: the constructor blocks until the share is granted and the
// destructor gives it back, so early returns and exceptions release it as well.
class DetectionTurn {
public:
    // Clamping to the budget is what lets an oversized page in at all: it asks for the whole
    // budget and so waits until nothing else is in use. Unclamped, its wait condition could never
    // become true.
    explicit DetectionTurn(long long area)
        : m_area(std::clamp(area, 1LL, kDetectionBudget))
    {
        Gate& gate = gateOf();
        std::unique_lock<std::mutex> lock(gate.mutex);
        const unsigned long long ticket = gate.nextTicket++;
        // Both conditions matter. The ticket test stops a small request from overtaking a large
        // one that waits for room, and the area test keeps the total within the budget. Two
        // tensors of 736x544 (400384 each) do not fit together in 737280, so the second waits.
        gate.changed.wait(lock, [&] { return gate.serving == ticket && gate.used + m_area <= kDetectionBudget; });
        gate.used += m_area;
        ++gate.serving;
        lock.unlock();
        // The next in line may fit beside this one.
        gate.changed.notify_all();
    }
    ~DetectionTurn()
    {
        Gate& gate = gateOf();
        {
            const std::lock_guard<std::mutex> lock(gate.mutex);
            gate.used -= m_area;
        }
        // All waiters are woken because only the holder of the next ticket can go on; waking a
        // single arbitrary thread could pick another one, which would go back to sleep and leave
        // the right one waiting.
        gate.changed.notify_all();
    }
    DetectionTurn(const DetectionTurn&) = delete;
    DetectionTurn& operator=(const DetectionTurn&) = delete;

private:
    // Guarded by the mutex: used is the sum of the areas of the turns now held, and serving is the
    // ticket to be admitted next, not the number of turns running.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        long long used = 0;
        unsigned long long nextTicket = 0;
        unsigned long long serving = 0;
    };
    // The function-local static gives one gate for the whole process, built on first use, with
    // thread-safe construction guaranteed by the language.
    static Gate& gateOf()
    {
        static Gate gate;
        return gate;
    }

    const long long m_area;
};

std::string sizeDetail(const PageImage& page)
{
    return "size=" + std::to_string(page.width) + "x" + std::to_string(page.height);
}

int roundUpToMultiple(int value, int multiple)
{
    // Meant for positive values: 679 with a multiple of 32 gives 704, while 704 stays 704.
    return (value + multiple - 1) / multiple * multiple;
}

// Height and width of a usable probability map, or false.
bool probabilityMapSize(const InferenceTensorView& map, int* height, int* width)
{
    if (map.floats() == nullptr || map.shape.size() < 2) {
        return false;
    }
    // The last two dimensions are taken as height and width, so leading batch or channel
    // dimensions are accepted; only the first height times width values are read later.
    const int64_t h = map.shape[map.shape.size() - 2];
    const int64_t w = map.shape[map.shape.size() - 1];
    if (h < 1 || h > kMaxMapSide || w < 1 || w > kMaxMapSide) {
        return false;
    }
    // The shape alone is not enough: the buffer must really hold a full plane, as decoding reads
    // that many values through a raw pointer.
    if (map.elementCount < static_cast<std::size_t>(h * w)) {
        return false;
    }
    *height = static_cast<int>(h);
    *width = static_cast<int>(w);
    return true;
}

double centreY(const TextRegion& region)
{
    return region.y + region.height / 2.0;
}

// Orders the corners of a rotated rectangle; the first corner wins a tie.
std::array<cv::Point2f, 4> orderCorners(const cv::Point2f (&points)[4])
{
    // The smallest x + y is the top left and the largest the bottom right; the largest x - y is
    // the top right and the smallest the bottom left. For (10,10), (50,12), (49,30), (9,28) the
    // sums are 20, 62, 79, 37 and the differences 0, 38, 19, -19, which gives the points in the
    // order listed.
    int topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    for (int i = 1; i < 4; ++i) {
        const float sum = points[i].x + points[i].y;
        const float diff = points[i].x - points[i].y;
        if (sum < points[topLeft].x + points[topLeft].y) {
            topLeft = i;
        }
        if (diff > points[topRight].x - points[topRight].y) {
            topRight = i;
        }
        if (sum > points[bottomRight].x + points[bottomRight].y) {
            bottomRight = i;
        }
        if (diff < points[bottomLeft].x - points[bottomLeft].y) {
            bottomLeft = i;
        }
    }
    return {points[topLeft], points[topRight], points[bottomRight], points[bottomLeft]};
}

// Mean probability under the filled contour, within the contour's bounding rectangle.
double contourScore(const cv::Mat& probability, const std::vector<cv::Point>& contour)
{
    // The intersection with the map keeps the submatrix taken below within bounds.
    const cv::Rect bounds = cv::boundingRect(contour) & cv::Rect(0, 0, probability.cols, probability.rows);
    if (bounds.empty()) {
        return 0.0;
    }
    cv::Mat mask = cv::Mat::zeros(bounds.size(), CV_8UC1);
    std::vector<cv::Point> shifted;
    shifted.reserve(contour.size());
    for (const cv::Point& p : contour) {
        // The mask is only as large as the bounding rectangle, so the points have to be moved to
        // its origin before filling.
        shifted.emplace_back(p.x - bounds.x, p.y - bounds.y);
    }
    const std::vector<std::vector<cv::Point>> polygons{shifted};
    cv::fillPoly(mask, polygons, cv::Scalar(255), cv::LINE_8, 0);
    return static_cast<double>(static_cast<float>(cv::mean(probability(bounds), mask)[0]));
}

// Expects reading order, because each region is compared only with the last one kept. Pieces of
// one line that are not adjacent in the list are not joined.
std::vector<TextRegion> joinLineNeighbours(std::vector<TextRegion> ordered)
{
    std::vector<TextRegion> joined;
    joined.reserve(ordered.size());
    for (TextRegion& current : ordered) {
        // A character of a label printed down a column is no piece of the
        // line beside it ("购" of "购买方" and "名称：…" read as "购名称：…").
        if (joined.empty() || current.glyphStack >= 0 || joined.back().glyphStack >= 0) {
            joined.push_back(std::move(current));
            continue;
        }
        TextRegion& last = joined.back();
        const double hMin = std::min(last.height, current.height);
        const double hMax = std::max(last.height, current.height);
        const double dy = std::abs(centreY(last) - centreY(current));
        const double gap = current.x - (last.x + last.width);
        // Nor is a whole such column the detector found as one piece, taller
        // than wide and over twice the line's height.
        const TextRegion& taller = last.height > current.height ? last : current;
        // The tall shape is required as well as the height ratio, so a large wide heading beside
        // small text is not taken for a column.
        const bool column = taller.height > taller.width && hMax > 2.0 * hMin;
        // The limits grow with the text but have a floor for small print. With both heights at 20,
        // the centres may differ by 13, the gap may reach 35, and the boxes may overlap by 8.
        if (!column && dy <= std::max(6.0, 0.65 * hMin) && gap <= std::max(12.0, 1.75 * hMin) && gap >= -0.4 * hMax) {
            // All four edges are worked out before last is changed, since the right and bottom
            // edges still need its old position. The next piece is then measured against the grown
            // box, so a line of many pieces builds up step by step.
            const double left = std::min(last.x, current.x);
            const double top = std::min(last.y, current.y);
            const double right = std::max(last.x + last.width, current.x + current.width);
            const double bottom = std::max(last.y + last.height, current.y + current.height);
            last.x = left;
            last.y = top;
            last.width = right - left;
            last.height = bottom - top;
            // The joined region gets an upright box as its quad; the slant of the separate pieces
            // is not kept.
            last.quad = boxCorners(left, top, last.width, last.height);
            // A joined line is rated no higher than its weakest piece.
            last.score = std::min(last.score, current.score);
        } else {
            joined.push_back(std::move(current));
        }
    }
    return joined;
}

bool glyphSized(const TextRegion& region)
{
    const double ratio = region.width / std::max(1.0, region.height);
    return ratio >= 0.6 && ratio <= 1.6;
}

// A character, or characters of one column the detector ran together
// where they are set close ("购买" of "购买方信息").
bool columnPiece(const TextRegion& region)
{
    const double ratio = region.width / std::max(1.0, region.height);
    // The lower bound admits a box up to four times as tall as it is wide, such as 20x80; the
    // range includes everything glyphSized accepts.
    return ratio >= 0.25 && ratio <= 1.6;
}

double centreX(const TextRegion& region)
{
    return region.x + region.width / 2.0;
}

bool acrossColumn(const TextRegion& region, double left, double right)
{
    // Strict comparisons: a region that merely touches the column's edge is not across it.
    return region.x < right && region.x + region.width > left;
}

} // namespace

// Works in three passes: link each piece to the nearest one below, drop links with other text in
// between, then follow the remaining chains and number those that look like a label. Regions are
// neither moved nor removed; pieces of one accepted chain get the same glyphStack, and regions
// outside such chains keep the value they had.
void markGlyphStacks(std::vector<TextRegion>& regions)
{
    constexpr double kColumnSliver = 0.7;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t n = regions.size();
    // The nearest piece of like width under each piece, on its centre line;
    // the characters' size is the column's width.
    std::vector<std::size_t> below(n, kNone);
    std::vector<bool> hasAbove(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const TextRegion& a = regions[i];
        if (!columnPiece(a)) {
            continue;
        }
        for (std::size_t j = 0; j < n; ++j) {
            const TextRegion& b = regions[j];
            // At least one of the pair must have the shape of a single character; two elongated
            // pieces are not linked directly.
            if (j == i || !columnPiece(b) || (!glyphSized(a) && !glyphSized(b))) {
                continue;
            }
            const double size = std::max(a.width, b.width);
            const double gap = b.y - (a.y + a.height);
            // Two characters spread down a tall box ("备注") stand further
            // apart than a column's characters do.
            const double apart = glyphSized(a) && glyphSized(b) ? 3.0 : 2.0;
            // For widths of 20 and 24 the size is 24: the widths pass (24 is at most 28), the
            // centres may lie 7.2 apart, and the gap may run from -9.6 to 72, or to 48 if one
            // piece is elongated.
            if (size > 1.4 * std::min(a.width, b.width) || std::abs(centreX(a) - centreX(b)) > 0.3 * size ||
                gap < -0.4 * size || gap > apart * size) {
                continue;
            }
            if (below[i] == kNone || b.y < regions[below[i]].y) {
                below[i] = j;
            }
        }
    }
    // Links with anything else in the column between them are no links; a
    // sliver narrower than the characters (a stroke's piece the detector
    // boxed on its own) is none of the column's text.
    for (std::size_t i = 0; i < n; ++i) {
        if (below[i] == kNone) {
            continue;
        }
        const TextRegion& a = regions[i];
        const TextRegion& b = regions[below[i]];
        const double top = a.y + a.height;
        const double sliver = kColumnSliver * std::min(a.width, b.width);
        for (std::size_t k = 0; k < n; ++k) {
            const double centre = regions[k].y + regions[k].height / 2.0;
            // Text counts as between when its centre lies below the upper piece's foot and above
            // the lower piece's top. With pieces 20 wide, anything narrower than 14 is ignored.
            // Overlapping pieces leave no such space, so their link stays.
            if (k != i && k != below[i] && centre > top && centre < b.y && regions[k].width >= sliver &&
                acrossColumn(regions[k], a.x, a.x + a.width)) {
                below[i] = kNone;
                break;
            }
        }
        if (below[i] != kNone) {
            // Set only after the pruning of this link, so that a dropped link does not keep the
            // lower piece from starting a chain of its own.
            hasAbove[below[i]] = true;
        }
    }
    int next = 0;
    for (std::size_t top = 0; top < n; ++top) {
        // A chain is entered only at its top piece; starting in the middle would judge a part of
        // the column on its own.
        if (below[top] == kNone || hasAbove[top] || regions[top].glyphStack >= 0) {
            continue;
        }
        std::vector<std::size_t> chain{top};
        // Links lead downwards: a piece is at least 0.625 of its width high, while the overlap
        // allowed is at most 0.56 of that width. The size check is a second guard against an
        // endless walk.
        while (below[chain.back()] != kNone && chain.size() <= n) {
            chain.push_back(below[chain.back()]);
        }
        // A label's characters are spread evenly: the gaps between its
        // pieces are alike, or, where the detector grew a character's box
        // over a stroke's piece at one end, the steps from top to top or
        // from foot to foot. And a table's column of one-character cells
        // has its heading just above its first row.
        double least = 1e300;
        // Starting from 0 means that when all pieces overlap, the spread is measured from a gap of
        // 0, and reach below is never less than the character size.
        double most = 0.0;
        double size = 0.0;
        // Each pair holds the least and the greatest step, first from top to top, then from foot
        // to foot.
        std::array<std::pair<double, double>, 2> steps{{{1e300, 0.0}, {1e300, 0.0}}};
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const TextRegion& upper = regions[chain[k]];
            const TextRegion& lower = regions[chain[k + 1]];
            const double gap = lower.y - (upper.y + upper.height);
            least = std::min(least, gap);
            most = std::max(most, gap);
            const double tops = lower.y - upper.y;
            const double feet = lower.y + lower.height - (upper.y + upper.height);
            steps[0] = {std::min(steps[0].first, tops), std::max(steps[0].second, tops)};
            steps[1] = {std::min(steps[1].first, feet), std::max(steps[1].second, feet)};
        }
        for (const std::size_t k : chain) {
            size += regions[k].width / static_cast<double>(chain.size());
        }
        // The heading is a short text set over the column, not a line of the
        // page that runs over it.
        const TextRegion& first = regions[top];
        const double reach = most + size;
        // With the first piece at y = 100 and 20 wide, size 20 and a widest gap of 10, a heading
        // must end between y = 70 and 102, be at most 80 wide, and have its centre within 20 of
        // the column's. One match rejects the whole chain.
        const bool headed = std::any_of(regions.begin(), regions.end(), [&](const TextRegion& other) {
            const double bottom = other.y + other.height;
            return &other != &first && bottom <= first.y + 0.1 * size && bottom >= first.y - reach &&
                   other.width <= 4.0 * first.width && std::abs(centreX(other) - centreX(first)) <= first.width;
        });
        // Any one of the three measures is enough. With size 20, gaps of 10 and 18 pass because
        // they differ by 8, within the 10 allowed. A chain of two pieces has a single step and so
        // counts as even; only the heading test can reject it.
        const bool even = most - least <= 0.5 * size || steps[0].second - steps[0].first <= 0.5 * size ||
                          steps[1].second - steps[1].first <= 0.5 * size;
        if (!even || headed) {
            continue;
        }
        for (const std::size_t k : chain) {
            // joinLineNeighbours leaves regions with a number of 0 or more unjoined, on both
            // sides.
            regions[k].glyphStack = next;
        }
        ++next;
    }
}

struct CoreOnnxTextDetector::Impl {
    OnnxInferenceEngine engine;
    bool ready = false;
};

CoreOnnxTextDetector::CoreOnnxTextDetector()
    : m_impl(std::make_unique<Impl>())
{
}

CoreOnnxTextDetector::~CoreOnnxTextDetector() = default;

Status CoreOnnxTextDetector::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    PerfStage stage("ocr_text_detector.initialize");
    // Cleared first, so that a failed second initialisation leaves the detector not ready even if
    // the first one succeeded.
    m_impl->ready = false;
    try {
        const ModelLocation location = locator.locate(ModelKind::ocr_detection);
        if (!location.available) {
            return {1, "OCR detection model is unavailable"};
        }
        Status status = m_impl->engine.initialize(location.modelPath, options);
        m_impl->ready = status.code == 0;
        return status;
    } catch (const std::exception& error) {
        return {4, std::string("OCR text detector initialization exception: ") + error.what()};
    } catch (...) {
        return {4, "OCR text detector initialization raised an unknown exception"};
    }
}

bool CoreOnnxTextDetector::isReady() const
{
    return m_impl->ready && m_impl->engine.isLoaded();
}

Status CoreOnnxTextDetector::detect(const PageImage& page, std::vector<TextRegion>* regions,
                                    const TextDetectionOptions& options) const
{
    PerfStage stage("ocr_text_detector.detect", sizeDetail(page));
    if (regions == nullptr) {
        return {1, "text region output is null"};
    }
    // The output is emptied before the remaining checks and filled only on success, so a failed
    // call leaves no regions from an earlier page.
    regions->clear();
    if (!isReady()) {
        return {3, "OCR text detector is not initialized"};
    }
    if (!isUsableForConversion(page)) {
        return {1, "invalid page image"};
    }

    try {
        const TextDetectionSize size = textDetectionSize(page);
        // Taken before the input is built, since those values already count towards the memory
        // being limited, and held through inference and decoding. That is why the size is worked
        // out from the page's dimensions alone.
        const DetectionTurn turn(static_cast<long long>(size.paddedWidth) * size.paddedHeight);
        TextDetectionInput input;
        {
            PerfStage prepareStage("ocr_text_detector.prepare_input");
            input = prepareTextDetectionInput(page);
            prepareStage.setDetail("tensor=" + std::to_string(input.paddedWidth) + "x" +
                                   std::to_string(input.paddedHeight));
        }
        if (input.values.empty()) {
            return {1, "failed to prepare OCR detection input"};
        }
        // Lets the caller get coordinates in another pixel space than this raster's: for a raster
        // 1000 wide with a sourceWidth of 2000, the regions' x values come out doubled. Both sides
        // must be given, and this must come before decoding, which reads them.
        if (options.sourceWidth > 0 && options.sourceHeight > 0) {
            input.sourceWidth = options.sourceWidth;
            input.sourceHeight = options.sourceHeight;
        }
        std::vector<InferenceTensor> inputs(1);
        InferenceTensor& tensor = inputs.front();
        tensor.name = "x";
        tensor.elementType = TensorElementType::Float32;
        // Batch, channels, height, width: height comes before width, matching the planes written
        // row by row in prepareTextDetectionInput.
        tensor.shape = {1, 3, input.paddedHeight, input.paddedWidth};
        // After the move only the sizes in input are still used; decoding does not read its
        // values.
        tensor.floatData = std::move(input.values);
        // The map is decoded where the runtime left it.
        std::vector<TextRegion> found;
        Status mapStatus;
        std::optional<PerfStage> inferStage(std::in_place, "ocr_text_detector.infer");
        // The callback returns nothing, so its results leave through found and mapStatus, both
        // declared outside it.
        const Status runStatus = m_impl->engine.runInPlace(inputs, [&](const std::vector<InferenceTensorView>& outputs) {
            // Ends the inference timing before decoding starts. The second reset after the call
            // covers a run that ends without reaching the callback, and does nothing otherwise.
            inferStage.reset();
            int mapHeight = 0;
            int mapWidth = 0;
            if (outputs.empty()) {
                mapStatus = {4, "OCR detection model produced no outputs"};
            } else if (!probabilityMapSize(outputs.front(), &mapHeight, &mapWidth)) {
                mapStatus = {4, "OCR detection model produced an invalid probability map"};
            } else {
                PerfStage decodeStage("ocr_text_detector.decode");
                found = decodeTextRegions(outputs.front(), input, options);
            }
        });
        inferStage.reset();
        inputs.clear();
        // A failed run is reported first, because mapStatus says nothing unless the callback ran.
        if (runStatus.code != 0) {
            return runStatus;
        }
        if (mapStatus.code != 0) {
            return mapStatus;
        }
        // Counted before the move, after which the size of found can no longer be relied on.
        const std::size_t count = found.size();
        *regions = std::move(found);
        stage.setDetail(sizeDetail(page) + " regions=" + std::to_string(count));
        return {};
    } catch (const std::exception& error) {
        regions->clear();
        return {4, std::string("OCR text detection exception: ") + error.what()};
    } catch (...) {
        regions->clear();
        return {4, "OCR text detection raised an unknown exception"};
    }
}

// A resolution below 300, including an unset 0, falls to the smallest limit.
int textDetectionLimitSide(double dpi)
{
    if (dpi >= 600.0) {
        return 1216;
    }
    if (dpi >= 300.0) {
        return 960;
    }
    return 736;
}

TextDetectionSize textDetectionSize(const PageImage& page)
{
    TextDetectionSize size;
    if (page.width <= 0 || page.height <= 0) {
        return size;
    }
    const int limit = textDetectionLimitSide(std::max(page.dpiX, page.dpiY));
    size.resizedWidth = page.width;
    size.resizedHeight = page.height;
    const int longest = std::max(page.width, page.height);
    if (longest > limit) {
        // Pages are only ever shrunk. At 300 dpi a page of 2480x3508 has a limit of 960, so it
        // becomes 679x960 and is padded to 704x960. The floor of 1 keeps a very thin page from
        // losing a side altogether.
        const double scale = static_cast<double>(limit) / static_cast<double>(longest);
        size.resizedWidth = std::max(1, static_cast<int>(std::round(page.width * scale)));
        size.resizedHeight = std::max(1, static_cast<int>(std::round(page.height * scale)));
    }
    size.paddedWidth = roundUpToMultiple(size.resizedWidth, kSizeMultiple);
    size.paddedHeight = roundUpToMultiple(size.resizedHeight, kSizeMultiple);
    return size;
}

// Failure is signalled by empty values, which detect() tests for.
TextDetectionInput prepareTextDetectionInput(const PageImage& page)
{
    TextDetectionInput input;
    if (page.width <= 0 || page.height <= 0) {
        return input;
    }
    const TextDetectionSize size = textDetectionSize(page);
    const int resizedWidth = size.resizedWidth;
    const int resizedHeight = size.resizedHeight;
    const int paddedWidth = size.paddedWidth;
    const int paddedHeight = size.paddedHeight;

    cv::Mat raster = pageImageToRgbRaster(page);
    if (raster.empty()) {
        return input;
    }
    if (resizedWidth != page.width || resizedHeight != page.height) {
        cv::Mat resized;
        cv::resize(raster, resized, cv::Size(resizedWidth, resizedHeight), 0, 0, cv::INTER_AREA);
        raster = resized;
    }

    const std::size_t plane = static_cast<std::size_t>(paddedWidth) * static_cast<std::size_t>(paddedHeight);
    input.values.resize(plane * 3);
    float blackValue[3];
    float lookup[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            // A byte has only 256 values, so each channel is normalised once here instead of at
            // every pixel. Red runs from about -2.118 at 0 to 2.249 at 255; black is therefore not
            // 0.0, and the padding needs its own fill value.
            lookup[c][v] = (static_cast<float>(v) / 255.0f - kMean[c]) / kStd[c];
        }
        blackValue[c] = lookup[c][0];
    }
    // One pass over the pixels writes all three planes, rows side by side
    // (the detector's threads wait for it); only the padding right of and
    // below the page is filled with black.
    float* const planes[3] = {input.values.data(), input.values.data() + plane, input.values.data() + 2 * plane};
    // The workers need no lock: each writes its own rows and only reads the shared raster and
    // lookup tables.
    cv::parallel_for_(cv::Range(0, paddedHeight), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(paddedWidth);
            float* const red = planes[0] + offset;
            float* const green = planes[1] + offset;
            float* const blue = planes[2] + offset;
            // Kept outside the loop because the fills below start where it stops: at resizedWidth
            // in a row of the page, at 0 in a row beneath it.
            int x = 0;
            if (y < resizedHeight) {
                const uint8_t* row = raster.ptr<uint8_t>(y);
                for (; x < resizedWidth; ++x) {
                    red[x] = lookup[0][row[x * 3]];
                    green[x] = lookup[1][row[x * 3 + 1]];
                    blue[x] = lookup[2][row[x * 3 + 2]];
                }
            }
            std::fill(red + x, red + paddedWidth, blackValue[0]);
            std::fill(green + x, green + paddedWidth, blackValue[1]);
            std::fill(blue + x, blue + paddedWidth, blackValue[2]);
        }
    });
    input.paddedWidth = paddedWidth;
    input.paddedHeight = paddedHeight;
    input.sourceWidth = page.width;
    input.sourceHeight = page.height;
    input.resizedWidth = resizedWidth;
    input.resizedHeight = resizedHeight;
    return input;
}

std::vector<TextRegion> decodeTextRegions(const InferenceTensor& probabilityMap, const TextDetectionInput& input,
                                          const TextDetectionOptions& options)
{
    return decodeTextRegions(viewOf(probabilityMap), input, options);
}

std::vector<TextRegion> decodeTextRegions(const InferenceTensorView& probabilityMap, const TextDetectionInput& input,
                                          const TextDetectionOptions& options)
{
    std::vector<TextRegion> regions;
    int mapHeight = 0;
    int mapWidth = 0;
    if (!probabilityMapSize(probabilityMap, &mapHeight, &mapWidth) || input.sourceWidth <= 0 ||
        input.sourceHeight <= 0) {
        return regions;
    }

    // Whether the map holds logits is decided on the whole map; everything
    // after works on a copy of the part that covers the page, the only part
    // read later (the logistic function goes value by value, so applying it
    // to that copy alone changes nothing).
    const float* values = probabilityMap.floats();
    const std::size_t count = static_cast<std::size_t>(mapHeight) * static_cast<std::size_t>(mapWidth);
    // The margin of 0.01 keeps a probability such as 1.0001 from turning the whole map into
    // logits.
    const bool logits = std::any_of(values, values + count, [](float v) { return v < -0.01f || v > 1.01f; });

    // The map may be smaller than the tensor, so the page's share is carried over in proportion:
    // 679 of 704 on a map 176 wide gives 170. Leaving out the rest prevents regions in the
    // padding, and the clamp keeps the rectangle inside the map.
    const int validWidth = std::clamp(
        static_cast<int>(std::round(static_cast<double>(mapWidth) * input.resizedWidth / std::max(1, input.paddedWidth))),
        1, mapWidth);
    const int validHeight = std::clamp(static_cast<int>(std::round(static_cast<double>(mapHeight) *
                                                                    input.resizedHeight /
                                                                    std::max(1, input.paddedHeight))),
                                       1, mapHeight);
    // The const_cast only satisfies the Mat constructor. The model's buffer is not written to: the
    // clone below is made before the logistic function changes values in place.
    const cv::Mat map(mapHeight, mapWidth, CV_32FC1, const_cast<float*>(values));
    cv::Mat probability = map(cv::Rect(0, 0, validWidth, validHeight)).clone();
    if (logits) {
        for (auto it = probability.begin<float>(); it != probability.end<float>(); ++it) {
            *it = 1.0f / (1.0f + std::exp(-*it));
        }
    }

    const double binaryThreshold = std::clamp(options.binaryThreshold, 0.0, 1.0);
    const double boxThreshold = std::clamp(options.boxThreshold, 0.0, 1.0);
    cv::Mat binary(probability.size(), CV_8UC1);
    for (int y = 0; y < probability.rows; ++y) {
        const float* in = probability.ptr<float>(y);
        uint8_t* out = binary.ptr<uint8_t>(y);
        for (int x = 0; x < probability.cols; ++x) {
            out[x] = in[x] > binaryThreshold ? 255 : 0;
        }
    }

    std::vector<std::vector<cv::Point>> contours;
    // RETR_LIST returns the outlines of holes as well as outer ones, so both go through the size
    // and score tests below.
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    // Contours past the limit are dropped in the order found, not by score; at least one is
    // examined whatever the option says.
    const std::size_t examined = std::min(static_cast<std::size_t>(std::max(1, options.maxCandidates)), contours.size());

    // Measured against the page's part of the map, not the padded whole, or the regions would
    // drift towards the top left. A source 2480 wide over 679 map columns gives about 3.65.
    const double scaleX = static_cast<double>(input.sourceWidth) / validWidth;
    const double scaleY = static_cast<double>(input.sourceHeight) / validHeight;
    for (std::size_t i = 0; i < examined; ++i) {
        const std::vector<cv::Point>& contour = contours[i];
        if (contour.size() < 3) {
            continue;
        }
        const cv::RotatedRect rect = cv::minAreaRect(contour);
        // This limit is in map pixels, before scaling; the later limit of 2 is in source pixels.
        if (std::min(rect.size.width, rect.size.height) < 3.0f) {
            continue;
        }
        const double score = contourScore(probability, contour);
        if (score < boxThreshold) {
            continue;
        }

        const double w = std::max(1.0, static_cast<double>(rect.size.width));
        const double h = std::max(1.0, static_cast<double>(rect.size.height));
        const double perimeter = 2.0 * (w + h);
        // A box of 100x10 has area 1000 and perimeter 220, so each side moves out by 1000 * 1.5 /
        // 220, about 6.8, giving roughly 113.6x23.6. Thin lines thus gain relatively more height
        // than width.
        const double distance = perimeter > 0.0 ? w * h * kExpansionRatio / perimeter : 0.0;
        const cv::RotatedRect expanded(rect.center,
                                       cv::Size2f(static_cast<float>(w + 2 * distance), static_cast<float>(h + 2 * distance)),
                                       rect.angle);
        cv::Point2f corners[4];
        expanded.points(corners);

        TextRegion region;
        region.quad.reserve(4);
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const cv::Point2f& corner : orderCorners(corners)) {
            // The limit is the last pixel's index, so a box grown past the edge still has corners
            // inside the source image.
            const double px = std::clamp(corner.x * scaleX, 0.0, static_cast<double>(input.sourceWidth - 1));
            const double py = std::clamp(corner.y * scaleY, 0.0, static_cast<double>(input.sourceHeight - 1));
            // The first corner seeds the extremes, and the empty quad marks it, so this test has
            // to come before the push_back.
            if (region.quad.empty()) {
                minX = maxX = px;
                minY = maxY = py;
            }
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
            region.quad.push_back({px, py});
        }
        region.x = minX;
        region.y = minY;
        region.width = std::max(1.0, maxX - minX);
        region.height = std::max(1.0, maxY - minY);
        if (region.width < 2.0 || region.height < 2.0) {
            continue;
        }
        region.score = score;
        regions.push_back(std::move(region));
    }

    // The order of these steps matters: joining looks only at the preceding region and so needs
    // sorted input, and stacks must be marked first because joining would otherwise merge a
    // column's character into the line beside it.
    tolerantStableSort(regions.begin(), regions.end(), boxReadingOrderLess<TextRegion>);
    if (options.keepLabelColumns) {
        markGlyphStacks(regions);
    }
    return joinLineNeighbours(std::move(regions));
}

} // namespace doc::convert
