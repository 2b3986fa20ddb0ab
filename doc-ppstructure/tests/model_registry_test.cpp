/*
 * Tests the model registry against temporary model folders, and the loading of the formula and
 * seal models through an ONNX engine. The stage checks look at which files exist, so a few
 * placeholder bytes are enough for them, while the loading test copies in a model file the engine
 * can open. The expected detail texts are compared in full, so a change of wording or of the path
 * reported fails here.
 */
#include "doc-ppstructure/model/model_registry.h"
#include "doc-ppstructure/onnx_engine.h"
#include "doc-ppstructure/tests/ppstructure_test_support.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace doc::ppstructure {
namespace {

using testing::ModelsRoot;

ModelRegistry catalogue()
{
    ModelRegistry registry;
    registry.buildCatalogue();
    return registry;
}

TEST(ModelRegistryTest, CatalogueRows)
{
    const ModelRegistry registry = catalogue();
    QSet<QString> ids;
    for (const ModelEntry& entry : registry.entries()) {
        ids.insert(entry.id);
    }
    // Comparing sets pins which ids exist, not their order; a repeated id would collapse into one.
    EXPECT_EQ(ids, (QSet<QString>{QStringLiteral("doc_orientation"), QStringLiteral("doc_unwarping"),
                                  QStringLiteral("textline_orientation"), QStringLiteral("layout"),
                                  QStringLiteral("ocr"), QStringLiteral("table"), QStringLiteral("seal"),
                                  QStringLiteral("formula")}));
    EXPECT_EQ(registry.entry(QStringLiteral("layout")).displayName, QStringLiteral("版面分析 (PP-DocLayoutV3)"));
    EXPECT_EQ(registry.entry(QStringLiteral("ocr")).files.size(), 6);
    // Looking up an unknown id yields an entry with an empty id, so callers can test for that.
    EXPECT_TRUE(registry.entry(QStringLiteral("nope")).id.isEmpty());
    // A registry on which buildCatalogue was not called knows no directories, even for a valid id.
    EXPECT_TRUE(ModelRegistry().modelDirectory(QStringLiteral("/"), QStringLiteral("layout")).isEmpty());
}

TEST(ModelRegistryTest, StageChecksAndTheirDetails)
{
    ModelsRoot root;
    root.writeFile(QStringLiteral("table/slanet-plus.onnx"), "x");
    root.writeFile(QStringLiteral("seal/inference.json"), "{}");
    root.writeFile(QStringLiteral("seal/inference.pdiparams"), "w");
    // Weights without a graph: the check must name the missing graph file. The end of this test
    // covers the reverse case.
    root.writeFile(QStringLiteral("formula/inference.pdiparams"), "w");
    root.writeFile(QStringLiteral("ocr/ppocrv6_tiny/dict.txt"), "a");
    root.writeFile(QStringLiteral("ocr/ppocrv6_tiny/text_detection/inference.onnx"), "x");
    root.writeFile(QStringLiteral("ocr/ppocrv6_tiny/text_recognition/inference.onnx"), "x");
    // The folder exists but is empty, so the layout case must report a missing file, whereas
    // doc_orientation, which has no folder, must report a missing directory.
    QDir().mkpath(root.filePath(QStringLiteral("layout")));
    const QString r = root.path();

    const struct {
        const char* id;
        bool ready;
        QString detail;
    } cases[] = {
        {"table", true, QStringLiteral("ONNX 模型就绪：%1/table (slanet-plus.onnx)").arg(r)},
        {"seal", true, QStringLiteral("模型就绪：%1/seal").arg(r)},
        {"formula", false, QStringLiteral("缺少模型文件：%1/formula/inference.pdmodel（或 inference.json）").arg(r)},
        {"ocr", false, QStringLiteral("缺少模型文件：%1/ocr/ppocrv6_small/dict.txt").arg(r)},
        {"layout", false, QStringLiteral("缺少模型文件：%1/layout/pp_doclayoutv3.onnx").arg(r)},
        {"doc_orientation", false, QStringLiteral("模型目录不存在：%1/structured/doc_orientation").arg(r)},
        {"unknown", false, QStringLiteral("模型目录不存在：%1").arg(r)},
    };
    const ModelRegistry registry = catalogue();
    for (const auto& c : cases) {
        // Seeded with a wrong value so that the comparison fails if checkStage leaves the detail
        // untouched, on success as well as on failure.
        QString detail = QStringLiteral("stale");
        EXPECT_EQ(registry.checkStage(r, QString::fromLatin1(c.id), &detail), c.ready) << c.id;
        EXPECT_EQ(detail, c.detail) << c.id;
        // The detail pointer is optional, and the verdict must be the same without it.
        EXPECT_EQ(registry.checkStage(r, QString::fromLatin1(c.id), nullptr), c.ready) << c.id;
    }
    // A known stage whose folder does not exist gives an empty path, not the path where it would
    // be.
    EXPECT_TRUE(registry.modelDirectory(r, QStringLiteral("doc_orientation")).isEmpty());
    EXPECT_EQ(registry.modelDirectory(r, QStringLiteral("seal")), r + QStringLiteral("/seal"));

    // A Paddle graph without its weights names the weights.
    root.writeFile(QStringLiteral("formula/inference.pdmodel"), "g");
    QFile::remove(root.filePath(QStringLiteral("formula/inference.pdiparams")));
    QString detail;
    EXPECT_FALSE(registry.checkStage(r, QStringLiteral("formula"), &detail));
    EXPECT_EQ(detail, QStringLiteral("缺少模型文件：%1/formula/inference.pdiparams").arg(r));
}

TEST(ModelRegistryTest, AuxiliaryHoldersNeedAnOnnxModel)
{
    ModelsRoot root;
    root.writeFile(QStringLiteral("formula/inference.pdmodel"), "g");
    root.writeFile(QStringLiteral("formula/inference.pdiparams"), "w");
    root.writeFile(QStringLiteral("seal/inference.json"), "{}");
    root.writeFile(QStringLiteral("seal/inference.pdiparams"), "w");
    root.copyModel("engine_sub.onnx", QStringLiteral("seal/seal.onnx"));
    // Declared before the holders, so it is destroyed after them; a loaded holder keeps a pointer
    // to it, as the last check shows.
    OnnxEngine engine;

    // With no engine or no root the call returns before filling in the holder, which is why its
    // directory stays empty.
    AuxiliaryModelHolder untouched;
    EXPECT_FALSE(loadFormulaModel(untouched, nullptr, root.path()));
    EXPECT_FALSE(loadFormulaModel(untouched, &engine, QString()));
    EXPECT_TRUE(untouched.modelDirectory.isEmpty());

    AuxiliaryModelHolder formula;
    EXPECT_FALSE(loadFormulaModel(formula, &engine, root.path())) << "Paddle files alone do not load";
    EXPECT_FALSE(formula.isLoaded());
    // A failed load still records the directory it tried, so isLoaded, not a filled directory,
    // tells whether the model can be used.
    EXPECT_EQ(formula.modelDirectory, root.filePath(QStringLiteral("formula")));

    AuxiliaryModelHolder seal;
    // This folder holds Paddle files next to the ONNX model, and their presence must not stop the
    // ONNX file from loading.
    EXPECT_TRUE(loadSealModel(seal, &engine, root.path()));
    EXPECT_TRUE(seal.isLoaded());
    EXPECT_EQ(seal.engine, &engine);
}

} // namespace
} // namespace doc::ppstructure
