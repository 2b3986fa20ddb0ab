/*
 * Finds the pages in an image by running it through the segmentation network and turning the raw
 * tensors into masks, outlines and boxes in source pixels. Segment rejects a null image or an
 * unusable model, then runSegmentation scales the image, builds the input, runs the engine, checks
 * the outputs, decodes them and sorts the pages from left to right. One scale factor r links both
 * coordinate systems: source lengths are multiplied by it on the way in, and results are divided
 * by it on the way out. Calls may share the model, since its run lock guards the engine call.
 */
#include "doc-imaging/vision/page_instance_segmenter.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/detail/smooth_scale.h"
#include "doc-imaging/vision/page_instance_model.h"

#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using doc::convert::InferenceResult;
using doc::convert::InferenceTensor;

namespace doc::vision {

namespace {

constexpr int kPadGrey = 114;

// A null pointer means that the caller gave no way to cancel.
bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// The pointer refers into outputs, so that vector must outlive it and stay unchanged.
const InferenceTensor* findOutput(const std::vector<InferenceTensor>& outputs, const QString& name)
{
    const std::string key = name.toStdString();
    for (const InferenceTensor& tensor : outputs) {
        if (tensor.name == key) {
            return &tensor;
        }
    }
    return nullptr;
}

// Needed before decoding because comparisons with NaN are false: a NaN score would pass the
// "threshold > score" test and count as a detection.
bool allFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Planar BGR tensor of the image scaled into the top-left of an S x S square
// filled with grey 114.
InferenceTensor inputTensor(const QImage& scaled, const PageInstanceModel& model)
{
    const int s = model.inputSize;
    const size_t plane = size_t(s) * size_t(s);
    InferenceTensor tensor;
    tensor.name = model.inputName.toStdString();
    tensor.shape = {1, 3, s, s};
    tensor.elementType = doc::convert::TensorElementType::Float32;
    tensor.floatData.resize(3 * plane);
    float* data = tensor.floatData.data();
    for (int c = 0; c < 3; ++c) {
        const float mean = model.mean[size_t(c)];
        const float stddev = model.std[size_t(c)];
        // The padding is normalised like the pixels. With mean 103.53 and divisor 57.375 the grey
        // becomes (114 - 103.53) / 57.375, about 0.18.
        const float padValue = (float(kPadGrey) - mean) / stddev;
        // RGB888 bytes are read in the order 2, 1, 0 for blue, green, red.
        const int byte = 2 - c;
        for (int y = 0; y < s; ++y) {
            float* row = data + size_t(c) * plane + size_t(y) * size_t(s);
            if (y >= scaled.height()) {
                std::fill(row, row + s, padValue);
                continue;
            }
            // Rows are fetched one by one because QImage may pad each line to a multiple of four
            // bytes.
            const uchar* src = scaled.constScanLine(y);
            const int width = std::min(s, scaled.width());
            for (int x = 0; x < width; ++x) {
                row[x] = (float(src[x * 3 + byte]) - mean) / stddev;
            }
            std::fill(row + width, row + s, padValue);
        }
    }
    return tensor;
}

// The flag keeps an invalid box apart from an ordinary empty list, which means that no page was
// found.
struct Decoded {
    bool failed = false;
    QList<PageInstance> pages;
};

// Keeps the largest 8-connected piece; false when none is big enough.
bool keepLargestPiece(cv::Mat& mask, double minimumArea)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    int best = 0;
    int bestArea = 0;
    // Label 0 is the background, so the search starts at 1 and best == 0 can stand for "no piece
    // at all".
    for (int i = 1; i < count; ++i) {
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // A piece of exactly the minimum area is kept. For a 640 x 480 valid area and a ratio of 0.025
    // the limit is 7680 pixels.
    if (best == 0 || minimumArea > double(bestArea)) {
        return false;
    }
    // The comparison writes 255 for the chosen piece and 0 elsewhere, the form that the later
    // steps expect.
    mask = labels == best;
    return true;
}

// Closes narrow gaps in the outline with an ellipse whose size grows with the shorter side of the
// valid area. With ratio 0.018 and a side of 480, k is 2.16 rounded to 2 and the ellipse is 3 x 3;
// with a side of 300, k is 1 and the mask stays as it is.
void closeNotches(cv::Mat& mask, double notchRatio, int minSide)
{
    const long k = std::lround(double(notchRatio) * minSide * 0.25);
    if (k < 2) {
        return;
    }
    // Capped at 9, then made odd so that the ellipse has a centre pixel: 2 gives 3, 4 gives 5, and
    // 12 gives 9.
    const int side = int(std::min<long>(k, 9)) | 1;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
    // OpenCV treats its default border value specially: pixels outside the image neither grow the
    // mask in the dilation nor eat into it in the erosion. A page that touches the image edge
    // therefore isn't worn away there.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
}

// Fills the small holes of the largest outer outline; false without one.
bool fillSmallHoles(cv::Mat& mask, double maximumHoleArea)
{
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    int outer = -1;
    double outerArea = 0.0;
    for (size_t i = 0; i < contours.size(); ++i) {
        // RETR_CCOMP builds two levels, outer outlines without a parent and holes beneath them. An
        // entry with a parent is a hole and can't be the page outline.
        if (hierarchy[i][3] != -1) {
            continue;
        }
        const double area = std::abs(cv::contourArea(contours[i]));
        // Starting from 0 with a strict comparison means that an outline enclosing no area, such
        // as a single pixel or a thin line, doesn't count.
        if (area > outerArea) {
            outer = int(i);
            outerArea = area;
        }
    }
    if (outer < 0) {
        return false;
    }
    // Index 2 is the first child and index 0 the next sibling, so this visits the holes of the
    // chosen outline alone. Larger holes stay open: with ratio 0.0025 and a 640 x 480 valid area,
    // the limit is 768.
    for (int hole = hierarchy[size_t(outer)][2]; hole >= 0; hole = hierarchy[size_t(hole)][0]) {
        if (std::abs(cv::contourArea(contours[size_t(hole)])) <= maximumHoleArea) {
            cv::drawContours(mask, contours, hole, cv::Scalar(255), cv::FILLED, cv::LINE_8);
        }
    }
    return true;
}

// Compares by intersection over union, so all masks must have the same size; decode ensures this
// by cropping them to one valid area. An overlap of 90 pixels in a union of 100 gives 0.9, a
// duplicate at the limit 0.85.
bool duplicatesAccepted(const cv::Mat& mask, const std::vector<cv::Mat>& accepted, float iouLimit)
{
    for (const cv::Mat& other : accepted) {
        const double intersection = cv::countNonZero(mask & other);
        double unionCount = cv::countNonZero(mask | other);
        // Keeps the division defined when both masks are empty; the ratio is then 0 and no
        // duplicate is reported.
        if (unionCount < 2.0) {
            unionCount = 1.0;
        }
        if (intersection / unionCount >= double(iouLimit)) {
            return true;
        }
    }
    return false;
}

// Takes the largest outer contour, simplifies it and divides by r to reach source pixels: with r =
// 0.5 the point (320, 240) becomes (640, 480). found is set in either case and is false only when
// the mask has no contour.
QPolygonF simplifiedOutline(const cv::Mat& mask, double r, bool* found)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_TC89_KCOS);
    int best = -1;
    double bestArea = -1.0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double area = std::abs(cv::contourArea(contours[i]));
        if (area > bestArea) {
            best = int(i);
            bestArea = area;
        }
    }
    *found = best >= 0;
    QPolygonF outline;
    if (best < 0) {
        return outline;
    }
    std::vector<cv::Point> simplified;
    // The tolerance follows the perimeter, so large and small pages are simplified alike: a
    // perimeter of 2000 pixels allows a deviation of 3.
    cv::approxPolyDP(contours[size_t(best)], simplified, 0.0015 * cv::arcLength(contours[size_t(best)], true), true);
    for (const cv::Point& p : simplified) {
        outline << QPointF(p.x / r, p.y / r);
    }
    return outline;
}

