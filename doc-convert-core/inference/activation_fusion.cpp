/*
 * Rewrites serialised ONNX models at the protobuf wire level and computes the activation the
 * rewritten models call for. fuseAffineHardSwish finds chains of standard operators that amount to
 * one hard swish with a scale and a bias, and puts a single custom node in their place;
 * bypassBlockedReorders then looks for such nodes between two layout conversions and removes the
 * conversions. Both go through parseModel, give each node a role and let rewrittenModel copy the
 * untouched fields byte for byte. The parsed structures are views into the caller's model bytes,
 * which must outlive them. When nothing matches or the bytes don't parse, the result comes back
 * with a count of zero and no model written. affineHardSwish is the arithmetic itself, run with
 * the widest vectors the processor has.
 */
#include "doc-convert-core/inference/activation_fusion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace doc::convert {

namespace {

// Field numbers of the ONNX messages read here.
constexpr uint32_t kModelGraph = 7;
constexpr uint32_t kModelOpsetImport = 8;
constexpr uint32_t kGraphNode = 1;
constexpr uint32_t kGraphInitializer = 5;
constexpr uint32_t kGraphInput = 11;
constexpr uint32_t kGraphOutput = 12;
constexpr uint32_t kNodeInput = 1;
constexpr uint32_t kNodeOutput = 2;
constexpr uint32_t kNodeName = 3;
constexpr uint32_t kNodeOpType = 4;
constexpr uint32_t kNodeAttribute = 5;
constexpr uint32_t kNodeDomain = 7;
constexpr uint32_t kAttributeName = 1;
constexpr uint32_t kAttributeFloat = 2;
constexpr uint32_t kAttributeTensor = 5;
constexpr uint32_t kAttributeGraph = 6;
constexpr uint32_t kAttributeGraphs = 11;
constexpr uint32_t kAttributeType = 20;
constexpr uint32_t kTensorDims = 1;
constexpr uint32_t kTensorDataType = 2;
constexpr uint32_t kTensorFloatData = 4;
constexpr uint32_t kTensorName = 8;
constexpr uint32_t kTensorRawData = 9;
constexpr uint32_t kTensorDataLocation = 14;
constexpr uint32_t kValueInfoName = 1;
constexpr uint32_t kOpsetDomain = 1;
constexpr uint32_t kOpsetVersion = 2;
// FLOAT has the value 1 both among the tensor data types and among the attribute types, so this
// constant serves for either.
constexpr uint64_t kFloatType = 1;

// The group wire types 3 and 4 have no entry, and readFields refuses a message that uses them.
enum Wire : uint32_t { Varint = 0, Fixed64 = 1, Bytes = 2, Fixed32 = 5 };

// One field as read from the wire. Which of value and payload is filled depends on the wire type,
// so readers check wire before they use either.
struct Field {
    uint32_t number = 0;
    uint32_t wire = 0;
    uint64_t value = 0;       // varint and fixed values
    std::string_view payload; // length-delimited values
    std::string_view whole;   // the field as it stands, key included
};

// Seven bits per byte, lowest group first, the high bit saying that more follow: AC 02 is 0x2C +
// (2 << 7) = 300. Fails at the end of the input or after ten bytes that all ask for more; pos has
// moved by then, so callers give up on the message.
bool readVarint(std::string_view in, std::size_t& pos, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size()) {
            return false;
        }
        const auto byte = static_cast<unsigned char>(in[pos++]);
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

// Builds the value from the last byte down, which makes it independent of the machine's byte
// order. Holds up to eight bytes; callers pass four or eight.
uint64_t littleEndian(std::string_view bytes)
{
    uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// The fields of one message in their order, or nothing when the bytes are no message.
std::optional<std::vector<Field>> readFields(std::string_view in)
{
    std::vector<Field> fields;
    std::size_t pos = 0;
    while (pos < in.size()) {
        const std::size_t start = pos;
        uint64_t key = 0;
        // Field number 0 is not valid protobuf, and the upper bound keeps the cast to 32 bits
        // below from folding a huge number onto a real one.
        if (!readVarint(in, pos, key) || (key >> 3) == 0 || (key >> 3) > UINT32_MAX) {
            return std::nullopt;
        }
        Field field;
        field.number = static_cast<uint32_t>(key >> 3);
        field.wire = static_cast<uint32_t>(key & 7);
        switch (field.wire) {
        case Varint:
            if (!readVarint(in, pos, field.value)) {
                return std::nullopt;
            }
            break;
        case Fixed64:
        case Fixed32: {
            const std::size_t size = field.wire == Fixed64 ? 8 : 4;
            // pos never exceeds the size, so the subtraction can't wrap.
            if (in.size() - pos < size) {
                return std::nullopt;
            }
            field.value = littleEndian(in.substr(pos, size));
            pos += size;
            break;
        }
        case Bytes: {
            uint64_t length = 0;
            // The length comes from the data and may be close to 2^64. Comparing it with what is
            // left, rather than adding it to pos, keeps the test from overflowing.
            if (!readVarint(in, pos, length) || length > in.size() - pos) {
                return std::nullopt;
            }
            field.payload = in.substr(pos, static_cast<std::size_t>(length));
            pos += static_cast<std::size_t>(length);
            break;
        }
        default:
            return std::nullopt;
        }
        // Key and content together, so a field that isn't changed can be copied out exactly,
        // including fields whose meaning this code doesn't know.
        field.whole = in.substr(start, pos - start);
        fields.push_back(field);
    }
    return fields;
}

// The inverse of readVarint: 300 becomes AC 02, and 0 still takes one byte.
void writeVarint(std::string& out, uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void writeKey(std::string& out, uint32_t number, uint32_t wire)
{
    // The number sits above the three bits of the wire type: the graph field, number 7 and
    // length-delimited, gets the key (7 << 3) | 2 = 58.
    writeVarint(out, (static_cast<uint64_t>(number) << 3) | wire);
}

void writeBytes(std::string& out, uint32_t number, std::string_view bytes)
{
    writeKey(out, number, Bytes);
    writeVarint(out, bytes.size());
    out.append(bytes);
}

// Reinterprets the low 32 bits as a float; memcpy does this without breaking the aliasing rules.
float floatOfBits(uint64_t bits)
{
    const auto narrow = static_cast<uint32_t>(bits);
    float value = 0.0f;
    std::memcpy(&value, &narrow, sizeof value);
    return value;
}

// Builds the content of an AttributeProto: name, value and type. The type tells a reader which of
// the value fields to look at, so it has to agree with the field written. The value goes out
// lowest byte first, as the wire format wants for fixed fields.
std::string floatAttribute(std::string_view name, float value)
{
    std::string attribute;
    writeBytes(attribute, kAttributeName, name);
    writeKey(attribute, kAttributeFloat, Fixed32);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        attribute.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    }
    writeKey(attribute, kAttributeType, Varint);
    writeVarint(attribute, kFloatType);
    return attribute;
}

// The value of a tensor holding one float, kept in the model itself.
std::optional<float> scalarFloat(std::string_view tensor)
{
    const auto fields = readFields(tensor);
    if (!fields) {
        return std::nullopt;
    }
    bool isFloat = false;
    std::optional<float> value;
    int values = 0;
    for (const Field& field : *fields) {
        switch (field.number) {
        // Repeated integers come either as one varint each or packed into one length-delimited
        // field, so both spellings are checked. A tensor without dimensions is a scalar and passes
        // too.
        case kTensorDims:
            if (field.wire == Varint && field.value != 1) {
                return std::nullopt;
            }
            if (field.wire == Bytes && field.payload != std::string_view("\x01", 1)) {
                return std::nullopt;
            }
            break;
        case kTensorDataType:
            isFloat = field.wire == Varint && field.value == kFloatType;
            break;
        // The four bytes may be raw data or a packed list with one float; an unpacked float
        // arrives as a Fixed32 field. Any other size holds more or less than one float.
        case kTensorRawData:
        case kTensorFloatData:
            if (field.wire == Bytes && field.payload.size() == 4) {
                value = floatOfBits(littleEndian(field.payload));
            } else if (field.wire == Fixed32) {
                value = floatOfBits(field.value);
            } else {
                return std::nullopt;
            }
            ++values;
            break;
        case kTensorDataLocation:
            if (field.value != 0) {
                return std::nullopt; // stored outside the model
            }
            break;
        default:
            break;
        }
    }
    // The type is checked after the loop because fields may come in any order. Four raw bytes of
    // an int32 tensor would otherwise pass for a float.
    if (!isFloat || values != 1) {
        return std::nullopt;
    }
    return value;
}

// The name field of a message; empty when it has none, nothing when the bytes are no message.
std::optional<std::string_view> nameOf(std::string_view message, uint32_t nameField)
{
    const auto fields = readFields(message);
    if (!fields) {
        return std::nullopt;
    }
    for (const Field& field : *fields) {
        if (field.number == nameField && field.wire == Bytes) {
            return field.payload;
        }
    }
    return std::string_view();
}

// A NodeProto taken apart, with inputs and outputs in their order since their position gives them
// their meaning. An input left out keeps its place as an empty name.
struct Node {
    std::string_view whole;
    std::string_view payload; // the NodeProto itself
    std::vector<std::string_view> inputs;
    std::vector<std::string_view> outputs;
    std::string_view name;
    std::string_view opType;
    std::string_view domain;
    std::unordered_map<std::string_view, std::string_view> attributes; // name -> AttributeProto bytes
    bool hasSubgraph = false;

    // The empty domain and "ai.onnx" both name the standard operator set. An operator with the
    // same name in another domain may compute something else, so it doesn't match.
    bool isStandard(std::string_view op) const
    {
        return opType == op && (domain.empty() || domain == "ai.onnx");
    }
};

// Fails when the node or one of its attributes can't be parsed, which makes readGraph give up on
// the whole graph.
std::optional<Node> readNode(const Field& nodeField)
{
    const auto fields = readFields(nodeField.payload);
    if (!fields) {
        return std::nullopt;
    }
    Node node;
    node.whole = nodeField.whole;
    node.payload = nodeField.payload;
    for (const Field& field : *fields) {
        if (field.wire != Bytes) {
            continue;
        }
        switch (field.number) {
        case kNodeInput:
            node.inputs.push_back(field.payload);
            break;
        case kNodeOutput:
            node.outputs.push_back(field.payload);
            break;
        case kNodeName:
            node.name = field.payload;
            break;
        case kNodeOpType:
            node.opType = field.payload;
            break;
        case kNodeDomain:
            node.domain = field.payload;
            break;
        case kNodeAttribute: {
            const auto attribute = readFields(field.payload);
            if (!attribute) {
                return std::nullopt;
            }
            for (const Field& part : *attribute) {
                if (part.number == kAttributeName && part.wire == Bytes) {
                    // Keyed by name but holding the whole attribute, so attributeField can parse
                    // it again and choose the value field it needs.
                    node.attributes[part.payload] = field.payload;
                }
                node.hasSubgraph |= part.number == kAttributeGraph || part.number == kAttributeGraphs;
            }
            break;
        }
        default:
            break;
        }
    }
    return node;
}

// The field of a node's attribute with the given number and wire type.
std::optional<Field> attributeField(const Node& node, std::string_view name, uint32_t number, uint32_t wire)
{
    const auto found = node.attributes.find(name);
    const auto fields = found == node.attributes.end() ? std::nullopt : readFields(found->second);
    if (!fields) {
        return std::nullopt;
    }
    for (const Field& field : *fields) {
        if (field.number == number && field.wire == wire) {
            return field;
        }
    }
    return std::nullopt;
}

// Empty when the attribute is missing as well as when it holds no float, so a caller that has a
// default for a missing attribute must tell the two apart itself.
std::optional<float> attributeFloat(const Node& node, std::string_view name)
{
    const auto field = attributeField(node, name, kAttributeFloat, Fixed32);
    return field ? std::optional<float>(floatOfBits(field->value)) : std::nullopt;
}

std::optional<float> attributeTensorFloat(const Node& node, std::string_view name)
{
    const auto field = attributeField(node, name, kAttributeTensor, Bytes);
    return field ? scalarFloat(field->payload) : std::nullopt;
}

// The main graph with its lookups. Nodes are referred to by their index in `nodes`, which follows
// the order of the node fields in the file; rewrittenModel relies on that same numbering.
struct Graph {
    std::vector<Node> nodes;
    std::unordered_map<std::string_view, float> scalars;     // constant name -> value
    struct Readers {
        int count = 0;         // node inputs naming the value
        std::size_t first = 0; // the first node reading it
    };
    std::unordered_map<std::string_view, Readers> readers;
    std::unordered_map<std::string_view, std::size_t> producer;
    std::unordered_set<std::string_view> outputs;
    std::unordered_set<std::string_view> inputs;

    // Whether a value is read by a node and by nothing outside the graph.
    bool readOnlyInside(std::string_view value) const
    {
        // A value with no reader at all gives false, so a constant that was unread before the
        // rewrite stays where it is. Graph inputs and outputs are known to the caller by name and
        // must stay as well.
        return readers.count(value) != 0 && outputs.count(value) == 0 && inputs.count(value) == 0;
    }

    std::optional<float> scalar(std::string_view name) const
    {
        const auto found = scalars.find(name);
        return found == scalars.end() ? std::nullopt : std::optional<float>(found->second);
    }

    // The only node reading `value`, when there is exactly one and the value
    // is no output of the graph.
    const Node* soleReader(std::string_view value, std::size_t* index) const
    {
        const auto found = readers.find(value);
        // The count is of inputs, not nodes: Mul(x, x) reads x twice and so is not its sole reader
        // here.
        if (outputs.count(value) != 0 || found == readers.end() || found->second.count != 1) {
            return nullptr;
        }
        *index = found->second.first;
        return &nodes[found->second.first];
    }
};

// Runs in two passes: the first collects nodes, constants and the graph's own inputs and outputs,
// the second fills readers and producer once the node list no longer changes. Any part that can't
// be read fails the whole graph, since a reader that went unnoticed could lose its input in the
// rewrite.
std::optional<Graph> readGraph(const std::vector<Field>& fields)
{
    Graph graph;
    for (const Field& field : fields) {
        if (field.wire != Bytes) {
            continue;
        }
        if (field.number == kGraphNode) {
            auto node = readNode(field);
            if (!node || node->hasSubgraph) {
                return std::nullopt; // names of this graph may be read inside it
            }
            graph.nodes.push_back(std::move(*node));
        } else if (field.number == kGraphInitializer) {
            const auto name = nameOf(field.payload, kTensorName);
            if (!name) {
                return std::nullopt;
            }
            // Larger tensors and other types are simply not recorded, and a pattern that needs
            // their value then doesn't match.
            if (const auto value = scalarFloat(field.payload)) {
                graph.scalars[*name] = *value;
            }
        } else if (field.number == kGraphOutput || field.number == kGraphInput) {
            const auto name = nameOf(field.payload, kValueInfoName);
            if (!name) {
                return std::nullopt;
            }
            (field.number == kGraphOutput ? graph.outputs : graph.inputs).insert(*name);
        }
    }
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const Node& node = graph.nodes[i];
        for (const std::string_view input : node.inputs) {
            Graph::Readers& reading = graph.readers[input];
            // Indices rise, so the first one recorded is the earliest reader; when the count stays
            // at 1 it is also the only one, which soleReader uses.
            if (reading.count++ == 0) {
                reading.first = i;
            }
        }
        for (const std::string_view output : node.outputs) {
            graph.producer[output] = i;
        }
        // Constants written as nodes join the initializers in the same table, so the pattern
        // checks needn't care which of the two a model uses.
        if (node.isStandard("Constant") && node.outputs.size() == 1) {
            if (const auto value = attributeTensorFloat(node, "value")) {
                graph.scalars[node.outputs.front()] = *value;
            }
        }
    }
    return graph;
}

// The input of a two-input node that is not the constant `constant`, when
// the other one is.
std::optional<std::string_view> otherThanConstant(const Graph& graph, const Node& node, float constant)
{
    // Tries both sides because Add is commutative: with c = 3, Add(c, x) and Add(x, c) both give
    // x. The constant has to be equal exactly, as a value slightly off would make the fused node
    // compute something else.
    if (node.inputs.size() != 2 || node.outputs.size() != 1) {
        return std::nullopt;
    }
    for (int side = 0; side < 2; ++side) {
        const auto value = graph.scalar(node.inputs[side]);
        if (value && *value == constant && !node.inputs[1 - side].empty()) {
            return node.inputs[1 - side];
        }
    }
    return std::nullopt;
}

// The other input of a two-input node of which one is `known` and the other a constant.
std::optional<float> constantBeside(const Graph& graph, const Node& node, std::string_view known)
{
    // Checks the shape of the node too: callers use outputs.front() of a node that passed here
    // without testing it again.
    if (node.inputs.size() != 2 || node.outputs.size() != 1) {
        return std::nullopt;
    }
    if (node.inputs[0] == known) {
        return graph.scalar(node.inputs[1]);
    }
    if (node.inputs[1] == known) {
        return graph.scalar(node.inputs[0]);
    }
    return std::nullopt;
}

// Clip takes its bounds as attributes in older operator sets and as inputs two and three from
// opset 11 on. An empty optional never equals a float, so a bound that is missing or not a known
// constant fails the comparison.
bool clipsToZeroSix(const Graph& graph, const Node& clip)
{
    if (clip.outputs.size() != 1 || clip.inputs.empty()) {
        return false;
    }
    if (clip.inputs.size() == 1) {
        return attributeFloat(clip, "min") == 0.0f && attributeFloat(clip, "max") == 6.0f;
    }
    return clip.inputs.size() == 3 && graph.scalar(clip.inputs[1]) == 0.0f && graph.scalar(clip.inputs[2]) == 6.0f;
}

// What one fused node computes: with v = input * inputScale + inputBias, or v = input when there
// is no affine step, it is v * clip(v + 3, 0, 6) / 6 * scale + bias.
struct Chain {
    std::vector<std::size_t> nodes; // the chain's nodes, the last one first replaced
    std::string_view input;
    float scale = 1.0f;
    float bias = 0.0f;
    std::optional<float> inputScale; // the affine step in front, when there is one
    std::optional<float> inputBias;
};

// The node before the hard swish, when it is x = Mul(v, scale) then Add(x, bias)
// and the swish is the only reader of x.
void takeAffineInput(const Graph& graph, Chain& chain)
{
    // Widens the chain at its front when it can and otherwise leaves it as it was; a chain without
    // the affine step is still worth fusing.
    const auto addAt = graph.producer.find(chain.input);
    const auto readers = graph.readers.find(chain.input);
    // Within the chain x is read twice, by the first Add and by the product. A third reader, or x
    // being a graph output, means the value must go on existing, so its Mul and Add can't be
    // absorbed.
    if (addAt == graph.producer.end() || readers == graph.readers.end() || readers->second.count != 2 ||
        graph.outputs.count(chain.input) != 0) {
        return;
    }
    const Node& add = graph.nodes[addAt->second];
    if (!add.isStandard("Add") || add.inputs.size() != 2 || add.outputs.size() != 1) {
        return;
    }
    // Both operand orders are tried for the Add here and for the Mul below.
    for (int side = 0; side < 2; ++side) {
        const auto bias = graph.scalar(add.inputs[1 - side]);
        const auto mulAt = graph.producer.find(add.inputs[side]);
        if (!bias || mulAt == graph.producer.end()) {
            continue;
        }
        const Node& mul = graph.nodes[mulAt->second];
        std::size_t reader = 0;
        // The product must feed this Add and nothing else, because its node disappears along with
        // the Add.
        if (!mul.isStandard("Mul") || mul.inputs.size() != 2 || mul.outputs.size() != 1 ||
            graph.soleReader(mul.outputs.front(), &reader) != &add) {
            continue;
        }
        for (int operand = 0; operand < 2; ++operand) {
            const auto scale = graph.scalar(mul.inputs[1 - operand]);
            // One operand has to be a constant and the other must not be, which passes over a Mul
            // of two constants.
            if (scale && !mul.inputs[operand].empty() && !graph.scalar(mul.inputs[operand])) {
                // The chain's input moves from x back to v, the value that still exists once the
                // Mul and the Add are gone.
                chain.input = mul.inputs[operand];
                chain.inputScale = scale;
                chain.inputBias = bias;
                // Appended at the end: the front of the list must stay the chain's last node,
                // whose place the fused node takes.
                chain.nodes.push_back(mulAt->second);
                chain.nodes.push_back(addAt->second);
                return;
            }
        }
    }
}

// Follows the chain forward from its Add(x, 3), from sole reader to sole reader: clip, product
// with x, division by 6, scale and shift. Each value in between must have no other use, since none
// of them exists after the fusion. For x = 1, scale 1.5 and bias 0.5 the steps give 4, 4, 4,
// 0.667, 1 and 1.5.
std::optional<Chain> chainFrom(const Graph& graph, std::size_t addIndex)
{
    const Node& add = graph.nodes[addIndex];
    if (!add.isStandard("Add")) {
        return std::nullopt;
    }
    const auto x = otherThanConstant(graph, add, 3.0f);
    if (!x) {
        return std::nullopt;
    }
    Chain chain;
    chain.input = *x;
    // The node indices in the order of computation, at[0] for the first Add up to at[5] for the
    // last one.
    std::size_t at[6] = {addIndex};

    const Node* clip = graph.soleReader(add.outputs.front(), &at[1]);
    // Being the sole reader doesn't say which input is read. The sum has to be the value that is
    // clipped, not one of the bounds.
    if (clip == nullptr || !clip->isStandard("Clip") || clip->inputs.front() != add.outputs.front() ||
        !clipsToZeroSix(graph, *clip)) {
        return std::nullopt;
    }
    const Node* product = graph.soleReader(clip->outputs.front(), &at[2]);
    // The same x must enter the product as entered the Add, on either side. clipsToZeroSix has
    // already made sure that the clip has exactly one output.
    if (product == nullptr || !product->isStandard("Mul") || product->inputs.size() != 2 ||
        product->outputs.size() != 1 ||
        !((product->inputs[0] == *x && product->inputs[1] == clip->outputs.front()) ||
          (product->inputs[1] == *x && product->inputs[0] == clip->outputs.front()))) {
        return std::nullopt;
    }
    const Node* divide = graph.soleReader(product->outputs.front(), &at[3]);
    // Division isn't commutative, so unlike the other steps it is matched in one order: product
    // above, 6 below.
    if (divide == nullptr || !divide->isStandard("Div") || divide->inputs.size() != 2 ||
        divide->inputs[0] != product->outputs.front() || graph.scalar(divide->inputs[1]) != 6.0f ||
        divide->outputs.size() != 1) {
        return std::nullopt;
    }
    const Node* scale = graph.soleReader(divide->outputs.front(), &at[4]);
    if (scale == nullptr || !scale->isStandard("Mul")) {
        return std::nullopt;
    }
    const auto scaleValue = constantBeside(graph, *scale, divide->outputs.front());
    if (!scaleValue) {
        return std::nullopt;
    }
    const Node* shift = graph.soleReader(scale->outputs.front(), &at[5]);
    if (shift == nullptr || !shift->isStandard("Add")) {
        return std::nullopt;
    }
    const auto biasValue = constantBeside(graph, *shift, scale->outputs.front());
    if (!biasValue) {
        return std::nullopt;
    }
    chain.scale = *scaleValue;
    chain.bias = *biasValue;
    // The last node goes first, as fuseAffineHardSwish takes the front of the list for the node to
    // replace.
    chain.nodes.assign({at[5], at[0], at[1], at[2], at[3], at[4]});
    takeAffineInput(graph, chain);
    return chain;
}

// The fused node writes the output name of the chain's last node, so whatever read the chain's
// result, another node or the caller, finds it under the same name.
std::string fusedNode(const Chain& chain, const Node& last)
{
    std::string node;
    writeBytes(node, kNodeInput, chain.input);
    writeBytes(node, kNodeOutput, last.outputs.front());
    if (!last.name.empty()) {
        writeBytes(node, kNodeName, std::string(last.name) + "/fused");
    }
    writeBytes(node, kNodeOpType, kAffineHardSwishOp);
    writeBytes(node, kNodeAttribute, floatAttribute("scale", chain.scale));
    writeBytes(node, kNodeAttribute, floatAttribute("bias", chain.bias));
    // Both or neither: without an affine step in front the two attributes are left out.
    if (chain.inputScale && chain.inputBias) {
        writeBytes(node, kNodeAttribute, floatAttribute("input_scale", *chain.inputScale));
        writeBytes(node, kNodeAttribute, floatAttribute("input_bias", *chain.inputBias));
    }
    writeBytes(node, kNodeDomain, kFusedOpDomain);
    std::string field;
    // Wrapped as a complete graph field with key and length, so rewrittenModel can put it in where
    // the old node field stood.
    writeBytes(field, kGraphNode, node);
    return field;
}

// A model read far enough to rewrite its main graph.
struct ParsedModel {
    std::vector<Field> modelFields;
    std::size_t graphAt = 0; // index of the graph among modelFields
    std::vector<Field> graphFields;
    Graph graph;
};

std::optional<ParsedModel> parseModel(std::string_view model)
{
    ParsedModel parsed;
    auto modelFields = readFields(model);
    if (!modelFields) {
        return std::nullopt;
    }
    parsed.modelFields = std::move(*modelFields);
    const auto graphField =
        std::find_if(parsed.modelFields.begin(), parsed.modelFields.end(),
                     [](const Field& f) { return f.number == kModelGraph && f.wire == Bytes; });
    if (graphField == parsed.modelFields.end()) {
        return std::nullopt;
    }
    parsed.graphAt = static_cast<std::size_t>(graphField - parsed.modelFields.begin());
    auto graphFields = readFields(graphField->payload);
    if (!graphFields) {
        return std::nullopt;
    }
    parsed.graphFields = std::move(*graphFields);
    auto graph = readGraph(parsed.graphFields);
    if (!graph) {
        return std::nullopt;
    }
    parsed.graph = std::move(*graph);
    return parsed;
}

// Kept nodes are copied as they stand, Dropped ones are skipped and Rewritten ones are taken from
// the replacements, which must hold an entry for each of them.
enum NodeRole { Kept, Dropped, Rewritten };

// The model with its graph rewritten: nodes dropped or replaced by their
// role, other graph fields left out where `dropped` says so. The new graph is
// written straight into the model: a model is megabytes and each fresh copy
// costs its pages.
std::string rewrittenModel(const ParsedModel& parsed, const std::vector<NodeRole>& roles,
                           const std::unordered_map<std::size_t, std::string>& replacements,
                           const std::function<bool(const Field&)>& dropped, std::size_t sizeHint)
{
    // Views into the model and into `replacements`, collected first because the graph's length has
    // to be written before its content.
    std::vector<std::string_view> graphPieces;
    graphPieces.reserve(parsed.graphFields.size());
    // Counts the node fields by the same test as readGraph, so index and role belong to the same
    // node.
    std::size_t nodeIndex = 0;
    for (const Field& field : parsed.graphFields) {
        if (field.number != kGraphNode || field.wire != Bytes) {
            if (!dropped(field)) {
                graphPieces.push_back(field.whole);
            }
            continue;
        }
        const std::size_t index = nodeIndex++;
        if (roles[index] == Kept) {
            graphPieces.push_back(field.whole);
        } else if (roles[index] == Rewritten) {
            graphPieces.push_back(replacements.at(index));
        }
    }
    std::size_t graphSize = 0;
    for (const std::string_view piece : graphPieces) {
        graphSize += piece.size();
    }
    std::string bytes;
    // The new graph is usually no longer than the old one, and the slack leaves room for what the
    // caller appends. If it isn't enough the string just grows.
    bytes.reserve(sizeHint + 64);
    for (std::size_t i = 0; i < parsed.modelFields.size(); ++i) {
        if (i != parsed.graphAt) {
            bytes.append(parsed.modelFields[i].whole);
            continue;
        }
        writeKey(bytes, kModelGraph, Bytes);
        writeVarint(bytes, graphSize);
        for (const std::string_view piece : graphPieces) {
            bytes.append(piece);
        }
    }
    return bytes;
}

} // namespace

