#pragma once

#include "doc-imaging/document_model_contract.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace doc::imaging {

struct SmartDocumentEnhanceResult {
    // Success: the enhanced page (RGB888, sRGB, the input's size and dots
    // per metre). Failure: a copy of the input.
    QImage image;
    int32_t status = 1;
    QString message;
    float blackScore = 0.0f;
    bool blackApplied = false;
    qint64 inferenceMs = 0;
};

// Evens out a page's illumination with "document_enhance_v1.onnx" and, with
// darkenText, deepens its black level where "black_level_gate_v1.onnx" asks
// for it by the amounts of "black_level_map_v1.onnx". The models see the
// 320 x 320 contract picture; their coarse fields are interpolated back over
// the full page in one pass. Keeps no state; failures come back in the
// result with the input untouched.
class SmartDocumentEnhancer {
public:
    static SmartDocumentEnhanceResult process(const QImage& image, const QString& modelRoot, bool darkenText);
};

namespace detail {

// `count` output positions spread over a grid of `cells` cells, first and
// last position on the outer half-cells (count >= 2).
std::vector<AxisSample> makeAxisSamples(int count, int cells);

// Last step of every output channel: darkens the mid tones, lifts the paper.
extern const std::array<uint8_t, 256> enhanceToneCurve;

} // namespace detail

} // namespace doc::imaging
