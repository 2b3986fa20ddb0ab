#pragma once

// The stand-in networks of tools/make_test_models.py, generated once per
// build tree, and the model folders the tests assemble from them.

#include <QJsonObject>
#include <QString>

#include <functional>

namespace doc::imaging::testing {

// Runs a model generator script into "<folder>/generated" unless it already
// ran with this version of the script; underLock (may be empty) runs while
// other test processes wait. Returns the generated folder, empty on failure.
QString runModelGenerator(const QString& script, const QString& folder,
                          const std::function<void(const QString&)>& underLock = {});

// Folder holding segmenter/, orientation/ and geometry/ of the generator.
QString generatedModels();

// The models root that QUILLO_MODEL_DIR names in this test program: it holds
// the orientation stand-in and the full-canvas page geometry network.
QString defaultModelsRoot();

// The project's shipped models (models/shipped, as the bootstrap installs
// them), or the candidate folder QUILLO_SHIPPED_MODELS_DIR names, so that a
// new graph is tested before it replaces the shipped one.
QString shippedRoot();

// The models the build installs (QUILLO_MODELS_DIR): ours and the OCR's.
QString installedModels();

bool copyFile(const QString& from, const QString& to);

QString sha256Of(const QString& path);

bool writeJson(const QString& path, const QJsonObject& object);

// Writes a complete page instance package for `network` (a file of the
// generated segmenter/ folder) under modelsRoot; edit may change the
// manifest before it is written. Both manifests are written unless one is
// named by onlyManifest.
struct PackageOptions {
    QString network = QStringLiteral("threshold_halves.onnx");
    std::function<void(QJsonObject&)> editManifest;
    QJsonObject thresholds{{QStringLiteral("score_threshold"), 0.5}, {QStringLiteral("mask_threshold"), 0.5}};
    QString onlyManifest;
};
QString writePageInstancePackage(const QString& modelsRoot, const PackageOptions& options = {});

} // namespace doc::imaging::testing