// Replaces every chain found and then drops the constants that this leaves unread. Returns early,
// without writing a model, when the bytes can't be parsed or no chain matches.
FusedModel fuseAffineHardSwish(std::string_view model)
{
    FusedModel result;
    auto parsed = parseModel(model);
    if (!parsed) {
        return result;
    }
    const Graph* graph = &parsed->graph;

    // Chains are found in node order and never share a node.
    std::vector<NodeRole> role(graph->nodes.size(), Kept);
    std::unordered_map<std::size_t, std::string> replacements;
    std::vector<std::string_view> fusedInputs;
    for (std::size_t i = 0; i < graph->nodes.size(); ++i) {
        const auto chain = chainFrom(*graph, i);
        // A chain that touches a node already taken is left alone as a whole. This happens when
        // the Mul and Add ending one chain would also be the affine step in front of the next.
        if (!chain || std::any_of(chain->nodes.begin(), chain->nodes.end(),
                                  [&](std::size_t n) { return role[n] != Kept; })) {
            continue;
        }
        // The fused node takes the place of the chain's last node: its input
        // is computed before the chain starts and its readers come after it.
        for (const std::size_t n : chain->nodes) {
            role[n] = Dropped;
        }
        const std::size_t last = chain->nodes.front();
        // Set after the loop above, which has marked this node as dropped along with the others.
        role[last] = Rewritten;
        replacements[last] = fusedNode(*chain, graph->nodes[last]);
        fusedInputs.push_back(chain->input);
        ++result.fused;
    }
    if (result.fused == 0) {
        return result;
    }

    // Constants only the fused chains read go too; the runtime warns about
    // every constant left unread.
    std::unordered_set<std::string_view> stillRead(fusedInputs.begin(), fusedInputs.end());
    for (std::size_t i = 0; i < graph->nodes.size(); ++i) {
        if (role[i] == Kept) {
            stillRead.insert(graph->nodes[i].inputs.begin(), graph->nodes[i].inputs.end());
        }
    }
    const auto unread = [&](std::string_view value) {
        return graph->readOnlyInside(value) && stillRead.count(value) == 0;
    };
    // One pass is enough: a Constant node has no inputs, so dropping one can't leave another value
    // unread.
    for (std::size_t i = 0; i < graph->nodes.size(); ++i) {
        const Node& node = graph->nodes[i];
        if (role[i] == Kept && node.isStandard("Constant") && node.outputs.size() == 1 &&
            unread(node.outputs.front())) {
            role[i] = Dropped;
        }
    }

    // Initializers are graph fields and have no role, so they are picked out by this predicate
    // while the graph is written.
    const auto unreadInitializer = [&](const Field& field) {
        if (field.number != kGraphInitializer || field.wire != Bytes) {
            return false;
        }
        const auto name = nameOf(field.payload, kTensorName);
        return name && unread(*name);
    };
    result.bytes = rewrittenModel(*parsed, role, replacements, unreadInitializer, model.size());
    // A model has to declare each operator domain its nodes use. The declaration is added at the
    // end, after the graph, which protobuf allows for an element of a repeated field.
    std::string opset;
    writeBytes(opset, kOpsetDomain, kFusedOpDomain);
    writeKey(opset, kOpsetVersion, Varint);
    writeVarint(opset, 1);
    writeBytes(result.bytes, kModelOpsetImport, opset);
    return result;
}

