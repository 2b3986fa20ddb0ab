/*
 * Loads an ONNX model into an ONNX Runtime session and runs tensors through it. Initialising
 * resolves the path to one file, then asks a process-wide table for a session; on a miss the model
 * is read, its activations are fused, and the session is built in the fastest form that works.
 * Both ways of running share one step that checks and wraps the inputs and leaves the output
 * values in a per-run holder. One way copies these into owned tensors, the other shows them in
 * place. A model must be initialised before it can run.
 */
#include "doc-convert-core/inference/onnx_inference_engine.h"

#include "doc-convert-core/core/wide_path.h"
#include "doc-convert-core/inference/activation_fusion.h"
#include "doc-convert-core/inference/fused_activation_op.h"
#include "doc-convert-core/inference/huge_page_allocator.h"

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#ifdef _WIN32
#include <random>
#endif

namespace doc::convert {

namespace {

namespace fs = std::filesystem;

// The error_code overload turns a missing or unreadable path into false instead of an exception.
// The extension must match exactly, so "det.onnx" passes and "det.onnx.bak" does not.
bool isOnnxFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && !ec && path.extension() == ".onnx";
}

// A regular ".onnx" file, or the first such file (in path order) directly inside a folder.
fs::path resolveModelFile(const std::wstring& modelPath)
{
    if (modelPath.empty()) {
        return {};
    }
    const fs::path path = filesystemPath(modelPath);
    std::error_code ec;
    if (isOnnxFile(path)) {
        return fs::absolute(path, ec);
    }
    // Neither a model file nor a readable folder gives an empty path, which initialize() reports
    // as not found.
    if (!fs::is_directory(path, ec) || ec) {
        return {};
    }
    std::vector<fs::path> models;
    // An error while opening or stepping through the folder ends the loop; the models found up to
    // then still count.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (isOnnxFile(it->path())) {
            models.push_back(it->path());
        }
    }
    if (models.empty()) {
        return {};
    }
    // Directory order is unspecified, so sorting makes the choice repeatable: a folder with
    // "b.onnx" and "a.onnx" gives "a.onnx".
    std::sort(models.begin(), models.end());
    return fs::absolute(models.front(), ec);
}

std::vector<char> readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open ONNX model file");
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg() gives -1 when the seek failed, so this test catches that as well as a file of no
    // bytes, before the size is cast to unsigned.
    if (size <= 0) {
        throw std::runtime_error("ONNX model file is empty");
    }
    std::vector<char> bytes(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    if (!in.read(bytes.data(), size)) {
        throw std::runtime_error("cannot read ONNX model file");
    }
    return bytes;
}

// Reached with UNDEFINED only for a value outside the enum; runSession() turns such a tensor down
// before it asks.
ONNXTensorElementDataType onnxElementType(TensorElementType type)
{
    switch (type) {
    case TensorElementType::Float32:
        return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
    case TensorElementType::Int64:
        return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
    case TensorElementType::Int32:
        return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32;
    case TensorElementType::UInt8:
        return ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8;
    }
    return ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
}

// Element count of a shape, or -1 when it is empty, has a dimension below 1 or overflows.
int64_t checkedElementCount(const std::vector<int64_t>& shape)
{
    if (shape.empty()) {
        return -1;
    }
    int64_t count = 1;
    for (const int64_t dim : shape) {
        if (dim < 1) {
            return -1;
        }
        // The test divides instead of multiplying, since signed overflow would be undefined. With
        // count at 2^62 and dim 4 the limit is 2^61 - 1, so the shape is refused; {1, 3, 960, 960}
        // passes and gives 2764800.
        if (count > std::numeric_limits<int64_t>::max() / dim) {
            return -1;
        }
        count *= dim;
    }
    return count;
}

// Compares as unsigned, so a count of -1 would turn into a huge number; callers must refuse
// negative counts first.
template <typename T>
bool sizeMatches(const std::vector<T>& data, int64_t count)
{
    return static_cast<uint64_t>(data.size()) == static_cast<uint64_t>(count);
}

// The view's data pointer is untyped, so T has to be the C++ type of view.elementType; the switch
// in run() sees to that. The target's old contents are replaced.
template <typename T>
void copyOutput(const InferenceTensorView& view, std::vector<T>& target)
{
    const T* data = static_cast<const T*>(view.data);
    target.assign(data, data + view.elementCount);
}

