#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace doc::ppstructure {

class IInferenceEngine;

struct StageInput {
    QImage image;
    // Results of earlier stages ("regions" for the OCR and table stages).
    QJsonObject context;
};

struct StageOutput {
    // False only when a model or provider could not be loaded; a stage that
    // cannot do its work reports success with a message and the unchanged page.
    bool success = false;
    QImage image;
    QJsonObject data;
    QString message;
};

class IPipelineStage {
public:
    virtual ~IPipelineStage() = default;

    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    virtual bool isAnalysisStage() const = 0;
    virtual QStringList dependencies() const = 0;
    virtual QStringList requiredModels() const = 0;
    // The engine (shared by all stages) and any provider must outlive the stage.
    virtual bool initialize(IInferenceEngine* engine, const QString& modelsRoot) = 0;
    virtual bool isInitialized() const = 0;
    virtual void setProvider(const char* name, void* provider) = 0;
    virtual StageOutput process(const StageInput& input) = 0;
};

// The provider name under which the OCR and table stages take an IOcrProvider.
inline constexpr char kOcrProviderName[] = "ocr_provider";

} // namespace doc::ppstructure