namespace {

constexpr uint32_t kAttributeInt = 3;
constexpr uint32_t kGraphValueInfo = 13;

// The domain counts as much as the name: a standard Conv works on the plain layout and must not
// match.
bool isBlockedLayoutOp(const Node& node, std::string_view op)
{
    return node.opType == op && node.domain == kBlockedLayoutDomain;
}

// An integer attribute, or `absent` when the node has none of that name.
std::optional<int64_t> attributeInt(const Node& node, std::string_view name, int64_t absent)
{
    // Three outcomes: the default when the attribute is missing, its value when it is an integer,
    // and nothing when it has another type. Nothing compares unequal to any number, so the
    // callers' tests against 0 refuse that case.
    if (node.attributes.count(name) == 0) {
        return absent;
    }
    const auto field = attributeField(node, name, kAttributeInt, Varint);
    // Negative integers travel as the 64-bit two's complement in a varint, so the cast brings the
    // sign back.
    return field ? std::optional<int64_t>(static_cast<int64_t>(field->value)) : std::nullopt;
}

// The first dimension of every initializer of the graph, by name.
std::unordered_map<std::string_view, int64_t> leadingDimensions(const std::vector<Field>& graphFields)
{
    // For filters shaped {64, 3, 3, 3} this records 64, the number of output channels. Tensors
    // that can't be parsed, or have no dimensions or no name, are left out, and a lookup then
    // fails as for an unknown name.
    std::unordered_map<std::string_view, int64_t> dimensions;
    for (const Field& field : graphFields) {
        if (field.number != kGraphInitializer || field.wire != Bytes) {
            continue;
        }
        const auto tensor = readFields(field.payload);
        if (!tensor) {
            continue;
        }
        std::optional<int64_t> first;
        std::string_view name;
        for (const Field& part : *tensor) {
            if (part.number == kTensorName && part.wire == Bytes) {
                name = part.payload;
            } else if (part.number == kTensorDims && !first) {
                // An unpacked dimension is the field's value itself; of a packed list the first
                // varint is read. An empty list has none, and the tensor is given up.
                uint64_t value = part.value;
                std::size_t pos = 0;
                if (part.wire == Bytes && !readVarint(part.payload, pos, value)) {
                    break;
                }
                first = static_cast<int64_t>(value);
            }
        }
        if (first && !name.empty()) {
            dimensions[name] = *first;
        }
    }
    return dimensions;
}

// The node again with one input and one output, every other field kept.
std::string renamedNode(const Node& node, std::string_view input, std::string_view output)
{
    // Protobuf doesn't fix the order of different fields, so the new input and output can go first
    // and the rest follow as they were, attributes included.
    std::string payload;
    writeBytes(payload, kNodeInput, input);
    writeBytes(payload, kNodeOutput, output);
    const auto fields = readFields(node.payload); // read before, so it cannot fail here
    for (const Field& field : *fields) {
        if (field.number != kNodeInput && field.number != kNodeOutput) {
            payload.append(field.whole);
        }
    }
    std::string field;
    writeBytes(field, kGraphNode, payload);
    return field;
}

// The two layout conversions around a fused node, by node index.
struct Bypass {
    std::size_t reorderOutput = 0; // blocked to plain, read only by the fused node
    std::size_t reorderInput = 0;  // plain to blocked, the fused node's only reader
};

// Whether the fused node at `index` sits between a pair of layout changes it
// can do without: its input is a blocked tensor with no padding channels (the
// convolution writing it has exactly as many output channels as the plain
// tensor), and everything it writes goes straight back into the blocked layout.
std::optional<Bypass> bypassAround(const Graph& graph, const std::unordered_map<std::string_view, int64_t>& leading,
                                   std::size_t index)
{
    // Checks backwards from the fused node to the conversion and the convolution before it, then
    // forwards to the conversion after it. Anything unexpected gives nothing, and the nodes stay
    // as they are.
    const Node& fused = graph.nodes[index];
    if (fused.opType != kAffineHardSwishOp || fused.domain != kFusedOpDomain || fused.inputs.size() != 1 ||
        fused.outputs.size() != 1) {
        return std::nullopt;
    }
    Bypass bypass;
    const auto before = graph.producer.find(fused.inputs.front());
    std::size_t reader = 0;
    // If another node or the caller used the plain tensor, its conversion would still be needed.
    if (before == graph.producer.end() || graph.soleReader(fused.inputs.front(), &reader) != &fused ||
        graph.inputs.count(fused.inputs.front()) != 0) {
        return std::nullopt;
    }
    bypass.reorderOutput = before->second;
    const Node& toPlain = graph.nodes[bypass.reorderOutput];
    if (!isBlockedLayoutOp(toPlain, "ReorderOutput") || toPlain.inputs.size() != 1 || toPlain.outputs.size() != 1 ||
        attributeInt(toPlain, "channels_last", 0) != 0) {
        return std::nullopt;
    }
    // The default of -1 makes a conversion that doesn't state its channel count fail the test
    // below.
    const auto channels = attributeInt(toPlain, "channels", -1);
    const auto source = graph.producer.find(toPlain.inputs.front());
    if (!channels || *channels <= 0 || source == graph.producer.end()) {
        return std::nullopt;
    }
    const Node& convolution = graph.nodes[source->second];
    if (!isBlockedLayoutOp(convolution, "Conv") || convolution.inputs.size() < 2) {
        return std::nullopt;
    }
    // The convolution's filters lead with its output channels, padding included. With 24 plain
    // channels but 32 filters, 8 channels would be padding and the activation would run over
    // values the plain tensor doesn't have, so the two numbers must be equal.
    const auto filters = leading.find(convolution.inputs[1]);
    if (filters == leading.end() || filters->second != *channels) {
        return std::nullopt;
    }
    // This is null as well when the fused node's output is a graph output, which the caller
    // expects in the plain layout.
    const Node* toBlocked = graph.soleReader(fused.outputs.front(), &bypass.reorderInput);
    if (toBlocked == nullptr || !isBlockedLayoutOp(*toBlocked, "ReorderInput") || toBlocked->inputs.size() != 1 ||
        toBlocked->outputs.size() != 1 || attributeInt(*toBlocked, "channels_last", 0) != 0 ||
        graph.outputs.count(toBlocked->outputs.front()) != 0) {
        return std::nullopt;
    }
    return bypass;
}

} // namespace

