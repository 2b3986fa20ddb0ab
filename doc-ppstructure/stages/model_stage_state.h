#pragma once

#include "doc-ppstructure/inference_engine.h"

#include <QDir>
#include <QString>

namespace doc::ppstructure {

// What a stage with a model folder keeps: the shared engine (not owned), the
// models root, and whether its model loaded at initialisation.
struct ModelStageState {
    IInferenceEngine* engine = nullptr;
    QString modelsRoot;
    bool initialized = false;

    // Loads <root>/<relativeDirectory>; remembers engine and root only on success.
    bool initialize(IInferenceEngine* stageEngine, const QString& root, const QString& relativeDirectory)
    {
        if (stageEngine == nullptr || root.isEmpty()) {
            return false;
        }
        if (!stageEngine->loadModel(QDir(root).filePath(relativeDirectory))) {
            return false;
        }
        engine = stageEngine;
        modelsRoot = root;
        initialized = true;
        return true;
    }

    QString modelDirectory(const QString& relativeDirectory) const { return QDir(modelsRoot).filePath(relativeDirectory); }

    bool ready() const { return initialized && engine != nullptr; }
};

} // namespace doc::ppstructure
