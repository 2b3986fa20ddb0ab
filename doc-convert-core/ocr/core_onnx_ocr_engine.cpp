#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"

#include "doc-convert-core/core/usable_processors.h"
#include "doc-convert-core/core/wide_path.h"

#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/core/parallel_tasks.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/ocr/amount_in_words.h"
#include "doc-convert-core/ocr/digit_group_spaces.h"
#include "doc-convert-core/ocr/column_characters.h"
#include "doc-convert-core/ocr/unread_asterisks.h"
#include "doc-convert-core/ocr/core_onnx_text_detector.h"
#include "doc-convert-core/ocr/form_rules.h"
#include "doc-convert-core/ocr/line_crops.h"
#include "doc-convert-core/ocr/look_alike_signs.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/ocr/ocr_recognition.h"
#include "doc-convert-core/ocr/printed_labels.h"
#include "doc-convert-core/ocr/run_on_fields.h"
#include "doc-convert-core/ocr/seal_edge_reading.h"
#include "doc-convert-core/ocr/seal_ink.h"
#include "doc-convert-core/ocr/tick_boxes.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <numeric>
#include <optional>
#include <semaphore>
#include <system_error>
#include <thread>

namespace doc::convert {

namespace {

constexpr const char* kRecognitionSource = "detected_crop";
constexpr double kNarrowCrop = 1.5; // widest region, in its heights, read again upright when it read nothing

TextDetectionOptions detectionOptions()
{
    TextDetectionOptions options;
    options.binaryThreshold = 0.3;
    options.boxThreshold = 0.5;
    options.maxCandidates = 1000;
    options.keepLabelColumns = true;
    return options;
}

std::vector<std::string> loadDictionary(const std::wstring& path)
{
    std::ifstream in(filesystemPath(path), std::ios::binary);
    if (!in) {
        return {};
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseOcrDictionary(bytes);
}

// A region about as narrow as it is high that read nothing, read again
// upright. The rectangle of a lone narrow glyph (a cell's quantity "1") is
// near square and its corners may come a quarter turn round, and the glyph
// read on its side is nothing at all. The first reading stands when the
// second reads nothing either.
LineRecognition readNarrowUpright(const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                  const cv::Mat& source, const TextRegion& region, const LineRecognition& first)
{
    if (region.width > kNarrowCrop * region.height) {
        return first;
    }
    TextRegion upright = region;
    upright.quad.clear();
    const cv::Mat crop = cropTextRegion(source, upright);
    if (crop.empty()) {
        return first;
    }
    LineRecognition again = recognizeLineCrop(engine, dictionary, crop);
    return again.code == 0 && !again.text.empty() ? again : first;
}

// The page described over an R, G, B raster of it (borrowed; the raster must outlive it).
PageImage rgbView(const PageImage& page, const cv::Mat& rgb)
{
    PageImage view;
    view.pageIndex = page.pageIndex;
    view.width = rgb.cols;
    view.height = rgb.rows;
    view.widthPt = page.widthPt;
    view.heightPt = page.heightPt;
    view.dpiX = page.dpiX;
    view.dpiY = page.dpiY;
    view.pixelFormat = Rgb24;
    view.stride = static_cast<int>(rgb.step);
    view.pixels = rgb.data;
    view.pixelBytes = rgb.step * static_cast<std::size_t>(rgb.rows);
    view.sourceId = page.sourceId;
    return view;
}

// One group of neighbouring regions with the outcome of each.
struct GroupWork {
    RecognitionGroup group;
    int tensorWidth = 0;
    std::vector<LineRecognition> results;
    std::vector<cv::Size> cropSizes;
};

// Recognises one group: its crops cut from the source, then one batch run
// (or one run per crop where the batch cannot be used), decoded where the
// runtime left the output.
void recognizeGroup(const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                    const std::function<cv::Mat(std::size_t)>& cut, GroupWork& work, const RecognitionTimers& timers,
                    PerfStageTotal& cropTotal)
{
    const RecognitionGroup& group = work.group;
    std::vector<cv::Mat> crops(group.count);
    work.cropSizes.assign(group.count, cv::Size());
    for (std::size_t m = 0; m < group.count; ++m) {
        const PerfStageTotal::Piece timed(&cropTotal);
        crops[m] = cut(group.first + m);
        work.cropSizes[m] = crops[m].size();
    }
    work.results.assign(group.count, LineRecognition());
    const auto recognizeEachAlone = [&] {
        for (std::size_t m = 0; m < group.count; ++m) {
            work.results[m] = recognizeLineCrop(engine, dictionary, crops[m], timers);
        }
    };
    // Option boxes are read from the crops while they are at hand.
    const auto readBoxes = [&] {
        for (std::size_t m = 0; m < group.count; ++m) {
            if (work.results[m].code == 0) {
                dropCharacterCutAtTheEnd(crops[m].size(), work.results[m]);
                restoreUnreadCrossBeforeAmount(crops[m], work.results[m]);
                restoreUnreadAsterisks(crops[m], work.results[m]);
                restoreDigitGroupSpaces(crops[m], work.results[m]);
                readTickBoxes(crops[m], work.results[m]);
            }
        }
    };
    if (group.count == 1) {
        recognizeEachAlone();
        readBoxes();
        return;
    }

    const int width = work.tensorWidth;
    const std::size_t perCrop = static_cast<std::size_t>(3) * kRecognitionInputHeight * static_cast<std::size_t>(width);
    std::vector<InferenceTensor> inputs(1);
    InferenceTensor& batch = inputs.front();
    batch.name = "x";
    batch.elementType = TensorElementType::Float32;
    batch.shape = {static_cast<int64_t>(group.count), 3, kRecognitionInputHeight, width};
    batch.floatData.reserve(perCrop * group.count);
    bool complete = true;
    {
        const PerfStageTotal::Piece timed(timers.prepareInput);
        for (std::size_t m = 0; m < group.count && complete; ++m) {
            const std::vector<float> values = prepareRecognitionInput(crops[m], 3, kRecognitionInputHeight, width);
            complete = values.size() == perCrop;
            batch.floatData.insert(batch.floatData.end(), values.begin(), values.end());
        }
    }
    if (!complete) {
        recognizeEachAlone();
        return;
    }

    bool unusableShape = false;
    PerfStageTotal::Piece inference(timers.infer);
    const auto decodeBatch = [&](const std::vector<InferenceTensorView>& outputs) {
        inference.stop();
        std::string error;
        const InferenceTensorView* output =
            selectCtcLogitsOutput(outputs, dictionary, static_cast<int64_t>(group.count), &error);
        if (output == nullptr) {
            for (LineRecognition& result : work.results) {
                result.code = 4;
                result.message = error;
            }
            return;
        }
        if (output->shape.size() < 3 || output->shape.front() != static_cast<int64_t>(group.count)) {
            unusableShape = true;
            return;
        }
        const PerfStageTotal::Piece timed(timers.decode);
        for (std::size_t m = 0; m < group.count; ++m) {
            work.results[m] = decodeBatchRow(*output, static_cast<int64_t>(m), dictionary);
            work.results[m].tensorWidth = width;
        }
    };
    const Status status = engine.runInPlace(inputs, decodeBatch);
    inference.stop();
    inputs.clear();
    if (status.code != 0 || unusableShape) {
        recognizeEachAlone();
    }
    readBoxes();
}

// The outcome of recognising a set of crops: per crop its result (null for
// an empty crop) and the size it was cut to.
struct CropRecognitions {
    std::vector<GroupWork> work;
    std::vector<const LineRecognition*> results;
    std::vector<cv::Size> cropSizes;
};

// Each batch being recognised holds its crops' tensors and activations.
// Batches of every page read at once share one slot per core the process
// may run on: a page that joins another splits the threads with it, but the
// first page's threads were counted alone, and with more batches than cores
// the extra ones added their memory for no speed.
class RecognitionSlot {
public:
    RecognitionSlot() { slots().acquire(); }
    ~RecognitionSlot() { slots().release(); }
    RecognitionSlot(const RecognitionSlot&) = delete;
    RecognitionSlot& operator=(const RecognitionSlot&) = delete;

private:
    static std::counting_semaphore<1024>& slots()
    {
        static std::counting_semaphore<1024> semaphore(
            static_cast<std::ptrdiff_t>(std::clamp(usableProcessorCount(), 1, 1024)));
        return semaphore;
    }
};

// Recognises crops 0..n-1 of the given tensor widths (0 for an empty crop)
// in the order given: chunks of batchSize, neighbours of one width a batch,
// the groups on `threads` threads. Crops are cut by `cut` as their group
// runs, which keeps the live crops and tensors to one batch per thread.
// With stopAtFailure, groups after one with a failed crop may be left
// unread (their results null).
void recognizeCrops(const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                    const std::vector<int>& tensorWidths, const std::vector<std::size_t>& order, int batchSize,
                    std::size_t threads, bool stopAtFailure, const std::function<cv::Mat(std::size_t)>& cut,
                    const RecognitionTimers& timers, PerfStageTotal& cropTotal, PerfStageTotal& inferTotal,
                    CropRecognitions& out)
{
    std::vector<int> widths(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        widths[i] = tensorWidths[order[i]];
    }
    std::vector<GroupWork>& work = out.work;
    work.clear();
    for (std::size_t chunkStart = 0; chunkStart < widths.size(); chunkStart += static_cast<std::size_t>(batchSize)) {
        const std::size_t chunkEnd = std::min(chunkStart + static_cast<std::size_t>(batchSize), widths.size());
        const std::vector<int> chunkWidths(widths.begin() + static_cast<std::ptrdiff_t>(chunkStart),
                                           widths.begin() + static_cast<std::ptrdiff_t>(chunkEnd));
        for (RecognitionGroup group : groupRecognitionCrops(chunkWidths, batchSize)) {
            group.first += chunkStart;
            work.push_back({group, widths[group.first], {}, {}});
        }
    }
    cropTotal.setDetail("crops=" + std::to_string(order.size()));
    // The columns the recogniser runs over: its arithmetic grows with them.
    std::size_t columns = 0;
    for (const GroupWork& group : work) {
        columns += group.group.count * static_cast<std::size_t>(group.tensorWidth);
    }
    inferTotal.setDetail("groups=" + std::to_string(work.size()) + " columns=" + std::to_string(columns) +
                         " threads=" + std::to_string(std::min(threads, std::max<std::size_t>(1, work.size()))));
    runLargestFirst(
        work.size(), threads,
        [&](std::size_t i) { return work[i].group.count * static_cast<std::size_t>(work[i].tensorWidth); },
        [&](std::size_t i) {
            const RecognitionSlot slot;
            recognizeGroup(engine, dictionary, [&](std::size_t at) { return cut(order[at]); }, work[i], timers,
                           cropTotal);
            return !stopAtFailure || std::none_of(work[i].results.begin(), work[i].results.end(),
                                                  [](const LineRecognition& r) { return r.code != 0; });
        });
    out.results.assign(tensorWidths.size(), nullptr);
    out.cropSizes.assign(tensorWidths.size(), cv::Size());
    for (const GroupWork& group : work) {
        for (std::size_t m = 0; m < group.results.size() && m < group.cropSizes.size(); ++m) {
            out.results[order[group.group.first + m]] = &group.results[m];
            out.cropSizes[order[group.group.first + m]] = group.cropSizes[m];
        }
    }
}

// Crop indices with equal tensor widths side by side, otherwise in order:
// lines pooled from many rasters fill whole batches this way.
std::vector<std::size_t> widthOrder(const std::vector<int>& tensorWidths)
{
    std::vector<std::size_t> order(tensorWidths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return tensorWidths[a] < tensorWidths[b]; });
    return order;
}

// What the recogniser reads wrong the same way in every line: figures of
// two widths, the euro and Celsius signs, a date run into its time, "一"
// read as a dash, a closing comma, a colon or brackets after an ideograph
// read narrow, an amount's thousands mark read wide, a space after "、", an
// amount in words, a space after the yuan sign, an e-mail address, a size's
// times sign, an English word's "o" read as a figure, the pound sign.
void mendReading(std::string& text)
{
    mendMixedWidthDigits(text);
    mendEuroSign(text);
    mendDegreeSign(text);
    mendDateBeforeTime(text);
    mendOneReadAsDash(text);
    mendCommaAfterIdeograph(text);
    mendFullWidthCommaInAmount(text);
    mendSpaceAfterPauseMark(text);
    mendColonAfterIdeograph(text);
    mendBracketsAfterIdeograph(text);
    mendAmountInWords(text);
    mendYuanSignSpace(text);
    mendEmailAddress(text);
    mendTimesBetweenFigures(text);
    mendZeroInWords(text);
    mendPoundSign(text);
}

} // namespace

// One raster being read: its R, G, B source (the raster's own pixels where
// they are R, G, B already) and the regions found in it.
struct CoreOnnxOcrEngine::RasterRead {
    const PageImage* page = nullptr;
    cv::Mat source;
    std::vector<TextRegion> regions;
    // The seals painted out of the source, and the raster as it was.
    std::vector<SealRing> seals;
    cv::Mat unsealed;
    // Whether the caller painted them out: what lies within a ring is then
    // the caller's to tell from the stamp, as it was before.
    bool sealsGiven = false;
};

namespace {

// A line under a seal that painting out the stamp left doubtful, read
// again from the raster as it was. Where the page's print is as light as
// the stamp and of its hue (a red label at 200 dpi), painting out took
// most of it ("钟方" for "销售方：（章）"), and it reads surely with the
// stamp in place; so do the seal's own words left in pieces ("发体发版版"
// of "发票专用章"). What reads no surer stays as it was, unless it lies
// inside the ring: there it is what is left of the stamp's ink, and goes.
LineRecognition readDoubtfulUnderSeal(const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                      const cv::Mat& unsealed, const std::vector<SealRing>& seals,
                                      const TextRegion& region, LineRecognition first)
{
    constexpr double kDoubtful = 0.6; // confidence under which a reading under a seal is doubtful
    constexpr double kSure = 0.8;     // least confidence of the reading that replaces it
    constexpr double kSurer = 0.3;    // by how much it must be surer
    constexpr double kPastRing = 1.05; // a corner this far out, in the ring's radii, is past it
    const double confidence = first.text.empty() ? 0.0 : first.confidence;
    if (unsealed.empty() || confidence >= kDoubtful) {
        return first;
    }
    bool under = false;
    double reach = 0.0;
    for (const SealRing& seal : seals) {
        if (region.x >= seal.centreX + seal.radiusX || region.x + region.width <= seal.centreX - seal.radiusX ||
            region.y >= seal.centreY + seal.radiusY || region.y + region.height <= seal.centreY - seal.radiusY) {
            continue;
        }
        under = true;
        reach = farthestCorner(seal, region.x, region.y, region.width, region.height);
        break;
    }
    if (!under) {
        return first;
    }
    const cv::Mat crop = lineCrop(unsealed, region);
    LineRecognition again = crop.empty() ? LineRecognition{} : recognizeLineCrop(engine, dictionary, crop);
    if (again.code == 0 && !again.text.empty() && again.confidence >= kSure && again.confidence >= confidence + kSurer) {
        return again;
    }
    if (reach <= kPastRing) {
        LineRecognition gone;
        gone.rejectReason = "seal_ink";
        return gone;
    }
    return first;
}

// A line running out of a seal's ring, read again from the raster as it
// was (see chooseReadingAcrossSealEdge).
LineRecognition readAcrossSealEdge(const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                   const cv::Mat& unsealed, const std::vector<SealRing>& seals,
                                   const TextRegion& region, LineRecognition first)
{
    if (unsealed.empty() || first.text.empty()) {
        return first;
    }
    const auto seal = std::find_if(seals.begin(), seals.end(),
                                   [&](const SealRing& ring) { return runsOutOfSeal(region, ring); });
    if (seal == seals.end()) {
        return first;
    }
    const cv::Mat crop = lineCrop(unsealed, region);
    if (crop.empty()) {
        return first;
    }
    return chooseReadingAcrossSealEdge(std::move(first), recognizeLineCrop(engine, dictionary, crop), crop.size(),
                                       region, *seal);
}

} // namespace

struct CoreOnnxOcrEngine::State {
    CoreOnnxTextDetector detector;
    OnnxInferenceEngine recognitionEngine;
    std::vector<std::string> dictionary;
    std::vector<OcrCandidate> candidates;
    int modelSize = 1;
    bool initialized = false;
    // Threads reading lines side by side: the inference threads, each
    // running the recogniser on its own line.
    std::size_t recognitionThreads = 1;
};

CoreOnnxOcrEngine::CoreOnnxOcrEngine()
    : m_state(std::make_unique<State>())
{
}

CoreOnnxOcrEngine::~CoreOnnxOcrEngine() = default;

const char* CoreOnnxOcrEngine::name() const
{
    return "doc-convert-core-onnx-ocr";
}

int CoreOnnxOcrEngine::modelSize() const
{
    return m_state->modelSize;
}

bool CoreOnnxOcrEngine::isReady() const
{
    return m_state->initialized && m_state->detector.isReady() && m_state->recognitionEngine.isLoaded();
}

const std::vector<OcrCandidate>* CoreOnnxOcrEngine::candidates() const
{
    return &m_state->candidates;
}

Status CoreOnnxOcrEngine::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    PerfStage stage("ocr.initialize");
    const ModelLocation location = locator.locate(ModelKind::ocr_recognition);
    if (!location.available) {
        return {1, "OCR recognition model or dictionary is unavailable"};
    }
    {
        PerfStage load("ocr.load_dictionary");
        m_state->dictionary = loadDictionary(location.auxiliaryPath);
    }
    if (m_state->dictionary.empty()) {
        return {1, "OCR dictionary is empty"};
    }
    {
        PerfStage load("ocr.load_detection_model");
        Status status = m_state->detector.initialize(locator, options);
        if (status.code != 0) {
            return status;
        }
    }
    // A line is a small input that the runtime's threads share poorly, so
    // with several inference threads each thread runs whole lines of its
    // own on a single-threaded session instead.
    const std::size_t recognitionThreads = static_cast<std::size_t>(std::max(1, options.intraOpThreads));
    InferenceOptions recognitionOptions = options;
    if (recognitionThreads > 1) {
        recognitionOptions.intraOpThreads = 1;
    }
    {
        PerfStage load("ocr.load_recognition_model");
        Status status = m_state->recognitionEngine.initialize(location.modelPath, recognitionOptions);
        if (status.code != 0) {
            return status;
        }
    }
    m_state->modelSize = locator.ocrModelSize();
    m_state->recognitionThreads = recognitionThreads;
    m_state->initialized = true;
    return {};
}