// Finds something just in a model that has the fused nodes as well as the blocked-layout
// operators, so it belongs after both have been introduced. The activation works on each value by
// itself, which is why it gives the same results in either layout.
BypassedModel bypassBlockedReorders(std::string_view model)
{
    BypassedModel result;
    const auto parsed = parseModel(model);
    if (!parsed) {
        return result;
    }
    const Graph& graph = parsed->graph;
    const auto leading = leadingDimensions(parsed->graphFields);

    std::vector<NodeRole> role(graph.nodes.size(), Kept);
    std::unordered_map<std::size_t, std::string> replacements;
    std::unordered_set<std::string_view> gone; // values no node writes any more
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const auto bypass = bypassAround(graph, leading, i);
        // A conversion may be given up once; a second claim on it leaves the later fused node as
        // it is.
        if (!bypass || role[bypass->reorderOutput] != Kept || role[bypass->reorderInput] != Kept) {
            continue;
        }
        const Node& toPlain = graph.nodes[bypass->reorderOutput];
        const Node& toBlocked = graph.nodes[bypass->reorderInput];
        role[bypass->reorderOutput] = Dropped;
        role[bypass->reorderInput] = Dropped;
        role[i] = Rewritten;
        // Conv -> c, ReorderOutput c -> p, fused p -> q, ReorderInput q -> b becomes Conv -> c,
        // fused c -> b. The convolution and the readers of b keep their names, and the fused node
        // still stands after the one and before the others.
        replacements[i] = renamedNode(graph.nodes[i], toPlain.inputs.front(), toBlocked.outputs.front());
        gone.insert(toPlain.outputs.front());
        gone.insert(graph.nodes[i].outputs.front());
        ++result.bypassed;
    }
    if (result.bypassed == 0) {
        return result;
    }

    // Shapes recorded for the values that went were the plain layout's.
    const auto goneValue = [&](const Field& field) {
        if (field.number != kGraphValueInfo || field.wire != Bytes) {
            return false;
        }
        const auto name = nameOf(field.payload, kValueInfoName);
        return name && gone.count(*name) != 0;
    };
    // No operator set import is added: the rewritten nodes keep an operator and a domain that were
    // in the model already.
    result.bytes = rewrittenModel(*parsed, role, replacements, goneValue, model.size());
    return result;
}

