/*
 * Runs OnnxInferenceEngine against small ONNX models from the test data and pins down the status
 * codes, messages and tensors that callers get back. A test loads a model with initialize(), then
 * passes named tensors to run() or runInPlace() and compares the outputs with values worked out by
 * hand or with the inputs themselves. Status 0 means success; 1, 3, 4 and 5 tell apart bad
 * requests, an unloaded engine, runtime failures and unsupported element types. Several tests
 * share one engine through loadedSubEngine(), so they may run it but must not load another model
 * into it.
 */
#include "doc-convert-core/inference/onnx_inference_engine.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace doc::convert {
namespace {

using testing::TempDir;
using testing::testDataPath;

// Leaves elementType at the struct's default, which the tests use as float. Tensors of other types
// are built from this too, by passing no values and then setting elementType and the matching data
// vector. Shape and value count are not compared here, so the rejection tests can build tensors
// that disagree with themselves.
InferenceTensor floatTensor(std::string name, std::vector<int64_t> shape, std::vector<float> values)
{
    InferenceTensor tensor;
    tensor.name = std::move(name);
    tensor.shape = std::move(shape);
    tensor.floatData = std::move(values);
    return tensor;
}

// The engine is a function-local static: the first caller loads it and later callers in the same
// process get it already loaded. If loading fails, isLoaded() stays false and the next caller
// tries again.
OnnxInferenceEngine& loadedSubEngine()
{
    static OnnxInferenceEngine engine;
    if (!engine.isLoaded()) {
        const Status status = engine.initialize(testDataPath("engine_sub.onnx").wstring(), {});
        // This has to be EXPECT rather than ASSERT: a fatal gtest assertion returns without a
        // value, which does not compile in a function returning a reference. After a failed load
        // the caller still gets an engine, an unloaded one.
        EXPECT_EQ(status.code, 0) << status.message;
    }
    return engine;
}

TEST(OnnxInferenceEngineTest, ModelFileResolution)
{
    TempDir folder;
    const auto model = testDataPath("engine_sub.onnx");
    // b.onnx is written before a.onnx, so the expected a.onnx follows from the file names and not
    // from the order of writing.
    folder.copy(model, "many/b.onnx");
    folder.copy(model, "many/a.onnx");
    folder.copy(model, "many/c.ONNX");
    folder.copy(model, "upper/model.ONNX");
    folder.copy(model, "model.bin");

    OnnxInferenceEngine engine;
    EXPECT_EQ(engine.backendName(), "onnxruntime");
    Status status = engine.initialize((folder.path() / "many").wstring(), {});
    ASSERT_EQ(status.code, 0) << status.message;
    // Given a folder, the engine reports the file it chose inside it, not the folder that was
    // passed in.
    EXPECT_EQ(std::filesystem::path(engine.modelPath()).filename(), "a.onnx");
    EXPECT_TRUE(std::filesystem::path(engine.modelPath()).is_absolute());

    struct Case {
        std::filesystem::path path;
    };
    // Four ways to find no model: a folder whose one file has an upper-case extension, an existing
    // file with another extension, a path that does not exist, and an empty path. They share one
    // code and one message.
    const Case rejected[] = {{folder.path() / "upper"}, {folder.path() / "model.bin"}, {folder.path() / "missing"}, {""}};
    for (const Case& c : rejected) {
        status = engine.initialize(c.path.wstring(), {});
        EXPECT_EQ(status.code, 1) << c.path;
        EXPECT_EQ(status.message, "ONNX model file was not found");
        // The model loaded before stays loaded.
        EXPECT_TRUE(engine.isLoaded());
        EXPECT_EQ(std::filesystem::path(engine.modelPath()).filename(), "a.onnx");
    }
}

TEST(OnnxInferenceEngineTest, CorruptModelUnloadsTheEngine)
{
    TempDir folder;
    const auto corrupt = folder.write("broken.onnx", "this is not a protobuf model");
    OnnxInferenceEngine engine;
    ASSERT_EQ(engine.initialize(testDataPath("engine_sub.onnx").wstring(), {}).code, 0);

    // A file that is found but cannot be parsed is treated differently from a path that is not
    // found: the engine gives up its earlier model and ends up unloaded, with an empty
    // modelPath().
    const Status status = engine.initialize(corrupt.wstring(), {});
    EXPECT_EQ(status.code, 4);
    EXPECT_FALSE(status.message.empty());
    EXPECT_FALSE(engine.isLoaded());
    EXPECT_TRUE(engine.modelPath().empty());
    // The request is also one input short for the model loaded earlier, which would give code 1.
    // Code 3 shows that the loaded check comes before the input count check.
    EXPECT_EQ(engine.run({floatTensor("x", {1, 3}, {1, 2, 3})}).status.code, 3);
}

TEST(OnnxInferenceEngineTest, SessionOptionsAreAccepted)
{
    // Each option is set explicitly, and the run afterwards shows that they change neither the
    // loading nor the arithmetic.
    InferenceOptions options;
    options.intraOpThreads = 2;
    options.interOpThreads = 1;
    options.graphOptimization = false;
    options.cpuMemArena = false;
    options.memoryPattern = false;
    options.disableKleidiAi = true;
    options.allowSpinning = false;
    OnnxInferenceEngine engine;
    const Status status = engine.initialize(testDataPath("engine_sub.onnx").wstring(), options);
    ASSERT_EQ(status.code, 0) << status.message;
    const InferenceResult result =
        engine.run({floatTensor("x", {1, 3}, {5, 5, 5}), floatTensor("y", {1, 3}, {1, 2, 3})});
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    // The model computes x - y element by element: 5-1, 5-2 and 5-3 give 4, 3, 2.
    EXPECT_EQ(result.outputs.at(0).floatData, (std::vector<float>{4, 3, 2}));
}

// Engines of the same model and settings (the recognition workers') share
// its session and, with several threads, its thread pool: each keeps
// working whatever the others do, and runs at once from several threads give
// what one engine alone gives.
class SharedSessionTest : public ::testing::TestWithParam<int> {};

// One thread and three threads cover the engines both without and with a shared thread pool.
INSTANTIATE_TEST_SUITE_P(Threads, SharedSessionTest, ::testing::Values(1, 3));

TEST_P(SharedSessionTest, EnginesOfOneModelShareItSafely)
{
    InferenceOptions options;
    options.intraOpThreads = GetParam();
    options.allowSpinning = false;
    const std::wstring sub = testDataPath("engine_sub.onnx").wstring();
    const std::vector<InferenceTensor> inputs{floatTensor("x", {1, 3}, {10, 20, 30}), floatTensor("y", {1, 3}, {1, 2, 3})};
    const std::vector<float> expected{9, 18, 27};

    // Held by pointer so that this engine can be destroyed in the middle of the test while the
    // second one lives on.
    auto first = std::make_unique<OnnxInferenceEngine>();
    OnnxInferenceEngine second;
    OnnxInferenceEngine other;
    ASSERT_EQ(first->initialize(sub, options).code, 0);
    ASSERT_EQ(second.initialize(sub, options).code, 0);
    // Loaded with the same model and options as the others, so that its later change of model
    // starts from the shared session.
    ASSERT_EQ(other.initialize(sub, options).code, 0);

    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Each of the two engines appears twice, so four threads cover both simultaneous runs on one
    // engine and simultaneous runs on engines that share a session.
    for (const OnnxInferenceEngine* engine : {first.get(), &second, first.get(), &second}) {
        // The engine pointer is captured by value because the loop variable changes with each
        // pass. The rest is captured by reference and must outlive the threads, which the joins
        // below ensure.
        threads.emplace_back([&, engine] {
            for (int i = 0; i < 200; ++i) {
                const InferenceResult result = engine->run(inputs);
                // The order matters: outputs[0] is read only once the status and the size have
                // shown that it exists. Wrong results among the 800 runs are counted atomically
                // and judged once at the end.
                if (result.status.code != 0 || result.outputs.size() != 1 || result.outputs[0].floatData != expected) {
                    ++wrong;
                }
            }
        });
    }
    // All threads must have finished before the counter is judged and before first is destroyed,
    // since two of them run on that engine.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);

    // Another model loaded by one engine, or the engine gone, leaves the
    // others on the model they loaded.
    ASSERT_EQ(other.initialize(testDataPath("engine_types.onnx").wstring(), options).code, 0);
    first.reset();
    const InferenceResult result = second.run(inputs);
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    EXPECT_EQ(result.outputs.at(0).floatData, expected);
    // Two inputs against a model of four fail the count check, which also shows that this engine
    // really left the subtraction model.
    EXPECT_EQ(other.run(inputs).status.code, 1); // engine_types takes four inputs
}

// Subtraction makes the order of the inputs visible: swapping them flips the sign of the result.
TEST(OnnxInferenceEngineTest, InputsAreMatchedByNameOnlyWhenAllAreNamed)
{
    OnnxInferenceEngine& engine = loadedSubEngine();
    const InferenceTensor x = floatTensor("x", {1, 3}, {10, 20, 30});
    const InferenceTensor y = floatTensor("y", {1, 3}, {1, 2, 3});
    InferenceTensor unnamed = x;
    unnamed.name.clear();
    InferenceTensor stranger = x;
    stranger.name = "q";

    struct Case {
        const char* label;
        std::vector<InferenceTensor> inputs;
        std::vector<float> expected;
    };
    // With {y, x} the names put x first again, so 10-1 gives 9. One empty or unknown name turns
    // matching off for the whole request, even for y, whose name is known: y then goes in as the
    // first input and 1-10 gives -9.
    const Case cases[] = {
        {"model order", {x, y}, {9, 18, 27}},
        {"reordered by name", {y, x}, {9, 18, 27}},
        {"unnamed keeps given order", {y, unnamed}, {-9, -18, -27}},
        {"unknown name keeps given order", {y, stranger}, {-9, -18, -27}},
    };
    for (const Case& c : cases) {
        const InferenceResult result = engine.run(c.inputs);
        ASSERT_EQ(result.status.code, 0) << c.label << ": " << result.status.message;
        ASSERT_EQ(result.outputs.size(), 1u);
        EXPECT_EQ(result.outputs[0].name, "z");
        EXPECT_EQ(result.outputs[0].shape, (std::vector<int64_t>{1, 3}));
        EXPECT_EQ(result.outputs[0].floatData, c.expected) << c.label;
    }
}

TEST(OnnxInferenceEngineTest, RejectedRequests)
{
    OnnxInferenceEngine unloaded;
    const InferenceResult notLoaded = unloaded.run({floatTensor("x", {1}, {1})});
    EXPECT_EQ(notLoaded.status.code, 3);
    EXPECT_EQ(notLoaded.status.message, "ONNX model is not loaded");

    OnnxInferenceEngine& engine = loadedSubEngine();
    const InferenceTensor y = floatTensor("y", {1, 3}, {1, 2, 3});
    // The three floats do fit the shape, so the element type is the one thing left to refuse.
    InferenceTensor badType = floatTensor("x", {1, 3}, {1, 2, 3});
    badType.elementType = static_cast<TensorElementType>(7);
    // The shape asks for 1 x 3 = 3 values and int64Data holds two. The float vector stays empty,
    // so the size check has to look at the vector that belongs to the element type.
    InferenceTensor int64Short = floatTensor("x", {1, 3}, {});
    int64Short.elementType = TensorElementType::Int64;
    int64Short.int64Data = {1, 2};

    struct Case {
        std::vector<InferenceTensor> inputs;
        int code;
        const char* message;
    };
    // The faulty tensor stands first and y is valid, so each message can be traced to one fault. A
    // zero dimension, no dimensions, a negative one and a product too large for int64 (INT64_MAX x
    // 4) all count as an empty shape. Shape {2, 3} needs six floats and gets five.
    const Case cases[] = {
        {{}, 1, "no inference inputs"},
        {{y}, 1, "input tensor count does not match ONNX model"},
        {{floatTensor("x", {1, 0, 3}, {}), y}, 1, "tensor shape is empty"},
        {{floatTensor("x", {}, {}), y}, 1, "tensor shape is empty"},
        {{floatTensor("x", {1, -3}, {}), y}, 1, "tensor shape is empty"},
        {{floatTensor("x", {INT64_MAX, 4}, {}), y}, 1, "tensor shape is empty"},
        {{floatTensor("x", {2, 3}, {1, 2, 3, 4, 5}), y}, 1, "float tensor data size does not match shape"},
        {{int64Short, y}, 1, "int64 tensor data size does not match shape"},
        {{badType, y}, 5, "unsupported tensor element type"},
    };
    for (const Case& c : cases) {
        const InferenceResult result = engine.run(c.inputs);
        EXPECT_EQ(result.status.code, c.code) << c.message;
        EXPECT_EQ(result.status.message, c.message);
        EXPECT_TRUE(result.outputs.empty());
    }
}

// Four values for [1, 4] agree with the shape, so the request passes the engine's own checks and
// fails inside the runtime. The message is the runtime's wording, so the test asks only that there
// is one.
TEST(OnnxInferenceEngineTest, RuntimeErrorIsAStatus)
{
    OnnxInferenceEngine& engine = loadedSubEngine();
    // The model's shape is [1, 3]; ONNX Runtime refuses [1, 4].
    const InferenceResult result =
        engine.run({floatTensor("x", {1, 4}, {1, 2, 3, 4}), floatTensor("y", {1, 4}, {1, 2, 3, 4})});
    EXPECT_EQ(result.status.code, 4);
    EXPECT_FALSE(result.status.message.empty());
    EXPECT_TRUE(result.outputs.empty());
}

TEST(OnnxInferenceEngineTest, EveryElementTypeRoundTrips)
{
    OnnxInferenceEngine engine;
    ASSERT_EQ(engine.initialize(testDataPath("engine_types.onnx").wstring(), {}).code, 0);
    InferenceTensor f = floatTensor("f", {2}, {1.5f, -2.5f});
    InferenceTensor i64;
    i64.name = "i64";
    i64.shape = {2};
    i64.elementType = TensorElementType::Int64;
    i64.int64Data = {INT64_MIN, 42};
    InferenceTensor i32;
    i32.name = "i32";
    i32.shape = {2};
    i32.elementType = TensorElementType::Int32;
    i32.int32Data = {-7, 7};
    InferenceTensor u8;
    u8.name = "u8";
    u8.shape = {2};
    u8.elementType = TensorElementType::UInt8;
    u8.uint8Data = {0, 255};

    // The inputs go in as u8, i32, i64, f while the outputs come back as f, i64, i32, u8, so this
    // run also depends on matching by name.
    const InferenceResult result = engine.run({u8, i32, i64, f});
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    ASSERT_EQ(result.outputs.size(), 4u);
    EXPECT_EQ(result.outputs[0].name, "f_out");
    EXPECT_EQ(result.outputs[0].elementType, TensorElementType::Float32);
    EXPECT_EQ(result.outputs[0].floatData, f.floatData);
    EXPECT_EQ(result.outputs[1].elementType, TensorElementType::Int64);
    EXPECT_EQ(result.outputs[1].int64Data, i64.int64Data);
    EXPECT_EQ(result.outputs[2].elementType, TensorElementType::Int32);
    EXPECT_EQ(result.outputs[2].int32Data, i32.int32Data);
    EXPECT_EQ(result.outputs[3].elementType, TensorElementType::UInt8);
    EXPECT_EQ(result.outputs[3].uint8Data, u8.uint8Data);
    // Only the vector that belongs to the output's element type is filled; the others stay empty.
    EXPECT_TRUE(result.outputs[3].floatData.empty());
}

// Without the runtime's pool, tensors of many megabytes come from the
// allocator that asks for huge pages; with the pool, from the runtime's own.
// Either way a run hands back every value of them, the blocks' unaligned
// ends included, and a second run on reused engines gives the same.
TEST(OnnxInferenceEngineTest, LargeTensorsComeBackWholeWithAndWithoutThePool)
{
    // 2,097,152 + 17 elements: the floats take 8 MiB and 68 bytes, the int64 values twice that, so
    // the data does not end on a round block size.
    constexpr int64_t count = (int64_t(1) << 21) + 17; // just over 8 MiB of floats
    InferenceTensor f = floatTensor("f", {count}, std::vector<float>(std::size_t(count)));
    InferenceTensor i64;
    i64.name = "i64";
    i64.shape = {count};
    i64.elementType = TensorElementType::Int64;
    i64.int64Data.resize(std::size_t(count));
    // The floats are halves below 1000, which float holds exactly (index 1234 gives 233.5), so
    // comparing with == is sound. The int64 values all differ, and the last is about 16.6 billion,
    // so a shifted block or a cut to 32 bits would show.
    for (int64_t i = 0; i < count; ++i) {
        f.floatData[std::size_t(i)] = float(i % 1000) - 0.5f;
        i64.int64Data[std::size_t(i)] = i * 7919;
    }
    InferenceTensor i32;
    i32.name = "i32";
    i32.shape = {count};
    i32.elementType = TensorElementType::Int32;
    i32.int32Data.assign(std::size_t(count), -5);
    InferenceTensor u8;
    u8.name = "u8";
    u8.shape = {count};
    u8.elementType = TensorElementType::UInt8;
    u8.uint8Data.assign(std::size_t(count), 9);
    // Both memory options switch together, and each setting gets a fresh engine, so nothing
    // carries over from the other one.
    for (const bool pool : {false, true}) {
        InferenceOptions options;
        options.cpuMemArena = pool;
        options.memoryPattern = pool;
        OnnxInferenceEngine engine;
        ASSERT_EQ(engine.initialize(testDataPath("engine_types.onnx").wstring(), options).code, 0);
        // The second pass runs on the same engine, where memory left from the first may be used
        // again; stale contents would break the comparison.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(::testing::Message() << "pool=" << pool << " run=" << run);
            const InferenceResult result = engine.run({f, i64, i32, u8});
            ASSERT_EQ(result.status.code, 0) << result.status.message;
            ASSERT_EQ(result.outputs.size(), 4u);
            EXPECT_EQ(result.outputs[0].floatData, f.floatData);
            EXPECT_EQ(result.outputs[1].int64Data, i64.int64Data);
            EXPECT_EQ(result.outputs[2].int32Data, i32.int32Data);
            EXPECT_EQ(result.outputs[3].uint8Data, u8.uint8Data);
        }
    }
}

