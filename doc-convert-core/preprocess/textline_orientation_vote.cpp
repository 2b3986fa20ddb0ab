#include "doc-convert-core/preprocess/textline_orientation_vote.h"

#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/line_crops.h"
#include "doc-convert-core/ocr/core_onnx_text_detector.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/preprocess/document_preprocessor.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace doc::convert {

namespace {

constexpr int kInputHeight = 48;
constexpr int kInputWidth = 192;
constexpr std::size_t kMaxPieces = 12;
constexpr double kDetectionDpi = 300.0;
// A piece as long as the input holds without squeezing its letters.
constexpr double kPieceAspect = static_cast<double>(kInputWidth) / kInputHeight;
// Lines lying down that make a page of text rather than a few stray marks.
constexpr int kPageOfLines = 8;

} // namespace

struct TextlineOrientationVote::Impl {
    CoreOnnxTextDetector detector;
    OnnxInferenceEngine classifier;
    bool ready = false;
};

TextlineOrientationVote::TextlineOrientationVote()
    : m_impl(std::make_unique<Impl>())
{
}

TextlineOrientationVote::~TextlineOrientationVote() = default;

Status TextlineOrientationVote::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    m_impl->ready = false;
    const ModelLocation classifier = locator.locate(ModelKind::textline_orientation);
    if (!classifier.available) {
        return {1, "text line orientation model is unavailable"};
    }
    if (Status status = m_impl->detector.initialize(locator, options); !status.ok()) {
        return status;
    }
    if (Status status = m_impl->classifier.initialize(classifier.modelPath, options); !status.ok()) {
        return status;
    }
    m_impl->ready = true;
    return {};
}

bool TextlineOrientationVote::isReady() const
{
    return m_impl->ready && m_impl->detector.isReady() && m_impl->classifier.isLoaded();
}

namespace {

// A point of an image turned clockwise by `turn` (0, 90, 180 or 270), in the
// pixels of the image as it was, `width` x `height`.
Point2d unturned(const Point2d& p, int turn, int width, int height)
{
    switch (turn) {
    case 90:
        return {p.y, height - 1 - p.x};
    case 180:
        return {width - 1 - p.x, height - 1 - p.y};
    case 270:
        return {width - 1 - p.y, p.x};
    default:
        return p;
    }
}

} // namespace

