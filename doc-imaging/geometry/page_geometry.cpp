/*
 * Locates a photographed page with a neural network and flattens it, returning the flat image and
 * a mapping from its positions back to the source. runPageGeometryModel turns the source upright,
 * reads a 25 x 25 grid of page points from the network, checks it and may look again closer.
 * applyPageGeometry then renders the page through that grid, while inferPageGeometry stops at the
 * outline. PageGeometryInference carries the shared state between the halves: smoothed grid,
 * upright page, padding and the transforms between frames. Handled failures become a skipped
 * status with a message, for which applyPageGeometry returns the source with an identity mapping.
 */
#include "doc-imaging/geometry/page_geometry.h"

#include "doc-convert-core/core/parallel_tasks.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-imaging/document_model_session.h"
#include "doc-imaging/geometry/document_raster.h"
#include "doc-imaging/orientation/auto_orient.h"

#include <QColorSpace>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace doc::imaging {

namespace {

constexpr int kMinSide = 8;
// cv::remap works with 16-bit signed image sizes, so both the input and the flat page have to stay
// below 32767 on each side.
constexpr int kMaxSide = 32766;
// Points along each side of the network's grid, so 24 steps. The literals 24, 23 and 96 in
// runModelSteps follow from this value and have to change with it.
constexpr int kGridSide = 25;
// Points along each side of the mapping that applyPageGeometry builds. Its 48 steps are two per
// grid step, so every second lattice point falls on a node of the result's mesh.
constexpr int kLattice = 49;

// `message` is filled in when `ok` is false; a default-constructed value means the image passed.
struct ImageCheck {
    bool ok = true;
    QString message;
};

// Runs twice per page: on the caller's image, and on the turned page in runModelSteps, where it
// also catches a rotation that came back null.
ImageCheck checkImage(const QImage& image)
{
    if (image.isNull() || image.width() < kMinSide || image.height() < kMinSide) {
        return {false, QStringLiteral("input image is unusable")};
    }
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        return {false, QStringLiteral("input exceeds remap size limit")};
    }
    return {};
}

// Shape and data are separate fields, so the element count is compared as well. runOnce copies as
// many floats as the tensor holds, and this check is what keeps that copy to the 1250 floats its
// matrix has room for.
bool hasShape(const doc::convert::InferenceTensor& tensor, const std::vector<int64_t>& shape, size_t count)
{
    return tensor.elementType == doc::convert::TensorElementType::Float32 && tensor.shape == shape
        && tensor.floatData.size() == count;
}

// Width: mean over rows of the summed distances along each row; height
// likewise over the columns.
QSizeF measurePageSize(const cv::Mat& pixelGrid)
{
    double width = 0.0;
    double height = 0.0;
    // One pair of loops serves both directions by letting r and c swap roles for the height, which
    // works because the grid is square. With neighbours 100 pixels apart in a row, each row adds
    // 24 x 100, and dividing by the 25 rows gives a width of 2400.
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c + 1 < kGridSide; ++c) {
            const cv::Point2f d = pixelGrid.at<cv::Point2f>(r, c + 1) - pixelGrid.at<cv::Point2f>(r, c);
            width += std::hypot(double(d.x), double(d.y));
            const cv::Point2f e = pixelGrid.at<cv::Point2f>(c + 1, r) - pixelGrid.at<cv::Point2f>(c, r);
            height += std::hypot(double(e.x), double(e.y));
        }
    }
    return {width / kGridSide, height / kGridSide};
}

// Input-image pixel of the result position (fx, fy) of the lattice.
QPointF resultToSource(const PageGeometryInference& inference, const QSize& outputSize, float fx, float fy)
{
    // Transforms act on continuous coordinates, where a pixel's centre lies at index + 0.5, while
    // the grid is sampled by pixel index; hence the half added before each map and taken off after
    // it. For a width of 1000 and fx = 0.5, p.x is 500.5, and with an identity transform q.x is
    // 500.
    const QPointF p(double(float(outputSize.width()) * fx) + 0.5, double(float(outputSize.height()) * fy) + 0.5);
    const QPointF q = inference.uprightFromOutput.map(p) - QPointF(0.5, 0.5);
    const QPointF s = samplePageGrid(float(q.x()), float(q.y()), inference.smoothedGrid, inference.pad,
                                     inference.uprightOutputSize);
    return inference.sourceFromUpright.map(s + QPointF(0.5, 0.5)) - QPointF(0.5, 0.5);
}