namespace {

#if defined(__GNUC__)
#define QUILLO_ALWAYS_INLINE __attribute__((always_inline)) inline
// Four floats as one value, for the processors without the wider kernels
// below and for what those leave over; the compiler lowers the operators to
// the processor's vector instructions.
typedef float Float4 __attribute__((vector_size(16)));
#else
#define QUILLO_ALWAYS_INLINE inline
#endif

// The activation over whole groups of `Lanes` values (a float, or a vector of
// them); returns how many it did. Each step rounds to float exactly as the
// separate operator does, and the comparisons keep a NaN and a negative zero
// as std::max and std::min do. The build does not contract a multiply and an
// add into one instruction (see CMakeLists.txt).
template <typename Lanes, bool kInputAffine>
QUILLO_ALWAYS_INLINE std::size_t affineHardSwishLanes(const float* x, float* y, std::size_t count,
                                                      const AffineHardSwish& p)
{
    // 4 for Float4 and 1 for a plain float; the same body serves for both.
    constexpr std::size_t kWidth = sizeof(Lanes) / sizeof(float);
    const Lanes zero{};
    // Adding a number to a vector applies it to each lane, which spreads the constant and also
    // works for a single float.
    const Lanes six = zero + 6.0f;
    std::size_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        Lanes v;
        // Copying in and out asks for no alignment. Each group is read in full before it is
        // written, so x and y may be the same buffer.
        std::memcpy(&v, x + i, sizeof v);
        if constexpr (kInputAffine) {
            v = v * p.inputScale + p.inputBias;
        }
        const Lanes shifted = v + 3.0f;
        const Lanes low = shifted < 0.0f ? zero : shifted;
        const Lanes clipped = low > 6.0f ? six : low;
        // Multiplied first and then divided, as in the chain of operators. A product with 1/6,
        // which a float can't hold exactly, would round differently.
        const Lanes swish = (v * clipped) / 6.0f;
        const Lanes result = swish * p.scale + p.bias;
        std::memcpy(y + i, &result, sizeof result);
    }
    return i;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Tells affineHardSwishOf that the two wide kernels and widestVectors exist in this build.
#define QUILLO_WIDE_ACTIVATION 1

// Eight or sixteen lanes where the processor has them, written with the
// processor's operations so the clip is one max and one min: its max(a, b)
// is a > b ? a : b and its min(a, b) is a < b ? a : b, so with the bound as
// the first operand a NaN or a negative zero passes through exactly as in
// the comparisons above (the compiler does not find that substitution
// itself). The file is built with -ffp-contract=off, so no multiply and add
// are merged although these processors have the instruction.
template <bool kInputAffine>
__attribute__((target("avx2"))) std::size_t affineHardSwishAvx2(const float* x, float* y, std::size_t count,
                                                                 const AffineHardSwish& p)
{
    // The target attribute lets this one function use AVX2 whatever the build's baseline is, so it
    // may be called just where widestVectors has found the instructions. Values beyond the last
    // full group of eight are left to the caller.
    const __m256 zero = _mm256_setzero_ps();
    const __m256 three = _mm256_set1_ps(3.0f);
    const __m256 six = _mm256_set1_ps(6.0f);
    const __m256 inputScale = _mm256_set1_ps(p.inputScale);
    const __m256 inputBias = _mm256_set1_ps(p.inputBias);
    const __m256 scale = _mm256_set1_ps(p.scale);
    const __m256 bias = _mm256_set1_ps(p.bias);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Unaligned loads and stores, since callers pass pointers into the middle of a buffer.
        __m256 v = _mm256_loadu_ps(x + i);
        if constexpr (kInputAffine) {
            v = _mm256_add_ps(_mm256_mul_ps(v, inputScale), inputBias);
        }
        const __m256 clipped = _mm256_min_ps(six, _mm256_max_ps(zero, _mm256_add_ps(v, three)));
        const __m256 swish = _mm256_div_ps(_mm256_mul_ps(v, clipped), six);
        _mm256_storeu_ps(y + i, _mm256_add_ps(_mm256_mul_ps(swish, scale), bias));
    }
    return i;
}