// A folder of its own below the system's temporary folder that only this
// user can open, removed with its contents when it goes.
class PrivateTempFolder {
public:
    // The constructor does not report failure by throwing for a folder it cannot make: the path
    // stays empty, and the user of the class has to check it.
    PrivateTempFolder()
    {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec) {
            return;
        }
#ifdef _WIN32
        // The temporary folder of a Windows account is its own already.
        std::random_device random;
        for (int attempt = 0; attempt < 16 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / ("quillo-model-" + std::to_string(random()));
            // create_directory returns false for a folder that already exists, so a folder made by
            // someone else is not taken over; the next attempt draws another number, up to 16
            // times.
            if (fs::create_directory(candidate, ec) && !ec) {
                m_path = candidate;
            }
        }
#else
        // mkdtemp replaces the X characters inside the string itself, so the pattern holds the
        // real folder name after the call and has to be a writable buffer.
        std::string pattern = (base / "quillo-model-XXXXXX").string(); // mkdtemp makes it 0700
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
#endif
    }
    ~PrivateTempFolder()
    {
        // An empty path means no folder was made, so there is nothing to remove. The error_code
        // overload keeps a failed removal from throwing out of the destructor.
        if (!m_path.empty()) {
            std::error_code ec;
            fs::remove_all(m_path, ec);
        }
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

using SessionOptionsAt = std::function<Ort::SessionOptions(GraphOptimizationLevel)>;

// Returns null when this route is not open, be it for lack of a folder, an exception or no node to
// move; the caller then builds an ordinary session from the same fused model.
std::unique_ptr<Ort::Session> blockedLayoutSession(Ort::Env& environment, const std::string& fusedModel,
                                                   const SessionOptionsAt& sessionOptions)
{
    // The runtime optimises the model once and writes the result, the fused
    // activations are moved onto its blocked tensors, and the session runs
    // that graph as it stands. Anything unexpected leaves the usual way.
    try {
        std::vector<char> optimised;
        {
            // Declared before the session that writes into it, so it is destroyed after that
            // session: the file is read and the session gone before the folder is removed.
            const PrivateTempFolder folder;
            if (folder.path().empty()) {
                return nullptr;
            }
            const fs::path file = folder.path() / "optimised.onnx";
            Ort::SessionOptions writing = sessionOptions(ORT_ENABLE_ALL);
            addFusedActivationOps(writing);
            writing.SetOptimizedModelFilePath(file.c_str());
            // The runtime warns that the written graph suits this processor
            // alone; it is read back here and nowhere else.
            writing.SetLogSeverityLevel(ORT_LOGGING_LEVEL_ERROR);
            // Creating the session is what writes the optimised file; the session itself does not
            // run any input. It ends with this block, so its copy of the weights is not held
            // beside the final one.
            const Ort::Session optimising(environment, fusedModel.data(), fusedModel.size(), writing);
            optimised = readWholeFile(file);
        }
        const BypassedModel bypassed = bypassBlockedReorders(std::string_view(optimised.data(), optimised.size()));
        // Without a moved node the written graph has no gain over the ordinary fused session, so
        // the work is dropped here.
        if (bypassed.bypassed == 0) {
            return nullptr;
        }
        // The graph has been through the optimiser already. Optimising is off here so that the
        // runtime takes the edited graph as written.
        Ort::SessionOptions running = sessionOptions(ORT_DISABLE_ALL);
        // Operator domains belong to the options of one session, so the second session needs them
        // added again, or it would not know the fused nodes.
        addFusedActivationOps(running);
        return std::make_unique<Ort::Session>(environment, bypassed.bytes.data(), bypassed.bytes.size(), running);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Sessions by model file and settings. Each recognition worker loads the
// same models, and the runtime lets several threads run one session at once:
// each caller's inference runs on its own thread and on the session's
// thread pool, which the callers then share instead of each bringing a pool
// of their own. So the model is loaded, fused and optimised once for all
// workers and held in memory once. Kept while an engine holds it.
class SharedSessions {
public:
    using Load = std::function<std::unique_ptr<Ort::Session>()>;

    // Two locks work in turn: the table's lock is held only to find the slot, the slot's lock
    // during the whole load. So callers for one key wait for each other, while different models
    // load side by side. If load() throws, the slot stays empty and the next caller tries again.
    static std::shared_ptr<Ort::Session> session(const fs::path& modelFile, const InferenceOptions& options,
                                                 const Load& load)
    {
        const std::shared_ptr<Slot> slot = slotFor(keyOf(modelFile, options));
        // Workers starting together wait for the first one's load.
        const std::lock_guard<std::mutex> loading(slot->loading);
        if (std::shared_ptr<Ort::Session> loaded = slot->session.lock()) {
            return loaded;
        }
        std::shared_ptr<Ort::Session> loaded = load();
        // The slot keeps only a weak pointer, so the engines own the session: when the last one
        // lets go, the model's memory is freed, and a later call finds the pointer expired and
        // loads anew.
        slot->session = loaded;
        return loaded;
    }

private:
    struct Slot {
        std::mutex loading;
        std::weak_ptr<Ort::Session> session;
    };

    // A model file replaced on disk is loaded anew. The inter-op threads
    // set a pool that sequential execution never starts, so owners that
    // differ only in them share one session.
    static std::string keyOf(const fs::path& modelFile, const InferenceOptions& options)
    {
        std::error_code ec;
        const auto size = fs::file_size(modelFile, ec);
        const auto written = fs::last_write_time(modelFile, ec).time_since_epoch().count();
        // Path, size, write time and settings are joined with bars. For a file of 1000 bytes
        // written at tick 77, with 4 threads, optimisation, memory pattern and spinning on and the
        // rest off, the key ends in "|1000|77|4|1|0|1|0|1". A new option that changes how the
        // session is built must be added here, or engines with different settings would share one
        // session.
        std::string key = modelFile.string();
        for (const long long value :
             {static_cast<long long>(size), static_cast<long long>(written),
              static_cast<long long>(options.intraOpThreads), static_cast<long long>(options.graphOptimization),
              static_cast<long long>(options.cpuMemArena), static_cast<long long>(options.memoryPattern),
              static_cast<long long>(options.disableKleidiAi), static_cast<long long>(options.allowSpinning)}) {
            key += '|' + std::to_string(value);
        }
        return key;
    }

    // The slot is created on first use and returned as a shared pointer copied under the lock, so
    // the caller can wait on the slot's own mutex without blocking the table.
    static std::shared_ptr<Slot> slotFor(const std::string& key)
    {
        static std::mutex mutex;
        static std::unordered_map<std::string, std::shared_ptr<Slot>> slots;
        const std::lock_guard<std::mutex> lock(mutex);
        std::shared_ptr<Slot>& slot = slots[key];
        if (!slot) {
            slot = std::make_shared<Slot>();
        }
        return slot;
    }
};

// Starts from a fresh result, so outputs already copied before the failure are not handed out with
// an error status.
InferenceResult failedRun(int code, std::string message)
{
    InferenceResult result;
    result.status = {code, std::move(message)};
    return result;
}

} // namespace

// What one session run left: the output values and the names they answer to.
struct OnnxInferenceEngine::SessionRun {
    // The holders own the strings that outputNames points to. The strings stay in place when the
    // vector of holders grows, as only the owning pointers move; the names are valid as long as
    // this object lives.
    std::vector<Ort::AllocatedStringPtr> outputNameHolders;
    std::vector<const char*> outputNames;
    std::vector<Ort::Value> values;
};

namespace {

// The outputs of a run as views of the runtime's buffers. Throws for an
// output that is no tensor or has an element type the engine does not hand out.
std::vector<InferenceTensorView> outputViews(const std::vector<Ort::Value>& values,
                                             const std::vector<const char*>& names)
{
    std::vector<InferenceTensorView> views;
    views.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Ort::Value& value = values[i];
        const auto info = value.GetTensorTypeAndShapeInfo();
        InferenceTensorView view;
        // The view borrows the name and the data pointer, so both the name holders and the values
        // must outlive the views. A value without a matching name gets an empty one.
        view.name = i < names.size() ? std::string_view(names[i]) : std::string_view();
        view.shape = info.GetShape();
        view.elementCount = info.GetElementCount();
        view.data = value.GetTensorRawData();
        // Only these four types have a counterpart in TensorElementType. One output of another
        // type, such as double or bool, fails the whole call, even if the other outputs could be
        // read.
        switch (info.GetElementType()) {
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT:
            view.elementType = TensorElementType::Float32;
            break;
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8:
            view.elementType = TensorElementType::UInt8;
            break;
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32:
            view.elementType = TensorElementType::Int32;
            break;
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64:
            view.elementType = TensorElementType::Int64;
            break;
        default:
            throw std::runtime_error("unsupported ONNX output tensor element type");
        }
        views.push_back(std::move(view));
    }
    return views;
}

} // namespace

// Members are destroyed in reverse order, so this engine gives up its session before the allocator
// and the environment declared above it.
struct OnnxInferenceEngine::State {
    Ort::Env environment{ORT_LOGGING_LEVEL_WARNING, "DocConvertCore"};
    Ort::AllocatorWithDefaultOptions allocator;
    Ort::MemoryInfo memoryInfo = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::shared_ptr<Ort::Session> session;
    std::wstring modelPath;
};

OnnxInferenceEngine::OnnxInferenceEngine()
    : m_state(std::make_unique<State>())
{
}

// Defined here because State is complete only in this file, and a unique_ptr needs the full type
// to delete it.
OnnxInferenceEngine::~OnnxInferenceEngine() = default;

// A path that leads to no model returns at once and leaves a session loaded earlier in use. A
// failure after that point, in loading or building, clears the session and the path instead.
Status OnnxInferenceEngine::initialize(const std::wstring& modelPath, const InferenceOptions& options)
{
    const fs::path modelFile = resolveModelFile(modelPath);
    if (modelFile.empty()) {
        return {1, "ONNX model file was not found"};
    }

    try {
        // The allocator has to be registered before the session is created, because the session
        // takes up the environment's allocators while it is being built.
        if (!options.cpuMemArena) {
            registerHugePageAllocator(m_state->environment);
        }
        // Builds fresh options on each call, since one load can create several sessions with
        // different optimisation levels. Thread counts of zero or less are not passed on, which
        // leaves the choice to the runtime.
        const auto sessionOptions = [&options](GraphOptimizationLevel level) {
            Ort::SessionOptions sessionOptions;
            if (options.intraOpThreads > 0) {
                sessionOptions.SetIntraOpNumThreads(options.intraOpThreads);
            }
            if (options.interOpThreads > 0) {
                sessionOptions.SetInterOpNumThreads(options.interOpThreads);
            }
            if (!options.cpuMemArena) {
                sessionOptions.DisableCpuMemArena();
                // Without the pool every run allocates its tensors anew: the
                // large ones are put on huge pages (same memory, same numbers).
                sessionOptions.AddConfigEntry("session.use_env_allocators", "1");
            }
            if (!options.memoryPattern) {
                sessionOptions.DisableMemPattern();
            }
            if (options.disableKleidiAi) {
                sessionOptions.AddConfigEntry("mlas.disable_kleidiai", "1");
            }
            if (!options.allowSpinning) {
                sessionOptions.AddConfigEntry("session.intra_op.allow_spinning", "0");
                sessionOptions.AddConfigEntry("session.inter_op.allow_spinning", "0");
            }
            sessionOptions.SetGraphOptimizationLevel(level);
            return sessionOptions;
        };
        const GraphOptimizationLevel level = options.graphOptimization ? ORT_ENABLE_ALL : ORT_DISABLE_ALL;

        // Runs only when no live session fits the key. It tries three forms in turn: fused on
        // blocked tensors, fused, and the model as read. The reference captures hold because the
        // call ends before initialize() returns.
        const auto load = [&]() -> std::unique_ptr<Ort::Session> {
            const std::vector<char> bytes = readWholeFile(modelFile);
            // Activation chains run as one pass each with the same numbers;
            // a model the runtime will not take in that form loads as it is.
            const FusedModel fused = fuseAffineHardSwish(std::string_view(bytes.data(), bytes.size()));
            if (fused.fused > 0) {
                // The blocked route lets the runtime optimise the graph fully, so it is closed
                // when the caller has switched optimisation off.
                if (options.graphOptimization) {
                    if (auto blocked = blockedLayoutSession(m_state->environment, fused.bytes, sessionOptions)) {
                        return blocked;
                    }
                }
                Ort::SessionOptions fusedOptions = sessionOptions(level);
                addFusedActivationOps(fusedOptions);
                // Only the runtime's own refusal leads on to the plain model. Other exceptions,
                // such as running out of memory, go to the outer handler and end the load.
                try {
                    return std::make_unique<Ort::Session>(m_state->environment, fused.bytes.data(), fused.bytes.size(),
                                                          fusedOptions);
                } catch (const Ort::Exception&) {
                }
            }
            const Ort::SessionOptions plainOptions = sessionOptions(level);
            // The last form has no fallback: what it throws passes through SharedSessions and
            // becomes status 4 below.
            return std::make_unique<Ort::Session>(m_state->environment, bytes.data(), bytes.size(), plainOptions);
        };
        std::shared_ptr<Ort::Session> session = SharedSessions::session(modelFile, options, load);
        // The path is converted before anything is stored. The swap and the move that follow do
        // not throw, so session and path change together or not at all.
        std::wstring absolutePath = widePath(modelFile);
        m_state->session.swap(session);
        m_state->modelPath = std::move(absolutePath);
        return {};
    } catch (const std::exception& error) {
        // After a failed load the engine counts as not loaded, even if it held another model
        // before; other engines sharing that session keep it.
        m_state->session.reset();
        m_state->modelPath.clear();
        return {4, error.what()};
    }
}

bool OnnxInferenceEngine::isLoaded() const
{
    return m_state->session != nullptr;
}

std::string OnnxInferenceEngine::backendName() const
{
    return "onnxruntime";
}

std::wstring OnnxInferenceEngine::modelPath() const
{
    return m_state->modelPath;
}

// Shared by run() and runInPlace(). Status 3 means no model, 1 inputs that do not fit, 4 an error
// from the runtime and 5 any other. All data of the call lives in locals and in the caller's
// SessionRun, not in the engine, which leaves the shared session free for other callers.
Status OnnxInferenceEngine::runSession(const std::vector<InferenceTensor>& inputs, SessionRun& run) const
{
    Ort::Session* session = m_state->session.get();
    if (session == nullptr) {
        return {3, "ONNX model is not loaded"};
    }
    if (inputs.empty()) {
        return {1, "no inference inputs"};
    }

    try {
        const std::size_t inputCount = session->GetInputCount();
        if (inputCount != inputs.size()) {
            return {1, "input tensor count does not match ONNX model"};
        }

        // The holders own the name strings and inputNames only points to them, so both stay in
        // scope until Run() has returned.
        std::vector<Ort::AllocatedStringPtr> inputNameHolders;
        std::vector<const char*> inputNames;
        inputNameHolders.reserve(inputCount);
        for (std::size_t i = 0; i < inputCount; ++i) {
            inputNameHolders.push_back(session->GetInputNameAllocated(i, m_state->allocator));
            inputNames.push_back(inputNameHolders.back().get());
        }

        // Tensors are matched to the model by name when every one is named and
        // every model input is found; otherwise they go in the given order.
        std::vector<const InferenceTensor*> ordered;
        ordered.reserve(inputCount);
        for (const InferenceTensor& tensor : inputs) {
            ordered.push_back(&tensor);
        }
        const bool allNamed = std::none_of(inputs.begin(), inputs.end(),
                                           [](const InferenceTensor& t) { return t.name.empty(); });
        if (allNamed) {
            std::unordered_map<std::string, const InferenceTensor*> byName;
            byName.reserve(inputCount);
            for (const InferenceTensor& tensor : inputs) {
                // emplace keeps the first tensor when two bear the same name. The count check
                // above does not notice such a pair, but a model input left without a tensor then
                // sends all of them back to the given order.
                byName.emplace(tensor.name, &tensor);
            }
            std::vector<const InferenceTensor*> byModel;
            byModel.reserve(inputCount);
            for (const char* name : inputNames) {
                const auto found = byName.find(name);
                if (found == byName.end()) {
                    break;
                }
                byModel.push_back(found->second);
            }
            // A name not found leaves byModel short. For model inputs "a" and "b", tensors named
            // "b", "a" are swapped into place, while "b", "c" go in as given.
            if (byModel.size() == inputCount) {
                ordered = std::move(byModel);
            }
        }

        std::vector<Ort::Value> wrapped;
        wrapped.reserve(inputCount);
        for (const InferenceTensor* tensor : ordered) {
            // A negative count stands for an empty shape, a dimension below 1 or an overflow; all
            // three end with the same status. Dynamic dimensions must therefore be filled in by
            // the caller.
            const int64_t count = checkedElementCount(tensor->shape);
            if (count < 0) {
                return {1, "tensor shape is empty"};
            }
            void* data = nullptr;
            std::size_t bytes = 0;
            switch (tensor->elementType) {
            case TensorElementType::Float32:
                if (!sizeMatches(tensor->floatData, count)) {
                    return {1, "float tensor data size does not match shape"};
                }
                // The runtime's call wants a non-const pointer, though the tensor is only read as
                // an input. The size goes in as bytes: shape {1, 3, 2, 2} needs 12 floats and
                // gives 48.
                data = const_cast<float*>(tensor->floatData.data());
                bytes = tensor->floatData.size() * sizeof(float);
                break;
            case TensorElementType::Int64:
                if (!sizeMatches(tensor->int64Data, count)) {
                    return {1, "int64 tensor data size does not match shape"};
                }
                data = const_cast<int64_t*>(tensor->int64Data.data());
                bytes = tensor->int64Data.size() * sizeof(int64_t);
                break;
            case TensorElementType::Int32:
                if (!sizeMatches(tensor->int32Data, count)) {
                    return {1, "int32 tensor data size does not match shape"};
                }
                data = const_cast<int32_t*>(tensor->int32Data.data());
                bytes = tensor->int32Data.size() * sizeof(int32_t);
                break;
            case TensorElementType::UInt8:
                if (!sizeMatches(tensor->uint8Data, count)) {
                    return {1, "uint8 tensor data size does not match shape"};
                }
                data = const_cast<uint8_t*>(tensor->uint8Data.data());
                bytes = tensor->uint8Data.size();
                break;
            default:
                return {5, "unsupported tensor element type"};
            }
            // The value wraps the caller's vector without copying it, so the input tensors must
            // stay alive and unchanged until Run() returns. The shape is given as the caller wrote
            // it.
            wrapped.push_back(Ort::Value::CreateTensor(m_state->memoryInfo, data, bytes, tensor->shape.data(),
                                                       tensor->shape.size(), onnxElementType(tensor->elementType)));
        }

        const std::size_t outputCount = session->GetOutputCount();
        run.outputNameHolders.reserve(outputCount);
        // All outputs are asked for in model order, so values[i] belongs to outputNames[i];
        // outputViews() relies on that pairing.
        for (std::size_t i = 0; i < outputCount; ++i) {
            run.outputNameHolders.push_back(session->GetOutputNameAllocated(i, m_state->allocator));
            run.outputNames.push_back(run.outputNameHolders.back().get());
        }

        run.values = session->Run(Ort::RunOptions{nullptr}, inputNames.data(), wrapped.data(), wrapped.size(),
                                  run.outputNames.data(), run.outputNames.size());
        return {};
    } catch (const Ort::Exception& error) {
        // Ort::Exception derives from std::exception, so its handler has to come first, or runtime
        // errors would be reported as 5.
        return {4, error.what()};
    } catch (const std::exception& error) {
        return {5, error.what()};
    }
}

InferenceResult OnnxInferenceEngine::run(const std::vector<InferenceTensor>& inputs) const
{
    // Declared outside the try block and kept to the end of the method, since the views made below
    // point into its values and names.
    SessionRun session;
    InferenceResult result;
    result.status = runSession(inputs, session);
    if (result.status.code != 0) {
        return result;
    }
    // Outputs are copied once so they outlive the runtime's buffers.
    try {
        const std::vector<InferenceTensorView> views = outputViews(session.values, session.outputNames);
        result.outputs.reserve(views.size());
        for (const InferenceTensorView& view : views) {
            InferenceTensor output;
            // The name needs its own copy too: the view's name points into a holder that is freed
            // when this method returns.
            output.name = std::string(view.name);
            output.shape = view.shape;
            output.elementType = view.elementType;
            switch (view.elementType) {
            case TensorElementType::Float32:
                copyOutput(view, output.floatData);
                break;
            case TensorElementType::UInt8:
                copyOutput(view, output.uint8Data);
                break;
            case TensorElementType::Int32:
                copyOutput(view, output.int32Data);
                break;
            case TensorElementType::Int64:
                copyOutput(view, output.int64Data);
                break;
            }
            result.outputs.push_back(std::move(output));
        }
        return result;
    } catch (const Ort::Exception& error) {
        return failedRun(4, error.what());
    } catch (const std::exception& error) {
        return failedRun(5, error.what());
    }
}

Status OnnxInferenceEngine::runInPlace(const std::vector<InferenceTensor>& inputs,
                                       const InferenceOutputVisitor& visit) const
{
    // Owns the buffers and names that the visitor reads; they are released when this method
    // returns, so the visitor must copy whatever it wants to keep.
    SessionRun session;
    const Status status = runSession(inputs, session);
    if (status.code != 0) {
        return status;
    }
    std::vector<InferenceTensorView> views;
    try {
        views = outputViews(session.values, session.outputNames);
    } catch (const Ort::Exception& error) {
        return {4, error.what()};
    } catch (const std::exception& error) {
        return {5, error.what()};
    }
    // Called outside the try block, so an exception from the visitor reaches the caller unchanged
    // and is not reported as a failed inference.
    visit(views);
    return {};
}

} // namespace doc::convert