void copyTimingAndOrientation(PageGeometryOutput& output, const PageGeometryResult& result)
{
    output.inferenceMs = result.inferenceMs;
    output.orientationAngle = result.orientationAngle;
    output.orientationConfidence = result.orientationConfidence;
    output.orientationMethod = result.orientationMethod;
    output.orientationMs = result.orientationMs;
    output.looks = result.looks;
}

// Drops the geometry but leaves the source size, the orientation fields and the times, so a
// skipped result still reports what was measured before the failure. It also has to undo a
// half-filled success, because runModelSteps sets the applied status before it builds the mesh.
void failWith(PageGeometryInference& inference, const QString& message)
{
    PageGeometryResult& r = inference.result;
    r.status = PageGeometrySkipped;
    r.message = message;
    r.outputSize = QSize();
    r.mesh.clear();
    r.boundary.clear();
    inference.smoothedGrid = cv::Mat();
    inference.upright = QImage();
    inference.uprightOutputSize = QSize();
}

// Runs the network on one input and reads its grid, checked against the contract.
QString runOnce(detail::DocumentModelSession& session, const cv::Mat& input, cv::Mat& rawGrid)
{
    std::vector<doc::convert::InferenceTensor> inputs(1);
    inputs[0].name = "image_rgba";
    inputs[0].shape = {1, kPageGeometryCanvasHeight, kPageGeometryCanvasWidth, 4};
    inputs[0].elementType = doc::convert::TensorElementType::Float32;
    // The assignment below reads the matrix as one run of floats, which holds only when its rows
    // follow each other without gaps; otherwise a dense copy is made first.
    const cv::Mat dense = input.isContinuous() ? input : input.clone();
    const float* values = dense.ptr<float>(0);
    inputs[0].floatData.assign(values, values + dense.total() * 4);
    const doc::convert::InferenceResult run = session.run(inputs);
    if (!run.status.ok()) {
        return QString::fromUtf8(run.status.message.c_str());
    }
    const doc::convert::InferenceTensor* grid = findOutputTensor(run.outputs, "control_grid");
    // The aspect takes part as a check on the run: it must be one finite float. The page's
    // proportions come from the grid itself, in measurePageSize.
    const doc::convert::InferenceTensor* aspect = findOutputTensor(run.outputs, "page_aspect");
    if (!grid || !aspect || !hasShape(*grid, {1, kGridSide, kGridSide, 2}, size_t(kGridSide) * kGridSide * 2)
        || !hasShape(*aspect, {1}, 1)) {
        return QStringLiteral("page geometry contract mismatch");
    }
    if (!std::isfinite(aspect->floatData[0])) {
        return QStringLiteral("invalid page scalar");
    }
    rawGrid.create(kGridSide, kGridSide, CV_32FC2);
    std::memcpy(rawGrid.ptr<float>(0), grid->floatData.data(), grid->floatData.size() * sizeof(float));
    return {};
}

// The sessions a look reads its page with: the model's own, and where the
// program has several inference threads one single-threaded session for
// each, to run the mirrored reads side by side.
struct GeometrySessions {
    // A reference, so the shared pointer that runModelSteps holds on the session has to outlive
    // this struct.
    detail::DocumentModelSession& session;
    std::vector<std::shared_ptr<detail::DocumentModelSession>> sideBySide;
};

