#include "doc-imaging/document_straightener.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-imaging/document_model_contract.h"
#include "doc-imaging/geometry/page_geometry.h"

#include <QColorSpace>
#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace doc::imaging {

namespace {

constexpr int kMinSide = 2;
constexpr int kMaxSide = 32766; // cv::remap addresses pixels with shorts
constexpr size_t kGridValues = size_t(kContractSide) * kContractSide * 2;
constexpr float kFieldSlack = 0.0001f;

bool isValidField(const doc::convert::InferenceTensor* grid)
{
    if (!grid || grid->elementType != doc::convert::TensorElementType::Float32
        || grid->shape != std::vector<int64_t>{1, kContractSide, kContractSide, 2} || grid->floatData.size() != kGridValues) {
        return false;
    }
    return std::all_of(grid->floatData.begin(), grid->floatData.end(), [](float v) {
        return std::isfinite(v) && v >= -kFieldSlack && v <= 1.0f + kFieldSlack;
    });
}

// The field holds positions between the centres of the first and the last
// contract cell; it is moved into whole-page [0, 1] and then to pixels whose
// centres lie at whole numbers.
cv::Mat sourceCoordinates(const doc::convert::InferenceTensor& grid, const QSize& size)
{
    const cv::Mat field(kContractSide, kContractSide, CV_32FC2, const_cast<float*>(grid.floatData.data()));
    cv::Mat map;
    cv::resize(field, map, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_LINEAR);
    const float width = float(size.width());
    const float height = float(size.height());
    cv::parallel_for_(cv::Range(0, map.rows), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            auto* row = map.ptr<cv::Vec2f>(y);
            for (int x = 0; x < map.cols; ++x) {
                row[x][0] = width * (row[x][0] * 0.996875f + 0.0015625f) - 0.5f;
                row[x][1] = height * (row[x][1] * 0.996875f + 0.0015625f) - 0.5f;
            }
        }
    });
    return map;
}

cv::Mat rgbaView(QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

void copyMetadata(const QImage& from, QImage& to)
{
    to.setColorSpace(from.colorSpace());
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setOffset(from.offset());
    const QStringList keys = from.textKeys();
    for (const QString& key : keys) {
        to.setText(key, from.text(key));
    }
}

} // namespace

DocumentStraightenResult DocumentStraightener::process(const QImage& image, int passes, const QString& modelRoot)
{
    QElapsedTimer total;
    total.start();
    DocumentStraightenResult result;
    const auto fail = [&](const QString& message) {
        result.image = QImage();
        result.status = 1;
        result.message = message;
        result.totalMs = total.elapsed();
        return result;
    };

    if (image.isNull() || image.width() < kMinSide || image.height() < kMinSide || image.width() > kMaxSide
        || image.height() > kMaxSide) {
        return fail(QStringLiteral("straightening input size is unsupported"));
    }
    if (passes != 1 && passes != 2) {
        return fail(QStringLiteral("straightening requires one or two passes"));
    }
    QString error;
    const std::shared_ptr<detail::DocumentModelSession> session =
        acquireReadyModelSession(modelRoot, QStringLiteral("page_straighten_v1.onnx"), error);
    if (!session) {
        return fail(error);
    }
    std::optional<doc::convert::PerfStage> stage(std::in_place, "straighten.convert");
    QImage working = image.convertToFormat(QImage::Format_RGBA8888);
    if (working.isNull()) {
        return fail(QStringLiteral("straightening image allocation failed"));
    }
    std::vector<doc::convert::InferenceTensor> inputs = detail::makeContractInputs();
    cv::Mat contract = detail::contractView(inputs.front());

    while (result.passes < passes) {
        stage.emplace("straighten.model_input");
        const detail::ContractRaster raster = detail::prepareContractRaster(working);
        if (raster.rgb.empty()) {
            return fail(QStringLiteral("straightening input conversion failed"));
        }
        detail::downsizeAreaContract(raster.rgb, raster.layout, contract);

        stage.emplace("straighten.network");
        QElapsedTimer inference;
        inference.start();
        const doc::convert::InferenceResult run = session->run(inputs);
        result.inferenceMs += inference.elapsed();
        if (!run.status.ok()) {
            return fail(QString::fromUtf8(run.status.message.c_str()));
        }
        const doc::convert::InferenceTensor* grid = findOutputTensor(run.outputs, "backward_grid");
        if (!isValidField(grid)) {
            return fail(QStringLiteral("straightening coordinate field is invalid"));
        }

        QImage output;
        try {
            stage.emplace("straighten.field");
            const cv::Mat map = sourceCoordinates(*grid, working.size());
            stage.emplace("straighten.remap");
            output = QImage(working.size(), QImage::Format_RGBA8888);
            if (output.isNull()) {
                return fail(QStringLiteral("straightening output allocation failed"));
            }
            const cv::Mat from = rgbaView(working);
            cv::Mat to = rgbaView(output);
            cv::remap(from, to, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE, cv::Scalar());
        } catch (const std::exception&) {
            // Only memory can run out here: the sizes and the field were checked.
            return fail(QStringLiteral("straightening output allocation failed"));
        }
        working = output;
        copyMetadata(image, working);
        ++result.passes;
    }

    stage.reset();
    result.image = working;
    result.status = 0;
    result.totalMs = total.elapsed();
    qInfo().noquote() << QStringLiteral("[PERF][document-straighten] source=%1x%2 passes=%3 inferenceMs=%4 totalMs=%5")
                             .arg(image.width())
                             .arg(image.height())
                             .arg(passes)
                             .arg(result.inferenceMs)
                             .arg(result.totalMs);
    return result;
}

} // namespace doc::imaging