// The same steps with sixteen lanes, to be called just on a processor that has AVX-512F.
template <bool kInputAffine>
__attribute__((target("avx512f"))) std::size_t affineHardSwishAvx512(const float* x, float* y, std::size_t count,
                                                                     const AffineHardSwish& p)
{
    const __m512 zero = _mm512_setzero_ps();
    const __m512 three = _mm512_set1_ps(3.0f);
    const __m512 six = _mm512_set1_ps(6.0f);
    const __m512 inputScale = _mm512_set1_ps(p.inputScale);
    const __m512 inputBias = _mm512_set1_ps(p.inputBias);
    const __m512 scale = _mm512_set1_ps(p.scale);
    const __m512 bias = _mm512_set1_ps(p.bias);
    const __mmask16 kAll = 0xFFFF;
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512 v = _mm512_loadu_ps(x + i);
        if constexpr (kInputAffine) {
            v = _mm512_add_ps(_mm512_mul_ps(v, inputScale), inputBias);
        }
        // The masked forms with every lane set: GCC 12's plain forms warn
        // about their unused pass-through operand.
        const __m512 low = _mm512_mask_max_ps(zero, kAll, zero, _mm512_add_ps(v, three));
        const __m512 clipped = _mm512_mask_min_ps(zero, kAll, six, low);
        const __m512 swish = _mm512_div_ps(_mm512_mul_ps(v, clipped), six);
        _mm512_storeu_ps(y + i, _mm512_add_ps(_mm512_mul_ps(swish, scale), bias));
    }
    // Up to fifteen values are left, enough for one group of eight at most. The sum is the total
    // done by both kernels, so the caller can go on from there.
    return i + affineHardSwishAvx2<kInputAffine>(x + i, y + i, count - i, p);
}