QImage toSourceMask(const cv::Mat& mask, int width, int height)
{
    cv::Mat resized;
    // Nearest neighbour keeps the mask two-valued; a smoothing filter would put greys along the
    // edge.
    cv::resize(mask, resized, cv::Size(width, height), 0.0, 0.0, cv::INTER_NEAREST);
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull()) {
        return image;
    }
    // Copied by row because the line length of a QImage can exceed its width.
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), resized.ptr<uchar>(y), size_t(width));
    }
    return image;
}

// Borrows the output tensors, which must outlive it. Each detection has five box values, namely
// two corners in network pixels and the score, one label, and one S x S mask plane. The valid size
// is the part of the square that the image covers, without the padding.
struct DecodeInput {
    const std::vector<float>* boxes;
    const std::vector<float>* labels;
    const std::vector<float>* masks;
    qint64 count;
    int inputSize;
    double r;
    int width;
    int height;
    int validWidth;
    int validHeight;
};

// Weak, small or duplicate detections are skipped one at a time, but a degenerate box discards the
// whole result, including pages already decoded. That box check comes after the label and score
// tests, so a bad box on a rejected detection does no harm.
Decoded decode(const DecodeInput& in, const PageInstanceModel& model)
{
    Decoded decoded;
    const int s = in.inputSize;
    const double validArea = double(in.validWidth) * in.validHeight;
    const int minSide = std::min(in.validWidth, in.validHeight);
    const size_t plane = size_t(s) * size_t(s);
    std::vector<cv::Mat> accepted;
    for (qint64 i = 0; i < in.count; ++i) {
        const float* box = in.boxes->data() + size_t(i) * 5;
        // Labels arrive as floats and are rounded before the comparison; only class 0 is taken as
        // a page.
        if (std::lround(double((*in.labels)[size_t(i)])) != 0) {
            continue;
        }
        const float score = box[4];
        if (model.scoreThreshold > score) {
            continue;
        }
        // Boxes may reach past the image, so corners are clamped to the last pixel. In a source
        // 1280 wide with r = 0.5, a network x of 700 maps to 1400 and becomes 1279.
        const auto clampTo = [](double v, double hi) { return std::clamp(v, 0.0, hi); };
        const double x1 = clampTo(box[0] / in.r, in.width - 1);
        const double y1 = clampTo(box[1] / in.r, in.height - 1);
        const double x2 = clampTo(box[2] / in.r, in.width - 1);
        const double y2 = clampTo(box[3] / in.r, in.height - 1);
        const QRectF pageBox(QPointF(x1, y1), QPointF(x2, y2));
        // After clamping, a box lying wholly outside the image has collapsed, and one with swapped
        // corners has a negative size; both end here.
        if (!(pageBox.width() >= 1.0) || !(pageBox.height() >= 1.0)) {
            decoded.failed = true;
            decoded.pages.clear();
            return decoded;
        }

        // Only a view of the tensor: nothing is copied, and the const_cast is there because
        // cv::Mat takes a non-const pointer.
        const cv::Mat plane32(s, s, CV_32F, const_cast<float*>(in.masks->data() + size_t(i) * plane));
        // Cropping drops whatever the network predicted on the padding. The comparison creates a
        // new 8-bit mask, so the in-place edits below don't reach the tensor.
        cv::Mat mask = plane32(cv::Rect(0, 0, in.validWidth, in.validHeight)) >= double(model.maskThreshold);
        if (!keepLargestPiece(mask, double(model.minimumPageAreaRatio) * validArea)) {
            continue;
        }
        // Closing comes before the hole filling because it can seal a narrow inlet into a hole,
        // which the next step may then fill.
        closeNotches(mask, double(model.maximumLocalNotchRatio), minSide);
        if (!fillSmallHoles(mask, double(model.maximumHoleAreaRatio) * validArea)) {
            continue;
        }
        // The detection that comes first in the output wins; scores are not compared.
        if (duplicatesAccepted(mask, accepted, model.duplicateMaskIou)) {
            continue;
        }
        accepted.push_back(mask);

        bool outlined = false;
        const QPolygonF contour = simplifiedOutline(mask, in.r, &outlined);
        if (!outlined) {
            continue;
        }
        decoded.pages.append(PageInstance{toSourceMask(mask, in.width, in.height), contour, pageBox, score});
    }
    return decoded;
}

