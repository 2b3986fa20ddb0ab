/*
 * Checks how a models root, an OCR size and a ModelKind become a ModelLocation. Apart from the
 * last test, the tests that look models up build their folder tree in a TempDir, with files of a
 * few bytes at most, since locate() is asked where a model lies and never loads it. A locator is
 * built once and then asked again as files come and go, which shows that it keeps no earlier
 * answer. The last test asks the installed models instead.
 */
#include "doc-convert-core/models/model_locator.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::TempDir;

TEST(ModelLocatorTest, KindNames)
{
    // Plain integers pin the enumerators' values as well as their names; 8 and -1 lie just outside
    // the named range and must still give a name.
    const std::pair<int, const char*> cases[] = {
        {0, "ocr_detection"},    {1, "ocr_recognition"},           {2, "textline_orientation"},
        {3, "layout_detection"}, {4, "table_structure"},           {5, "table_cell_detection_wired"},
        {6, "document_orientation"}, {7, "document_unwarping"},    {8, "unknown"},
        {-1, "unknown"},
    };
    for (const auto& [kind, name] : cases) {
        EXPECT_EQ(modelKindName(static_cast<ModelKind>(kind)), name) << kind;
    }
}

TEST(ModelLocatorTest, OcrModelSizeChoosesTinyOrSmall)
{
    TempDir root;
    root.write("ocr/ppocrv6_tiny/text_detection/inference.onnx", "t");
    root.write("ocr/ppocrv6_small/text_detection/inference.onnx", "s");
    // Only 0 picks the tiny models; 2 and -1 fall back to small instead of failing.
    const std::pair<int, const char*> cases[] = {{0, "ppocrv6_tiny"}, {1, "ppocrv6_small"},
                                                 {2, "ppocrv6_small"}, {-1, "ppocrv6_small"}};
    for (const auto& [size, folder] : cases) {
        const ModelLocator locator(root.path().wstring(), size);
        // The size is reported as it was given, -1 included, even where the folder fell back to
        // small.
        EXPECT_EQ(locator.ocrModelSize(), size);
        const ModelLocation location = locator.locate(ModelKind::ocr_detection);
        EXPECT_TRUE(location.available) << size;
        EXPECT_EQ(location.stageName, "ocr_detection");
        // Both folders hold a detector, so `available` would be true for either; only the path
        // tells which was chosen.
        EXPECT_NE(location.modelPath.find(std::filesystem::path(folder).wstring()), std::wstring::npos) << size;
        EXPECT_TRUE(std::filesystem::path(location.modelPath).is_absolute());
    }
}

TEST(ModelLocatorTest, AuxiliaryFileIsRequiredWhereTheKindHasOne)
{
    TempDir root;
    root.write("ocr/ppocrv6_small/text_recognition/inference.onnx", "m");
    root.write("table/slanet-plus.onnx", "m");
    root.write("table/cell_detection/RT-DETR-L_wired_table_cell_det.onnx", "m");
    const ModelLocator locator(root.path().wstring(), 1);

    const ModelLocation recognition = locator.locate(ModelKind::ocr_recognition);
    // The model's path is filled in although the dictionary is missing, so a caller must go by
    // `available` and not by a non-empty path.
    EXPECT_FALSE(recognition.modelPath.empty());
    EXPECT_TRUE(recognition.auxiliaryPath.empty());
    EXPECT_FALSE(recognition.available);

    // The table structure model is on disk but its second file is not; wired cell detection has no
    // second file and is complete with the model alone.
    EXPECT_FALSE(locator.locate(ModelKind::table_structure).available);
    EXPECT_TRUE(locator.locate(ModelKind::table_cell_detection_wired).available);

    root.write("ocr/ppocrv6_small/dict.txt", "a\n");
    const ModelLocation withDictionary = locator.locate(ModelKind::ocr_recognition);
    EXPECT_TRUE(withDictionary.available);
    EXPECT_FALSE(withDictionary.auxiliaryPath.empty());
}

TEST(ModelLocatorTest, OnnxFolderIsUsedOnlyWhenItIsADirectory)
{
    TempDir root;
    root.write("layout/pp_doclayoutv3.onnx", "m");
    const ModelLocator locator(root.path().wstring(), 1);
    EXPECT_TRUE(locator.locate(ModelKind::layout_detection).available);

    // A regular file named ONNX does not switch the base.
    root.write("ONNX", "not a folder");
    EXPECT_TRUE(locator.locate(ModelKind::layout_detection).available);
    // The file has to go first, as a folder cannot be made under a name already taken.
    std::filesystem::remove(root.path() / "ONNX");

    // Once the folder exists, everything is looked up below it, afresh on each call.
    std::filesystem::create_directory(root.path() / "ONNX");
    // The model still lies in layout/ under the root, but there is no falling back to it once the
    // ONNX folder exists.
    EXPECT_FALSE(locator.locate(ModelKind::layout_detection).available);
    root.write("ONNX/layout/pp_doclayoutv3.onnx", "m");
    const ModelLocation location = locator.locate(ModelKind::layout_detection);
    EXPECT_TRUE(location.available);
    EXPECT_NE(location.modelPath.find(L"ONNX"), std::wstring::npos);
}

TEST(ModelLocatorTest, FoldersNamedLikeModelsAndUnknownKindsAreNotAvailable)
{
    TempDir root;
    // A folder bearing the model's exact name: that the path exists is not enough, it must be a
    // file.
    std::filesystem::create_directories(root.path() / "layout" / "pp_doclayoutv3.onnx");
    const ModelLocator locator(root.path().wstring(), 1);
    const ModelLocation layout = locator.locate(ModelKind::layout_detection);
    EXPECT_FALSE(layout.available);
    EXPECT_TRUE(layout.modelPath.empty());

    // A kind past the last named one gives an empty location to be checked like any other.
    const ModelLocation unknown = locator.locate(static_cast<ModelKind>(8));
    EXPECT_EQ(unknown.stageName, "unknown");
    EXPECT_TRUE(unknown.modelPath.empty());
    EXPECT_TRUE(unknown.auxiliaryPath.empty());
    EXPECT_FALSE(unknown.available);
}

TEST(ModelLocatorTest, InstalledOcrModelsAreFound)
{
    for (int size : {0, 1}) {
        const ModelLocator locator(testing::installedModelsRoot().wstring(), size);
        EXPECT_TRUE(locator.locate(ModelKind::ocr_detection).available) << size;
        EXPECT_TRUE(locator.locate(ModelKind::ocr_recognition).available) << size;
    }
}

} // namespace
} // namespace doc::convert
