/*
 * Turns a page image into labelled layout boxes by running a detection model on a stretched square
 * copy of it. process() loads the model, builds three named input tensors, checks the shape of the
 * first output and then filters its rows one by one. Boxes are scaled back with the same two
 * factors that are sent to the model, so both uses have to change together. ModelStageState holds
 * the engine and model root between calls, and initialize() has to succeed before process() does
 * any detection.
 */
#include "doc-ppstructure/stages/stages/layout/layout_stage.h"

#include "doc-convert-core/layout/layout_decoding.h"
#include "doc-ppstructure/stages/image_utils.h"
#include "doc-ppstructure/structure_json.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>

#include <algorithm>

namespace doc::ppstructure {

namespace {

const QString kLayoutModelDirectory = QStringLiteral("layout");
constexpr int kInputSide = 800;
// Inclusive: a row scoring exactly this value is kept.
constexpr float kScoreThreshold = 0.3f;
// Class, score, left, top, right and bottom, in the order in which process() reads them.
constexpr int kValuesPerRow = 6;

// Shape and values are moved in and not compared with each other; the caller has to pass as many
// values as the shape multiplies out to.
Tensor floatTensor(const char* name, std::vector<int64_t> shape, std::vector<float> values)
{
    Tensor tensor;
    tensor.name = QString::fromLatin1(name);
    tensor.shape = std::move(shape);
    tensor.dataType = Float32;
    tensor.floatData = std::move(values);
    return tensor;
}

} // namespace

QString LayoutStage::id() const
{
    return QStringLiteral("layout");
}

QString LayoutStage::displayName() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                       "版面分析 (PP-DocLayoutV3)");
}

bool LayoutStage::isAnalysisStage() const
{
    return true;
}

QStringList LayoutStage::dependencies() const
{
    return {};
}

QStringList LayoutStage::requiredModels() const
{
    return {id()};
}

bool LayoutStage::initialize(IInferenceEngine* engine, const QString& modelsRoot)
{
    return m_state.initialize(engine, modelsRoot, kLayoutModelDirectory);
}

bool LayoutStage::isInitialized() const
{
    return m_state.initialized;
}

// Detection needs no outside provider, so whatever is offered is ignored.
void LayoutStage::setProvider(const char*, void*) {}

// Skipped pages and unreadable results end with success set but without a "regions" entry; only a
// model that fails to load returns without setting success. A reader has to cope with the missing
// key, as OcrStage does by taking it for an empty array.
StageOutput LayoutStage::process(const StageInput& input)
{
    StageOutput output;
    output.image = input.image.copy();
    if (!m_state.ready() || input.image.isNull()) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                                     "layout 未初始化或输入无效，跳过");
        return output;
    }
    const QString directory = m_state.modelDirectory(kLayoutModelDirectory);
    // Loaded for each page, because run() below is given tensors only and no word on which model
    // they are for.
    if (!m_state.engine->loadModel(directory)) {
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                                     "layout 模型加载失败：%1")
                             .arg(directory);
        return output;
    }
    const QImage rgb = input.image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    if (width <= 0 || height <= 0) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                                     "输入图像尺寸无效");
        return output;
    }
    // Width and height are stretched independently to fill the square, which is why the way back
    // needs a factor for each axis.
    const QImage scaled = rgb.scaled(kInputSide, kInputSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    NormalizeOptions unit;
    // Subtracting 0 and dividing by 1 leaves the pixel values without any mean or deviation shift.
    unit.mean[0] = unit.mean[1] = unit.mean[2] = 0.0f;
    unit.std[0] = unit.std[1] = unit.std[2] = 1.0f;
    // Page pixels per input pixel: a page of 1600 by 2400 gives sx = 2 and sy = 3, so a model
    // corner at (100, 100) lies at (200, 300) on the page.
    const float sx = static_cast<float>(width) / kInputSide;
    const float sy = static_cast<float>(height) / kInputSide;
    // Both two-value tensors put the vertical value first, height before width and sy before sx.
    const std::vector<Tensor> outputs = m_state.engine->run({
        floatTensor("im_shape", {1, 2}, {static_cast<float>(height), static_cast<float>(width)}),
        floatTensor("image", {1, 3, kInputSide, kInputSide}, imageToTensorData(scaled, unit, true)),
        floatTensor("scale_factor", {1, 2}, {sy, sx}),
    });
    if (outputs.empty()) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                                     "layout 推理返回空");
        return output;
    }
    const Tensor& detections = outputs.front();
    // Rows of fewer than six values cannot be read without running past
    // the data; they count as a malformed output like a missing dimension.
    const int64_t rowCount = detections.shape.size() >= 2 ? detections.shape[0] : 0;
    const int64_t rowLength = detections.shape.size() >= 2 ? detections.shape[1] : 0;
    // The order matters: a negative row count or a short row is refused before the casts to
    // unsigned, where a negative number would become huge. An output without any values also
    // leaves here.
    if (detections.shape.size() < 2 || detections.floatData.empty() || rowLength < kValuesPerRow || rowCount < 0 ||
        static_cast<uint64_t>(rowCount) * static_cast<uint64_t>(rowLength) > detections.floatData.size()) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                                     "layout 输出格式错误");
        return output;
    }
    const int n = static_cast<int>(rowCount);
    qDebug() << "[Layout] PP-DocLayoutV3:" << n << "raw dets";

    const float pageWidth = static_cast<float>(width);
    const float pageHeight = static_cast<float>(height);
    QJsonArray regions;
    for (int k = 0; k < n; ++k) {
        // Steps by the real row length, so values after the sixth are passed over instead of being
        // read as the next row.
        const float* r = detections.floatData.data() + static_cast<std::size_t>(k) * rowLength;
        // Checked before the cast, which is undefined for values no int holds.
        const bool knownRange = r[0] > -1.0f && r[0] < 25.0f;
        const int classId = knownRange ? static_cast<int>(r[0]) : -1;
        const float score = r[1];
        const char* label = doc::convert::layoutLabelForClass(classId);
        // Written as a negated comparison so that a NaN score is dropped too.
        if (!(score >= kScoreThreshold) || label == nullptr) {
            continue;
        }
        // Scaled first, then clipped to the page: with a page 1000 wide, sx is 1.25, and model
        // edges -8 and 808 become -10 and 1010, then 0 and 1000.
        const float x1 = std::max(r[2] * sx, 0.0f);
        const float y1 = std::max(r[3] * sy, 0.0f);
        const float x2 = std::min(pageWidth, r[4] * sx);
        const float boxWidth = x2 - x1;
        if (!(boxWidth > 1.0f)) {
            continue;
        }
        const float y2 = std::min(pageHeight, r[5] * sy);
        const float boxHeight = y2 - y1;
        if (!(boxHeight > 1.0f)) {
            continue;
        }
        PageLayoutRegion region;
        region.type = QString::fromLatin1(label);
        region.bbox = QRectF(x1, y1, boxWidth, boxHeight);
        region.score = score;
        regions.append(layoutRegionToJson(region));
    }
    qDebug() << "[Layout] PP-DocLayoutV3:" << n << "raw dets," << regions.size() << "regions";

    output.success = true;
    output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/layout/layout_stage",
                                                 "检出 %1 个区域")
                         .arg(regions.size());
    output.data.insert(QStringLiteral("regions"), regions);
    output.data.insert(QStringLiteral("region_count"), static_cast<int>(regions.size()));
    return output;
}

} // namespace doc::ppstructure