Status CoreOnnxOcrEngine::recognize(const PageImage& page, std::vector<OcrLine>* lines)
{
    const std::string pageLabel = "page=" + std::to_string(page.pageIndex);
    PerfStage stage("ocr.recognize",
                    pageLabel + " size=" + std::to_string(page.width) + "x" + std::to_string(page.height));
    if (lines == nullptr) {
        return {1, "OCR output is null"};
    }
    lines->clear();
    m_state->candidates.clear();
    std::vector<std::vector<OcrLine>> lineLists;
    std::vector<std::vector<OcrCandidate>> candidateLists;
    const Status status = readRasters({&page}, lineLists, candidateLists);
    if (!status.ok()) {
        return status;
    }
    *lines = std::move(lineLists.front());
    m_state->candidates = std::move(candidateLists.front());
    stage.setDetail(pageLabel + " boxes=" + std::to_string(m_state->candidates.size()) +
                    " lines=" + std::to_string(lines->size()));
    return {};
}

Status CoreOnnxOcrEngine::recognizeEach(const std::vector<PageImage>& rasters, std::vector<std::vector<OcrLine>>* lines,
                                        std::vector<std::vector<OcrCandidate>>* candidates)
{
    return readEach(rasters, nullptr, lines, candidates);
}

Status CoreOnnxOcrEngine::recognizeEachUnsealed(const std::vector<PageImage>& rasters,
                                                const std::vector<RasterSeals>& seals,
                                                std::vector<std::vector<OcrLine>>* lines,
                                                std::vector<std::vector<OcrCandidate>>* candidates)
{
    if (seals.size() != rasters.size()) {
        return {1, "OCR seal list does not match the rasters"};
    }
    return readEach(rasters, &seals, lines, candidates);
}