// The mean of the network's grids for the first `reads` (1, 2 or 4) of the
// input as it is, mirrored across, upside down and both. A mirror's grid
// describes the mirrored page, so its rows or columns run the other way and
// the flipped axis of the canvas frame changes sign; brought back, the reads
// of one page scatter by a few input pixels and their mean by less. The
// reads are summed in this order however they were run, and a run's
// numbers do not depend on its session's threads.
QString runNetwork(const GeometrySessions& sessions, const cv::Mat& input, cv::Mat& rawGrid, int reads)
{
    struct Mirror {
        // 1 mirrors left to right, 0 top to bottom and -1 both ways. The signs undo the same flip
        // in the grid's values, whose frame has its origin at the canvas centre.
        int flip; // cv::flip code; 2 keeps the input
        float signX;
        float signY;
    };
    static constexpr Mirror kMirrors[] = {{2, 1.f, 1.f}, {1, -1.f, 1.f}, {0, 1.f, -1.f}, {-1, -1.f, -1.f}};
    // Keeps the index inside kMirrors and the divisor of the mean above zero.
    reads = std::clamp(reads, 1, 4);
    std::array<cv::Mat, 4> grids;
    std::array<QString, 4> failures;
    // Returns its outcome through slot i of `grids` and `failures`. Each i belongs to one lane, so
    // lanes running at the same time never write the same slot and need no lock.
    const auto read = [&](int i, detail::DocumentModelSession& session) {
        const Mirror& mirror = kMirrors[i];
        cv::Mat view; // a fresh buffer: flipping into a copy of the header would flip the input itself
        if (mirror.flip == 2) {
            view = input;
        } else {
            cv::flip(input, view, mirror.flip);
        }
        cv::Mat& grid = grids[size_t(i)];
        failures[size_t(i)] = runOnce(session, view, grid);
        if (failures[size_t(i)].isEmpty() && mirror.flip != 2) {
            // Both steps are needed. A left edge at x = -0.3 shows up in the mirrored read at +0.3
            // in the last column; the flip moves it back to the first column, and the sign turns
            // it into -0.3 again.
            cv::flip(grid, grid, mirror.flip);
            cv::multiply(grid, cv::Scalar(mirror.signX, mirror.signY), grid);
        }
    };
    // Lane k reads mirrors k, k + lanes, ... on a session of its own, up to
    // its first failure; with one lane, the model's session reads them all.
    const size_t sideBySide = std::min(sessions.sideBySide.size(), size_t(reads));
    std::vector<detail::DocumentModelSession*> lanes{&sessions.session};
    // A single extra session would run nothing in parallel, so the model's own session is used
    // unless at least two lanes can be filled.
    if (sideBySide > 1) {
        lanes.clear();
        for (size_t k = 0; k < sideBySide; ++k) {
            lanes.push_back(sessions.sideBySide[k].get());
        }
    }
    doc::convert::runLargestFirst(
        lanes.size(), lanes.size(), [](size_t) { return size_t(1); },
        [&](size_t k) {
            // With two lanes and four reads, lane 0 takes mirrors 0 and 2 and lane 1 takes 1 and
            // 3.
            for (size_t i = k; i < size_t(reads); i += lanes.size()) {
                read(int(i), *lanes[k]);
                if (!failures[i].isEmpty()) {
                    break;
                }
            }
            // A failed read is reported through `failures`, not through this return value.
            return true;
        });
    cv::Mat sum;
    // Ascending order matters after a failure: a lane that stops at mirror i leaves i + lanes and
    // later slots with no grid and no message, and the failure at the lower index is returned
    // before the loop gets to them.
    for (int i = 0; i < reads; ++i) {
        if (!failures[size_t(i)].isEmpty()) {
            return failures[size_t(i)];
        }
        if (sum.empty()) {
            // Shares the first grid's buffer, so the additions below overwrite that grid; it is
            // not read again.
            sum = grids[size_t(i)];
        } else {
            sum += grids[size_t(i)];
        }
    }
    rawGrid = reads == 1 ? sum : cv::Mat(sum / double(reads));
    return {};
}

// Either `failure` is set and the other members are empty, or it is empty and all three are
// filled: checkGrid assigns them together after its last check.
struct CheckedGrid {
    QString failure;
    cv::Mat pixels;   // 25 x 25, upright-page pixels
    cv::Mat smoothed; // 64 x 64, normalised frame
    QSize outputSize;
};

// The checks a model grid passes before a page is flattened through it:
// finite, unfolded, of a sane size within the output limits, and a mapping
// that holds after smoothing.
CheckedGrid checkGrid(const cv::Mat& rawGrid, const PadGeometry& pad, const QSize& upright)
{
    CheckedGrid checked;
    const auto failed = [&checked](const char* message) {
        checked.failure = QString::fromLatin1(message);
        return checked;
    };
    cv::Mat pixelGrid(kGridSide, kGridSide, CV_32FC2);
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c < kGridSide; ++c) {
            // Finiteness is tested after the conversion to pixels, so a value that becomes
            // infinite on the way is caught too. It comes first because the fold test and the
            // measured size mean nothing on such points.
            const QPointF p = normalizedToSourcePixel(rawGrid.at<cv::Point2f>(r, c), pad);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                return failed("non-finite page grid");
            }
            pixelGrid.at<cv::Point2f>(r, c) = cv::Point2f(float(p.x()), float(p.y()));
        }
    }
    if (!isMeshUnfolded(pixelGrid)) {
        return failed("page mesh is folded");
    }
    const QSizeF measured = measurePageSize(pixelGrid);
    // A flat page may be up to twice as long as the upright page's longer side. For a 3000 x 4000
    // page each measured side has to lie between 2 and 8000 pixels, which also keeps the rounding
    // to int below in range.
    const double longSide = 2.0 * std::max(upright.width(), upright.height());
    const auto sane = [longSide](double v) { return std::isfinite(v) && v >= 2.0 && v <= longSide; };
    if (!sane(measured.width()) || !sane(measured.height())) {
        return failed("invalid page size");
    }
    const QSize outputSize(int(std::lround(measured.width())), int(std::lround(measured.height())));
    // The bound above grows with the page: a side of 20000 would allow 40000, past what remap
    // takes, so the absolute limit is needed too. The area limit then rejects sizes such as 8000 x
    // 8000 for a 3000 x 4000 page.
    if (outputSize.width() > kMaxSide || outputSize.height() > kMaxSide
        || !isWithinPageOutputLimits(upright, outputSize)) {
        return failed("page output exceeds safety limits");
    }
    // Smoothing moves the points, so a grid that was unfolded before it is tested again. The
    // smoothed grid is the one that rendering and mapping use, whereas the output size stays as
    // measured on the unsmoothed points.
    const cv::Mat smoothed = smoothControlGrid(rawGrid);
    if (!isMeshUnfolded(smoothed) || !buildPageMapping(smoothed, pad, outputSize).isValid()) {
        return failed("page mapping is invalid");
    }
    checked.pixels = pixelGrid;
    checked.smoothed = smoothed;
    checked.outputSize = outputSize;
    return checked;
}

