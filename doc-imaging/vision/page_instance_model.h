#pragma once

#include "doc-imaging/vision/page_instance_types.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <memory>
#include <mutex>

namespace doc::convert {
class OnnxInferenceEngine;
}

namespace doc::vision {

// Reads a whole file as one JSON object; on failure returns an empty object
// and fills error ("无法读取 %1" or "JSON 无效: %1 (%2)").
QJsonObject readJsonObjectFile(const QString& path, QString* error);

// The page instance model package "ONNX/vision/page_instance_v1": manifest,
// network proven by its SHA-256, thresholds, labels and licences. Loaded
// once at construction; a failure stays in status and loadError.
class PageInstanceModel {
public:
    PageInstanceModel(const QString& modelsRoot, bool performance);
    ~PageInstanceModel();

    PageInstanceModel(const PageInstanceModel&) = delete;
    PageInstanceModel& operator=(const PageInstanceModel&) = delete;

    bool isUsable() const;

    QString packageDir;
    QString modelId;
    QString modelVersion;
    QString loadError;
    PageInstanceStatus status = PageInstanceStatus::ModelInvalid;
    QString inputName;
    QString detsName;
    QString labelsName;
    QString masksName;
    int inputSize = 640;
    float scoreThreshold = 0.5f;
    float maskThreshold = 0.5f;
    float minimumPageAreaRatio = 0.025f;
    float duplicateMaskIou = 0.85f;
    float maximumHoleAreaRatio = 0.0025f;
    float maximumLocalNotchRatio = 0.018f;
    std::array<float, 3> mean = {103.53f, 116.28f, 123.675f};
    std::array<float, 3> std = {57.375f, 57.12f, 58.395f};
    std::unique_ptr<doc::convert::OnnxInferenceEngine> engine;
    std::mutex runLock;

private:
    void load(const QString& modelsRoot, bool performance);
};

} // namespace doc::vision