Status CoreOnnxOcrEngine::readEach(const std::vector<PageImage>& rasters, const std::vector<RasterSeals>* seals,
                                   std::vector<std::vector<OcrLine>>* lines,
                                   std::vector<std::vector<OcrCandidate>>* candidates)
{
    PerfStage stage("ocr.recognize_each", "rasters=" + std::to_string(rasters.size()));
    if (lines == nullptr) {
        return {1, "OCR output is null"};
    }
    lines->clear();
    if (candidates != nullptr) {
        candidates->clear();
    }
    std::vector<const PageImage*> pages;
    pages.reserve(rasters.size());
    for (const PageImage& raster : rasters) {
        pages.push_back(&raster);
    }
    std::vector<std::vector<OcrCandidate>> candidateLists;
    const Status status = readRasters(pages, *lines, candidateLists, seals);
    if (!status.ok()) {
        lines->clear();
        return status;
    }
    if (candidates != nullptr) {
        *candidates = std::move(candidateLists);
    }
    return {};
}

Status CoreOnnxOcrEngine::recognizeLine(const PageImage& crop, OcrLine* line)
{
    if (line == nullptr) {
        return {1, "OCR output is null"};
    }
    std::vector<OcrLine> lines;
    const Status status = readLines({&crop}, lines, true);
    *line = lines.empty() ? OcrLine{} : std::move(lines.front());
    return status;
}

