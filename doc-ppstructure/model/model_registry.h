#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace doc::ppstructure {

class IInferenceEngine;

struct ModelEntry {
    QString id;
    QString displayName;
    // Relative to the models root.
    QString directory;
    QString version;
    // Relative to the directory, in test order.
    QStringList files;
};

// Catalogue of the page structure models by stage id: where each stage's
// models live below the models root and whether they are ready, with a
// detail text for users.
class ModelRegistry {
public:
    // The eight catalogue rows; display names translated now.
    void buildCatalogue();

    // In no defined order.
    QList<ModelEntry> entries() const;
    // An entry of empty fields for an unknown id.
    ModelEntry entry(const QString& id) const;
    // The stage's model directory when it exists, else empty.
    QString modelDirectory(const QString& modelsRoot, const QString& id) const;
    // Ready when the directory holds an ".onnx" file, or else every listed
    // file ("inference.json" standing in for "inference.pdmodel"). The detail,
    // when given, always receives the explanation.
    bool checkStage(const QString& modelsRoot, const QString& id, QString* detail) const;

private:
    QHash<QString, ModelEntry> m_entries;
};

// Formula or seal model folder prepared with the structure system's engine
// (not owned). The page analysis does not run these models.
struct AuxiliaryModelHolder {
    IInferenceEngine* engine = nullptr;
    QString modelDirectory;
    bool loaded = false;

    bool isLoaded() const { return loaded; }
};

bool loadFormulaModel(AuxiliaryModelHolder& holder, IInferenceEngine* engine, const QString& modelsRoot);
bool loadSealModel(AuxiliaryModelHolder& holder, IInferenceEngine* engine, const QString& modelsRoot);

} // namespace doc::ppstructure
