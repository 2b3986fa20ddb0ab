/*
 * Builds small ONNX models for the tests by running a Python script, and arranges copies of them
 * in the folder layouts that the program's model lookup reads. The generated folder is shared
 * between test processes: a lock file serialises access, and a stamp holding the script's SHA-256
 * tells whether it is still current. A global test environment fills the default root and sets
 * QUILLO_MODEL_DIR before the first test. Tests can then take single networks from the generated
 * folder or have a complete page instance package written under a root of their own.
 */
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>

#include <filesystem>

namespace doc::imaging::testing {

namespace {

const QString kScript = QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-imaging/tests/tools/make_test_models.py");
const QString kFolder = QStringLiteral(QUILLO_TEST_BINARY_DIR "/doc-imaging-test-models");

QString ensureGenerated()
{
    // The callback runs under the generator's lock, so two processes never fill the default root
    // at once.
    return runModelGenerator(kScript, kFolder, [](const QString& models) {
        const QString root = kFolder + QStringLiteral("/default-root");
        const QString orientation = root + QStringLiteral("/ONNX/structured/doc_orientation/rapid_orientation.onnx");
        const QString geometry = root + QStringLiteral("/ONNX/document_pipeline_v1/page_geometry_v1.onnx");
        // A missing file hashes to an empty string, which differs from a real digest, so the first
        // run copies. A matching file is left alone, because copyFile deletes its target first and
        // another test process may be opening it.
        if (sha256Of(orientation) != sha256Of(models + QStringLiteral("/orientation/ink_orientation.onnx"))) {
            copyFile(models + QStringLiteral("/orientation/ink_orientation.onnx"), orientation);
        }
        if (sha256Of(geometry) != sha256Of(models + QStringLiteral("/geometry/grid_full.onnx"))) {
            copyFile(models + QStringLiteral("/geometry/grid_full.onnx"), geometry);
        }
    });
}

// Points the program's models directory at the default root before any test
// asks for it (the lookup is made once per process).
class ModelsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ensureGenerated();
        qputenv("QUILLO_MODEL_DIR", defaultModelsRoot().toLocal8Bit());
    }
};

// Registered during static initialisation, so SetUp runs later, from RUN_ALL_TESTS, when kScript
// and kFolder are already constructed. GoogleTest owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModelsEnvironment);

} // namespace

// Regenerates when the script changed; parallel test processes wait on the
// lock and find the stamp written.
QString runModelGenerator(const QString& script, const QString& folder,
                          const std::function<void(const QString&)>& underLock)
{
    // The lock file lives in this folder, so the folder must exist before locking.
    QDir().mkpath(folder);
    QLockFile lock(folder + QStringLiteral("/.lock"));
    // Zero means a lock never expires by age. With Qt's default of 30 seconds, a waiting process
    // could take over the lock while a generator run, allowed 120 seconds, is still going.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        return {};
    }
    const QString models = folder + QStringLiteral("/generated");
    const QString stampPath = folder + QStringLiteral("/generated.stamp");
    const QByteArray stamp = sha256Of(script).toLatin1();
    QFile stampFile(stampPath);
    // A missing or unreadable stamp counts as a changed script.
    if (!stampFile.open(QIODevice::ReadOnly) || stampFile.readAll() != stamp) {
        stampFile.close();
        // Clears the old output so that models the script no longer writes do not linger.
        QDir(models).removeRecursively();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {script, models});
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            ADD_FAILURE() << "model generator failed: " << python.readAllStandardError().toStdString();
            return {};
        }
        // Written after the script has succeeded, so a failed run leaves no matching stamp and the
        // next call tries again.
        QFile out(stampPath);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(stamp);
    }
    // Runs even when nothing was regenerated, so derived copies that were deleted are restored.
    // The lock is held until this function returns.
    if (underLock) {
        underLock(models);
    }
    return models;
}

QString generatedModels()
{
    // Runs once per process; an empty result after a failure is kept too.
    static const QString models = ensureGenerated();
    return models;
}

// Must stay the same path as the root that ensureGenerated fills.
QString defaultModelsRoot()
{
    return kFolder + QStringLiteral("/default-root");
}

QString shippedRoot()
{
    const QString candidate = qEnvironmentVariable("QUILLO_SHIPPED_MODELS_DIR");
    return candidate.isEmpty() ? QStringLiteral(QUILLO_TEST_SOURCE_DIR "/models/shipped") : candidate;
}

QString installedModels()
{
    return QString::fromStdString(std::filesystem::path(QUILLO_TEST_MODELS_DIR).string());
}

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so an existing target has to go first. The two paths must
    // therefore differ.
    QFile::remove(to);
    return QFile::copy(from, to);
}

QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// True when at least one byte was written; even an empty object serialises to a pair of braces.
bool writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(object).toJson()) > 0;
}

QString writePageInstancePackage(const QString& modelsRoot, const PackageOptions& options)
{
    const QString package = modelsRoot + QStringLiteral("/ONNX/vision/page_instance_v1");
    const QString network = package + QStringLiteral("/page_instance.onnx");
    // The network has to be in place before the manifest is built, which records the hash of this
    // copy.
    copyFile(generatedModels() + QStringLiteral("/segmenter/") + options.network, network);
    QJsonObject manifest{
        {QStringLiteral("model_id"), QStringLiteral("page-instance-v1")},
        {QStringLiteral("model_version"), QStringLiteral("2024.06-test")},
        {QStringLiteral("model_file"), QStringLiteral("page_instance.onnx")},
        {QStringLiteral("sha256"), sha256Of(network)},
        {QStringLiteral("input"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("image")},
                     {QStringLiteral("shape"), QJsonArray{1, 3, 512, 512}},
                     {QStringLiteral("color_order"), QStringLiteral("BGR")},
                     {QStringLiteral("normalization"),
                      QJsonObject{{QStringLiteral("mean"), QJsonArray{0, 0, 0}},
                                  {QStringLiteral("std"), QJsonArray{255, 255, 255}}}}}},
        {QStringLiteral("outputs"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("dets")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("labels")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("masks")}}}},
    };
    // Runs after the hash is filled in, so a test can replace or remove any entry, the hash
    // included.
    if (options.editManifest) {
        options.editManifest(manifest);
    }
    for (const QString& name : {QStringLiteral("model_manifest.json"), QStringLiteral("model_manifest_performance.json")}) {
        // An empty onlyManifest writes both files. A name matching neither writes none, and a
        // manifest left by an earlier call in the same root stays.
        if (options.onlyManifest.isEmpty() || options.onlyManifest == name) {
            writeJson(package + QLatin1Char('/') + name, manifest);
        }
    }
    writeJson(package + QStringLiteral("/calibration.json"), options.thresholds);
    writeJson(package + QStringLiteral("/labels.json"), QJsonObject{{QStringLiteral("0"), QStringLiteral("page")}});
    QDir().mkpath(package + QStringLiteral("/LICENSES"));
    QFile licence(package + QStringLiteral("/LICENSES/OPEN_SOURCE_LICENSES.txt"));
    licence.open(QIODevice::WriteOnly);
    licence.write("Test network written for this test suite.\n");
    return package;
}

} // namespace doc::imaging::testing