// The network's 144 x 192 input holds a small page in few pixels, and it
// places the page's points within a few of its own pixels whatever the
// page's size. A second run on the page cut out of the full-size page around
// the first outline, its box spanning kSecondLookFill of the canvas, places
// them that many times closer. Returns the second grid in the first look's
// normalised frame, or nothing when the cut would not enlarge the page or
// the run fails.
constexpr double kSecondLookFill = 0.8;

cv::Mat lookCloser(const GeometrySessions& sessions, const QImage& upright, const PadGeometry& pad,
                   const cv::Mat& firstPixels, int reads)
{
    // Bounding box of the first look's outline in upright-page pixels, taken over all the nodes
    // because a curved edge can bulge past the corners.
    double minX = firstPixels.at<cv::Point2f>(0, 0).x;
    double maxX = minX;
    double minY = firstPixels.at<cv::Point2f>(0, 0).y;
    double maxY = minY;
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c < kGridSide; ++c) {
            const cv::Point2f& p = firstPixels.at<cv::Point2f>(r, c);
            minX = std::min(minX, double(p.x));
            maxX = std::max(maxX, double(p.x));
            minY = std::min(minY, double(p.y));
            maxY = std::max(maxY, double(p.y));
        }
    }
    // Page pixels per cut pixel, set by the tighter direction so that the whole box fits. A box of
    // 720 x 600 gives 720 / 144 = 5 and 600 / 192 = 3.125; 5 / 0.8 = 6.25, so the cut covers 900 x
    // 1200 page pixels. The floor of one pixel keeps the step above zero for a degenerate box.
    const double side = std::max(std::max(maxX - minX, 1.0) / kPageGeometryCanvasWidth,
                                 std::max(maxY - minY, 1.0) / kPageGeometryCanvasHeight)
        / kSecondLookFill;
    // The same measure for the first look: a padded canvas 3600 pixels wide gives 25, so the cut
    // in the example would show the page four times larger. An equal or coarser step gains
    // nothing, and the second run is skipped.
    const double firstSide = double(pad.paddedSize.width()) / kPageGeometryCanvasWidth;
    if (!(side < firstSide)) {
        return {};
    }
    // Canvas pixel (i, j) of the cut is page pixel origin + side (i, j).
    const QPointF origin(0.5 * (minX + maxX) - side * (kPageGeometryCanvasWidth - 1) / 2.0,
                         0.5 * (minY + maxY) - side * (kPageGeometryCanvasHeight - 1) / 2.0);
    const cv::Mat input = detail::documentRaster::cutAreaInput(upright, origin, side, kPageGeometryCanvasWidth,
                                                               kPageGeometryCanvasHeight);
    cv::Mat grid;
    // The message is dropped on purpose: an empty matrix tells runModelSteps to carry on with the
    // first look's grid.
    if (input.empty() || !runNetwork(sessions, input, grid, reads).isEmpty()) {
        return {};
    }
    // The cut is a 3:4 canvas of its own: its normalised frame to its
    // pixels, to page pixels, to the first canvas' normalised frame.
    const double w = upright.width();
    const double h = upright.height();
    // Frame values are offsets from the canvas centre in units of its width, hence the 0.75 on y
    // for a 3:4 canvas. With side 6.25 and the box centred on x = 1000, origin.x is 1000 - 6.25 x
    // 71.5 = 553.125, and p.x = 0 maps to 553.125 + 6.25 x (144 x 0.5 - 0.5) = 1000. Both
    // coordinates are computed before p is overwritten. Ending in the first look's frame lets
    // checkGrid and the renderer use the same padding for either grid.
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c < kGridSide; ++c) {
            cv::Point2f& p = grid.at<cv::Point2f>(r, c);
            const double x = origin.x() + side * (kPageGeometryCanvasWidth * (double(p.x) + 0.5) - 0.5);
            const double y = origin.y() + side * (kPageGeometryCanvasHeight * (0.75 * double(p.y) + 0.5) - 0.5);
            p = cv::Point2f(float(((x + 0.5) / w - 0.5) / pad.scaleX), float(((y + 0.5) / h - 0.5) / (0.75 * pad.scaleY)));
        }
    }
    return grid;
}

