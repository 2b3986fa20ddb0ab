/*
 * Checks that paths with characters outside ASCII survive the change between wide strings, UTF-8
 * and filesystem paths. The first test covers the conversions alone. The second follows such a
 * folder through the model locator, the inference engine, the OCR engine and the whole converter,
 * so a lossy step in any of them shows up as a model that fails to load.
 */
#include "doc-convert-core/core/wide_path.h"
#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::TempDir;

TEST(WidePathTest, Utf8ConversionsRoundTripAndMarkMalformedBytes)
{
    const std::pair<std::wstring, std::string> cases[] = {
        {L"", ""},
        {L"/models/ONNX", "/models/ONNX"},
        {L"/home/张三/模型", "/home/\xE5\xBC\xA0\xE4\xB8\x89/\xE6\xA8\xA1\xE5\x9E\x8B"},
        {L"caf\u00E9 \U0001F4C4", "caf\xC3\xA9 \xF0\x9F\x93\x84"},
    };
    for (const auto& [wide, utf8] : cases) {
        EXPECT_EQ(wideToUtf8(wide), utf8);
        EXPECT_EQ(utf8ToWide(utf8), wide);
        // The native form is compared as narrow bytes, so the path must hold exactly the UTF-8
        // text.
        EXPECT_EQ(filesystemPath(wide).native(), utf8);
        EXPECT_EQ(widePath(std::filesystem::path(utf8)), wide);
    }
    // A lone continuation byte, a truncated sequence and an overlong slash.
    EXPECT_EQ(utf8ToWide("a\x80z"), L"a\uFFFDz");
    // Each malformed byte yields its own replacement character, so two bytes give two.
    EXPECT_EQ(utf8ToWide("\xE6\xA8"), L"\uFFFD\uFFFD");
    // Decoded leniently, these two bytes would become a slash and split a file name into two path
    // parts.
    EXPECT_EQ(utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");
}

// The standard library's own wide conversion throws for these names.
TEST(WidePathTest, ModelsBelowANonAsciiFolderLoad)
{
    TempDir temp;
    const std::filesystem::path root = temp.path() / std::filesystem::path(wideToUtf8(L"模型 目录"));
    std::filesystem::create_directories(root);
    // A link puts the installed models below the non-ASCII folder without copying them, so the
    // test needs those models to be present.
    std::filesystem::create_directory_symlink(testing::installedModelsRoot() / "ONNX", root / "ONNX");

    const ModelLocator locator(widePath(root), 1);
    const ModelLocation detection = locator.locate(ModelKind::ocr_detection);
    ASSERT_TRUE(detection.available);
    EXPECT_NE(detection.modelPath.find(L"模型 目录"), std::wstring::npos);

    OnnxInferenceEngine engine;
    const Status loaded = engine.initialize(detection.modelPath, {});
    ASSERT_EQ(loaded.code, 0) << loaded.message;
    EXPECT_EQ(engine.modelPath(), detection.modelPath);

    // The OCR engine gets the locator, not a path, and so looks up its own models below the same
    // folder.
    CoreOnnxOcrEngine ocr;
    const Status ready = ocr.initialize(locator, {});
    EXPECT_EQ(ready.code, 0) << ready.message;
    EXPECT_TRUE(ocr.isReady());

    // The converter, given the folder as a path, loads its models from it.
    DocumentConverter converter;
    ConversionOptions options;
    options.modelsRoot = root;
    // Layout and tables are off, so the conversion does not depend on their models.
    options.enableLayout = false;
    options.enableTables = false;
    const auto converted = converter.convertText({testing::solidPage(600, 400, Rgb24, 255, 255, 255, 150.0)}, options);
    // The message is checked apart from the code, to tell a filesystem error from other failed
    // conversions.
    EXPECT_EQ(converted.status.message.find("filesystem"), std::string::npos) << converted.status.message;
    EXPECT_EQ(converted.status.code, 0) << converted.status.message;
}

} // namespace
} // namespace doc::convert
