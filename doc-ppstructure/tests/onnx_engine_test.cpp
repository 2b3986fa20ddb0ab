/*
 * Exercises the ONNX Runtime engine on small real models: which file of a folder is loaded, what a
 * failed load leaves behind, and which inputs run() turns away. Models are copied into a temporary
 * root, loaded by folder, and fed with hand-built tensors. Rejected runs show up as an empty
 * result, so the tests check emptiness and then that the engine's loaded state is as expected.
 */
#include "doc-ppstructure/onnx_engine.h"
#include "doc-ppstructure/tests/ppstructure_test_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace doc::ppstructure {
namespace {

using testing::ModelsRoot;

// Shape and values are not checked against each other, which lets the tests below build mismatched
// tensors. The data type stays at the default of Tensor.
Tensor floats(const char* name, std::vector<int64_t> shape, std::vector<float> values)
{
    Tensor t;
    t.name = QString::fromLatin1(name);
    t.shape = std::move(shape);
    t.floatData = std::move(values);
    return t;
}

TEST(OnnxEngineTest, LoadsTheFirstModelOfAFolderOnly)
{
    ModelsRoot root;
    // b.onnx is copied before a.onnx, so the order of creation can't be what selects the model.
    root.copyModel("engine_double_out.onnx", QStringLiteral("two/b.onnx"));
    root.copyModel("engine_sub.onnx", QStringLiteral("two/a.onnx"));
    root.writeFile(QStringLiteral("empty/readme.txt"), "no model");
    root.writeFile(QStringLiteral("broken/model.onnx"), "not a model");

    OnnxEngine engine;
    EXPECT_EQ(engine.backendName(), QStringLiteral("onnxruntime"));
    EXPECT_FALSE(engine.isLoaded());
    EXPECT_FALSE(engine.loadModel(root.filePath(QStringLiteral("two/a.onnx")))) << "a file, not its folder";

    ASSERT_TRUE(engine.loadModel(root.filePath(QStringLiteral("two"))));
    EXPECT_EQ(engine.modelPath(), QDir(root.filePath(QStringLiteral("two"))).absolutePath());
    // a.onnx sorts first: it takes two inputs.
    EXPECT_EQ(engine.run({floats("x", {1, 3}, {1, 2, 3}), floats("y", {1, 3}, {1, 2, 3})}).size(), 1u);

    EXPECT_FALSE(engine.loadModel(root.filePath(QStringLiteral("empty"))));
    EXPECT_TRUE(engine.isLoaded()) << "a folder without models keeps the loaded one";
    EXPECT_FALSE(engine.modelPath().isEmpty());

    // Unlike a folder without models, a file that fails to load drops the previous model, and its
    // path with it.
    EXPECT_FALSE(engine.loadModel(root.filePath(QStringLiteral("broken"))));
    EXPECT_FALSE(engine.isLoaded());
    EXPECT_TRUE(engine.modelPath().isEmpty());
    EXPECT_TRUE(engine.run({floats("x", {1, 3}, {1, 2, 3}), floats("y", {1, 3}, {1, 2, 3})}).empty());

    // An output of a type the stages cannot read (double) rejects the run.
    root.copyModel("engine_double_out.onnx", QStringLiteral("double/model.onnx"));
    ASSERT_TRUE(engine.loadModel(root.filePath(QStringLiteral("double"))));
    EXPECT_TRUE(engine.run({floats("x", {2}, {1, 2})}).empty());
}

TEST(OnnxEngineTest, InputsBindByPositionAndBadInputsRunNothing)
{
    ModelsRoot root;
    root.copyModel("engine_sub.onnx", QStringLiteral("sub/model.onnx"));
    OnnxEngine engine;
    EXPECT_TRUE(engine.run({floats("x", {1, 3}, {1, 2, 3})}).empty()) << "nothing loaded";
    ASSERT_TRUE(engine.loadModel(root.filePath(QStringLiteral("sub"))));

    // z = x - y; the names are swapped but the order decides.
    const std::vector<Tensor> out =
        engine.run({floats("y", {1, 3}, {10, 20, 30}), floats("x", {1, 3}, {1, 2, 3})});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, QStringLiteral("z"));
    EXPECT_EQ(out[0].dataType, Float32);
    EXPECT_EQ(out[0].shape, (std::vector<int64_t>{1, 3}));
    // By position the first tensor is x, although it is named y: 10 - 1 = 9, 20 - 2 = 18, 30 - 3 =
    // 27. Binding by name would give -9, -18, -27.
    EXPECT_EQ(out[0].floatData, (std::vector<float>{9, 18, 27}));

    Tensor badType = floats("y", {1, 3}, {1, 2, 3});
    badType.dataType = static_cast<TensorDataType>(3);
    const Tensor x = floats("x", {1, 3}, {1, 2, 3});
    // Two cases have data that fits their shape by count alone: an empty shape has a product of 1
    // and comes with one value, and a zero dimension has a product of 0 and comes with none. A
    // length check by itself would accept both.
    const struct {
        const char* name;
        std::vector<Tensor> inputs;
    } rejected[] = {
        {"no inputs", {}},
        {"empty shape", {x, floats("y", {}, {1})}},
        {"zero dimension", {x, floats("y", {1, 3, 0, 224}, {})}},
        {"unknown data type", {x, badType}},
        {"data shorter than its shape", {x, floats("y", {1, 3}, {1})}},
        {"more tensors than the model has inputs", {x, x, x}},
        {"fewer tensors than the model has inputs", {x}},
        {"int64 data for a float input", [&] {
             Tensor wrong;
             wrong.shape = {1, 3};
             wrong.dataType = Int64;
             wrong.int64Data = {1, 2, 3};
             return std::vector<Tensor>{x, wrong};
         }()},
    };
    for (const auto& c : rejected) {
        EXPECT_TRUE(engine.run(c.inputs).empty()) << c.name;
    }
    // A rejected run must not unload the model.
    EXPECT_TRUE(engine.isLoaded());
}

} // namespace
} // namespace doc::ppstructure