// Fills `inference` or leaves it skipped through failWith. Exceptions from OpenCV or from
// allocation pass out of here and are turned into a skipped result by runPageGeometryModel.
void runModelSteps(PageGeometryInference& inference, const QImage& image, const QString& modelRoot,
                   bool keepSourceOrientation, const PageGeometryOptions& options)
{
    PageGeometryResult& result = inference.result;
    QElapsedTimer orientationTimer;
    orientationTimer.start();
    // An optional lets one variable time successive stages: emplace destroys the running stage
    // before it constructs the next, so they do not overlap.
    std::optional<doc::convert::PerfStage> stage(std::in_place, "geometry.orientation");
    const AutoOrient orienter(modelRoot, nullptr);
    const AutoOrientResult orientation = orienter.detect(image, AutoOrient::Auto);
    stage.emplace("geometry.rotate");
    int angle = 0;
    // An angle found by another method is not acted on: the page stays as it is and 0 is reported,
    // along with that method's name and confidence. The formula brings negative angles into
    // 0..359, so -90 becomes 270.
    if (orientation.method == QLatin1String("model")) {
        angle = ((orientation.correctionAngle % 360) + 360) % 360;
    }
    // Upright already, the page is read in place: a copy of a 12-megapixel
    // shot costs more than the network.
    const QImage upright = angle == 0 ? image : orienter.rotateImage(image, angle);
    result.orientationAngle = angle;
    result.orientationConfidence = orientation.confidence;
    result.orientationMethod = orientation.method;
    result.orientationMs = orientationTimer.elapsed();
    stage.reset();

    // The turned page is an image of its own, so the check that the source passed says nothing
    // about it.
    const ImageCheck uprightCheck = checkImage(upright);
    if (!uprightCheck.ok) {
        return failWith(inference, uprightCheck.message);
    }
    if (!isPageGeometryModelPresent(modelRoot)) {
        return failWith(inference, QStringLiteral("page geometry model is missing"));
    }
    const QString modelPath = documentPipelineModelPath(modelRoot, QStringLiteral("page_geometry_v1.onnx"));
    const std::shared_ptr<detail::DocumentModelSession> session = detail::acquireDocumentModelSession(modelPath);
    if (!session) {
        return failWith(inference, QStringLiteral("model session failed"));
    }
    if (!session->isReady()) {
        return failWith(inference, session->lastError());
    }

    stage.emplace("geometry.model_input");
    const PadGeometry pad = modelPadGeometry(upright.size());
    // The input is read off the page without making the whole canvas, which
    // for a 12-megapixel shot is 21 megapixels that the network never sees.
    const cv::Mat input = detail::documentRaster::paddedAreaInput(upright, pad.paddedSize, pad.scaleX, pad.scaleY,
                                                                  kPageGeometryCanvasWidth, kPageGeometryCanvasHeight);
    if (input.empty()) {
        return failWith(inference, QStringLiteral("page input allocation failed"));
    }

    QElapsedTimer inferenceTimer;
    inferenceTimer.start();
    // Records the elapsed time before the failure is written. Failures further up use failWith
    // directly, since no inference has been timed by then.
    const auto fail = [&](const QString& message) {
        result.inferenceMs = inferenceTimer.elapsed();
        failWith(inference, message);
    };
    qInfo().noquote() << QStringLiteral("[document-geometry] infer source=%1x%2").arg(upright.width()).arg(upright.height());
    stage.emplace("geometry.network");
    cv::Mat rawGrid;
    GeometrySessions sessions{*session, {}};
    // A single read has nothing to share out, so the additional sessions are not acquired for it.
    if (options.mirroredReads > 1) {
        sessions.sideBySide = detail::acquireSideBySideSessions(modelPath);
    }
    const QString runFailure = runNetwork(sessions, input, rawGrid, options.mirroredReads);
    stage.emplace("geometry.grid_checks");
    if (!runFailure.isEmpty()) {
        return fail(runFailure);
    }
    CheckedGrid checked = checkGrid(rawGrid, pad, upright.size());
    if (!checked.failure.isEmpty()) {
        return fail(checked.failure);
    }
    // Set once the first grid has passed, so a page that fails earlier does not count as looked
    // at.
    result.looks = 1;
    if (options.secondLook) {
        stage.emplace("geometry.second_look");
        // The second look stands in for the first only when its grid passes
        // every check the first one did.
        const cv::Mat closer = lookCloser(sessions, upright, pad, checked.pixels, options.mirroredReads);
        if (!closer.empty()) {
            // Checked with the same padding and page size as the first grid. On failure `checked`
            // still holds the first look, which has already passed, so a bad second look costs
            // time but not the result.
            CheckedGrid second = checkGrid(closer, pad, upright.size());
            if (second.failure.isEmpty()) {
                checked = std::move(second);
                result.looks = 2;
            }
        }
    }
    const cv::Mat& smoothed = checked.smoothed;
    const QSize outputSize = checked.outputSize;

    // These fields and the two transforms below have to be set before the mesh is built, because
    // resultToSource reads them from `inference`.
    inference.smoothedGrid = smoothed;
    inference.upright = upright;
    inference.pad = pad;
    inference.uprightOutputSize = outputSize;
    result.status = PageGeometryApplied;
    result.message.clear();
    result.outputSize = outputSize;

    // trueMatrix includes the shift that puts the turned image's corner back at the origin, and
    // its inverse leads from upright to source coordinates. A 4000 x 3000 source turned by 90
    // degrees gives a 3000 x 4000 upright page.
    inference.sourceFromUpright = QImage::trueMatrix(QTransform().rotate(angle), image.width(), image.height()).inverted();
    // The result is to be turned back like the source, so its positions first go through this
    // transform to the upright page. At a quarter turn the reported size swaps, 2000 x 3000
    // becoming 3000 x 2000, while uprightOutputSize keeps the unswapped size that the grid is
    // sampled with.
    if (keepSourceOrientation && angle != 0) {
        inference.uprightFromOutput =
            QImage::trueMatrix(QTransform().rotate(-angle), outputSize.width(), outputSize.height()).inverted();
        if (angle == 90 || angle == 270) {
            result.outputSize = outputSize.transposed();
        }
    }
    // Row by row, 25 points to a row; `node` below relies on this order. The points are
    // source-image pixels and are not clamped, so they may lie outside the image.
    result.mesh.reserve(kGridSide * kGridSide);
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c < kGridSide; ++c) {
            result.mesh.append(resultToSource(inference, result.outputSize, float(c) / 24.0f, float(r) / 24.0f));
        }
    }
    const auto node = [&result](int r, int c) { return result.mesh[r * kGridSide + c]; };
    // Goes clockwise round the result from its top-left corner. Each side leaves its last corner
    // to the next one, so 4 x 24 = 96 points name every corner once, and the first point is not
    // repeated at the end.
    result.boundary.reserve(96);
    for (int c = 0; c <= 23; ++c) {
        result.boundary.append(node(0, c));
    }
    for (int r = 0; r <= 23; ++r) {
        result.boundary.append(node(r, 24));
    }
    for (int c = 24; c >= 1; --c) {
        result.boundary.append(node(24, c));
    }
    for (int r = 24; r >= 1; --r) {
        result.boundary.append(node(r, 0));
    }
    result.inferenceMs = inferenceTimer.elapsed();
}

} // namespace

