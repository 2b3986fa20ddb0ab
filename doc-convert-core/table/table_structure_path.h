#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/table/table_path_outcome.h"
#include "doc-convert-core/table/table_region_raster.h"

#include <string>
#include <vector>

namespace doc::convert {

struct TableStructureOutputs {
    const InferenceTensor* probabilities = nullptr;
    const InferenceTensor* boxes = nullptr;
};

// The token scores (the first float output of rank 3 or more with more than
// 8 values a step) and the cell corners (the first with exactly 8).
TableStructureOutputs selectTableStructureOutputs(const std::vector<InferenceTensor>& outputs);

// Recognises a table region with the table structure model: structure
// tokens with one box per cell, a consistent grid, then the finished table.
TablePathOutcome runTableStructurePath(const PageImage& page, const TableRegionRaster& raster, const Box& region,
                                       const OnnxInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                       IOcrEngine* ocrEngine);

} // namespace doc::convert