// An unset variable or one that is not an integer counts as 0, which turns the timing log off.
int perfLogLevel()
{
    bool ok = false;
    const int level = qEnvironmentVariableIntValue("QUILLO_VISION_PERF_LOG", &ok);
    return ok ? level : 0;
}

// Works on a copy and keeps the model id and version, so a failure still tells which model was
// used.
PageInstanceResult failed(PageInstanceResult result, const QString& message)
{
    result.status = PageInstanceStatus::Failed;
    result.message = message;
    result.pages.clear();
    result.elapsedMs = 0;
    return result;
}

// Cancellation is polled at the start, before inference and after it; a running inference is not
// interrupted. The caller must have checked that the image is not null and the model is usable, as
// the size is used as a divisor and the engine is dereferenced.
PageInstanceResult runSegmentation(PageInstanceModel& model, const QImage& image, const std::atomic<bool>* cancel,
                                   PageInstanceResult result)
{
    if (cancelled(cancel)) {
        result.status = PageInstanceStatus::Cancelled;
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    const int s = model.inputSize;
    const int w = image.width();
    const int h = image.height();
    // The smaller ratio makes the whole image fit with its proportions kept. With S = 640, a 1280
    // x 960 source gives r = 0.5 and a 640 x 480 picture; sources smaller than the square are
    // enlarged.
    const double r = std::min(double(s) / h, double(s) / w);
    // Very long images could round to zero: 10000 x 5 gives r = 0.064 and a height of 0.32, which
    // is raised to 1.
    const int scaledWidth = std::max(1, int(std::lround(w * r)));
    const int scaledHeight = std::max(1, int(std::lround(h * r)));
    const QImage scaled = doc::imaging::detail::smoothScaledRgb888(image, QSize(scaledWidth, scaledHeight));
    // The source is not null here: a null copy means its conversion or
    // scaling could not get the memory.
    if (scaled.isNull()) {
        return failed(result, QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter",
                                                          "内存不足，无法缩放输入图片"));
    }
    std::vector<InferenceTensor> inputs;
    inputs.push_back(inputTensor(scaled, model));
    if (cancelled(cancel)) {
        result.status = PageInstanceStatus::Cancelled;
        return result;
    }
    // Taken before the lock, so the time logged as ort also includes any wait for another thread's
    // run.
    const qint64 preMs = timer.elapsed();

    InferenceResult inference;
    {
        // Held for the engine call alone; scaling and decoding of several calls can overlap.
        const std::lock_guard<std::mutex> lock(model.runLock);
        inference = model.engine->run(inputs);
    }
    const qint64 inferenceEndMs = timer.elapsed();
    if (!inference.status.ok()) {
        return failed(result, QString::fromStdString(inference.status.message));
    }
    if (cancelled(cancel)) {
        result.status = PageInstanceStatus::Cancelled;
        return result;
    }

    // These point into inference.outputs, so inference has to stay alive until decoding is done.
    const InferenceTensor* dets = findOutput(inference.outputs, model.detsName);
    const InferenceTensor* labels = findOutput(inference.outputs, model.labelsName);
    const InferenceTensor* masks = findOutput(inference.outputs, model.masksName);
    if (!dets || !labels || !masks || !allFinite(dets->floatData) || !allFinite(labels->floatData)
        || !allFinite(masks->floatData)) {
        return failed(result,
                      QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter",
                                                  "模型输出缺失或包含 NaN/Inf"));
    }
    if (dets->shape.size() != 3 || dets->shape[2] != 5 || labels->shape.size() != 2 || masks->shape.size() != 4
        || masks->shape[2] != s || masks->shape[3] != s) {
        return failed(result,
                      QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter",
                                                  "模型输出 shape 与 manifest 契约不一致"));
    }
    // All lengths in 64 bits: S x S x N of a hostile shape overflows 32.
    const qint64 n = std::min({labels->shape[1], masks->shape[1], dets->shape[1]});
    // The shapes are only claims, so the smallest count is checked against the floats really
    // delivered. Dividing the data size avoids multiplying an unchecked n: with S = 640 a mask
    // takes 409600 floats, and 100 detections need 40960000.
    if (n < 0 || n > std::numeric_limits<int>::max() || qint64(dets->floatData.size()) / 5 < n
        || qint64(labels->floatData.size()) < n || qint64(masks->floatData.size()) / (qint64(s) * s) < n) {
        return failed(
            result,
            QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter", "模型输出数据长度无效"));
    }

    const DecodeInput in{&dets->floatData, &labels->floatData, &masks->floatData, n, s, r, w, h,
                         std::min(s, scaled.width()), std::min(s, scaled.height())};
    Decoded decoded = decode(in, model);
    if (decoded.failed) {
        return failed(result,
                      QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter",
                                                  "模型输出包含无效或越界页面框"));
    }
    orderPageInstancesLeftToRight(decoded.pages);
    result.pages = std::move(decoded.pages);
    // An empty list is a normal outcome with its own status, not a failure.
    result.status = result.pages.isEmpty() ? PageInstanceStatus::NoPage : PageInstanceStatus::Ok;
    result.elapsedMs = timer.elapsed();
    if (perfLogLevel() > 0) {
        qInfo().noquote() << QStringLiteral("[vision][page-instance] model=%1 input=%2 source=%3x%4 pre=%5ms ort=%6ms "
                                            "post=%7ms total=%8ms pages=%9")
                                 .arg(result.modelVersion)
                                 .arg(s)
                                 .arg(w)
                                 .arg(h)
                                 .arg(preMs)
                                 .arg(inferenceEndMs - preMs)
                                 .arg(result.elapsedMs - inferenceEndMs)
                                 .arg(result.elapsedMs)
                                 .arg(result.pages.size());
    }
    return result;
}

} // namespace

