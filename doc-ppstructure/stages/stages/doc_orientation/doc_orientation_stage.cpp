/*
 * Classifies a page as turned by 0, 90, 180 or 270 degrees and turns it upright when the score is
 * high enough. initialize loads the model and fills m_state, which process needs before it does
 * any work. process then reloads the model, builds the input tensor, picks the best class and
 * reports angle, confidence and label as data. Early exits return the page unchanged, and only a
 * failed model load counts as a failure.
 */
#include "doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage.h"

#include "doc-ppstructure/stages/image_utils.h"

#include <QCoreApplication>

#include <cmath>

namespace doc::ppstructure {

namespace {

const QString kOrientationModelDirectory = QStringLiteral("structured/doc_orientation");
// Serves as both the crop size and the tensor's height and width, which have to agree.
constexpr int kInputSide = 224;
constexpr float kConfidenceThreshold = 0.55f;
// Indexed by class number; the range check in process depends on these four entries.
constexpr int kAngles[] = {0, 90, 180, 270};

QString confidenceText(float confidence)
{
    // Three decimals can hide a near miss: 0.5498 prints as 0.550 although it is below the
    // threshold.
    return QString::number(static_cast<double>(confidence), 'f', 3);
}

} // namespace

QString DocOrientationStage::id() const
{
    return QStringLiteral("doc_orientation");
}

QString DocOrientationStage::displayName() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage",
                                       "文档方向分类");
}

bool DocOrientationStage::isAnalysisStage() const
{
    return false;
}

QStringList DocOrientationStage::dependencies() const
{
    return {};
}

QStringList DocOrientationStage::requiredModels() const
{
    return {id()};
}

bool DocOrientationStage::initialize(IInferenceEngine* engine, const QString& modelsRoot)
{
    return m_state.initialize(engine, modelsRoot, kOrientationModelDirectory);
}

bool DocOrientationStage::isInitialized() const
{
    return m_state.initialized;
}

void DocOrientationStage::setProvider(const char*, void*) {}

StageOutput DocOrientationStage::process(const StageInput& input)
{
    StageOutput output;
    // Set before any check, so each early return already carries the page.
    output.image = input.image.copy();
    if (!m_state.ready()) {
        output.success = true;
        output.message = QCoreApplication::translate(
            "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage", "doc_orientation 未初始化，跳过");
        return output;
    }
    if (input.image.isNull()) {
        output.success = true;
        output.message = QCoreApplication::translate(
            "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage", "输入图像为空，跳过");
        return output;
    }
    // The engine is shared: every stage loads its own model before it runs.
    const QString directory = m_state.modelDirectory(kOrientationModelDirectory);
    if (!m_state.engine->loadModel(directory)) {
        // success keeps its initial false here, which marks this path as the failure.
        output.message = QCoreApplication::translate(
                             "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage",
                             "doc_orientation 模型加载失败：%1")
                             .arg(directory);
        return output;
    }
    // The classifier sees only the central square of the shrunken page; content near the ends of
    // the longer side is cut off. The full input image is kept for the rotation.
    const QImage prepared = prepareModelImage(input.image, ResizeOptions{ResizeShortSide, 256, kInputSide, true});
    if (prepared.isNull()) {
        output.success = true;
        output.message = QCoreApplication::translate(
            "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage", "图像预处理失败");
        return output;
    }
    Tensor tensor;
    tensor.name = QStringLiteral("x");
    // Batch, channels, height, width. The planar flag below produces this channel-first order,
    // giving 3 x 224 x 224 = 150528 floats.
    tensor.shape = {1, 3, kInputSide, kInputSide};
    tensor.dataType = Float32;
    tensor.floatData = imageToTensorData(prepared, NormalizeOptions{}, true);
    const std::vector<Tensor> outputs = m_state.engine->run({tensor});
    if (outputs.empty() || outputs.front().floatData.empty()) {
        output.success = true;
        output.message = QCoreApplication::translate(
            "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage", "推理引擎返回空结果");
        return output;
    }
    const std::vector<float>& scores = outputs.front().floatData;
    const int index = argmaxIndex(scores);
    // Guards kAngles: a model with more classes could put its best score at index 4 or beyond.
    if (index < 0 || index > 3) {
        output.success = true;
        output.message = QCoreApplication::translate(
            "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage", "分类结果无效");
        return output;
    }
    // Index 1 means 90, so the correction below is a 270 degree clockwise turn.
    const int angle = kAngles[index];
    const float confidence = classProbability(scores, index);
    // Written before the threshold test, so a low-confidence angle is reported too while the page
    // stays unrotated. A reader of this data cannot take the angle as proof of a rotation.
    output.data.insert(QStringLiteral("angle_degrees"), angle);
    output.data.insert(QStringLiteral("confidence"), static_cast<double>(confidence));
    output.data.insert(QStringLiteral("label"), QString::number(angle));
    output.success = true;
    // An upright result needs no threshold, as the page is left alone either way.
    if (angle == 0) {
        output.message = QCoreApplication::translate(
                             "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage",
                             "页面已正向 (置信度 %1)")
                             .arg(confidenceText(confidence));
    } else if (confidence >= kConfidenceThreshold) {
        // The class is how far the content lies turned clockwise, as the
        // editor's automatic orientation reads the same model: turn it back.
        output.image = rotateImage(input.image, (360 - angle) % 360);
        const int dotsPerMetre = input.image.dotsPerMeterX();
        // Rounding matters: 300 dpi is stored as 11811 dots per metre, which divides back to just
        // under 300 and would truncate to 299. An unset resolution becomes 0, which setImageDpi
        // ignores. The horizontal value is applied to both axes.
        const int dpi = dotsPerMetre < 1 ? 0 : static_cast<int>(std::lround(dotsPerMetre / 39.3700787));
        setImageDpi(&output.image, dpi);
        output.message = QCoreApplication::translate(
                             "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage",
                             "已旋转 %1° (置信度 %2)")
                             .arg(angle)
                             .arg(confidenceText(confidence));
    } else {
        output.message = QCoreApplication::translate(
                             "Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage",
                             "预测角度 %1° 但置信度 %2 低于阈值，保留原图")
                             .arg(angle)
                             .arg(confidenceText(confidence));
    }
    return output;
}

} // namespace doc::ppstructure