// Looks for the file without loading it, so a damaged model still counts as present and fails
// later, when its session is acquired.
bool isPageGeometryModelPresent(const QString& modelRoot)
{
    const QString modelPath = documentPipelineModelPath(modelRoot, QStringLiteral("page_geometry_v1.onnx"));
    return !modelPath.isEmpty() && QFileInfo(modelPath).isFile();
}

PageGeometryResult makePageGeometryFailure(const QImage& image, const QString& message, qint64 inferenceMs)
{
    PageGeometryResult result;
    result.status = PageGeometrySkipped;
    result.sourceSize = image.size();
    result.message = message;
    result.inferenceMs = inferenceMs;
    return result;
}

// Both limits are inclusive: 3000 x 4000 allows 8000 x 6000, exactly four times the area and twice
// the long side. The products are 64-bit because four times 32766 x 32766 is about 4.29 billion,
// more than a 32-bit int holds. A size with a zero or negative side is refused.
bool isWithinPageOutputLimits(const QSize& input, const QSize& output)
{
    if (input.isEmpty() || output.isEmpty()) {
        return false;
    }
    const qint64 outputArea = qint64(output.width()) * output.height();
    const qint64 inputArea = qint64(input.width()) * input.height();
    return outputArea <= 4 * inputArea
        && std::max(output.width(), output.height()) <= 2 * qint64(std::max(input.width(), input.height()));
}