// The package is loaded and hashed here, so construction can take a while. A load failure does not
// surface until segment reports it.
RtmdetPageInstanceSegmenter::RtmdetPageInstanceSegmenter(const QString& modelsRoot, bool performance)
    : m_model(std::make_unique<PageInstanceModel>(modelsRoot, performance))
{
}

RtmdetPageInstanceSegmenter::~RtmdetPageInstanceSegmenter() = default;

PageInstanceResult RtmdetPageInstanceSegmenter::segment(const QImage& image, const std::atomic<bool>* cancel)
{
    PageInstanceResult result;
    result.modelId = m_model->modelId;
    result.modelVersion = m_model->modelVersion;
    if (image.isNull()) {
        return failed(
            result, QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter", "输入图片为空"));
    }
    if (!m_model->isUsable()) {
        // Makes sure that an unusable model is never reported as Ok, even if loading had finished
        // with that status.
        result.status = m_model->status == PageInstanceStatus::Ok ? PageInstanceStatus::ModelInvalid : m_model->status;
        result.message = m_model->loadError;
        return result;
    }
    try {
        // Result is passed by value, so after an exception the copy here still holds just the
        // model id and version, with no half-finished pages.
        return runSegmentation(*m_model, image, cancel, result);
    } catch (const cv::Exception& e) {
        qWarning().noquote() << "[vision][page-instance] segmentation failed:" << QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << "[vision][page-instance] segmentation ran out of memory";
    }
    return failed(
        result,
        QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_segmenter", "页面实例分割处理失败"));
}

void RtmdetPageInstanceSegmenter::releaseResources()
{
}

bool RtmdetPageInstanceSegmenter::isLoaded()
{
    return false;
}

// Sorts by the horizontal centre of the boxes, so overlapping pages still get an order: boxes
// spanning 0 to 400 and 300 to 900 have centres 200 and 600. Vertical position plays no part.
void orderPageInstancesLeftToRight(QList<PageInstance>& pages)
{
    doc::imaging::detail::boundedSort(
        pages, [](const PageInstance& a, const PageInstance& b) { return a.box.center().x() < b.box.center().x(); });
}

} // namespace doc::vision