Status CoreOnnxOcrEngine::recognizeLines(const std::vector<PageImage>& crops, std::vector<OcrLine>* lines)
{
    PerfStage stage("ocr.recognize_lines", "crops=" + std::to_string(crops.size()));
    if (lines == nullptr) {
        return {1, "OCR output is null"};
    }
    std::vector<const PageImage*> pointers;
    pointers.reserve(crops.size());
    for (const PageImage& crop : crops) {
        pointers.push_back(&crop);
    }
    return readLines(pointers, *lines, false);
}

Status CoreOnnxOcrEngine::readLines(const std::vector<const PageImage*>& crops, std::vector<OcrLine>& lines,
                                    bool failOnCrop)
{
    lines.assign(crops.size(), OcrLine{});
    if (!isReady()) {
        return {3, "OCR engine is not initialized"};
    }
    const ThreadShare share(m_state->recognitionThreads);
    try {
        std::vector<cv::Mat> rgb(crops.size());
        std::vector<int> tensorWidths(crops.size(), 0);
        for (std::size_t i = 0; i < crops.size(); ++i) {
            if (isUsableForConversion(*crops[i])) {
                rgb[i] = pageImageToRgbRaster(*crops[i]);
            }
            if (rgb[i].empty()) {
                if (failOnCrop) {
                    return {1, "invalid page image"};
                }
                continue;
            }
            tensorWidths[i] = recognitionTensorWidth(rgb[i]);
        }
        PerfStageTotal cropTotal("ocr.recognize_lines.crop");
        PerfStageTotal prepareTotal("ocr.recognize_lines.prepare_input");
        PerfStageTotal inferTotal("ocr.recognize_lines.infer");
        PerfStageTotal decodeTotal("ocr.recognize_lines.decode");
        CropRecognitions read;
        recognizeCrops(m_state->recognitionEngine, m_state->dictionary, tensorWidths, widthOrder(tensorWidths),
                       recognitionBatchSize(static_cast<unsigned>(usableProcessorCount())), share.threads(),
                       failOnCrop, [&](std::size_t i) { return rgb[i]; },
                       {&prepareTotal, &inferTotal, &decodeTotal}, cropTotal, inferTotal, read);
        for (std::size_t i = 0; i < crops.size(); ++i) {
            if (read.results[i] == nullptr) {
                continue;
            }
            const LineRecognition& result = *read.results[i];
            if (result.code != 0) {
                if (failOnCrop) {
                    return {result.code, result.message};
                }
                continue;
            }
            const double width = crops[i]->width;
            const double height = crops[i]->height;
            OcrLine& line = lines[i];
            line.text = result.text;
            mendReading(line.text);
            line.confidence = result.confidence;
            line.width = width;
            line.height = height;
            line.quad = {{0.0, 0.0}, {width, 0.0}, {width, height}, {0.0, height}};
        }
        return {};
    } catch (const std::exception& error) {
        return {4, std::string("OCR recognition exception: ") + error.what()};
    }
}

