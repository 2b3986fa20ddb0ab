/*
 * Checks a model package on disk step by step and starts an inference engine only when each step
 * has passed. The constructor runs load, which reads the manifest, tests its contract, looks for
 * the companion files, hashes the network, reads the thresholds and then creates the engine. The
 * file helpers report failure through an empty result or an error string, and load stops at the
 * first one. Callers should ask isUsable before they touch the engine, because a failed load
 * leaves that pointer null.
 */
#include "doc-imaging/vision/page_instance_model.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-imaging/detail/inference_settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace doc::vision {

namespace {

constexpr qint64 kHashChunk = 1048576;

// Hashes the file piece by piece, so a large network is not held in memory as a whole. The result
// is lower-case hex; an empty string means that the file could not be opened or read.
QString sha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kHashChunk);
        // Before the end of the file an empty chunk means a failed read. Going on would loop
        // without progress, and the digest of a partial file would be meaningless.
        if (chunk.isEmpty()) {
            return {};
        }
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// A plain name inside the package: no folder part, no way out of it.
bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !QDir::isAbsolutePath(name);
}

// Only the array and its length are checked here. An element that is not a number becomes 0, which
// the caller accepts as a mean but refuses as a divisor.
bool readThree(const QJsonValue& value, std::array<float, 3>& out)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out[size_t(i)] = float(array[i].toDouble(0.0));
    }
    return true;
}

// Accepts the shape [1, 3, S, S] with S from 512 to 640 and writes size only on success. [1, 3,
// 640, 640] gives 640, while [1, 3, 640, 512] is refused because the input must be square.
bool readInputSize(const QJsonValue& value, int& size)
{
    const QJsonArray shape = value.toArray();
    if (!value.isArray() || shape.size() != 4) {
        return false;
    }
    double dims[4];
    for (int i = 0; i < 4; ++i) {
        if (!shape[i].isDouble()) {
            return false;
        }
        dims[i] = shape[i].toDouble();
        // Fractions are refused before the cast to int, which would otherwise turn 640.5 into 640
        // unnoticed.
        if (dims[i] != std::floor(dims[i])) {
            return false;
        }
    }
    if (dims[0] != 1.0 || dims[1] != 3.0 || dims[2] != dims[3] || dims[2] < 512.0 || dims[2] > 640.0) {
        return false;
    }
    size = int(dims[2]);
    return true;
}

// A missing key and a value of another type, such as the string "0.5", both give the fallback.
float thresholdValue(const QJsonObject& object, const char* key, float fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? float(value.toDouble()) : fallback;
}

} // namespace

// error is written only on failure, so a caller that starts with an empty string can test it
// afterwards. The returned object can't serve as that test: a file holding {} is valid and also
// gives an empty object.
QJsonObject readJsonObjectFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error =
                QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model", "无法读取 %1").arg(path);
        }
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error) {
            const QString reason = parseError.error != QJsonParseError::NoError
                ? parseError.errorString()
                : QStringLiteral("top level is not an object");
            *error = QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model", "JSON 无效: %1 (%2)")
                         .arg(path, reason);
        }
        return {};
    }
    return document.object();
}

PageInstanceModel::PageInstanceModel(const QString& modelsRoot, bool performance)
{
    load(modelsRoot, performance);
}

// Defaulted here and not in the header, where the engine type is only forward declared and
// unique_ptr could not delete it.
PageInstanceModel::~PageInstanceModel() = default;

bool PageInstanceModel::isUsable() const
{
    return engine && engine->isLoaded() && loadError.isEmpty();
}

