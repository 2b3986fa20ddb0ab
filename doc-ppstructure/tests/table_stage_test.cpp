/*
 * Tests table recognition from the model's token scores and cell boxes to rows, cell texts and
 * HTML, then the stage that crops table regions from a page. The models are written by the tests
 * and give fixed output, so the token lists decide the table structure and the images matter by
 * their size. The decoding tests fill a TableStageState by hand and call recognizeTable; the stage
 * tests go through initialize, setProvider and process.
 */
#include "doc-ppstructure/onnx_engine.h"
#include "doc-ppstructure/stages/stages/table/table_stage.h"
#include "doc-ppstructure/tests/ppstructure_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace doc::ppstructure {
namespace {

using testing::FakeOcrProvider;
using testing::ModelsRoot;
using testing::TinyTensor;
using testing::ocrLine;

// Dictionary file lines; the stage puts "<bos>" and "<eos>" before them.
const QByteArray kDictionary = "<tr>\n<td>\n</td>\n<td\n colspan=\"2\"\n>\n</tr>\n\n";
// The values are positions in the dictionary: with "<bos>" at 0 and "<eos>" at 1, the first line
// of the file, "<tr>", is 2. Seven lines and the two marks make 9, so a change to kDictionary
// needs the same change here and in loadedState.
enum Token { Eos = 1, Tr = 2, Td = 3, TdEnd = 4, TdOpen = 5, Colspan = 6, Close = 7, TrEnd = 8, TokenCount = 9 };

// A table model that chooses the given tokens, one a step, and gives the
// cell boxes (x1, y1, x2, y2 in 488 x 488 canvas pixels).
void writeTableModel(const ModelsRoot& root, const std::vector<int>& tokens, const std::vector<double>& boxes,
                     const QByteArray& dictionary = kDictionary)
{
    // Each step gets nine scores, 0.9 for the wanted token and 0.01 for the others, so the highest
    // score picks it. For Tr the row has 0.9 at position 2. The boxes must come in fours, or the
    // shape of loc_preds would not fit its data.
    std::vector<double> scores;
    for (const int token : tokens) {
        for (int c = 0; c < TokenCount; ++c) {
            scores.push_back(c == token ? 0.9 : 0.01);
        }
    }
    root.writeFile(QStringLiteral("table/table_structure_dict_ch.txt"), dictionary);
    root.writeConstantModel(
        QStringLiteral("table/slanet-plus.onnx"), {TinyTensor{"x", {1, 3, 488, 488}, {}}},
        {TinyTensor{"structure_probs", {1, static_cast<int64_t>(tokens.size()), TokenCount}, scores},
         TinyTensor{"loc_preds", {1, static_cast<int64_t>(boxes.size() / 4), 4}, boxes}});
}

TableStageState loadedState(const ModelsRoot& root, OnnxEngine& engine, IOcrProvider* provider)
{
    TableStageState state;
    state.engine = &engine;
    state.provider = provider;
    state.dictionary = {QStringLiteral("<bos>"), QStringLiteral("<eos>"), QStringLiteral("<tr>"), QStringLiteral("<td>"),
                        QStringLiteral("</td>"), QStringLiteral("<td"), QStringLiteral("colspan=\"2\""),
                        QStringLiteral(">"), QStringLiteral("</tr>")};
    // The state holds plain pointers, so engine and provider must outlive it. This check is an
    // EXPECT because ASSERT macros return without a value and work in void functions only.
    EXPECT_TRUE(engine.loadModel(root.filePath(QStringLiteral("table"))));
    return state;
}

TEST(TableDecodingTest, StructureCellTextsAndHtml)
{
    ModelsRoot root;
    // A 976 x 300 table is halved onto the canvas at (0, 169).
    writeTableModel(root, {Tr, Td, TdEnd, TdOpen, Colspan, Close, TdEnd, TrEnd, Tr, Td, TdEnd, TrEnd, Eos, Tr},
                    {10, 179, 110, 229, 120, 179, 400, 229, 10, 239, 110, 289});
    FakeOcrProvider provider;
    // The scale is 488 / 976 = 0.5, so the first box (10, 179, 110, 229) becomes (20, 20, 220,
    // 120) in the image: x / 0.5, and (y - 169) / 0.5. "Total" and "2023" fall into it. "Caption"
    // ends at y 15, above the first cell, and must appear in no cell.
    provider.lines = {ocrLine(QStringLiteral("Caption"), 20, 0, 100, 15),
                      ocrLine(QStringLiteral("Total"), 25, 30, 80, 30),
                      ocrLine(QStringLiteral("2023"), 120, 30, 80, 30),
                      ocrLine(QStringLiteral("<script>x</script> & \"q\""), 300, 40, 200, 30),
                      ocrLine(QStringLiteral(" <b>Sum</b> "), 30, 150, 80, 30)};
    OnnxEngine engine;
    const TableStageState state = loadedState(root, engine, &provider);
    QImage image(976, 300, QImage::Format_RGB888);
    image.fill(Qt::white);

    const TableBlock table = recognizeTable(state, image, QRectF(5, 6, 976, 300));
    EXPECT_EQ(table.bbox, QRectF(5, 6, 976, 300));
    EXPECT_EQ(table.rows, 2);
    // The first row counts 1 for the plain cell and 2 for the spanning one. The Tr after Eos is
    // not read, so there are two rows, not three.
    EXPECT_EQ(table.cols, 3);
    EXPECT_EQ(provider.lastImageSize, QSize(976, 300)) << "OCR reads the table image, not the canvas";
    ASSERT_EQ(table.cells.size(), 2);
    // The empty string holds the place of the column covered by the span. Cell texts lose the
    // formatting tags but are not escaped, and the short second row is not padded.
    EXPECT_EQ(table.cells[0], (QStringList{QStringLiteral("Total  2023"), QString(),
                                           QStringLiteral("<script>x</script> & \"q\"")}));
    EXPECT_EQ(table.cells[1], QStringList{QStringLiteral("Sum")});
    // Recognised text is escaped in the HTML; only the recogniser's
    // formatting tags stay markup.
    EXPECT_EQ(table.html, QStringLiteral("<table><tr><td>Total 2023</td><td colspan=\"2\">"
                                         "&lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;</td></tr>"
                                         "<tr><td><b>Sum</b></td></tr></table>"));

    // Without a provider the cells are blanks and the HTML cells empty.
    const TableStageState withoutOcr = loadedState(root, engine, nullptr);
    const TableBlock bare = recognizeTable(withoutOcr, image, QRectF());
    EXPECT_EQ(bare.cells[0], (QStringList{QStringLiteral(" "), QString(), QStringLiteral(" ")}));
    EXPECT_EQ(bare.html, QStringLiteral("<table><tr><td></td><td colspan=\"2\"></td></tr><tr><td></td></tr></table>"));
}

TEST(TableDecodingTest, CellEndWithoutAnOpenCellIndexesNoEmptyRow)
{
    ModelsRoot root;
    // The first row has an end token before its cell, and the second has nothing but an end token.
    // The stray end adds no extra cell to the first row, while the second still comes out with one
    // blank cell. No row end or Eos is needed to finish the table.
    writeTableModel(root, {Tr, TdEnd, Td, TdEnd, Tr, TdEnd}, {0, 0, 100, 100});
    OnnxEngine engine;
    const TableStageState state = loadedState(root, engine, nullptr);
    const TableBlock table = recognizeTable(state, QImage(200, 100, QImage::Format_RGB888), QRectF());
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.cols, 1);
    EXPECT_EQ(table.cells, (QList<QStringList>{{QStringLiteral(" ")}, {QStringLiteral(" ")}}));
}

