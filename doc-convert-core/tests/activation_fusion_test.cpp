/*
 * Checks that rewriting a model's activations into one fused operator, and then dropping the
 * layout conversions around that operator, leaves the results the same bit for bit. Small ONNX
 * models are encoded by hand, handed to the two rewriting functions to see what they changed, and
 * run before and after to compare the outputs. The installed OCR models go through the same
 * comparison with random input. Cases that must not be rewritten stand beside those that must, and
 * input that is no readable model has to give a zero count and no bytes.
 */
#include "doc-convert-core/inference/activation_fusion.h"
#include "doc-convert-core/inference/fused_activation_op.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/models/model_locator.h"

#include "doc-convert-core/tests/test_support.h"

#include <onnxruntime_cxx_api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>

namespace doc::convert {
namespace {

using testing::TempDir;

// A few ONNX messages written by hand, enough for one-input graphs of
// elementwise operators on a float vector.
namespace onnx {

// Protobuf's variable-length integer: seven bits a byte, lowest first, the top bit set on each
// byte but the last. 300 gives 0xAC (its low seven bits, 0x2C, with the top bit) and then 0x02;
// zero still gives one byte.
void varint(std::string& out, uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// A length-delimited field, used alike for strings, raw data and nested messages. The length goes
// before the payload, so a nested message has to be complete before it is added to its parent.
// Field 1 has the key (1 << 3) | 2 = 0x0A.
void bytes(std::string& out, uint32_t field, const std::string& payload)
{
    varint(out, (static_cast<uint64_t>(field) << 3) | 2);
    varint(out, payload.size());
    out += payload;
}

// An integer field, wire type 0. Signed callers cast to 64 bits without a sign, so a negative
// value would take ten bytes, as protobuf expects.
void number(std::string& out, uint32_t field, uint64_t value)
{
    varint(out, static_cast<uint64_t>(field) << 3);
    varint(out, value);
}

// The bytes are copied in the host's order, while ONNX stores floats little-endian, so these
// models are right on a little-endian machine only.
std::string floatBits(float value)
{
    std::string raw(4, '\0');
    std::memcpy(raw.data(), &value, 4);
    return raw;
}

std::string floatAttribute(const std::string& name, float value)
{
    std::string attribute;
    bytes(attribute, 1, name);
    // Wire type 5 is four plain bytes without a length, so the key is written by hand here rather
    // than through bytes() or number().
    varint(attribute, (2 << 3) | 5);
    attribute += floatBits(value);
    number(attribute, 20, 1);
    return attribute;
}

// A node with a single output. The tests fill it by position, so the order of the fields matters;
// the attributes are messages already encoded by floatAttribute or intAttribute.
struct Node {
    std::string op;
    std::vector<std::string> inputs;
    std::string output;
    std::vector<std::string> attributes;
};

// The value sits in a Constant node's tensor attribute. The tensor is given no dimensions, which
// makes it a scalar that broadcasts against a vector of whatever length.
std::string constantNode(const std::string& name, float value)
{
    std::string tensor;
    number(tensor, 2, 1);
    bytes(tensor, 9, floatBits(value));
    std::string attribute;
    bytes(attribute, 1, "value");
    bytes(attribute, 5, tensor);
    number(attribute, 20, 4);
    std::string node;
    bytes(node, 2, name);
    bytes(node, 4, "Constant");
    bytes(node, 5, attribute);
    return node;
}

// A float tensor value of the given dimensions, each already encoded.
std::string floatValue(const std::string& name, const std::vector<std::string>& dims)
{
    std::string shape;
    for (const std::string& dim : dims) {
        bytes(shape, 1, dim);
    }
    std::string tensorType;
    number(tensorType, 1, 1);
    bytes(tensorType, 2, shape);
    std::string type;
    bytes(type, 1, tensorType);
    std::string info;
    bytes(info, 1, name);
    bytes(info, 2, type);
    return info;
}

// The dimension is a name rather than a number, so the same model takes input of whatever length;
// input and outputs share the name "n" and so are declared equally long.
std::string vectorValue(const std::string& name)
{
    std::string dim;
    bytes(dim, 2, "n");
    return floatValue(name, {dim});
}

// Input "x", the given constants and nodes, and the named outputs.
std::string model(int opset, const std::vector<std::pair<std::string, float>>& constants, const std::vector<Node>& nodes,
                  const std::vector<std::string>& outputs)
{
    std::string graph;
    // ONNX wants nodes listed after those whose results they read, so the constants go in before
    // the nodes that use them.
    for (const auto& [name, value] : constants) {
        bytes(graph, 1, constantNode(name, value));
    }
    for (const Node& node : nodes) {
        std::string encoded;
        for (const std::string& input : node.inputs) {
            bytes(encoded, 1, input);
        }
        bytes(encoded, 2, node.output);
        bytes(encoded, 4, node.op);
        for (const std::string& attribute : node.attributes) {
            bytes(encoded, 5, attribute);
        }
        bytes(graph, 1, encoded);
    }
    bytes(graph, 2, "chain");
    bytes(graph, 11, vectorValue("x"));
    for (const std::string& output : outputs) {
        bytes(graph, 12, vectorValue(output));
    }
    std::string opsetImport;
    bytes(opsetImport, 1, "");
    number(opsetImport, 2, static_cast<uint64_t>(opset));
    std::string result;
    number(result, 1, 7);
    bytes(result, 7, graph);
    bytes(result, 8, opsetImport);
    return result;
}

std::string intAttribute(const std::string& name, int64_t value)
{
    std::string attribute;
    bytes(attribute, 1, name);
    number(attribute, 3, static_cast<uint64_t>(value));
    number(attribute, 20, 2);
    return attribute;
}

// The product of `dims` has to equal the number of values; it is not checked here. Nodes refer to
// the tensor by `name` once it is among the graph's initializers.
std::string floatTensor(const std::string& name, const std::vector<int64_t>& dims, const std::vector<float>& values)
{
    std::string tensor;
    for (const int64_t dim : dims) {
        number(tensor, 1, static_cast<uint64_t>(dim));
    }
    number(tensor, 2, 1);
    bytes(tensor, 8, name);
    std::string raw(values.size() * sizeof(float), '\0');
    std::memcpy(raw.data(), values.data(), raw.size());
    bytes(tensor, 9, raw);
    return tensor;
}

// Unlike vectorValue, each dimension is written as a fixed number.
std::string tensorValue(const std::string& name, const std::vector<int64_t>& dims)
{
    std::vector<std::string> encoded;
    for (const int64_t value : dims) {
        std::string dim;
        number(dim, 1, static_cast<uint64_t>(value));
        encoded.push_back(dim);
    }
    return floatValue(name, encoded);
}

// Keeps the domain apart from Node, so that the nodes given to model() need not name one.
struct DomainNode {
    std::string domain;
    Node node;
};

// Input "x" of the given shape, initializers, nodes of any domain and outputs
// of unknown shape, importing the standard, blocked-layout and fused domains.
std::string domainModel(const std::vector<int64_t>& inputShape, const std::vector<std::string>& initializers,
                        const std::vector<DomainNode>& nodes, const std::vector<std::string>& outputs)
{
    std::string graph;
    for (const DomainNode& entry : nodes) {
        std::string encoded;
        for (const std::string& input : entry.node.inputs) {
            bytes(encoded, 1, input);
        }
        bytes(encoded, 2, entry.node.output);
        bytes(encoded, 4, entry.node.op);
        for (const std::string& attribute : entry.node.attributes) {
            bytes(encoded, 5, attribute);
        }
        if (!entry.domain.empty()) {
            bytes(encoded, 7, entry.domain);
        }
        bytes(graph, 1, encoded);
    }
    bytes(graph, 2, "blocked");
    for (const std::string& initializer : initializers) {
        bytes(graph, 5, initializer);
    }
    bytes(graph, 11, tensorValue("x", inputShape));
    for (const std::string& output : outputs) {
        // Only the name is written; the runtime works out the type and shape of the output itself.
        std::string info;
        bytes(info, 1, output);
        bytes(graph, 12, info);
    }
    std::string result;
    number(result, 1, 7);
    bytes(result, 7, graph);
    // The runtime loads a node only if its domain is imported by the model, so each domain used by
    // a DomainNode needs an entry here.
    const std::pair<std::string, int> imports[] = {{"", 13}, {kBlockedLayoutDomain, 1}, {kFusedOpDomain, 1}};
    for (const auto& [domain, version] : imports) {
        std::string opsetImport;
        bytes(opsetImport, 1, domain);
        number(opsetImport, 2, static_cast<uint64_t>(version));
        bytes(result, 8, opsetImport);
    }
    return result;
}

} // namespace onnx

// The activation as the OCR models write it: a hard swish of x followed by
// y = s * scale + bias. Each flag perturbs one part of it.
struct ChainShape {
    const char* label;
    int opset = 11;           // 11 gives Clip its bounds as inputs, 9 as attributes
    bool swapOperands = false; // constants and the shared input on the other side
    float clipMax = 6.0f;
    float divisor = 6.0f;
    const char* exposed = "";   // a value of the chain that is also an output of the graph
    // Concerns the hard swish and the scale and bias after it; the affine step in front has its
    // own flag below.
    bool fused = true;          // whether the chain may be fused
    bool inputAffine = false;   // x comes from Add(Mul(v, scale), bias)
    // Differs from inputAffine where the step's result is read elsewhere: the chain is still
    // fused, but the step has to stay a node of its own.
    bool fusesInputAffine = false;
};

// Computes y = scale * (v * clip(v + 3, 0, clipMax) / divisor) + bias. With the default shape and
// x = 1 the steps give a = 4, c = 4, m = 4, d = 0.6667, s = 0.2855 and y = 0.2018.
std::string chainModel(const ChainShape& shape)
{
    using onnx::Node;
    std::vector<std::pair<std::string, float>> constants = {
        {"three", 3.0f}, {"divisor", shape.divisor}, {"scale", 0.4283067f}, {"bias", -0.0837866f}};
    std::vector<Node> nodes;
    std::string v = "x";
    // Puts v = 2.1642313 * x + 0.4336767 in front, and the chain then reads v in both of the
    // places where it would read x.
    if (shape.inputAffine) {
        constants.push_back({"inputScale", 2.1642313f});
        constants.push_back({"inputBias", 0.4336767f});
        nodes.push_back({"Mul", {"inputScale", "x"}, "p", {}});
        nodes.push_back({"Add", {"p", "inputBias"}, "v", {}});
        v = "v";
    }
    std::vector<std::string> clipInputs = {"a"};
    std::vector<std::string> clipAttributes;
    if (shape.opset >= 11) {
        constants.push_back({"low", 0.0f});
        constants.push_back({"high", shape.clipMax});
        clipInputs = {"a", "low", "high"};
    } else {
        clipAttributes = {onnx::floatAttribute("min", 0.0f), onnx::floatAttribute("max", shape.clipMax)};
    }
    // Used for Add and Mul only, where the order makes no difference to the result. Div below
    // keeps its order, since swapping it would change the function.
    const auto pair = [&](std::string first, std::string second) {
        return shape.swapOperands ? std::vector<std::string>{second, first} : std::vector<std::string>{first, second};
    };
    const Node swish[] = {
        {"Add", pair(v, "three"), "a", {}},
        {"Clip", clipInputs, "c", clipAttributes},
        {"Mul", pair(v, "c"), "m", {}},
        {"Div", {"m", "divisor"}, "d", {}},
        {"Mul", pair("d", "scale"), "s", {}},
        {"Add", pair("s", "bias"), "y", {}},
    };
    nodes.insert(nodes.end(), std::begin(swish), std::end(swish));
    std::vector<std::string> outputs = {"y"};
    // A value that the graph also outputs must still exist after a rewrite, which is what keeps
    // the nodes up to it from being swallowed.
    if (*shape.exposed != '\0') {
        outputs.push_back(shape.exposed);
    }
    return onnx::model(shape.opset, constants, nodes, outputs);
}

// Values around every corner of the activation: the clip bounds, signed
// zeros, values too small for normal floats, huge values, infinities and NaNs.
std::vector<float> probeValues()
{
    // These 21 values and the 40010 random ones make 40031 = 2501 * 16 + 15. When one is added or
    // removed, change the random count as well, or the remainder of fifteen is lost. 3.0000002 and
    // -2.9999998 lie right beside the clip's corners.
    std::vector<float> values = {0.0f, -0.0f, 3.0f, -3.0f, 3.0000002f, -2.9999998f, 6.0f, -6.0f,
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(), 1e-30f, -1e-30f, 1e30f, -1e30f,
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    // The fixed seed makes a failing index come back on the next run. The range of -9 to 9 reaches
    // well past both corners at -3 and 3, so the clipped parts and the curve between them all get
    // values.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> around(-9.0f, 9.0f);
    // 40031 values: fifteen past a multiple of sixteen, so groups of
    // sixteen, eight and four and single values are all computed.
    for (int i = 0; i < 40010; ++i) {
        values.push_back(around(random));
    }
    return values;
}

// Sessions need an environment that outlives them, so one is made on first use and kept until the
// process ends.
Ort::Env& testEnvironment()
{
    static Ort::Env environment(ORT_LOGGING_LEVEL_ERROR, "activation-fusion-test");
    return environment;
}

// The model's first output for input "x", run by the runtime as the model
// stands, or with no graph optimisation at all (which needs the fused operator).
std::vector<float> runPlain(const std::string& bytes, const std::vector<float>& input, std::vector<int64_t> shape,
                            bool asWritten = false)
{
    Ort::Env& environment = testEnvironment();
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(1);
    // With optimisation off, the nodes run just as the model lists them, which is what comparing
    // two hand-written graphs needs. Only this branch registers the fused operator, so a model
    // holding one has to be run with `asWritten` set.
    if (asWritten) {
        options.SetGraphOptimizationLevel(ORT_DISABLE_ALL);
        addFusedActivationOps(options);
    }
    Ort::Session session(environment, bytes.data(), bytes.size(), options);
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The tensor wraps the caller's buffer without copying it, so `input` has to stay alive until
    // Run returns. The cast is there because the call takes a pointer to non-const data.
    Ort::Value tensor = Ort::Value::CreateTensor<float>(memory, const_cast<float*>(input.data()), input.size(),
                                                        shape.data(), shape.size());
    Ort::AllocatorWithDefaultOptions allocator;
    // `outputName` points into this string, which therefore has to live through Run.
    const Ort::AllocatedStringPtr output = session.GetOutputNameAllocated(0, allocator);
    const char* inputName = "x";
    const char* outputName = output.get();
    std::vector<Ort::Value> outputs = session.Run(Ort::RunOptions{nullptr}, &inputName, &tensor, 1, &outputName, 1);
    const float* data = outputs.front().GetTensorData<float>();
    // The values are copied out here, since `data` belongs to `outputs` and goes with it when the
    // function returns.
    return {data, data + outputs.front().GetTensorTypeAndShapeInfo().GetElementCount()};
}

// The same through the inference engine, which fuses what it can.
std::vector<float> runThroughEngine(const std::filesystem::path& model, const std::vector<float>& input,
                                    std::vector<int64_t> shape, int threads)
{
    OnnxInferenceEngine engine;
    InferenceOptions options;
    options.intraOpThreads = threads;
    const Status loaded = engine.initialize(model.wstring(), options);
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded and
    // the code goes on. Where no output comes back, the empty vector then fails the size check in
    // differingValues too.
    EXPECT_EQ(loaded.code, 0) << loaded.message;
    InferenceTensor tensor;
    tensor.name = "x";
    tensor.shape = std::move(shape);
    tensor.floatData = input;
    const InferenceResult result = engine.run({tensor});
    EXPECT_EQ(result.status.code, 0) << result.status.message;
    return result.outputs.empty() ? std::vector<float>() : result.outputs.front().floatData;
}

// A file that cannot be opened gives an empty string rather than an error, so callers that depend
// on the file have to check for that.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares memory because == is wrong here both ways: 0.0f == -0.0f holds although the bits
// differ, and a NaN is unequal even to its own copy.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// How many values differ in their bits; the first few are reported.
std::size_t differingValues(const std::vector<float>& actual, const std::vector<float>& expected)
{
    EXPECT_EQ(actual.size(), expected.size());
    std::size_t differing = 0;
    // Stops at the shorter length so that a size mismatch, already recorded above, does not lead
    // to a read past the end.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        // The count goes up for each differing value, because the increment is reached whenever
        // the bits differ; only the message is held to the first five.
        if (!sameBits(actual[i], expected[i]) && differing++ < 5) {
            ADD_FAILURE() << "value " << i << ": fused " << actual[i] << " runtime " << expected[i];
        }
    }
    return differing;
}

// Each case is checked twice over: that the rewrite happened or was refused as expected, and that
// the engine's output matches the runtime's on the model as written. The refused cases are run as
// well, since they too must still compute correctly.
TEST(ActivationFusionTest, FusesOnlyTheExactChainAndKeepsEveryBit)
{
    // Filled by position in the order of ChainShape's fields. Clipping at 5 or dividing by 5 is no
    // longer a hard swish, and a product or affine result that is also an output must stay
    // available.
    const ChainShape shapes[] = {
        {"clip bounds as inputs"},
        {"clip bounds as attributes", 9},
        {"operands swapped", 11, true},
        {"clip to 5", 11, false, 5.0f, 6.0f, "", false},
        {"divided by 5", 11, false, 6.0f, 5.0f, "", false},
        {"product read elsewhere", 11, false, 6.0f, 6.0f, "m", false},
        {"affine step in front", 11, false, 6.0f, 6.0f, "", true, true, true},
        {"affine step in front, swapped", 9, true, 6.0f, 6.0f, "", true, true, true},
        {"affine result read elsewhere", 11, false, 6.0f, 6.0f, "v", true, true, false},
    };
    const std::vector<float> input = probeValues();
    const std::vector<int64_t> dimensions = {static_cast<int64_t>(input.size())};
    for (const ChainShape& shape : shapes) {
        SCOPED_TRACE(shape.label);
        const std::string bytes = chainModel(shape);
        const FusedModel fused = fuseAffineHardSwish(bytes);
        EXPECT_EQ(fused.fused, shape.fused ? 1u : 0u);
        EXPECT_EQ(fused.bytes.empty(), !shape.fused);
        // The attribute name tells whether the affine step was taken into the fused node. The
        // chain's own constant is spelled "inputScale", so it cannot match by accident, and a
        // refused chain has no bytes to search.
        EXPECT_EQ(fused.bytes.find("input_scale") != std::string::npos, shape.fusesInputAffine);

        const std::vector<float> expected = runPlain(bytes, input, dimensions);
        TempDir folder;
        const auto model = folder.write("chain.onnx", bytes);
        // Run with one thread and with two, so that sharing out the work may not change a single
        // bit.
        for (const int threads : {1, 2}) {
            EXPECT_EQ(differingValues(runThroughEngine(model, input, dimensions, threads), expected), 0u)
                << threads << " threads";
        }
    }
}

// Points the system's temporary folder elsewhere while it lives.
class TemporaryFolderOverride {
public:
    // Changes the environment of the whole process, so it must not overlap with other threads
    // reading it, and nested overrides have to end in reverse order. The old value is copied, as
    // the pointer from getenv need not survive setenv.
    explicit TemporaryFolderOverride(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("TMPDIR")) {
            m_old = old;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // Puts back the old value, or removes the variable where there was none; setting it to an
    // empty text would not be the same state.
    ~TemporaryFolderOverride()
    {
        if (m_old) {
            ::setenv("TMPDIR", m_old->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // A copy would put the old folder back a second time, perhaps while another override is in
    // force.
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    std::optional<std::string> m_old;
};

// The model as the runtime writes it after its own optimisations.
std::string optimisedByRuntime(const std::string& bytes)
{
    // Creating the session is what writes the file; the session itself is never run. The fused
    // operator has to be registered first, because the models passed in already contain it and
    // would not load otherwise.
    TempDir folder;
    const auto file = folder.path() / "optimised.onnx";
    Ort::SessionOptions options;
    options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
    options.SetOptimizedModelFilePath(file.c_str());
    addFusedActivationOps(options);
    const Ort::Session optimising(testEnvironment(), bytes.data(), bytes.size(), options);
    return readFile(file);
}

// Needs the detection and recognition models to be installed. It checks that fusing finds the
// pattern in real models, and then that the engine gives the runtime's bits on each of them, with
// the temporary folder usable and not.
TEST(ActivationFusionTest, OcrModelsComputeTheSameBitsFused)
{
    struct Case {
        ModelKind model;
        std::vector<int64_t> shape;
    };
    // Small inputs that still have the models' rank of four: 1 * 3 * 160 * 128 = 61440 values for
    // detection and 2 * 3 * 48 * 320 = 92160 for recognition, the latter a batch of two.
    const Case cases[] = {
        {ModelKind::ocr_detection, {1, 3, 160, 128}},
        {ModelKind::ocr_recognition, {2, 3, 48, 320}},
    };
    const ModelLocator locator(testing::installedModelsRoot().wstring(), 1);
    for (const Case& c : cases) {
        const std::filesystem::path path(locator.locate(c.model).modelPath);
        SCOPED_TRACE(path.string());
        const std::string bytes = readFile(path);
        ASSERT_FALSE(bytes.empty());
        const FusedModel fused = fuseAffineHardSwish(bytes);
        // A lower bound rather than an exact count, so that a model with a few more or fewer
        // activations still passes while a matcher that finds next to nothing does not.
        EXPECT_GT(fused.fused, 10u);
        // Where the runtime lays tensors out in channel blocks, most fused
        // nodes lose the conversions around them.
        const std::string optimised = optimisedByRuntime(fused.bytes);
        if (optimised.find(kBlockedLayoutDomain) != std::string::npos) {
            EXPECT_GT(bypassBlockedReorders(optimised).bypassed, 10u);
        }

        std::size_t count = 1;
        for (const int64_t dim : c.shape) {
            count *= static_cast<std::size_t>(dim);
        }
        std::vector<float> input(count);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> pixel(-1.0f, 1.0f);
        for (float& value : input) {
            value = pixel(random);
        }
        // Computed once from the unfused model, then compared with all four combinations of folder
        // and thread count below.
        const std::vector<float> expected = runPlain(bytes, input, c.shape);
        ASSERT_FALSE(expected.empty());
        // The optimised graph passes through a private temporary folder; one
        // that cannot be made leaves the model loading as it always did.
        for (const bool usableTemporaryFolder : {true, false}) {
            for (const int threads : {1, 2}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads, temporary folder usable "
                                                << usableTemporaryFolder);
                // Declared before the override, so that TMPDIR is put back before this folder is
                // removed. The "missing" folder inside it is never created by the test.
                TempDir temporary;
                const TemporaryFolderOverride redirect(usableTemporaryFolder ? temporary.path()
                                                                             : temporary.path() / "missing");
                EXPECT_EQ(differingValues(runThroughEngine(path, input, c.shape, threads), expected), 0u);
                // Also covers the unusable case: there the parent folder must stay empty, so
                // "missing" may not have been created along the way.
                EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "a temporary file was left behind";
            }
        }
    }
}

// A convolution writing blocked channels, the conversion to the plain layout,
// a fused activation and the conversion back, as the runtime optimises the
// OCR models; each case perturbs one part.
struct BlockedShape {
    const char* label;
    // The convolution writes 16 channels. Keeping 12 means the way through the plain layout drops
    // the last four, which a direct blocked path would carry on instead, so that case must not be
    // bypassed.
    int64_t channels = 16;      // what the conversion to the plain layout keeps
    bool channelsLast = false;  // the conversion back writes channels last
    const char* exposed = "";   // a value that is also an output of the graph
    bool bypassed = true;
};

// Builds x -> xb -> cb -> c -> f -> fb -> y, where cb and fb are blocked and c and f plain. A
// bypass lets the activation read cb and write fb directly, which is possible only if nothing else
// needs c or f.
std::string blockedModel(const BlockedShape& shape, const std::vector<int64_t>& inputShape)
{
    using onnx::DomainNode;
    // Sixteen channels fill whole blocks whether a block holds 8 or 16 of them, so the default
    // case has no padding; 12 is a multiple of neither.
    constexpr int64_t kFilters = 16;
    std::vector<float> weights(static_cast<std::size_t>(kFilters * inputShape[1]));
    // Seeded afresh on each call, so every case gets the same weights.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> weight(-0.5f, 0.5f);
    for (float& value : weights) {
        value = weight(random);
    }
    const std::string blocked = kBlockedLayoutDomain;
    const std::vector<DomainNode> nodes = {
        {blocked, {"ReorderInput", {"x"}, "xb", {}}},
        {blocked, {"Conv", {"xb", "w"}, "cb", {}}},
        {blocked, {"ReorderOutput", {"cb"}, "c", {onnx::intAttribute("channels", shape.channels)}}},
        {kFusedOpDomain,
         {kAffineHardSwishOp,
          {"c"},
          "f",
          {onnx::floatAttribute("scale", 0.4283067f), onnx::floatAttribute("bias", -0.0837866f),
           onnx::floatAttribute("input_scale", 2.1642313f), onnx::floatAttribute("input_bias", 0.4336767f)}}},
        {blocked, {"ReorderInput", {"f"}, "fb", {onnx::intAttribute("channels_last", shape.channelsLast ? 1 : 0)}}},
        {blocked,
         {"ReorderOutput",
          {"fb"},
          "y",
          {onnx::intAttribute("channels", shape.channels),
           onnx::intAttribute("channels_last", shape.channelsLast ? 1 : 0)}}},
    };
    std::vector<std::string> outputs = {"y"};
    if (*shape.exposed != '\0') {
        outputs.push_back(shape.exposed);
    }
    return onnx::domainModel(inputShape, {onnx::floatTensor("w", {kFilters, inputShape[1], 1, 1}, weights)}, nodes,
                             outputs);
}

// Bypassing is refused wherever the trip through the plain layout has an effect of its own: it
// cuts channels, changes their order, or yields a value that is read elsewhere. Only the first
// case is free of these.
TEST(ActivationFusionTest, FusedNodesWorkOnBlockedTensorsOnlyWhereThatIsExact)
{
    const BlockedShape shapes[] = {
        {"no padding channels"},
        {"padding channels", 12, false, "", false},
        {"back to channels last", 16, true, "", false},
        {"plain value read elsewhere", 16, false, "c", false},
        {"fused value read elsewhere", 16, false, "f", false},
    };
    const std::vector<int64_t> inputShape = {1, 16, 50, 50};
    std::vector<float> input = probeValues();
    // Cuts the 40031 probe values to the 40000 this shape holds. The special values come first and
    // so survive, all in the first row of channel 0.
    input.resize(16 * 50 * 50);
    for (const BlockedShape& shape : shapes) {
        SCOPED_TRACE(shape.label);
        const std::string bytes = blockedModel(shape, inputShape);
        const BypassedModel bypassed = bypassBlockedReorders(bytes);
        EXPECT_EQ(bypassed.bypassed, shape.bypassed ? 1u : 0u);
        EXPECT_EQ(bypassed.bytes.empty(), !shape.bypassed);
        if (!bypassed.bytes.empty()) {
            // Finding the same position from the front and from the back means no second
            // ReorderOutput is left. The graph starts with two: the one before the activation has
            // to go, the one that writes y has to stay.
            EXPECT_EQ(bypassed.bytes.find("ReorderOutput"), bypassed.bytes.rfind("ReorderOutput"));
            // Both graphs run as written, so the comparison is between the two layouts themselves
            // and not between whatever the runtime's optimiser would make of them.
            const std::vector<float> expected = runPlain(bytes, input, inputShape, true);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(differingValues(runPlain(bypassed.bytes, input, inputShape, true), expected), 0u);
        }
    }
}

// Both rewriting functions must take arbitrary bytes without failing and answer as they do for a
// model with nothing to rewrite: a count of zero and no bytes.
TEST(ActivationFusionTest, UnreadableModelsAreLeftAlone)
{
    const std::string chain = chainModel({"clip bounds as inputs"});
    // The third case is a valid model cut in half. It breaks off inside the graph message, whose
    // stated length then runs past the end of the data.
    const std::string cases[] = {"", "not a model", chain.substr(0, chain.size() / 2), std::string("\x3a\xff\xff\xff\xff\x0f", 6)};
    for (const std::string& bytes : cases) {
        const FusedModel fused = fuseAffineHardSwish(bytes);
        EXPECT_EQ(fused.fused, 0u);
        EXPECT_TRUE(fused.bytes.empty());
        const BypassedModel bypassed = bypassBlockedReorders(bytes);
        EXPECT_EQ(bypassed.bypassed, 0u);
        EXPECT_TRUE(bypassed.bytes.empty());
    }
}

} // namespace
} // namespace doc::convert