// The pointer leads into `outputs` and is valid as long as that vector lives unchanged. The first
// tensor of the name wins, and null means there is none.
const doc::convert::InferenceTensor* findOutputTensor(const std::vector<doc::convert::InferenceTensor>& outputs,
                                                      const char* name)
{
    for (const doc::convert::InferenceTensor& tensor : outputs) {
        if (tensor.name == name) {
            return &tensor;
        }
    }
    return nullptr;
}

PageGeometryInference runPageGeometryModel(const QImage& image, const QString& modelRoot,
                                           const bool& keepSourceOrientation)
{
    return runPageGeometryModel(image, modelRoot, keepSourceOrientation, PageGeometryOptions());
}

PageGeometryInference runPageGeometryModel(const QImage& image, const QString& modelRoot,
                                           const bool& keepSourceOrientation, const PageGeometryOptions& options)
{
    PageGeometryInference inference;
    const ImageCheck check = checkImage(image);
    if (!check.ok) {
        inference.result = makePageGeometryFailure(image, check.message, 0);
        return inference;
    }
    // Set before the model steps because failWith leaves it alone, so results that fail later
    // still carry the source size.
    inference.result.sourceSize = image.size();
    // Capture workers need a result; an OpenCV or allocation failure inside
    // becomes a skipped flattening that keeps the source.
    try {
        runModelSteps(inference, image, modelRoot, keepSourceOrientation, options);
    } catch (const cv::Exception& e) {
        qWarning().noquote() << "[document-geometry] failed:" << QString::fromStdString(e.what());
        failWith(inference, QStringLiteral("page geometry processing failed"));
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << "[document-geometry] failed: out of memory";
        failWith(inference, QStringLiteral("page geometry processing failed"));
    }
    return inference;
}

PageGeometryResult inferPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation)
{
    return inferPageGeometry(image, modelRoot, keepSourceOrientation, PageGeometryOptions());
}

// For callers that need the outline without the flat image: the grid and the upright page are
// released with the temporary inference.
PageGeometryResult inferPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation,
                                     const PageGeometryOptions& options)
{
    return runPageGeometryModel(image, modelRoot, keepSourceOrientation, options).result;
}

// The source goes out unturned with a mapping onto itself, even when an orientation was found;
// orientationAngle is then information and not something already applied to the image.
PageGeometryOutput passThroughPageGeometry(const QImage& image, const PageGeometryInference& inference,
                                           const QString& message)
{
    PageGeometryOutput output;
    output.image = image;
    output.mapping = GeometryMapping::identity(QSizeF(image.size()));
    output.status = PageGeometrySkipped;
    output.message = message;
    copyTimingAndOrientation(output, inference.result);
    return output;
}

PageGeometryOutput applyPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation)
{
    return applyPageGeometry(image, modelRoot, keepSourceOrientation, PageGeometryOptions());
}

