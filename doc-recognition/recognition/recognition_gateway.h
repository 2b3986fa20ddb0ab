#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-recognition/recognition/recognition_results.h"

#include <QImage>
#include <QString>

#include <memory>

namespace doc::recognition {

// The editor's one entry to text and barcode recognition on a page image.
class RecognitionGateway {
public:
    virtual ~RecognitionGateway() = default;

    virtual bool textRecognitionAvailable(QString* reason) const = 0;
    virtual bool barcodeRecognitionAvailable(QString* reason) const = 0;
    virtual TextRecognitionResult recognizeText(const QImage& image) = 0;
    virtual BarcodeRecognitionResult recognizeBarcodes(const QImage& image) = 0;
    // Drops the loaded OCR engine; the next text recognition loads it again.
    virtual void releaseResources() = 0;
};

// The production gateway over the process-wide models root and the inference
// settings of AppConfig; no model is loaded until text is first recognised.
std::shared_ptr<RecognitionGateway> createProductionRecognitionGateway();

// The same over a given models root (an empty one makes text recognition unavailable).
std::shared_ptr<RecognitionGateway> createProductionRecognitionGateway(const QString& modelsRoot);

// The session options the gateway gives its OCR engine for the configured
// inference thread count and profile: the memory arena always, memory
// patterns in the high-performance profile only.
doc::convert::InferenceOptions ocrInferenceOptions(int inferenceThreads, bool highInferenceProfile);

} // namespace doc::recognition
