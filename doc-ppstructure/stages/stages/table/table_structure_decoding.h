#pragma once

#include "doc-ppstructure/inference_engine.h"
#include "doc-ppstructure/ocr_provider.h"
#include "doc-ppstructure/structure_result.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace doc::ppstructure {

// What the table stage keeps for decoding: the shared engine (holding the
// table model when recognizeTable runs), the OCR provider (may be null) and
// the structure tokens, "<bos>" and "<eos>" first.
struct TableStageState {
    IInferenceEngine* engine = nullptr;
    IOcrProvider* provider = nullptr;
    QString modelsRoot;
    QStringList dictionary;
    bool initialized = false;
};

// The structure, cell texts and HTML of one table image; bbox (page pixels)
// is copied into the result. Any problem gives a table with rows 0.
TableBlock recognizeTable(const TableStageState& state, const QImage& image, const QRectF& bbox);

// Each line goes to the cell with the smallest (1 - IoU) x 1000 + corner
// distance, even when it overlaps none. Keys are cell indexes.
QHash<int, QList<int>> matchLinesToCells(const QList<QRectF>& lineBoxes, const QList<QRectF>& cellBoxes);

} // namespace doc::ppstructure