TextlineVotes TextlineOrientationVote::vote(const PageImage& given, const PageImage* givenSearch, int turn) const
{
    TextlineVotes votes;
    if (!isReady()) {
        return votes;
    }
    PerfStage stage("preprocess.textline_vote");
    turn = ((turn % 360) + 360) % 360;
    // Without a search image the page itself is turned; with one only the
    // small copy is, and the pieces are cut from the page where they lie.
    PageImage turnedPage;
    PageImage turnedSearch;
    const PageImage* pageRead = &given;
    const PageImage* search = givenSearch;
    if (turn != 0 && !search) {
        turnedPage = rotatePageImage(given, turn);
        pageRead = &turnedPage;
    } else if (turn != 0) {
        turnedSearch = rotatePageImage(*search, turn);
        search = &turnedSearch;
    }
    const PageImage& page = *pageRead;
    const int pieceTurn = search ? turn : 0;
    const bool across = pieceTurn % 180 != 0;
    // The detector's coarser input for pages under 300 dpi loses small type
    // standing on end (9 pt at 150 dpi): the vote reads every page at the
    // input a 300 dpi page gets.
    const PageImage& searched = search ? *search : page;
    PageImage seen;
    seen.width = searched.width;
    seen.height = searched.height;
    seen.pixelFormat = searched.pixelFormat;
    seen.stride = searched.stride;
    seen.pixels = pixelData(searched);
    seen.pixelBytes = pixelDataSize(searched);
    seen.dpiX = std::max(page.dpiX, kDetectionDpi);
    seen.dpiY = std::max(page.dpiY, kDetectionDpi);
    // A search image's lines come back in the page's pixels, where the size
    // of a line is judged and its piece cut.
    TextDetectionOptions options;
    if (search) {
        options.sourceWidth = across ? page.height : page.width;
        options.sourceHeight = across ? page.width : page.height;
    }
    std::vector<TextRegion> regions;
    if (seen.width < 1 || seen.height < 1 || !m_impl->detector.detect(seen, &regions, options).ok()) {
        return votes;
    }
    // Lines, not words or marks: at least three times as long as high.
    std::vector<const TextRegion*> lines;
    for (const TextRegion& region : regions) {
        if (region.height >= 8.0 && region.width >= 3.0 * region.height) {
            lines.push_back(&region);
        } else if (region.width >= 8.0 && region.height >= 3.0 * region.width) {
            ++votes.sideways;
        }
    }
    votes.lying = static_cast<int>(lines.size());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TextRegion* a, const TextRegion* b) { return a->width > b->width; });
    if (lines.size() > kMaxPieces) {
        lines.resize(kMaxPieces);
    }
    if (lines.empty()) {
        stage.setDetail("sideways=" + std::to_string(votes.sideways));
        return votes;
    }
    // Pieces are cut from the page's own pixels and only they are made RGB:
    // converting the whole of a 12-megapixel shot cost more than its pieces.
    cv::Mat raster = pageImageInPlace(page);
    int rasterFormat = page.pixelFormat;
    if (raster.empty()) {
        raster = pageImageToRgbMat(page);
        rasterFormat = Rgb24;
    }
    if (raster.empty()) {
        return votes;
    }
    // Each piece is read as it stands and turned over. Blurred type (a
    // camera still) reads upside down both ways for most of its pieces: only
    // what changes between the two readings tells which way up it is.
    InferenceTensor batch;
    batch.name = "x";
    batch.elementType = TensorElementType::Float32;
    batch.shape = {static_cast<int64_t>(2 * lines.size()), 3, kInputHeight, kInputWidth};
    for (const TextRegion* line : lines) {
        TextRegion where = *line;
        if (pieceTurn != 0 && !where.quad.empty()) {
            double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
            for (std::size_t i = 0; i < where.quad.size(); ++i) {
                Point2d& corner = where.quad[i];
                corner = unturned(corner, pieceTurn, page.width, page.height);
                minX = i == 0 ? corner.x : std::min(minX, corner.x);
                maxX = i == 0 ? corner.x : std::max(maxX, corner.x);
                minY = i == 0 ? corner.y : std::min(minY, corner.y);
                maxY = i == 0 ? corner.y : std::max(maxY, corner.y);
            }
            where.x = minX;
            where.y = minY;
            where.width = maxX - minX;
            where.height = maxY - minY;
        }
        const cv::Mat crop = rgbOfPiece(cropTextRegion(raster, where), rasterFormat);
        if (crop.empty()) {
            return votes;
        }
        // The middle of the line: the whole line squeezed into the input
        // leaves letters too thin to tell up from down.
        const int width = std::min(crop.cols, std::max(1, static_cast<int>(std::lround(kPieceAspect * crop.rows))));
        const cv::Mat piece = crop(cv::Rect((crop.cols - width) / 2, 0, width, crop.rows));
        cv::Mat over;
        cv::rotate(piece, over, cv::ROTATE_180);
        for (const cv::Mat& seen : {piece, over}) {
            const std::vector<float> values = prepareTextlineInput(seen);
            batch.floatData.insert(batch.floatData.end(), values.begin(), values.end());
        }
    }
    const InferenceResult result = m_impl->classifier.run({batch});
    if (result.status.code != 0 || result.outputs.empty() ||
        result.outputs.front().floatData.size() != 4 * lines.size()) {
        return votes;
    }
    const std::vector<float>& scores = result.outputs.front().floatData;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float* asItStands = &scores[4 * i];
        const float* turnedOver = &scores[4 * i + 2];
        const float evidence = (asItStands[1] - asItStands[0]) - (turnedOver[1] - turnedOver[0]);
        if (evidence != 0.0f) {
            (evidence > 0.0f ? votes.upsideDown : votes.upright) += 1;
        }
    }
    stage.setDetail("upright=" + std::to_string(votes.upright) + " upside_down=" + std::to_string(votes.upsideDown) +
                    " sideways=" + std::to_string(votes.sideways));
    return votes;
}

