#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace doc::imaging {

struct DocumentStraightenResult {
    // Success: the straightened page (RGBA8888, the input's size, colour
    // space, resolution, offset and texts). Failure: null.
    QImage image;
    int32_t status = 1;
    QString message;
    int32_t passes = 0;
    qint64 inferenceMs = 0;
    qint64 totalMs = 0;
};

// Flattens a bent or skewed page with "page_straighten_v1.onnx": the model
// answers a 320 x 320 backward coordinate field for the contract picture,
// which is enlarged to the page and applied with one bilinear remap per
// pass. The second pass straightens the first pass's result.
class DocumentStraightener {
public:
    static DocumentStraightenResult process(const QImage& image, int passes, const QString& modelRoot);
};

} // namespace doc::imaging