Status CoreOnnxOcrEngine::readRasters(const std::vector<const PageImage*>& pages,
                                      std::vector<std::vector<OcrLine>>& lineLists,
                                      std::vector<std::vector<OcrCandidate>>& candidateLists,
                                      const std::vector<RasterSeals>* seals)
{
    lineLists.assign(pages.size(), {});
    candidateLists.assign(pages.size(), {});
    if (!isReady()) {
        return {3, "OCR engine is not initialized"};
    }
    for (const PageImage* page : pages) {
        if (!isUsableForConversion(*page)) {
            return {1, "invalid page image"};
        }
    }
    const ThreadShare share(m_state->recognitionThreads);
    try {
        // Several rasters are searched for text side by side: a small one
        // (a table's cell) keeps the detector's own threads poorly busy.
        std::vector<RasterRead> reads(pages.size());
        std::vector<Status> detected(pages.size());
        runLargestFirst(
            pages.size(), share.threads(),
            [&](std::size_t p) { return static_cast<std::size_t>(pages[p]->width) * pages[p]->height; },
            [&](std::size_t p) {
                reads[p].page = pages[p];
                detected[p] = detectRegions(reads[p], seals != nullptr ? &(*seals)[p] : nullptr);
                return detected[p].ok();
            });
        for (const Status& status : detected) {
            if (!status.ok()) {
                return status;
            }
        }
        return recognizeRasterRegions(reads, share.threads(), lineLists, candidateLists);
    } catch (const std::exception& error) {
        // OpenCV and allocation failures stay inside the engine.
        return {4, std::string("OCR recognition exception: ") + error.what()};
    }
}