TEST(TableDecodingTest, SequencesWithoutRowsAndModelsWithoutOutputs)
{
    OnnxEngine engine;
    const struct {
        const char* name;
        std::vector<int> tokens;
    } cases[] = {{"end at the first step", {Eos, Tr, Td, TdEnd}}, {"no row token", {Td, TdEnd}}};
    // One engine serves all cases, and loadedState loads the new model into it each time.
    for (const auto& c : cases) {
        ModelsRoot root;
        writeTableModel(root, c.tokens, {0, 0, 10, 10});
        const TableStageState state = loadedState(root, engine, nullptr);
        EXPECT_EQ(recognizeTable(state, QImage(50, 50, QImage::Format_RGB888), QRectF()).rows, 0) << c.name;
    }
    ModelsRoot single;
    single.copyModel("engine_sub.onnx", QStringLiteral("table/model.onnx"));
    const TableStageState state = loadedState(single, engine, nullptr);
    EXPECT_EQ(recognizeTable(state, QImage(50, 50, QImage::Format_RGB888), QRectF()).rows, 0);
    EXPECT_EQ(recognizeTable(state, QImage(), QRectF()).rows, 0);
}

TEST(TableDecodingTest, LinesGoToTheClosestCell)
{
    const QList<QRectF> cells{QRectF(0, 0, 100, 50), QRectF(100, 0, 100, 50), QRectF(0, 50, 200, 50)};
    const QHash<int, QList<int>> match = matchLinesToCells(
        {QRectF(10, 10, 80, 30), QRectF(80, 10, 110, 30), QRectF(500, 500, 10, 10), QRectF(5, 60, 190, 30)}, cells);
    EXPECT_EQ(match.value(0), QList<int>{0});
    EXPECT_EQ(match.value(1), QList<int>{1}) << "larger overlap wins";
    EXPECT_EQ(match.value(2), (QList<int>{2, 3})) << "no overlap: the nearest corners";
    EXPECT_TRUE(matchLinesToCells({QRectF(0, 0, 1, 1)}, {}).isEmpty());
}

QJsonObject regionJson(const char* type, double x, double y, double w, double h)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("width"), w},
                       {QStringLiteral("height"), h}};
}