enum class VectorWidth { Four, Eight, Sixteen };

// The processor is asked once, on the first call, and the answer is kept; the initialisation of a
// local static is thread-safe.
VectorWidth widestVectors()
{
    static const VectorWidth width = __builtin_cpu_supports("avx512f") ? VectorWidth::Sixteen
                                     : __builtin_cpu_supports("avx2")  ? VectorWidth::Eight
                                                                       : VectorWidth::Four;
    return width;
}
#endif

template <bool kInputAffine>
void affineHardSwishOf(const float* x, float* y, std::size_t count, const AffineHardSwish& parameters)
{
    // Each kernel takes the full groups it can and the next narrower one goes on at `done`. With
    // sixteen lanes and 31 values the split is 16, 8, 4 and 3.
    std::size_t done = 0;
#ifdef QUILLO_WIDE_ACTIVATION
    switch (widestVectors()) {
    case VectorWidth::Sixteen:
        done = affineHardSwishAvx512<kInputAffine>(x, y, count, parameters);
        break;
    case VectorWidth::Eight:
        done = affineHardSwishAvx2<kInputAffine>(x, y, count, parameters);
        break;
    // Nothing is done yet in this case, and the four-lane kernel below starts at the first value.
    case VectorWidth::Four:
        break;
    }
#endif
#if defined(__GNUC__)
    done += affineHardSwishLanes<Float4, kInputAffine>(x + done, y + done, count - done, parameters);
#endif
    // With a width of one this finishes whatever is left, so its count isn't needed. It is also
    // the whole computation where the compiler has no vector types.
    affineHardSwishLanes<float, kInputAffine>(x + done, y + done, count - done, parameters);
}

} // namespace

// Decides about the affine step once per call, so the inner loops are compiled with or without it
// and don't test for it. inputScale and inputBias have no effect unless inputAffine is set, and a
// count of 0 writes nothing.
void affineHardSwish(const float* x, float* y, std::size_t count, const AffineHardSwish& parameters)
{
    if (parameters.inputAffine) {
        affineHardSwishOf<true>(x, y, count, parameters);
    } else {
        affineHardSwishOf<false>(x, y, count, parameters);
    }
}

} // namespace doc::convert