// Expects a freshly built object: loadError must start out empty, since it doubles as the failure
// flag after each JSON read. Status starts as ModelInvalid, so the early returns need not set it;
// only a missing manifest changes it to ModelMissing, and Ok is set at the very end.
void PageInstanceModel::load(const QString& modelsRoot, bool performance)
{
    const QDir package(QDir(modelsRoot).filePath(QStringLiteral("ONNX/vision/page_instance_v1")));
    packageDir = package.path();
    const QString manifestPath = package.filePath(
        performance ? QStringLiteral("model_manifest_performance.json") : QStringLiteral("model_manifest.json"));
    const QString labelsPath = package.filePath(QStringLiteral("labels.json"));
    const QString licenceDir = package.filePath(QStringLiteral("LICENSES"));
    const QString licenceFile = QDir(licenceDir).filePath(QStringLiteral("OPEN_SOURCE_LICENSES.txt"));

    if (!QFileInfo::exists(manifestPath)) {
        status = PageInstanceStatus::ModelMissing;
        loadError =
            QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model",
                                        "%1页面实例分割模型包不存在: %2")
                .arg(performance
                         ? QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model", "性能优先")
                         : QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model", "质量优先"),
                     manifestPath);
        return;
    }
    const QJsonObject manifest = readJsonObjectFile(manifestPath, &loadError);
    if (!loadError.isEmpty()) {
        return;
    }

    modelId = manifest.value(QLatin1String("model_id")).toString();
    modelVersion = manifest.value(QLatin1String("model_version")).toString();
    const QString modelFile = manifest.value(QLatin1String("model_file")).toString();
    const QString digest = manifest.value(QLatin1String("sha256")).toString();
    const QJsonValue thresholdsValue = manifest.value(QLatin1String("thresholds"));
    // Anything but a string under "thresholds" selects the default file name, which then passes
    // through the same bare-name check as a name from the manifest.
    const QString thresholdsFile =
        thresholdsValue.isString() ? thresholdsValue.toString() : QStringLiteral("calibration.json");
    const QJsonObject input = manifest.value(QLatin1String("input")).toObject();
    inputName = input.value(QLatin1String("name")).toString();
    const QJsonObject normalization = input.value(QLatin1String("normalization")).toObject();

    // The network file must also be a plain name inside the package, and the
    // divisors of the normalisation finite and positive.
    int size = 0;
    // Parsed into locals first, so a manifest that fails the contract leaves the input size, mean
    // and divisors of the object at their defaults.
    std::array<float, 3> manifestMean{};
    std::array<float, 3> manifestStd{};
    const bool contractHolds = modelId == QLatin1String("page-instance-v1") && !modelVersion.isEmpty()
        && isBareFileName(modelFile) && digest.size() == 64 && isBareFileName(thresholdsFile)
        && manifest.value(QLatin1String("input")).isObject() && !inputName.isEmpty()
        && readInputSize(input.value(QLatin1String("shape")), size)
        && input.value(QLatin1String("color_order")).toString() == QLatin1String("BGR")
        && readThree(normalization.value(QLatin1String("mean")), manifestMean)
        && readThree(normalization.value(QLatin1String("std")), manifestStd)
        && std::all_of(manifestMean.begin(), manifestMean.end(), [](float v) { return std::isfinite(v); })
        && std::all_of(manifestStd.begin(), manifestStd.end(), [](float v) { return std::isfinite(v) && v > 0.0f; });
    if (!contractHolds) {
        loadError = QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model",
                                                "页面实例分割模型 manifest 契约无效");
        return;
    }
    inputSize = size;
    mean = manifestMean;
    std = manifestStd;

    // Outputs are matched by name, so their order in the manifest doesn't matter and further
    // outputs are ignored. A name that is not listed stays empty and fails the check below.
    for (const QJsonValue& output : manifest.value(QLatin1String("outputs")).toArray()) {
        const QString name = output.toObject().value(QLatin1String("name")).toString();
        if (name == QLatin1String("dets")) {
            detsName = name;
        } else if (name == QLatin1String("labels")) {
            labelsName = name;
        } else if (name == QLatin1String("masks")) {
            masksName = name;
        }
    }
    // The labels and licence files only have to exist; their contents are not read here.
    if (detsName.isEmpty() || labelsName.isEmpty() || masksName.isEmpty() || !QFileInfo::exists(labelsPath)
        || !QFileInfo(licenceDir).isDir() || !QFileInfo::exists(licenceFile)) {
        loadError = QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model",
                                                "页面实例分割模型包缺少输出契约、标签或许可证");
        return;
    }

    const QString networkPath = package.filePath(modelFile);
    // The comparison is case sensitive and the computed digest is lower case, so the manifest must
    // use lower case too. A failed read gives an empty string, which can't equal a digest already
    // known to have 64 characters.
    if (!QFileInfo::exists(networkPath) || sha256Hex(networkPath) != digest) {
        loadError = QCoreApplication::translate("Quillo::doc-imaging/vision/page_instance_model",
                                                "页面实例分割模型文件缺失或 SHA-256 不匹配");
        return;
    }

    // The thresholds file must exist and parse, even though each single key in it is optional. An
    // empty object is enough and leaves the six defaults in force.
    const QJsonObject thresholds = readJsonObjectFile(package.filePath(thresholdsFile), &loadError);
    if (!loadError.isEmpty()) {
        return;
    }
    scoreThreshold = thresholdValue(thresholds, "score_threshold", 0.5f);
    maskThreshold = thresholdValue(thresholds, "mask_threshold", 0.5f);
    minimumPageAreaRatio = thresholdValue(thresholds, "minimum_page_area_ratio", 0.025f);
    duplicateMaskIou = thresholdValue(thresholds, "duplicate_mask_iou", 0.85f);
    maximumHoleAreaRatio = thresholdValue(thresholds, "maximum_hole_area_ratio", 0.0025f);
    maximumLocalNotchRatio = thresholdValue(thresholds, "maximum_local_notch_ratio", 0.018f);

    const doc::imaging::detail::InferenceSettings settings = doc::imaging::detail::currentInferenceSettings();
    doc::convert::InferenceOptions options;
    options.intraOpThreads = settings.threads;
    options.interOpThreads = 1;
    options.graphOptimization = true;
    // Memory pattern and arena follow the high profile together; otherwise both are off.
    options.memoryPattern = settings.highProfile;
    options.cpuMemArena = settings.highProfile;
    options.disableKleidiAi = false;
    options.allowSpinning = true;
    // Held locally until initialisation succeeds, so a network that fails to start never reaches
    // the engine member.
    auto candidate = std::make_unique<doc::convert::OnnxInferenceEngine>();
    const doc::convert::Status started = candidate->initialize(networkPath.toStdWString(), options);
    if (!started.ok()) {
        loadError = QString::fromStdString(started.message);
        return;
    }
    engine = std::move(candidate);
    status = PageInstanceStatus::Ok;
}

} // namespace doc::vision