// A model with an output type the engine cannot return still loads; the error comes with the run,
// which then returns no outputs at all.
TEST(OnnxInferenceEngineTest, UnsupportedOutputTypeGivesNoOutputs)
{
    OnnxInferenceEngine engine;
    ASSERT_EQ(engine.initialize(testDataPath("engine_double_out.onnx").wstring(), {}).code, 0);
    const InferenceResult result = engine.run({floatTensor("x", {2}, {1, 2})});
    EXPECT_EQ(result.status.code, 5);
    EXPECT_EQ(result.status.message, "unsupported ONNX output tensor element type");
    EXPECT_TRUE(result.outputs.empty());
}

// Copies what a visitor sees, so it can be compared after the run.
std::vector<InferenceTensor> visitedCopies(const std::vector<InferenceTensorView>& views)
{
    std::vector<InferenceTensor> copies;
    for (const InferenceTensorView& view : views) {
        InferenceTensor copy;
        copy.name = std::string(view.name);
        copy.shape = view.shape;
        copy.elementType = view.elementType;
        const auto bytes = static_cast<const uint8_t*>(view.data);
        // Fills only the vector of the view's type and leaves the rest empty, as run() does, so
        // that expectSameTensors can compare all four vectors without looking at the type.
        switch (view.elementType) {
        case TensorElementType::Float32:
            copy.floatData.assign(view.floats(), view.floats() + view.elementCount);
            break;
        case TensorElementType::Int64:
            copy.int64Data.resize(view.elementCount);
            // Copied as bytes, so the count is elements times element size: two int64 values are
            // 16 bytes. The destination must be resized first, because copy_n writes into existing
            // elements.
            std::copy_n(bytes, view.elementCount * sizeof(int64_t), reinterpret_cast<uint8_t*>(copy.int64Data.data()));
            break;
        case TensorElementType::Int32:
            copy.int32Data.resize(view.elementCount);
            std::copy_n(bytes, view.elementCount * sizeof(int32_t), reinterpret_cast<uint8_t*>(copy.int32Data.data()));
            break;
        case TensorElementType::UInt8:
            copy.uint8Data.assign(bytes, bytes + view.elementCount);
            break;
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

void expectSameTensors(const std::vector<InferenceTensor>& a, const std::vector<InferenceTensor>& b)
{
    // Keeps b[i] in range below. A fatal assertion leaves only this helper, so the calling test
    // carries on after a mismatch in size.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].shape, b[i].shape);
        EXPECT_EQ(a[i].elementType, b[i].elementType);
        EXPECT_EQ(a[i].floatData, b[i].floatData);
        EXPECT_EQ(a[i].int64Data, b[i].int64Data);
        EXPECT_EQ(a[i].int32Data, b[i].int32Data);
        EXPECT_EQ(a[i].uint8Data, b[i].uint8Data);
    }
}

TEST(OnnxInferenceEngineTest, InPlaceRunsSeeWhatRunReturns)
{
    OnnxInferenceEngine engine;
    ASSERT_EQ(engine.initialize(testDataPath("engine_types.onnx").wstring(), {}).code, 0);
    InferenceTensor i64 = floatTensor("i64", {2}, {});
    i64.elementType = TensorElementType::Int64;
    i64.int64Data = {INT64_MIN, 42};
    InferenceTensor i32 = floatTensor("i32", {2}, {});
    i32.elementType = TensorElementType::Int32;
    i32.int32Data = {-7, 7};
    InferenceTensor u8 = floatTensor("u8", {2}, {});
    u8.elementType = TensorElementType::UInt8;
    u8.uint8Data = {0, 255};
    const std::vector<InferenceTensor> inputs{u8, i32, i64, floatTensor("f", {2}, {1.5f, -2.5f})};

    const InferenceResult copied = engine.run(inputs);
    ASSERT_EQ(copied.status.code, 0);
    std::vector<InferenceTensor> seen;
    // The visitor copies the tensors while it is being called. If it were never called, seen would
    // stay empty and the size comparison would fail against the outputs of run().
    const Status status = engine.runInPlace(inputs, [&](const auto& views) { seen = visitedCopies(views); });
    EXPECT_EQ(status.code, 0);
    expectSameTensors(seen, copied.outputs);

    // The interface's own form copies first and shows the same.
    struct CopyingEngine final : IInferenceEngine {
        // Must be set before the first run, since run() follows it unchecked. The wrapper does not
        // override runInPlace(), so the call below goes to the version in IInferenceEngine, which
        // has only this run() to get tensors from.
        const OnnxInferenceEngine* inner = nullptr;
        Status initialize(const std::wstring&, const InferenceOptions&) override { return {}; }
        bool isLoaded() const override { return true; }
        std::string backendName() const override { return "copying"; }
        std::wstring modelPath() const override { return {}; }
        InferenceResult run(const std::vector<InferenceTensor>& in) const override { return inner->run(in); }
    } copying;
    copying.inner = &engine;
    std::vector<InferenceTensor> seenThroughCopies;
    EXPECT_EQ(copying.runInPlace(inputs, [&](const auto& views) { seenThroughCopies = visitedCopies(views); }).code, 0);
    expectSameTensors(seenThroughCopies, copied.outputs);
}

TEST(OnnxInferenceEngineTest, InPlaceRunsFailAsRunDoesWithoutVisiting)
{
    OnnxInferenceEngine unloaded;
    OnnxInferenceEngine doubleOut;
    ASSERT_EQ(doubleOut.initialize(testDataPath("engine_double_out.onnx").wstring(), {}).code, 0);
    const auto x = floatTensor("x", {1, 3}, {1, 2, 3});
    const auto wide = floatTensor("x", {1, 4}, {1, 2, 3, 4});
    struct Case {
        const OnnxInferenceEngine* engine;
        std::vector<InferenceTensor> inputs;
        int code;
    };
    // One case for each failing status code: 3 not loaded, 1 wrong input count, 4 refused by the
    // runtime, 5 unsupported output type. The last one fails although the model itself accepts the
    // input, and even then the visitor must not be called.
    const Case cases[] = {
        {&unloaded, {x}, 3},
        {&loadedSubEngine(), {x}, 1},                     // one input of two
        {&loadedSubEngine(), {wide, wide}, 4},            // refused by the runtime
        {&doubleOut, {floatTensor("x", {2}, {1, 2})}, 5}, // an output type not handed out
    };
    for (const Case& c : cases) {
        bool visited = false;
        const Status status = c.engine->runInPlace(c.inputs, [&](const auto&) { visited = true; });
        // The same request goes through run() as well, so that both ways in must agree on the code
        // and on the exact message, including text that comes from the runtime.
        const InferenceResult copied = c.engine->run(c.inputs);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.code, copied.status.code);
        EXPECT_EQ(status.message, copied.status.message);
        EXPECT_FALSE(visited);
    }
}

} // namespace
} // namespace doc::convert
