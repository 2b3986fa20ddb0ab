#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/table/table_recognizer.h"

#include <memory>

namespace doc::convert {

struct TableRecognizerState;

// Tables of a page from two models: the wired-table cell detector first,
// the table structure model where the detector finds no usable cells.
// Initialise once, then call from one thread at a time.
class CoreOnnxTableRecognizer final : public ITableRecognizer {
public:
    CoreOnnxTableRecognizer();
    ~CoreOnnxTableRecognizer() override;

    CoreOnnxTableRecognizer(const CoreOnnxTableRecognizer&) = delete;
    CoreOnnxTableRecognizer& operator=(const CoreOnnxTableRecognizer&) = delete;

    Status initialize(const ModelLocator& locator, const InferenceOptions& options);

    const char* name() const override;
    bool isReady() const override;
    Status recognize(const PageImage& page, const std::vector<LayoutRegion>& regions, IOcrEngine* ocrEngine,
                     std::vector<RecognizedTable>* tables) override;

private:
    std::unique_ptr<TableRecognizerState> m_state;
};

} // namespace doc::convert