Status CoreOnnxOcrEngine::detectRegions(RasterRead& read, const RasterSeals* seals) const
{
    const PageImage& page = *read.page;
    // A page that is not R, G, B bytes already is converted once, before
    // detection, and the detector reads the converted copy: it would make the
    // same copy of its own otherwise.
    {
        PerfStage prepareStage("ocr.prepare_source_rgb");
        read.source = pageImageToRgbRaster(page);
        read.sealsGiven = seals != nullptr;
        if (seals != nullptr) {
            // Painted out by the caller, who found them on the whole page.
            if (!seals->rings.empty() && isUsableForConversion(seals->asWas) &&
                seals->asWas.width == page.width && seals->asWas.height == page.height) {
                read.seals = seals->rings;
                read.unsealed = pageImageToRgbRaster(seals->asWas);
            }
        } else {
            // A seal's number and name lie over the line it is stamped on,
            // and were read into that line: its ink goes before the lines
            // are found, on a copy where the raster is still the caller's.
            read.seals = findSealRings(read.source, std::min(page.dpiX, page.dpiY));
            if (!read.seals.empty()) {
                read.unsealed = read.source;
                read.source = read.source.clone();
                eraseSealInk(read.source, read.seals);
            }
        }
    }
    if (read.source.empty()) {
        return {1, "failed to prepare OCR source image"};
    }
    const bool converted = read.source.data != pixelData(page);
    const PageImage convertedPage = converted ? rgbView(page, read.source) : PageImage();

    PerfStage detectStage("ocr.detect_text_regions");
    Status status = m_state->detector.detect(converted ? convertedPage : page, &read.regions, detectionOptions());
    if (status.code != 0) {
        return status;
    }
    // A form's cells the detector ran together are parted at their
    // rules first; the labels down its columns are found among the parts.
    read.regions = splitColumnsIntoCharacters(
        read.source, partTextRegionsAtRules(read.source, takeInEndMarks(read.source, std::move(read.regions))));
    for (TextRegion& region : read.regions) {
        region.glyphStack = -1;
    }
    markGlyphStacks(read.regions);
    completeLabelColumns(read.source, read.regions);
    detectStage.setDetail("regions=" + std::to_string(read.regions.size()));
    return {};
}