PageGeometryOutput applyPageGeometry(const QImage& image, const QString& modelRoot, const bool& keepSourceOrientation,
                                     const PageGeometryOptions& options)
{
    const PageGeometryInference inference = runPageGeometryModel(image, modelRoot, keepSourceOrientation, options);
    if (inference.result.status != PageGeometryApplied) {
        return passThroughPageGeometry(image, inference, inference.result.message);
    }
    try {
        std::optional<doc::convert::PerfStage> stage(std::in_place, "geometry.canvas");
        // Only the canvas under the page is made: the rest would be drawn
        // and never read.
        const PadGeometry& pad = inference.pad;
        // Window, canvas and render have to be given the same grid and padded size: the window is
        // worked out from the positions the grid samples, and its top-left corner tells
        // renderRegion where the cut-out canvas lies.
        const QRect window = detail::documentRaster::renderWindow(inference.smoothedGrid, pad.paddedSize);
        const QImage canvas =
            detail::documentRaster::padRegion(inference.upright, pad.paddedSize, pad.scaleX, pad.scaleY, window);
        stage.emplace("geometry.render");
        QImage rendered = canvas.isNull() ? QImage()
                                                : detail::documentRaster::renderRegion(canvas, window.topLeft(),
                                                                                       pad.paddedSize, inference.smoothedGrid,
                                                                                       inference.uprightOutputSize);
        if (rendered.isNull()) {
            return passThroughPageGeometry(image, inference, QStringLiteral("page output allocation failed"));
        }
        stage.emplace("geometry.edges");
        // Has to come before sharpening, which mixes neighbouring pixels and would strengthen the
        // border between a desk sliver and the paper.
        detail::documentRaster::clearDeskAtEdges(rendered);
        stage.emplace("geometry.sharpen");
        QImage flat = detail::documentRaster::sharpen(rendered);
        if (flat.isNull()) {
            return passThroughPageGeometry(image, inference, QStringLiteral("page sharpening allocation failed"));
        }
        const int angle = inference.result.orientationAngle;
        // Turned last, since the grid describes the upright page. The angle has to match the one
        // behind uprightFromOutput in runModelSteps, or the image and its mapping would disagree.
        if (keepSourceOrientation && angle != 0) {
            stage.emplace("geometry.rotate_back");
            flat = AutoOrient().rotateImage(flat, -angle);
        }
        stage.emplace("geometry.mapping");
        if (flat.isNull()) {
            return passThroughPageGeometry(image, inference, QStringLiteral("page rotation allocation failed"));
        }
        // The rendered image is a new one and carries none of the source's metadata. setColorSpace
        // attaches the source's colour space without converting pixels.
        flat.setColorSpace(image.colorSpace());
        flat.setDotsPerMeterX(image.dotsPerMeterX());
        flat.setDotsPerMeterY(image.dotsPerMeterY());
        flat.setDevicePixelRatio(image.devicePixelRatio());
        flat.setOffset(image.offset());
        for (const QString& key : image.textKeys()) {
            flat.setText(key, image.text(key));
        }

        const QSize outputSize = inference.result.outputSize;
        // The outermost pixel indices, used to clamp the mapping's points: for a source 4000
        // pixels wide, -12 becomes 0 and 4010.5 becomes 3999. With 0.0 as the first argument of
        // std::max, a NaN coordinate also ends up as 0.
        const double maxX = image.width() - 1;
        const double maxY = image.height() - 1;
        QList<QPointF> points;
        points.reserve(kLattice * kLattice);
        for (int b = 0; b < kLattice; ++b) {
            for (int a = 0; a < kLattice; ++a) {
                // Takes the size of the delivered image, after any turn back, because
                // resultToSource undoes that turn itself.
                const QPointF t = resultToSource(inference, outputSize, float(a) / 48.0f, float(b) / 48.0f);
                points.append(QPointF(t.x() > maxX ? maxX : std::max(0.0, t.x()), t.y() > maxY ? maxY : std::max(0.0, t.y())));
            }
        }
        GeometryMapping mapping = GeometryMapping::fromGrid(QSizeF(image.size()), QSizeF(outputSize),
                                                            QSize(kLattice, kLattice), std::move(points), QRectF());
        if (!mapping.isValid()) {
            return passThroughPageGeometry(image, inference, QStringLiteral("page mapping is invalid"));
        }

        PageGeometryOutput output;
        output.image = flat;
        output.mapping = std::move(mapping);
        output.status = PageGeometryApplied;
        copyTimingAndOrientation(output, inference.result);
        return output;
    } catch (const cv::Exception& e) {
        qWarning().noquote() << "[document-geometry] failed:" << QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << "[document-geometry] failed: out of memory";
    }
    // Reached from both handlers above. Flattening is given up as a whole, so no partly processed
    // image gets out.
    return passThroughPageGeometry(image, inference, QStringLiteral("page geometry processing failed"));
}

ColorOptimizer::ColorMode colorOptimizerModeForCapture(int captureColorMode)
{
    // The position in this table is the capture mode's number, so reordering entries changes what
    // callers get: 2 selects BlackWhite and 7 NoOptimize.
    static constexpr std::array<ColorOptimizer::ColorMode, 9> kModes = {
        ColorOptimizer::SmartEnhance, ColorOptimizer::ColorEnhance, ColorOptimizer::BlackWhite,
        ColorOptimizer::Grayscale,    ColorOptimizer::SealOnWhite,  ColorOptimizer::IdCardTexture,
        ColorOptimizer::AncientBook,  ColorOptimizer::NoOptimize,   ColorOptimizer::AutoOptimize,
    };
    // The conversion to unsigned turns negative modes into very large numbers, so one comparison
    // covers both ends: -1 falls outside the table and yields NoOptimize, just as 9 does.
    const unsigned index = unsigned(captureColorMode);
    return index < kModes.size() ? kModes[index] : ColorOptimizer::NoOptimize;
}

} // namespace doc::imaging
