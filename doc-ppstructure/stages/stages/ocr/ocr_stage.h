#pragma once

#include "doc-ppstructure/ocr_provider.h"
#include "doc-ppstructure/stages/pipeline_stage.h"

namespace doc::ppstructure {

// Recognises the whole page through the OCR provider, gives every line to
// the layout region it overlaps most, and returns the lines region by region
// and row by row under "text_blocks" (with "text_count"). Without usable
// regions, or when no line falls into one, all lines come back in reading order.
class OcrStage final : public IPipelineStage {
public:
    QString id() const override;
    QString displayName() const override;
    bool isAnalysisStage() const override;
    QStringList dependencies() const override;
    QStringList requiredModels() const override;
    bool initialize(IInferenceEngine* engine, const QString& modelsRoot) override;
    bool isInitialized() const override;
    void setProvider(const char* name, void* provider) override;
    StageOutput process(const StageInput& input) override;

private:
    IInferenceEngine* m_engine = nullptr;
    IOcrProvider* m_provider = nullptr;
    QString m_modelsRoot;
    bool m_initialized = false;
};

// Same row (centres within 0.3 of the larger height): left to right; else
// top to bottom. Not transitive: sort only with a sort that tolerates that.
bool readingOrderLess(const OcrTextLine& a, const OcrTextLine& b);

// Removes the recogniser's formatting tags (<b>, <sub>, ... case-sensitive).
QString stripRichTextTags(QString text);

} // namespace doc::ppstructure