Status CoreOnnxOcrEngine::recognizeRasterRegions(const std::vector<RasterRead>& reads, std::size_t threads,
                                                 std::vector<std::vector<OcrLine>>& lineLists,
                                                 std::vector<std::vector<OcrCandidate>>& candidateLists)
{
    // Every raster's regions in one list, raster by raster.
    struct Item {
        std::size_t raster = 0;
        std::size_t region = 0;
    };
    std::vector<Item> items;
    for (std::size_t p = 0; p < reads.size(); ++p) {
        for (std::size_t i = 0; i < reads[p].regions.size(); ++i) {
            items.push_back({p, i});
        }
    }
    const auto regionOf = [&](const Item& item) -> const TextRegion& { return reads[item.raster].regions[item.region]; };

    const std::string boxes = "boxes=" + std::to_string(items.size());
    CropRecognitions read;
    std::vector<int> tensorWidths(items.size(), 0);
    {
        PerfStage loopStage("ocr.recognition_loop", boxes);
        PerfStageTotal cropTotal("ocr.recognition_loop.crop");
        PerfStageTotal prepareTotal("ocr.recognition_loop.prepare_input");
        PerfStageTotal inferTotal("ocr.recognition_loop.infer");
        PerfStageTotal decodeTotal("ocr.recognition_loop.decode");
        // Crop sizes follow from the regions alone, so the batches are
        // planned before any pixel is cut.
        // The columns of ink among them; the rest pads short lines to the
        // recogniser's least width.
        std::size_t inkColumns = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const cv::Size size = textRegionCropSize(reads[items[i].raster].source, recognitionRegion(regionOf(items[i])));
            tensorWidths[i] = size.empty() ? 0 : recognitionTensorWidth(size);
            if (!size.empty()) {
                const double scaled = std::ceil(static_cast<double>(kRecognitionInputHeight) * size.width / size.height);
                inkColumns += static_cast<std::size_t>(std::min<double>(tensorWidths[i], scaled));
            }
        }
        // One raster's lines are read in its order; lines pooled from
        // several are put side by side by width to fill the batches.
        std::vector<std::size_t> order(items.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        if (reads.size() > 1) {
            order = widthOrder(tensorWidths);
        }
        recognizeCrops(m_state->recognitionEngine, m_state->dictionary, tensorWidths, order,
                       recognitionBatchSize(static_cast<unsigned>(usableProcessorCount())), threads, true,
                       [&](std::size_t i) { return lineCrop(reads[items[i].raster].source, regionOf(items[i])); },
                       {&prepareTotal, &inferTotal, &decodeTotal}, cropTotal, inferTotal, read);
        // A failed crop is reported before any crop it left unread.
        for (const LineRecognition* result : read.results) {
            if (result != nullptr && result->code != 0) {
                return {result->code, result->message};
            }
        }
        std::size_t recognised = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (read.results[i] == nullptr && tensorWidths[i] != 0) {
                return {4, "OCR recognition batch output size mismatch"};
            }
            recognised += read.results[i] != nullptr && !read.results[i]->text.empty() ? 1 : 0;
        }
        loopStage.setDetail(boxes + " lines=" + std::to_string(recognised) + " ink_columns=" + std::to_string(inkColumns));
    }

    const LineRecognition emptyCrop = [] {
        LineRecognition rejected;
        rejected.rejectReason = "empty_line_crop";
        return rejected;
    }();
    std::size_t next = 0;
    for (std::size_t p = 0; p < reads.size(); ++p) {
        std::vector<OcrLine>& lines = lineLists[p];
        std::vector<OcrCandidate>& candidates = candidateLists[p];
        std::vector<int> lineStacks;
        lines.reserve(reads[p].regions.size());
        // Grey seals are looked for only on a raster without red ones that
        // has a reading a seal's number may close.
        std::optional<std::vector<SealRing>> greySeals;
        for (; next < items.size() && items[next].raster == p; ++next) {
            const LineRecognition& first = read.results[next] != nullptr ? *read.results[next] : emptyCrop;
            const TextRegion& region = regionOf(items[next]);
            LineRecognition result =
                first.text.empty() && tensorWidths[next] != 0
                    ? readNarrowUpright(m_state->recognitionEngine, m_state->dictionary, reads[p].source, region, first)
                    : first;
            if (result.code == 0 && !reads[p].sealsGiven) {
                result = readDoubtfulUnderSeal(m_state->recognitionEngine, m_state->dictionary, reads[p].unsealed,
                                               reads[p].seals, region, std::move(result));
            }
            if (result.code == 0) {
                result = readAcrossSealEdge(m_state->recognitionEngine, m_state->dictionary, reads[p].unsealed,
                                            reads[p].seals, region, std::move(result));
            }
            if (result.code == 0 && reads[p].seals.empty() && !first.text.empty() &&
                endsInLettersAfterOthers(result.text)) {
                if (!greySeals) {
                    const PageImage& page = *reads[p].page;
                    greySeals = findDarkSealRings(reads[p].source, std::min(page.dpiX, page.dpiY));
                }
                const auto seal = std::find_if(greySeals->begin(), greySeals->end(),
                                               [&](const SealRing& ring) { return runsOutOfSeal(region, ring); });
                if (seal != greySeals->end()) {
                    dropGreySealNumber(reads[p].source, read.cropSizes[next], region, *seal, result);
                }
            }
            if (result.code != 0) {
                return {result.code, result.message};
            }
            OcrCandidate candidate;
            candidate.x = region.x;
            candidate.y = region.y;
            candidate.width = region.width;
            candidate.height = region.height;
            candidate.quad = region.quad;
            candidate.detectionScore = region.score;
            candidate.recognitionInputWidth = read.cropSizes[next].width;
            candidate.recognitionInputHeight = read.cropSizes[next].height;
            candidate.recognitionSource = kRecognitionSource;
            candidate.recognitionConfidence = result.confidence;
            if (!result.text.empty()) {
                candidate.text = result.text;
                candidate.recognized = true;
            } else {
                candidate.rejectReason = result.rejectReason.empty() ? "empty_ctc_text" : result.rejectReason;
            }
            candidates.push_back(std::move(candidate));

            if (!result.text.empty()) {
                const auto addLine = [&](std::string text, double x, double width, const std::vector<Point2d>& quad) {
                    OcrLine line;
                    line.text = std::move(text);
                    mendReading(line.text);
                    mendPrintedLabel(line.text);
                    line.x = x;
                    line.y = region.y;
                    line.width = width;
                    line.height = region.height;
                    line.quad = quad;
                    line.confidence = result.confidence;
                    line.words.push_back({line.text, line.x, line.y, line.width, line.height, line.quad, line.confidence});
                    lines.push_back(std::move(line));
                    lineStacks.push_back(region.glyphStack);
                };
                // Fields of a row the detector found as one line are read apart.
                std::vector<ReadingPart> parts;
                if (isUprightRegion(region) && holdsTwoFields(result.text)) {
                    parts = partsAtFieldGaps(lineCrop(reads[p].source, region), result);
                }
                const double scale = parts.empty() ? 0.0 : region.width / std::max(1.0, parts.back().to);
                for (const ReadingPart& part : parts) {
                    const double x = region.x + part.from * scale;
                    const double width = (part.to - part.from) * scale;
                    addLine(part.text, x, width, boxCorners(x, region.y, width, region.height));
                }
                if (parts.empty()) {
                    addLine(result.text, region.x, region.width, region.quad);
                }
            }
        }

        joinGlyphStacks(lines, lineStacks);
        growGlyphColumns(lines);
        const std::size_t before = lines.size();
        PerfStage mergeStage("ocr.merge_physical_lines", "lines=" + std::to_string(before));
        const cv::Mat& source = reads[p].source;
        mergePhysicalLines(lines, static_cast<double>(reads[p].page->width), [&](const OcrLine& line, const OcrLine& piece) {
            const double top = std::max(line.y, piece.y);
            const double bottom = std::min(line.y + line.height, piece.y + piece.height);
            // A detection's box reaches a little past its ink, over a rule
            // beside it (a lone digit's box is grown most).
            const double reach = 0.5 * (bottom - top);
            return bottom > top && ruleBetween(source, line.x + line.width - reach, piece.x + reach, top, bottom);
        });
        mergeStage.setDetail("before=" + std::to_string(before) + " after=" + std::to_string(lines.size()));
        // After the merge: the stamp may part the label in two.
        mendSealLabels(lines, [&]() -> const std::vector<SealRing>& {
            if (!reads[p].seals.empty()) {
                return reads[p].seals;
            }
            if (!greySeals) {
                const PageImage& page = *reads[p].page;
                greySeals = findDarkSealRings(reads[p].source, std::min(page.dpiX, page.dpiY));
            }
            return *greySeals;
        });
    }
    return {};
}

int recognitionBatchSize(unsigned hardwareThreads)
{
    if (hardwareThreads < 5) {
        return 4;
    }
    if (hardwareThreads < 9) {
        return 8;
    }
    return 12;
}

std::vector<RecognitionGroup> groupRecognitionCrops(const std::vector<int>& tensorWidths, int batchSize)
{
    const std::size_t limit = static_cast<std::size_t>(std::max(1, batchSize));
    std::vector<RecognitionGroup> groups;
    std::size_t i = 0;
    while (i < tensorWidths.size()) {
        if (tensorWidths[i] <= 0) {
            ++i;
            continue;
        }
        RecognitionGroup group{i, 1};
        while (group.count < limit && i + group.count < tensorWidths.size() &&
               tensorWidths[i + group.count] == tensorWidths[i]) {
            ++group.count;
        }
        groups.push_back(group);
        i += group.count;
    }
    return groups;
}

std::vector<std::string> parseOcrDictionary(const std::string& bytes)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            entries.push_back(std::move(line));
        }
        start = end + 1;
    }
    return entries;
}

} // namespace doc::convert