TEST(TableStageTest, TableRegionsAreCroppedAndRecognised)
{
    ModelsRoot root;
    writeTableModel(root, {Tr, Td, TdEnd, Eos}, {0, 0, 488, 488});
    OnnxEngine engine;
    FakeOcrProvider provider;
    provider.lines = {ocrLine(QStringLiteral("cell"), 0, 0, 50, 20)};
    TableStage stage;
    ASSERT_TRUE(stage.initialize(&engine, root.path()));
    stage.setProvider("something else", &provider);
    const QImage page(1000, 800, QImage::Format_RGB888);

    // Without a "regions" entry the whole page is taken as one table.
    const StageOutput whole = stage.process({page, QJsonObject()});
    ASSERT_TRUE(whole.success);
    EXPECT_EQ(whole.message, QStringLiteral("表格识别 1 个表格"));
    const QJsonObject wholeTable = whole.data.value(QStringLiteral("tables")).toArray().at(0).toObject();
    EXPECT_EQ(wholeTable.value(QStringLiteral("width")).toDouble(), 1000.0);
    EXPECT_EQ(wholeTable.value(QStringLiteral("cells")).toArray().at(0).toArray().at(0).toString(),
              QStringLiteral(" ")) << "the provider was offered under another name";

    stage.setProvider(kOcrProviderName, &provider);
    // Two of the six regions count. "text" and "Table" are skipped, as the type must match
    // exactly; the fourth has no width, and the fifth starts at x 1000, where the page ends. The
    // last one is cut to what the page still holds: 1000 - 900 by 800 - 700, so 100 x 100.
    const QJsonObject context{{QStringLiteral("regions"),
                               QJsonArray{regionJson("text", 0, 0, 100, 100), regionJson("Table", 0, 0, 100, 100),
                                          regionJson("table", 10.7, 20, 100.9, 50), regionJson("table", 0, 0, 0, 50),
                                          regionJson("table", 1000, 0, 100, 50), regionJson("table", 900, 700, 300, 300)}}};
    const StageOutput regions = stage.process({page, context});
    ASSERT_TRUE(regions.success);
    EXPECT_EQ(regions.data.value(QStringLiteral("table_count")).toInt(), 2);
    const QJsonArray tables = regions.data.value(QStringLiteral("tables")).toArray();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0].toObject().value(QStringLiteral("x")).toDouble(), 10.7);
    EXPECT_EQ(tables[0].toObject().value(QStringLiteral("cells")).toArray().at(0).toArray().at(0).toString(),
              QStringLiteral("cell"));
    // Cropped at the page's edge, reported with the region's own box.
    EXPECT_EQ(tables[1].toObject().value(QStringLiteral("width")).toDouble(), 300.0);
    EXPECT_EQ(provider.lastImageSize, QSize(100, 100));

    // A "regions" list without a table means no table, and the stage does not fall back to the
    // whole page.
    const StageOutput none = stage.process(
        {page, QJsonObject{{QStringLiteral("regions"), QJsonArray{regionJson("text", 0, 0, 100, 100)}}}});
    EXPECT_EQ(none.message, QStringLiteral("表格识别 0 个表格"));
    EXPECT_TRUE(none.data.value(QStringLiteral("tables")).toArray().isEmpty());
}

TEST(TableStageTest, InitialisationNeedsDictionaryAndModel)
{
    OnnxEngine engine;
    TableStage stage;
    EXPECT_EQ(stage.process({QImage(10, 10, QImage::Format_RGB888), QJsonObject()}).message,
              QStringLiteral("table 未初始化或输入无效，跳过"));

    ModelsRoot noDictionary;
    noDictionary.copyModel("engine_sub.onnx", QStringLiteral("table/slanet-plus.onnx"));
    EXPECT_FALSE(stage.initialize(&engine, noDictionary.path()));
    EXPECT_FALSE(engine.isLoaded()) << "no model load without a dictionary";

    // Lines that are empty or hold just blanks do not count, so this file is as useless as a
    // missing one.
    ModelsRoot blankDictionary;
    blankDictionary.copyModel("engine_sub.onnx", QStringLiteral("table/slanet-plus.onnx"));
    blankDictionary.writeFile(QStringLiteral("table/table_structure_dict_ch.txt"), "\n  \n\n");
    EXPECT_FALSE(stage.initialize(&engine, blankDictionary.path()));

    ModelsRoot noModel;
    noModel.writeFile(QStringLiteral("table/table_structure_dict_ch.txt"), kDictionary);
    EXPECT_FALSE(stage.initialize(&engine, noModel.path()));
    EXPECT_FALSE(stage.isInitialized());

    ModelsRoot root;
    writeTableModel(root, {Tr, Td, TdEnd}, {0, 0, 1, 1});
    // The same stage object failed to initialize three times above and must still accept a
    // complete root.
    ASSERT_TRUE(stage.initialize(&engine, root.path()));
    // Removing the file after a successful initialize shows that process needs the model on disk:
    // it reports a failed load and names the folder, not the file.
    QFile::remove(root.filePath(QStringLiteral("table/slanet-plus.onnx")));
    const StageOutput failed = stage.process({QImage(10, 10, QImage::Format_RGB888), QJsonObject()});
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, QStringLiteral("table 模型加载失败：%1/table").arg(root.path()));
}

} // namespace
} // namespace doc::ppstructure
