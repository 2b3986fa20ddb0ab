/*
 * Resolves a model kind to file paths under the models root and reports whether the files needed
 * are there. The two OCR kinds choose their paths by the configured size, while the other kinds
 * take theirs from a fixed table. A missing file shows as an empty path and a false flag.
 */
#include "doc-convert-core/models/model_locator.h"

#include "doc-convert-core/core/wide_path.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace doc::convert {

namespace {

namespace fs = std::filesystem;

// One kind whose files do not depend on the OCR model size; a null auxiliaryFile means the model
// needs no second file.
struct ModelTableRow {
    ModelKind kind;
    const char* stageName;
    const char* modelFile;
    const char* auxiliaryFile;
};

// Paths are relative to the base folder that locate() picks. The OCR kinds are left out, so
// fixedRow() returns null for them.
constexpr std::array<ModelTableRow, 6> kFixedModels{{
    {ModelKind::textline_orientation, "textline_orientation",
     "ocr/textline_orientation/ch_ppocr_mobile_v2.0_cls_mobile.onnx", nullptr},
    {ModelKind::layout_detection, "layout_detection", "layout/pp_doclayoutv3.onnx", nullptr},
    {ModelKind::table_structure, "table_structure", "table/slanet-plus.onnx", "table/table_structure_dict_ch.txt"},
    {ModelKind::table_cell_detection_wired, "table_cell_detection_wired",
     "table/cell_detection/RT-DETR-L_wired_table_cell_det.onnx", nullptr},
    {ModelKind::document_orientation, "document_orientation", "structured/doc_orientation/rapid_orientation.onnx",
     nullptr},
    {ModelKind::document_unwarping, "document_unwarping", "structured/doc_unwarping/inference.onnx", nullptr},
}};

const ModelTableRow* fixedRow(ModelKind kind)
{
    for (const ModelTableRow& row : kFixedModels) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

// File-system errors count as a missing file.
std::wstring existingRegularFile(const fs::path& base, const char* relative)
{
    const fs::path candidate = base / fs::path(relative);
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing; a directory of that
    // name is refused as well.
    if (!fs::is_regular_file(candidate, ec) || ec) {
        return {};
    }
    const fs::path absolute = fs::absolute(candidate, ec);
    if (ec) {
        return {};
    }
    return widePath(absolute.lexically_normal());
}

} // namespace

std::string modelKindName(ModelKind kind)
{
    // The OCR kinds have no table row, so they are named here before the lookup.
    switch (kind) {
    case ModelKind::ocr_detection:
        return "ocr_detection";
    case ModelKind::ocr_recognition:
        return "ocr_recognition";
    default:
        break;
    }
    const ModelTableRow* row = fixedRow(kind);
    return row != nullptr ? row->stageName : "unknown";
}

ModelLocator::ModelLocator(std::wstring modelsRoot, int ocrModelSize)
    : m_modelsRoot(std::move(modelsRoot))
    , m_ocrModelSize(ocrModelSize)
{
}

ModelLocation ModelLocator::locate(ModelKind kind) const
{
    ModelLocation location;
    location.kind = kind;
    location.stageName = modelKindName(kind);

    const char* modelFile = nullptr;
    const char* auxiliaryFile = nullptr;
    // Only 0 selects the tiny models; any other value, negative ones included, selects the small
    // ones.
    const bool tiny = m_ocrModelSize == 0;
    if (kind == ModelKind::ocr_detection) {
        modelFile = tiny ? "ocr/ppocrv6_tiny/text_detection/inference.onnx"
                         : "ocr/ppocrv6_small/text_detection/inference.onnx";
    } else if (kind == ModelKind::ocr_recognition) {
        modelFile = tiny ? "ocr/ppocrv6_tiny/text_recognition/inference.onnx"
                         : "ocr/ppocrv6_small/text_recognition/inference.onnx";
        auxiliaryFile = tiny ? "ocr/ppocrv6_tiny/dict.txt" : "ocr/ppocrv6_small/dict.txt";
    } else if (const ModelTableRow* row = fixedRow(kind)) {
        modelFile = row->modelFile;
        auxiliaryFile = row->auxiliaryFile;
    } else {
        // A value outside the enum leaves with the stage name "unknown", empty paths and available
        // false.
        return location;
    }

    fs::path base = filesystemPath(m_modelsRoot);
    std::error_code ec;
    const fs::path onnxFolder = base / "ONNX";
    // The choice holds for both files: once the folder exists, a file missing from it is not
    // looked for in the root.
    if (fs::is_directory(onnxFolder, ec) && !ec) {
        base = onnxFolder;
    }

    // Set before any check on the file, and not made absolute as modelPath is.
    location.expectedPath = widePath((base / fs::path(modelFile)).lexically_normal());
    location.modelPath = existingRegularFile(base, modelFile);
    if (auxiliaryFile != nullptr) {
        location.auxiliaryPath = existingRegularFile(base, auxiliaryFile);
    }
    // A required auxiliary file counts as much as the model: table_structure with its model
    // present but no dictionary has modelPath filled and available false.
    location.available = !location.modelPath.empty() && (auxiliaryFile == nullptr || !location.auxiliaryPath.empty());
    return location;
}

} // namespace doc::convert