TextlineOrientationVote::Check TextlineOrientationVote::check(const PageImage& page, int correction,
                                                              const PageImage* search) const
{
    Check result;
    correction = ((correction % 360) + 360) % 360;
    result.correction = correction;
    if (!isReady()) {
        return result;
    }
    const TextlineVotes votes = vote(page, search, correction);
    result.detail = "textlines=" + std::to_string(votes.upright) + "/" + std::to_string(votes.upsideDown);
    const auto share = [](const TextlineVotes& v, bool upright) {
        const int all = v.upright + v.upsideDown;
        return all > 0 ? static_cast<double>(upright ? v.upright : v.upsideDown) / all : 0.0;
    };
    // Turned a quarter, the columns of a table of figures read as lines too,
    // and some of those as clearly one way up: a quarter turn stands only
    // where the page as it came does not read as clearly as a page of lines,
    // with as many lying down.
    std::optional<TextlineVotes> asItCame;
    if (correction % 180 != 0) {
        asItCame = vote(page, search);
        const TextlineVotes& given = *asItCame;
        result.detail += " given=" + std::to_string(given.upright) + "/" + std::to_string(given.upsideDown);
        const bool clear = readsUpright(given) || readsUpsideDown(given);
        if (clear && !readsSideways(given) && given.lying >= kPageOfLines && given.lying >= votes.lying &&
            share(given, readsUpright(given)) >= share(votes, votes.upright >= votes.upsideDown)) {
            result.decided = true;
            result.share = share(given, readsUpright(given));
            result.correction = readsUpright(given) || !readsClearlyUpsideDown(given) ? 0 : 180;
            result.changed = true;
            return result;
        }
    }
    if (readsUpright(votes)) {
        result.decided = true;
        result.share = share(votes, true);
    } else if (readsClearlyUpsideDown(votes)) {
        result.decided = true;
        result.share = share(votes, false);
        result.correction = (correction + 180) % 360;
    } else if (readsUpsideDown(votes)) {
        // Blurred type (a camera still) reads upside down for a good part
        // of its pieces whichever way it stands: a share that weak turns no
        // page over.
        result.detail += " weak";
    }
    // Small type on end is often not found at all: a page with next to no
    // lines lying down is tried a quarter turned too, and taken so when a
    // page of lines shows.
    if (readsSideways(votes) || votes.lying < 4) {
        const int quarterTurn = (correction + 90) % 360;
        // A quarter on from 270 is the page as it came, read already.
        const TextlineVotes quarter = quarterTurn == 0 && asItCame ? *asItCame : vote(page, search, quarterTurn);
        result.detail += " quarter=" + std::to_string(quarter.upright) + "/" + std::to_string(quarter.upsideDown);
        const bool clear = readsUpright(quarter) || readsUpsideDown(quarter);
        if (clear && (readsSideways(votes) || quarter.lying >= kPageOfLines)) {
            result.decided = true;
            result.share = share(quarter, readsUpright(quarter));
            result.correction = readsUpright(quarter) ? quarterTurn : (quarterTurn + 180) % 360;
        }
    }
    result.unclear = !result.decided && votes.upright + votes.upsideDown >= 4;
    result.changed = result.correction != correction;
    return result;
}

bool readsUpsideDown(const TextlineVotes& votes)
{
    return votes.upsideDown >= 4 && 3 * votes.upsideDown >= 2 * (votes.upright + votes.upsideDown);
}

bool readsClearlyUpsideDown(const TextlineVotes& votes)
{
    return votes.upsideDown >= 4 && 6 * votes.upsideDown >= 5 * (votes.upright + votes.upsideDown);
}

bool readsUpright(const TextlineVotes& votes)
{
    return votes.upright >= 4 && 3 * votes.upright >= 2 * (votes.upright + votes.upsideDown);
}

bool readsSideways(const TextlineVotes& votes)
{
    return votes.sideways >= 4 && votes.sideways > votes.lying;
}

std::vector<float> prepareTextlineInput(const cv::Mat& piece)
{
    std::vector<float> values(3 * static_cast<std::size_t>(kInputHeight) * kInputWidth, 0.0f);
    if (piece.empty() || piece.type() != CV_8UC3) {
        return values;
    }
    const int width = std::clamp(static_cast<int>(std::ceil(static_cast<double>(kInputHeight) * piece.cols / piece.rows)),
                                 1, kInputWidth);
    cv::Mat resized;
    cv::resize(piece, resized, cv::Size(width, kInputHeight), 0, 0, cv::INTER_LINEAR);
    const std::size_t plane = static_cast<std::size_t>(kInputHeight) * kInputWidth;
    for (int y = 0; y < kInputHeight; ++y) {
        const uint8_t* row = resized.ptr<uint8_t>(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Planes in blue, green, red order: the model was trained on
                // images read that way.
                values[plane * c + static_cast<std::size_t>(y) * kInputWidth + x] =
                    static_cast<float>(row[x * 3 + (2 - c)]) / 127.5f - 1.0f;
            }
        }
    }
    return values;
}

} // namespace doc::convert
