/*
 * Describes tiny models in memory, writes that description as one JSON file and has a Python
 * script turn it into model files for tests. The caller fills TinyModel objects and passes them to
 * writeTinyModels, which streams names, shapes and values through the detail helpers, closes the
 * file and runs the script through the shell. The order matters, since the script reads the
 * finished file from disk.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace doc::convert::testing {

// A tensor of a tiny generated model: inputs use name and shape, outputs
// also their constant values (float unless int64 is set).
struct TinyTensor {
    std::string name;
    std::vector<int64_t> shape;
    std::vector<double> values;
    bool int64 = false;
};

// The constructor leaves the guard fields at their defaults, so a model is unguarded until the
// caller sets them.
struct TinyModel {
    TinyModel(std::filesystem::path modelPath, std::vector<TinyTensor> modelInputs, std::vector<TinyTensor> modelOutputs)
        : path(std::move(modelPath))
        , inputs(std::move(modelInputs))
        , outputs(std::move(modelOutputs))
    {
    }

    std::filesystem::path path;
    std::vector<TinyTensor> inputs;
    std::vector<TinyTensor> outputs;
    // When set, the run fails unless this input's two values multiply to guardProduct.
    std::string guardInput;
    int64_t guardProduct = 0;
};

namespace detail {

// Escapes quotes and backslashes only, so the text must hold no control characters, which JSON
// does not allow raw.
inline void writeJsonString(std::ostream& out, const std::string& text)
{
    out << '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\';
        }
        out << c;
    }
    out << '"';
}

inline void writeJsonTensor(std::ostream& out, const TinyTensor& tensor)
{
    out << "{\"name\":";
    writeJsonString(out, tensor.name);
    out << ",\"type\":\"" << (tensor.int64 ? "int64" : "float") << "\",\"shape\":[";
    for (std::size_t i = 0; i < tensor.shape.size(); ++i) {
        out << (i ? "," : "") << tensor.shape[i];
    }
    out << "],\"values\":[";
    for (std::size_t i = 0; i < tensor.values.size(); ++i) {
        out << (i ? "," : "") << tensor.values[i];
    }
    out << "]}";
}

} // namespace detail

// Writes the models with the generator script under tests/tools; returns an
// empty string on success, else what went wrong.
inline std::string writeTinyModels(const std::vector<TinyModel>& models, const std::filesystem::path& folder)
{
    // The folder must already exist, since only the models' own parent folders are created below.
    // The fixed name means a second call with the same folder replaces the description.
    const std::filesystem::path descriptionPath = folder / "tiny-models.json";
    {
        // The enclosing block destroys the stream, which flushes and closes the file before the
        // script opens it.
        std::ofstream description(descriptionPath);
        // Nine significant digits bring a float back exactly. The precision stays set on the
        // stream, so it also applies to the values writeJsonTensor writes.
        description << std::setprecision(9) << "{\"models\":[";
        for (std::size_t m = 0; m < models.size(); ++m) {
            std::filesystem::create_directories(models[m].path.parent_path());
            description << (m ? "," : "") << "{\"path\":";
            detail::writeJsonString(description, models[m].path.string());
            for (const char* part : {"inputs", "outputs"}) {
                // Wrapping the literal in std::string compares its text instead of its pointer.
                const auto& tensors = std::string(part) == "inputs" ? models[m].inputs : models[m].outputs;
                description << ",\"" << part << "\":[";
                for (std::size_t t = 0; t < tensors.size(); ++t) {
                    description << (t ? "," : "");
                    detail::writeJsonTensor(description, tensors[t]);
                }
                description << "]";
            }
            if (!models[m].guardInput.empty()) {
                description << ",\"guard\":{\"input\":";
                detail::writeJsonString(description, models[m].guardInput);
                description << ",\"product\":" << models[m].guardProduct << "}";
            }
            description << "}";
        }
        description << "]}";
    }
    const std::filesystem::path script = std::filesystem::path(QUILLO_TEST_SOURCE_DIR) / "doc-convert-core" / "tests" /
                                         "tools" / "make_constant_models.py";
    // The single quotes let the shell take a path with spaces as one argument.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + descriptionPath.string() + "'";
    const int rc = std::system(command.c_str());
    if (rc != 0) {
        // On Linux the number is the wait status, so a script that exits with 1 is reported as
        // 256.
        return "model generator failed (" + std::to_string(rc) + "): " + command;
    }
    return {};
}

} // namespace doc::convert::testing
