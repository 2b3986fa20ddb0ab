// Runs an ONNX graph in the ONNX Runtime the program ships (one thread, all
// optimisations, as the program loads it) on raw input files, for the export
// scripts' parity checks (parity.py builds and calls it).
//   ort_run model.onnx out_folder name:file:type:d0,d1,... [more inputs]
// type is f32 or i64; each output is written to out_folder/<name>.bin with
// its type and shape on a line of out_folder/<name>.txt.
//   ort_run model.onnx --serve name:d0,d1,...
// reads float inputs of that shape from standard input one after another and
// writes each run's first output (float) to standard output, for scoring a
// graph on many inputs without a process each.
#include <onnxruntime_cxx_api.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One tensor given on the command line. It owns the name, data and shape that ONNX Runtime later
// reads through pointers, so it must outlive the run.
struct Input {
    std::string name;
    std::vector<char> bytes;
    std::vector<int64_t> shape;
    bool wide = false;  // int64
};

// Empty parts in the middle are kept, but a trailing separator adds none: "a::b" gives three
// parts, "a:b:" gives two.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) parts.push_back(part);
    return parts;
}

Input readInput(const std::string& given) {
    const auto parts = split(given, ':');
    // The colon separates the fields, so a file path containing one is refused here.
    if (parts.size() != 4) throw std::runtime_error("input name:file:type:shape expected, got " + given);
    Input input{parts[0], {}, {}, parts[2] == "i64"};
    for (const auto& d : split(parts[3], ',')) input.shape.push_back(std::stoll(d));
    std::ifstream file(parts[1], std::ios::binary);
    input.bytes.assign(std::istreambuf_iterator<char>(file), {});
    size_t count = 1;
    for (auto d : input.shape) count *= static_cast<size_t>(d);
    // A shape of 2,3 needs 24 bytes as f32 and 48 as i64. A file that cannot be opened reads as no
    // bytes and fails this check unless a dimension is zero.
    if (input.bytes.size() != count * (input.wide ? 8 : 4)) throw std::runtime_error(parts[1] + ": size does not match its shape");
    return input;
}

// Answers records from standard input until it ends, keeping one loaded session for all of them.
int serve(Ort::Session& session, const std::string& given) {
    const auto parts = split(given, ':');
    if (parts.size() != 2) throw std::runtime_error("serve name:shape expected, got " + given);
    std::vector<int64_t> shape;
    size_t count = 1;
    for (const auto& d : split(parts[1], ',')) {
        shape.push_back(std::stoll(d));
        count *= static_cast<size_t>(shape.back());
    }
    Ort::AllocatorWithDefaultOptions allocator;
    // Owns the name that outputs[] points to, so it has to live as long as the loop.
    const auto outputName = session.GetOutputNameAllocated(0, allocator);
    const char* inputName = parts[0].c_str();
    const char* outputs[] = {outputName.get()};
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::vector<float> input(count);
    // Reads one whole record at a time; shape 1,3 takes 12 bytes. A shorter remainder fails the
    // read and ends the loop without a run.
    while (std::cin.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(count * 4))) {
        // The tensor wraps the input buffer without copying, so the buffer is refilled only after
        // the run's result has been written.
        auto value = Ort::Value::CreateTensor<float>(memory, input.data(), count, shape.data(), shape.size());
        auto results = session.Run(Ort::RunOptions{nullptr}, &inputName, &value, 1, outputs, 1);
        const auto elements = results[0].GetTensorTypeAndShapeInfo().GetElementCount();
        std::cout.write(static_cast<const char*>(results[0].GetTensorRawData()), static_cast<std::streamsize>(elements * 4));
        // Lets a caller that waits for each result before sending the next input go on.
        std::cout.flush();
    }
    return 0;
}

}  // namespace

// Loads the model, then either serves or does a single run: read the inputs, wrap them as tensors,
// run the graph and write every output. Bad usage returns 2, and an exception from any later step
// returns 1.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: ort_run model.onnx out_folder name:file:type:shape ...\n";
        return 2;
    }
    try {
        Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "parity");
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(1);
        options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
        Ort::Session session(env, argv[1], options);
        const std::string out = argv[2];
        if (out == "--serve") return serve(session, argv[3]);
        std::vector<Input> inputs;
        // All inputs are read before any pointer into them is taken, because growing the vector
        // moves its elements and, with them, short names.
        for (int i = 3; i < argc; ++i) inputs.push_back(readInput(argv[i]));
        const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
        std::vector<Ort::Value> values;
        std::vector<const char*> names;
        // By reference, since the names and tensors point into these elements and a loop copy
        // would be gone before the run.
        for (auto& input : inputs) {
            names.push_back(input.name.c_str());
            if (input.wide)
                values.push_back(Ort::Value::CreateTensor<int64_t>(memory, reinterpret_cast<int64_t*>(input.bytes.data()),
                                                                   input.bytes.size() / 8, input.shape.data(), input.shape.size()));
            else
                values.push_back(Ort::Value::CreateTensor<float>(memory, reinterpret_cast<float*>(input.bytes.data()),
                                                                 input.bytes.size() / 4, input.shape.data(), input.shape.size()));
        }
        Ort::AllocatorWithDefaultOptions allocator;
        std::vector<std::string> outputNames;
        for (size_t i = 0; i < session.GetOutputCount(); ++i)
            outputNames.push_back(session.GetOutputNameAllocated(i, allocator).get());
        std::vector<const char*> outputs;
        // Pointers are taken only once outputNames has stopped growing.
        for (const auto& name : outputNames) outputs.push_back(name.c_str());
        auto results = session.Run(Ort::RunOptions{nullptr}, names.data(), values.data(), values.size(), outputs.data(),
                                   outputs.size());
        for (size_t i = 0; i < results.size(); ++i) {
            auto info = results[i].GetTensorTypeAndShapeInfo();
            const auto type = info.GetElementType();
            const bool wide = type == ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
            // Outputs before an unsupported one have already been written by the time this throws.
            if (!wide && type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
                throw std::runtime_error(outputNames[i] + ": only float and int64 outputs are read");
            const size_t bytes = info.GetElementCount() * (wide ? 8 : 4);
            std::ofstream(out + "/" + outputNames[i] + ".bin", std::ios::binary)
                .write(static_cast<const char*>(results[i].GetTensorRawData()), static_cast<std::streamsize>(bytes));
            std::ofstream shape(out + "/" + outputNames[i] + ".txt");
            // A float output of shape 1 by 3 gives the line "f32 1 3".
            shape << (wide ? "i64" : "f32");
            for (auto d : info.GetShape()) shape << ' ' << d;
            shape << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "ort_run: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
