#include "doc-imaging/orientation/auto_orient.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/preprocess/textline_orientation_vote.h"
#include "doc-imaging/detail/inference_settings.h"
#include "doc-imaging/detail/smooth_scale.h"
#include "doc-imaging/orientation/orientation_samples.h"
#include "doc-recognition/models/model_directory.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QStringList>
#include <QTransform>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

using doc::convert::InferenceOptions;
using doc::convert::InferenceResult;
using doc::convert::InferenceTensor;

namespace {

constexpr int kCrop = 224;
constexpr std::array<int, 4> kClassAngles = {0, 90, 180, 270};

// One classifier for the whole process, loaded once per root and settings;
// a failed load is remembered until one of those changes.
struct AutoOrientModelState {
    std::mutex mutex;
    doc::convert::OnnxInferenceEngine engine;
    QString cachedModelRoot;
    InferenceOptions options = [] {
        InferenceOptions o;
        o.intraOpThreads = 0;
        o.interOpThreads = 0;
        o.graphOptimization = true;
        o.memoryPattern = true;
        o.cpuMemArena = true;
        o.disableKleidiAi = false;
        o.allowSpinning = true;
        return o;
    }();
    bool loadAttempted = false;
    bool modelLoaded = false;
    QString lastMethod = QStringLiteral("model-unavailable");
    // The page's own text lines, where the OCR's models are installed.
    doc::convert::TextlineOrientationVote lines;
};

AutoOrientModelState& modelState()
{
    static AutoOrientModelState state;
    return state;
}

// Per-channel (v / 255 - mean) / std for red, green and blue.
const std::array<std::array<float, 256>, 3>& normalisationTables()
{
    static const auto tables = [] {
        constexpr float mean[3] = {0.485f, 0.456f, 0.406f};
        constexpr float stddev[3] = {0.229f, 0.224f, 0.225f};
        std::array<std::array<float, 256>, 3> t{};
        for (size_t c = 0; c < 3; ++c) {
            for (size_t v = 0; v < 256; ++v) {
                t[c][v] = (float(v) / 255.0f - mean[c]) / stddev[c];
            }
        }
        return t;
    }();
    return tables;
}

QString fromWide(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

QString scoresText(const std::vector<float>& scores)
{
    QStringList parts;
    for (float s : scores) {
        parts << QString::number(double(s), 'f', 4);
    }
    return QStringLiteral("[%1]").arg(parts.join(QLatin1Char(',')));
}

QString shapeText(const std::vector<int64_t>& shape)
{
    QStringList parts;
    for (int64_t d : shape) {
        parts << QString::number(d);
    }
    return QStringLiteral("[%1]").arg(parts.join(QLatin1Char(',')));
}

// The 224 x 224 centre crop of a view, scaled so its short side is 256.
bool prepareTensor(const QImage& view, InferenceTensor& tensor)
{
    if (view.isNull()) {
        return false;
    }
    QImage image = view;
    if (std::max(image.width(), image.height()) > 1800) {
        image = image.scaled(1800, 1800, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const int shortSide = std::min(image.width(), image.height());
    if (shortSide < 1) {
        return false;
    }
    int scaledWidth = int(std::lround(double(image.width()) * 256.0 / shortSide));
    int scaledHeight = int(std::lround(256.0 / shortSide * double(image.height())));
    scaledWidth = std::max(scaledWidth, kCrop);
    scaledHeight = std::max(scaledHeight, kCrop);
    const QImage scaled = doc::imaging::detail::smoothScaledRgb888(image, QSize(scaledWidth, scaledHeight));
    const int x0 = std::max(0, (scaled.width() - kCrop) / 2);
    const int y0 = std::max(0, (scaled.height() - kCrop) / 2);
    if (scaled.width() < x0 + kCrop || scaled.height() < y0 + kCrop) {
        return false;
    }
    const auto& tables = normalisationTables();
    std::vector<float> data(size_t(3) * kCrop * kCrop);
    const size_t plane = size_t(kCrop) * kCrop;
    for (int y = 0; y < kCrop; ++y) {
        const uchar* row = scaled.constScanLine(y0 + y) + qsizetype(x0) * 3;
        for (int x = 0; x < kCrop; ++x) {
            const size_t at = size_t(y) * kCrop + size_t(x);
            for (size_t c = 0; c < 3; ++c) {
                data[c * plane + at] = tables[c][row[x * 3 + int(c)]];
            }
        }
    }
    tensor.name.assign(1, 'x');
    tensor.shape = {1, 3, kCrop, kCrop};
    tensor.elementType = doc::convert::TensorElementType::Float32;
    tensor.floatData = std::move(data);
    return true;
}

struct Vote {
    std::array<double, 4> acc{};
    double totalWeight = 0.0;
    int accepted = 0;
    QStringList details;
};

void castVote(const QString& name, double sampleWeight, const InferenceResult& result, Vote& vote)
{
    if (!result.status.ok()) {
        qWarning().noquote() << QStringLiteral("[auto-orient] infer failed sample=%1 code=%2 message=%3")
                                    .arg(name)
                                    .arg(result.status.code)
                                    .arg(QString::fromStdString(result.status.message));
        return;
    }
    if (result.outputs.empty() || result.outputs.front().floatData.empty()) {
        qWarning().noquote() << QStringLiteral("[auto-orient] infer produced empty scores sample=%1").arg(name);
        return;
    }
    const InferenceTensor& output = result.outputs.front();
    const std::vector<float>& scores = output.floatData;
    if (scores.size() < 4) {
        qWarning().noquote() << QStringLiteral("[auto-orient] invalid score count sample=%1 outputShape=%2 scores=%3")
                                    .arg(name, shapeText(output.shape), scoresText(scores));
        return;
    }
    const size_t best = size_t(std::max_element(scores.begin(), scores.end()) - scores.begin());
    if (best > 3) {
        qWarning().noquote()
            << QStringLiteral("[auto-orient] invalid class sample=%1 bestIndex=%2 outputShape=%3 scores=%4")
                   .arg(name)
                   .arg(best)
                   .arg(shapeText(output.shape), scoresText(scores));
        return;
    }

    std::vector<double> p(scores.size());
    double sum = 0.0;
    bool probabilityLike = true;
    for (float s : scores) {
        probabilityLike = probabilityLike && s >= -0.0001f && s <= 1.0001f;
        sum += double(s);
    }
    if (probabilityLike && sum > 0.000001 && std::abs(sum - 1.0) <= 0.05) {
        for (size_t i = 0; i < scores.size(); ++i) {
            p[i] = std::clamp(double(scores[i]) / sum, 0.0, 1.0);
        }
    } else {
        const double maxScore = double(scores[best]);
        double expSum = 0.0;
        for (size_t i = 0; i < scores.size(); ++i) {
            p[i] = std::exp(double(scores[i]) - maxScore);
            expSum += p[i];
        }
        for (double& v : p) {
            v /= expSum;
        }
    }
    const double conf = p[best];
    double second = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        if (i != best) {
            second = std::max(second, p[i]);
        }
    }
    const double margin = std::max(0.0, conf - second);
    const double effective = (std::min(margin, 0.75) + 0.25) * sampleWeight;
    if (!(effective > 0.0)) {
        return;
    }
    for (size_t i = 0; i < 4; ++i) {
        vote.acc[i] += p[i] * effective;
    }
    vote.totalWeight += effective;
    ++vote.accepted;
    vote.details << QStringLiteral("%1:w=%2 angle=%3 conf=%4 margin=%5 scores=%6")
                        .arg(name, QString::number(effective, 'f', 3))
                        .arg(kClassAngles[best])
                        .arg(QString::number(conf, 'f', 4), QString::number(margin, 'f', 4), scoresText(scores));
}

// Loads the classifier into the shared engine, or reuses or refuses it by the
// memory of earlier attempts. Runs under the state mutex.
bool ensureModel(AutoOrientModelState& state, const QString& root)
{
    const doc::imaging::detail::InferenceSettings settings = doc::imaging::detail::currentInferenceSettings();
    const bool fullMemory = !settings.lowProfile;
    if (root == state.cachedModelRoot && settings.threads == state.options.intraOpThreads
        && state.options.memoryPattern == fullMemory && state.options.cpuMemArena == fullMemory) {
        if (state.modelLoaded) {
            qInfo().noquote() << QStringLiteral("[auto-orient] model already loaded backend=%1 path=%2")
                                     .arg(QString::fromStdString(state.engine.backendName()),
                                          fromWide(state.engine.modelPath()));
            return true;
        }
        if (state.loadAttempted) {
            qWarning().noquote()
                << QStringLiteral("[auto-orient] skip model load after previous failure method=%1").arg(state.lastMethod);
            return false;
        }
    } else {
        state.cachedModelRoot = root;
        state.options.intraOpThreads = settings.threads;
        state.options.interOpThreads = 1;
        state.options.graphOptimization = true;
        state.options.memoryPattern = fullMemory;
        state.options.cpuMemArena = fullMemory;
        state.options.disableKleidiAi = false;
        state.options.allowSpinning = false;
        state.loadAttempted = false;
        state.modelLoaded = false;
    }

    state.loadAttempted = true;
    qInfo().noquote() << "[auto-orient] model load begin";
    if (root.isEmpty()) {
        state.lastMethod = QStringLiteral("model-unavailable");
        qWarning().noquote() << "[auto-orient] model root is empty";
        return false;
    }
    qInfo() << "[auto-orient] model root:" << root;
    const doc::convert::ModelLocator locator(root.toStdWString(), 1);
    const doc::convert::ModelLocation location = locator.locate(doc::convert::ModelKind::document_orientation);
    qInfo().noquote() << QStringLiteral("[auto-orient] descriptor available=%1 modelPath=%2")
                             .arg(location.available ? QStringLiteral("true") : QStringLiteral("false"),
                                  fromWide(location.modelPath));
    if (!location.available) {
        state.lastMethod = QStringLiteral("model-unavailable");
        qWarning().noquote() << "[auto-orient] document orientation descriptor unavailable";
        return false;
    }
    const doc::convert::Status status = state.engine.initialize(location.modelPath, state.options);
    if (!status.ok()) {
        state.lastMethod = QStringLiteral("model-error");
        qWarning().noquote() << QStringLiteral("[auto-orient] model load failed code=%1 message=%2 path=%3")
                                    .arg(status.code)
                                    .arg(QString::fromStdString(status.message), fromWide(location.modelPath));
        return false;
    }
    state.modelLoaded = true;
    state.lastMethod = QStringLiteral("model");
    const doc::convert::Status lines = state.lines.initialize(locator, state.options);
    qInfo().noquote() << QStringLiteral("[auto-orient] text line check %1")
                             .arg(lines.ok() ? QStringLiteral("ready") : QString::fromStdString(lines.message));
    qInfo().noquote() << QStringLiteral("[auto-orient] model load ok backend=%1 path=%2")
                             .arg(QString::fromStdString(state.engine.backendName()), fromWide(state.engine.modelPath()));
    return true;
}

AutoOrientResult failure(const QString& method)
{
    return AutoOrientResult{0, 0.0, method};
}

// Under this share of the views' vote the page's own lines are asked; a
// surer vote skips the text detector. On desk shots asking up to 0.75 did
// no better: above 0.65 the views were right where the lines found nothing
// clear and kept the shot as it came. Not below the turn floor, or unsure
// votes of typed pages would be neither checked nor turned.
constexpr double kCheckLinesBelow = AutoOrient::kMinTurnConfidence;

AutoOrientResult voteWithModel(const QImage& source, const QString& modelRoot, bool* asksLines)
{
    *asksLines = false;
    AutoOrientModelState& state = modelState();
    QElapsedTimer timer;
    timer.start();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const qint64 waitMs = timer.elapsed();
    qInfo().noquote() << QStringLiteral("[auto-orient] model detect begin source=%1x%2 format=%3")
                             .arg(source.width())
                             .arg(source.height())
                             .arg(int(source.format()));
    const qint64 loadStart = timer.elapsed();
    const QString root = modelRoot.isEmpty() ? cachedModelDirectory() : modelRoot;
    if (!ensureModel(state, root)) {
        qWarning().noquote() << QStringLiteral("[auto-orient] model unavailable method=%1").arg(state.lastMethod);
        return failure(state.lastMethod);
    }

    const qint64 loadMs = timer.elapsed() - loadStart;
    // Views and their tensors are made on the pool while the classifier runs
    // on the views already made; the votes are cast in view order, so the
    // sums are the ones a view-by-view pass gives.
    struct PreparedView {
        std::optional<doc::imaging::OrientationSample> sample;
        std::vector<InferenceTensor> inputs{1};
        bool prepared = false;
        QString error;
        qint64 viewNs = 0;
        qint64 tensorNs = 0;
    };
    const doc::imaging::OrientationViews views(source);
    std::vector<QFuture<PreparedView>> pending;
    // The tasks read the views, so none may outlive them, whatever ends this call.
    struct WaitForAll {
        std::vector<QFuture<PreparedView>>& futures;
        ~WaitForAll()
        {
            for (QFuture<PreparedView>& future : futures) {
                if (future.isValid()) {
                    future.waitForFinished();
                }
            }
        }
    } waitForAll{pending};
    pending.reserve(size_t(doc::imaging::OrientationViews::kCount));
    for (int i = 0; i < doc::imaging::OrientationViews::kCount; ++i) {
        pending.push_back(QtConcurrent::run(QThreadPool::globalInstance(), [&views, i] {
            PreparedView view;
            try {
                QElapsedTimer phase;
                phase.start();
                view.sample = views.view(i);
                view.viewNs = phase.nsecsElapsed();
                if (view.sample) {
                    phase.start();
                    view.prepared = prepareTensor(view.sample->image, view.inputs.front());
                    view.tensorNs = phase.nsecsElapsed();
                }
            } catch (const std::exception& e) {
                view.error = QString::fromUtf8(e.what());
            }
            return view;
        }));
    }

    // The classifier takes whichever view is ready first (or waits for the
    // earliest, which runs it here if the pool has not started it yet).
    const size_t count = pending.size();
    std::vector<PreparedView> ready(count);
    std::vector<std::optional<InferenceResult>> results(count);
    std::vector<bool> taken(count, false);
    qint64 viewNs = 0;
    qint64 tensorNs = 0;
    qint64 inferenceNs = 0;
    QElapsedTimer phase;
    for (size_t left = count; left > 0; --left) {
        size_t next = count;
        for (size_t i = 0; i < count && next == count; ++i) {
            if (!taken[i] && pending[i].isFinished()) {
                next = i;
            }
        }
        for (size_t i = 0; i < count && next == count; ++i) {
            if (!taken[i]) {
                next = i;
            }
        }
        taken[next] = true;
        PreparedView& view = ready[next];
        view = pending[next].takeResult();
        if (!view.error.isEmpty()) {
            throw std::runtime_error(view.error.toStdString());
        }
        viewNs += view.viewNs;
        tensorNs += view.tensorNs;
        if (view.sample && view.prepared) {
            phase.start();
            results[next] = state.engine.run(view.inputs);
            inferenceNs += phase.nsecsElapsed();
        }
    }

    Vote vote;
    int sampleCount = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<doc::imaging::OrientationSample>& sample = ready[i].sample;
        if (!sample) {
            continue;
        }
        ++sampleCount;
        if (!results[i]) {
            vote.details << QStringLiteral("%1:empty").arg(sample->name);
            continue;
        }
        castVote(sample->name, sample->weight, *results[i], vote);
    }
    if (sampleCount == 0) {
        qWarning().noquote() << "[auto-orient] no usable orientation samples";
        return failure(QStringLiteral("model-error"));
    }

    const QString details = vote.details.join(QStringLiteral("; "));
    if (vote.accepted < 1 || !(vote.totalWeight > 0.0)) {
        qWarning().noquote() << QStringLiteral("[auto-orient] no accepted orientation samples details=%1").arg(details);
        return failure(QStringLiteral("model-error"));
    }
    size_t winner = 0;
    for (size_t i = 1; i < 4; ++i) {
        if (vote.acc[i] > vote.acc[winner]) {
            winner = i;
        }
    }
    const int detectedAngle = kClassAngles[winner];
    AutoOrientResult result;
    result.correctionAngle = (360 - detectedAngle) % 360;
    result.confidence = std::clamp(vote.acc[winner] / vote.totalWeight, 0.0, 1.0);
    result.method = QStringLiteral("model");
    qInfo().noquote() << QStringLiteral("[auto-orient] infer aggregate samples=%1 totalWeight=%2 detectedAngle=%3 "
                                        "correctionAngle=%4 confidence=%5 details=%6")
                             .arg(vote.accepted)
                             .arg(QString::number(vote.totalWeight, 'f', 3))
                             .arg(detectedAngle)
                             .arg(result.correctionAngle)
                             .arg(QString::number(result.confidence, 'f', 4), details);
    // sampleMs and tensorMs add up the pool's work on the views, which
    // overlaps the classifier's runs, so the parts may exceed totalMs.
    qInfo().noquote() << QStringLiteral("[PERF][auto-orient] samples=%1 waitMs=%2 loadMs=%3 sampleMs=%4 tensorMs=%5 "
                                        "inferenceMs=%6 totalMs=%7 inferenceThreads=%8 threadSpinning=%9")
                             .arg(vote.accepted)
                             .arg(waitMs)
                             .arg(loadMs)
                             .arg(viewNs / 1000000)
                             .arg(tensorNs / 1000000)
                             .arg(inferenceNs / 1000000)
                             .arg(timer.elapsed())
                             .arg(state.options.intraOpThreads)
                             .arg(state.options.allowSpinning ? 1 : 0);
    *asksLines = result.confidence < kCheckLinesBelow && state.lines.isReady();
    return result;
}

// Shots in 32-bit RGB are read in place (B, G, R and a spare byte in memory
// order): the conversion core takes those bytes as they are.
bool readInPlace(const QImage& image)
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN && image.format() == QImage::Format_RGB32;
}

// An RGB888 image (or one read in place) as the conversion core reads it,
// taken for an A4 sheet.
doc::convert::PageImage pageOf(const QImage& rgb)
{
    doc::convert::PageImage page;
    page.width = rgb.width();
    page.height = rgb.height();
    page.pixelFormat = readInPlace(rgb) ? doc::convert::Bgra32 : doc::convert::Rgb24;
    page.stride = int(rgb.bytesPerLine());
    page.pixels = rgb.constBits();
    page.pixelBytes = std::size_t(rgb.sizeInBytes());
    page.dpiX = page.dpiY = std::max(rgb.width(), rgb.height()) / 11.69;
    return page;
}

// The scale at which the detector reads an image of this size taken for an
// A4 sheet: its long side at 960 pixels, at 1216 from 600 dpi.
double textDetectionScale(const QSize& size)
{
    const int longSide = std::max(size.width(), size.height());
    const int detected = longSide / 11.69 >= 600.0 ? 1216 : 960;
    return longSide > detected ? double(detected) / longSide : 1.0;
}

// The views show a page at low resolution, where margins can outweigh
// letters: upright pages of plain text came out upside down, always with
// the vote under 0.6. Where the vote is not sure, the page's own lines, as
// the vote would turn it, have the last word if they are clear. The
// detector takes the image as an A4 sheet for its scale.
AutoOrientResult checkLinesWithModel(const QImage& source, const QString& modelRoot, AutoOrientResult result,
                                     QString* detail = nullptr)
{
    AutoOrientModelState& state = modelState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const QString root = modelRoot.isEmpty() ? cachedModelDirectory() : modelRoot;
    if (source.isNull() || !ensureModel(state, root) || !state.lines.isReady()) {
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    // A 32-bit shot is not converted as a whole: the area reduction treats
    // each channel alone, so reducing its four and dropping the spare one
    // gives the bytes the reduced RGB888 copy has.
    const QImage rgb = readInPlace(source) ? source : source.convertToFormat(QImage::Format_RGB888);
    QImage searchRgb;
    const double scale = textDetectionScale(rgb.size());
    if (scale < 1.0) {
        // The detector would reduce the image the same way for every turn
        // the check reads: reduced once here, only the small copy is turned
        // for the detector, and the pieces are cut from the full image.
        searchRgb = QImage(std::max(1, int(std::round(rgb.width() * scale))),
                           std::max(1, int(std::round(rgb.height() * scale))), QImage::Format_RGB888);
        const int channels = readInPlace(rgb) ? 4 : 3;
        const cv::Mat from(rgb.height(), rgb.width(), CV_8UC(channels), const_cast<uchar*>(rgb.constBits()),
                           size_t(rgb.bytesPerLine()));
        cv::Mat to(searchRgb.height(), searchRgb.width(), CV_8UC3, searchRgb.bits(), size_t(searchRgb.bytesPerLine()));
        if (channels == 4) {
            cv::Mat reduced;
            cv::resize(from, reduced, to.size(), 0, 0, cv::INTER_AREA);
            cv::cvtColor(reduced, to, cv::COLOR_BGRA2RGB);
        } else {
            cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
        }
    }
    const doc::convert::PageImage page = pageOf(rgb);
    const doc::convert::PageImage searched = pageOf(searchRgb);
    const doc::convert::TextlineOrientationVote::Check lines =
        state.lines.check(page, result.correctionAngle, searchRgb.isNull() ? nullptr : &searched);
    if (detail) {
        *detail = QString::fromStdString(lines.detail);
    }
    if (lines.decided) {
        result.confidence = lines.changed ? lines.share : std::max(result.confidence, lines.share);
        result.correctionAngle = lines.correction;
    } else if (lines.unclear) {
        // Lines there are, read too unclearly (blurred type) to overrule
        // the views: their turn stands by its own vote and the floor.
    } else {
        // No clear lines behind an unsure vote: a page without text (a
        // black scan, a photograph, an empty sheet), where the vote is
        // near chance, stays as it came.
        result.correctionAngle = 0;
        result.confidence = 0.0;
    }
    qInfo().noquote() << QStringLiteral("[auto-orient] text lines %1 decided=%2 correctionAngle=%3 confidence=%4 "
                                        "source=%5x%6 totalMs=%7")
                             .arg(QString::fromStdString(lines.detail))
                             .arg(lines.decided ? 1 : 0)
                             .arg(result.correctionAngle)
                             .arg(QString::number(result.confidence, 'f', 4))
                             .arg(source.width())
                             .arg(source.height())
                             .arg(timer.elapsed());
    return result;
}

} // namespace

AutoOrient::AutoOrient(QObject* parent)
    : QObject(parent)
{
}

AutoOrient::AutoOrient(const QString& modelRoot, QObject* parent)
    : QObject(parent)
    , modelRoot(modelRoot)
{
}

QString AutoOrient::strategyName(Strategy strategy)
{
    switch (strategy) {
    case Auto:
        return QStringLiteral("auto");
    case ModelOnly:
        return QStringLiteral("model-only");
    }
    return QStringLiteral("unknown");
}

AutoOrientResult AutoOrient::detect(const QImage& source, Strategy strategy) const
{
    if (source.isNull()) {
        qWarning().noquote()
            << QStringLiteral("[auto-orient] detect skipped: null source strategy=%1").arg(strategyName(strategy));
        return {};
    }
    qInfo().noquote() << QStringLiteral("[auto-orient] detect start source=%1x%2 strategy=%3")
                             .arg(source.width())
                             .arg(source.height())
                             .arg(strategyName(strategy));
    // Callers on worker threads rely on a result, never an exception.
    try {
        bool asksLines = false;
        const AutoOrientResult vote = voteWithModel(source, modelRoot, &asksLines);
        return asksLines ? checkLinesWithModel(source, modelRoot, vote) : vote;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("[auto-orient] detect failed: %1").arg(QString::fromUtf8(e.what()));
    }
    return failure(QStringLiteral("model-error"));
}

AutoOrientReadings AutoOrient::readings(const QImage& source) const
{
    AutoOrientReadings both;
    if (source.isNull()) {
        return both;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        both.views = voteWithModel(source, modelRoot, &both.linesAsked);
        both.viewsMs = timer.elapsed();
        both.lines = both.views;
        if (both.views.method == QLatin1String("model")) {
            timer.start();
            both.lines = checkLinesWithModel(source, modelRoot, both.views, &both.linesDetail);
            both.linesMs = timer.elapsed();
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("[auto-orient] readings failed: %1").arg(QString::fromUtf8(e.what()));
        both.views = both.lines = failure(QStringLiteral("model-error"));
        both.linesAsked = false;
    }
    return both;
}

QImage AutoOrient::orientImage(const QImage& source, double minConfidence, Strategy strategy,
                               AutoOrientResult* detection) const
{
    const AutoOrientResult result = detect(source, strategy);
    if (detection) {
        *detection = result;
    }
    int angle = result.correctionAngle % 360;
    if (angle < 0) {
        angle += 360;
    }
    const bool rotate = turns(result, minConfidence);
    qInfo().noquote() << QStringLiteral("[auto-orient] decision method=%1 correctionAngle=%2 confidence=%3 "
                                        "minConfidence=%4 action=%5")
                             .arg(result.method)
                             .arg(angle)
                             .arg(QString::number(result.confidence, 'f', 4), QString::number(minConfidence, 'f', 4),
                                  rotate ? QStringLiteral("rotate") : QStringLiteral("keep"));
    if (!rotate) {
        return source.copy();
    }
    return rotateImage(source, angle);
}

bool AutoOrient::turns(const AutoOrientResult& result, double minConfidence)
{
    return result.correctionAngle % 360 != 0 && std::max(minConfidence, kMinTurnConfidence) <= result.confidence;
}

QImage AutoOrient::rotateImage(const QImage& image, int angle) const
{
    if (image.isNull()) {
        return {};
    }
    angle %= 360;
    if (angle < 0) {
        angle += 360;
    }
    if (angle == 0) {
        return image.copy();
    }
    return image.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
}
