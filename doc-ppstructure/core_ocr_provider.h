#pragma once

#include "doc-ppstructure/ocr_provider.h"

namespace doc::convert {
class CoreOnnxOcrEngine;
}

namespace doc::structure {

// The conversion core's OCR engine as the structure pipeline's provider,
// with the model size the OCR speed setting asks for. The engine is
// borrowed and must outlive the provider.
class CoreOcrProvider final : public doc::ppstructure::IOcrProvider {
public:
    explicit CoreOcrProvider(doc::convert::CoreOnnxOcrEngine* engine);

    bool initialize(const QString& modelsRoot) override;
    bool isReady() override;
    QList<doc::ppstructure::OcrTextLine> recognize(const QImage& image) override;

private:
    doc::convert::CoreOnnxOcrEngine* m_engine = nullptr;
};

} // namespace doc::structure
