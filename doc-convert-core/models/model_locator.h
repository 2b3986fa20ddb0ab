#pragma once

#include <string>

namespace doc::convert {

enum class ModelKind : int {
    ocr_detection = 0,
    ocr_recognition = 1,
    textline_orientation = 2,
    layout_detection = 3,
    table_structure = 4,
    table_cell_detection_wired = 5,
    document_orientation = 6,
    document_unwarping = 7,
};

// The stage name of a kind; "unknown" for values outside the table.
std::string modelKindName(ModelKind kind);

struct ModelLocation {
    ModelKind kind = ModelKind::ocr_detection;
    std::string stageName;
    std::wstring modelPath;
    std::wstring auxiliaryPath;
    // Where the model file is looked for, also when it is missing.
    std::wstring expectedPath;
    bool available = false;
};

// Turns a model role into the files below the models root (below its "ONNX"
// folder when there is one). Looks at the file system afresh on every call.
class ModelLocator {
public:
    ModelLocator(std::wstring modelsRoot, int ocrModelSize);

    int ocrModelSize() const { return m_ocrModelSize; }
    const std::wstring& modelsRoot() const { return m_modelsRoot; }

    ModelLocation locate(ModelKind kind) const;

private:
    std::wstring m_modelsRoot;
    int m_ocrModelSize = 1;
};

} // namespace doc::convert
