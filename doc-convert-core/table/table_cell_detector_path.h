#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/table/table_path_outcome.h"
#include "doc-convert-core/table/table_region_raster.h"

namespace doc::convert {

// Recognises a ruled table region from the boxes of the wired-table cell
// detector, snapped to the grid lines their edges make. Yields nothing when
// no usable cells are found, so that the structure path can try.
TablePathOutcome runTableCellDetectorPath(const PageImage& page, const TableRegionRaster& raster, const Box& region,
                                          const OnnxInferenceEngine& engine, IOcrEngine* ocrEngine);

} // namespace doc::convert
