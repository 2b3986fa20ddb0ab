/*
 * Runs the ONNX table recognizer against one drawn table whose cells are known exactly, using tiny
 * generated models that answer with fixed outputs. The same cell list drives the drawing, the
 * structure model's tokens, the detector's rows and the expectations, so a change to it moves all
 * of them together. The fixture writes one model folder per case before the first test, and each
 * test loads a fresh recognizer from the folders it needs. The tests follow the detector path, the
 * structure path, failures at load, run and OCR time, and finally the selection of table regions.
 */
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/perf/scoped_perf_log_override.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"
#include "doc-convert-core/table/table_region_selection.h"

#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/test_support.h"
#include "doc-convert-core/tests/tiny_models.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::TempDir;
using testing::TinyModel;
using testing::TinyTensor;

// A ruled table of 3 rows and 4 columns whose second row merges its first two
// columns, with one word a cell, drawn at (100, 120) on a 1400 x 700 page.
constexpr int kTableLeft = 100;
constexpr int kTableTop = 120;
constexpr int kColumnWidth = 300;
// With four columns and three rows the rules end at x = 100 + 4 * 300 = 1300 and y = 120 + 3 * 150
// = 570. The region below therefore leaves 5 pixels on each side.
constexpr int kRowHeight = 150;
// The layout region around it, a little larger than the rules.
const Box kTableRegion{95, 115, 1210, 460};

// One expected cell, placed by its first column. There is no row span, since each drawn cell is
// one row high.
struct DrawnCell {
    int row, col, colSpan;
    const char* word;
};

// The cells must stay in row order, left to right: structureOutputs opens a new table row whenever
// the row number changes. Position (1, 1) has no entry because "Apples" spans it, which leaves 11
// cells.
const std::vector<DrawnCell>& drawnCells()
{
    static const std::vector<DrawnCell> cells{
        {0, 0, 1, "Name"},   {0, 1, 1, "Price"}, {0, 2, 1, "Stock"}, {0, 3, 1, "Total"},
        {1, 0, 2, "Apples"}, {1, 2, 1, "2.50"},  {1, 3, 1, "17"},
        {2, 0, 1, "Pears"},  {2, 1, 1, "3.10"},  {2, 2, 1, "24"},    {2, 3, 1, "74.40"},
    };
    return cells;
}

// The cell's box in page pixels, measured between the centres of the rules. "Apples" at row 1 with
// a span of 2 gives x 100, y 270, width 600 and height 150.
Box cellBox(const DrawnCell& cell)
{
    return {static_cast<double>(kTableLeft + cell.col * kColumnWidth), static_cast<double>(kTableTop + cell.row * kRowHeight),
            static_cast<double>(cell.colSpan * kColumnWidth), static_cast<double>(kRowHeight)};
}

// Draws the rules first and the words over them, then copies the result into a page that owns its
// pixels, since the matrix is gone when the function returns.
PageImage drawnTablePage()
{
    cv::Mat rgb(700, 1400, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Scalar black(0, 0, 0);
    const int right = kTableLeft + 4 * kColumnWidth;
    const int bottom = kTableTop + 3 * kRowHeight;
    for (int r = 0; r <= 3; ++r) {
        const int y = kTableTop + r * kRowHeight;
        cv::line(rgb, {kTableLeft, y}, {right, y}, black, 3);
    }
    for (int c = 0; c <= 4; ++c) {
        const int x = kTableLeft + c * kColumnWidth;
        if (c == 1) {
            // The merged cell of the middle row has no rule between its columns.
            cv::line(rgb, {x, kTableTop}, {x, kTableTop + kRowHeight}, black, 3);
            cv::line(rgb, {x, kTableTop + 2 * kRowHeight}, {x, bottom}, black, 3);
        } else {
            cv::line(rgb, {x, kTableTop}, {x, bottom}, black, 3);
        }
    }
    for (const DrawnCell& cell : drawnCells()) {
        const Box box = cellBox(cell);
        int baseline = 0;
        const cv::Size size = cv::getTextSize(cell.word, cv::FONT_HERSHEY_DUPLEX, 1.3, 2, &baseline);
        // putText takes the left end of the baseline, not the top corner, so the text height is
        // added to the vertical centring instead of subtracted.
        const cv::Point origin(static_cast<int>(box.x + (box.width - size.width) / 2),
                               static_cast<int>(box.y + (box.height + size.height) / 2));
        cv::putText(rgb, cell.word, origin, cv::FONT_HERSHEY_DUPLEX, 1.3, black, 2, cv::LINE_AA);
    }

    PageImage page;
    page.width = rgb.cols;
    page.height = rgb.rows;
    page.dpiX = page.dpiY = 150.0;
    page.pixelFormat = Rgb24;
    // Rows are packed without padding, 1400 * 3 = 4200 bytes each. Copying row by row keeps the
    // page right whatever step the matrix uses.
    page.stride = rgb.cols * 3;
    page.ownedPixels.resize(static_cast<std::size_t>(page.stride) * page.height);
    for (int y = 0; y < rgb.rows; ++y) {
        std::memcpy(page.ownedPixels.data() + static_cast<std::size_t>(y) * page.stride, rgb.ptr(y), page.stride);
    }
    page.sourceId = "drawn-table";
    return page;
}

// The type string is what makes a region a candidate table; tests that need another label change
// it afterwards.
LayoutRegion tableRegion(const Box& box, double confidence = 0.9)
{
    LayoutRegion region;
    region.type = "table";
    region.bbox = box;
    region.confidence = confidence;
    return region;
}

// Structure vocabulary of the test dictionary file, in file order.
const std::vector<std::string>& structureTokens()
{
    static const std::vector<std::string> tokens{
        "<thead>", "</thead>", "<tbody>", "</tbody>", "<tr>", "</tr>", "<td>", "<td", ">", "</td>", "<td></td>",
        " colspan=\"2\"", " colspan=\"3\"", " rowspan=\"2\"", " rowspan=\"3\"",
    };
    return tokens;
}

// One token a line. The ">" line ends in a carriage return and line feed, and an empty line closes
// the file, so the reader has to strip the former and skip the latter. Otherwise the token would
// not match, or the vocabulary would be one longer than the model's scores.
std::string dictionaryFile()
{
    std::string text;
    for (const std::string& token : structureTokens()) {
        text += token + (token == ">" ? "\r\n" : "\n");
    }
    return text + "\n";
}

// One-hot token scores [1, T, V] and normalised cell corners [1, T, 8] that
// spell the drawn table; ids count "sos" at 0 and "eos" last.
std::vector<TinyTensor> structureOutputs()
{
    // The sequence grows with drawnCells: a plain cell is one token, a merged one is four, with
    // its span as an attribute token between "<td" and ">".
    std::vector<std::string> sequence{"<tbody>", "<tr>"};
    int row = 0;
    for (const DrawnCell& cell : drawnCells()) {
        if (cell.row != row) {
            sequence.insert(sequence.end(), {"</tr>", "<tr>"});
            row = cell.row;
        }
        if (cell.colSpan > 1) {
            sequence.insert(sequence.end(), {"<td", " colspan=\"2\"", ">", "</td>"});
        } else {
            sequence.push_back("<td></td>");
        }
    }
    sequence.insert(sequence.end(), {"</tr>", "</tbody>", "eos"});

    const auto& tokens = structureTokens();
    // The two extra ids are "sos" and "eos". With 15 tokens in the dictionary the vocabulary is 17
    // and "eos" has id 16.
    const int vocabulary = static_cast<int>(tokens.size()) + 2;
    const int steps = static_cast<int>(sequence.size());
    std::vector<double> scores(static_cast<std::size_t>(steps) * vocabulary, 0.0);
    for (int i = 0; i < steps; ++i) {
        const auto it = std::find(tokens.begin(), tokens.end(), sequence[i]);
        // Dictionary positions move up by one because "sos" takes id 0: "<tbody>", third in the
        // file, has id 3. Each token used above must be in structureTokens, or the search would
        // end past the list and give the id of "eos".
        const int id = sequence[i] == "eos" ? vocabulary - 1 : static_cast<int>(it - tokens.begin()) + 1;
        scores[static_cast<std::size_t>(i) * vocabulary + id] = 1.0;
    }
    // The corners of cell n stand at step n, in cell order, not at the step of the cell's own
    // token. The steps after the last cell stay zero.
    std::vector<double> corners(static_cast<std::size_t>(steps) * 8, 0.0);
    // Both axes are divided by the longer side, 1210, so the proportions are kept. The "Name" cell
    // starts 5 pixels into the region and runs from 5 / 1210 to 305 / 1210 across and to 155 /
    // 1210 down.
    const double side = std::max(kTableRegion.width, kTableRegion.height);
    for (std::size_t n = 0; n < drawnCells().size(); ++n) {
        const Box box = cellBox(drawnCells()[n]);
        const double x0 = (box.x - kTableRegion.x) / side;
        const double y0 = (box.y - kTableRegion.y) / side;
        const double x1 = (box.x + box.width - kTableRegion.x) / side;
        const double y1 = (box.y + box.height - kTableRegion.y) / side;
        // Corners run clockwise from the top left, as x and y pairs.
        const double quad[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        std::copy(quad, quad + 8, corners.begin() + static_cast<std::ptrdiff_t>(8 * n));
    }
    return {{"structure_probs", {1, steps, vocabulary}, scores}, {"loc_preds", {1, steps, 8}, corners}};
}

// Detection rows in raster pixels: every drawn cell, plus rows the filters drop.
std::vector<double> trueCellDetections()
{
    std::vector<double> rows;
    for (const DrawnCell& cell : drawnCells()) {
        const Box box = cellBox(cell);
        const double x = box.x - kTableRegion.x;
        const double y = box.y - kTableRegion.y;
        rows.insert(rows.end(), {0, 0.93, x, y, x + box.width, y + box.height});
    }
    rows.insert(rows.end(), {1, 0.95, 10, 10, 300, 100});  // another class
    rows.insert(rows.end(), {0, 0.2, 10, 10, 300, 100});   // too unsure
    return rows;
}

// Inputs carry only a name and a shape; the values come from the recognizer at run time.
std::vector<TinyTensor> structureInputs()
{
    return {{"x", {1, 3, 488, 488}, {}}};
}

// The "guarded" case ties its detector to im_shape, so that input's name must match the one set in
// SetUpTestSuite.
std::vector<TinyTensor> detectorInputs()
{
    return {{"im_shape", {1, 2}, {}}, {"image", {1, 3, 640, 640}, {}}, {"scale_factor", {1, 2}, {}}};
}

// Model folders, one a case, generated once for the test process.
class TableRecognizerTest : public ::testing::Test {
protected:
    // Collects the models of all cases and writes them in one call, then adds the dictionaries
    // beside them. A folder's name tells the tests which part is good, bad or absent, so leaving
    // out a line here is itself a case.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        // Eleven cells plus the two rows meant to be dropped: the shape has to agree with what
        // trueCellDetections returns.
        const int detections = static_cast<int>(drawnCells().size()) + 2;
        const std::vector<TinyTensor> trueCells{{"fetch", {detections, 6}, trueCellDetections()}};
        // Well-formed output whose two rows score 0.1, so the detector runs without error and
        // still yields no cell, leaving the table to the structure model.
        const std::vector<TinyTensor> noCells{{"fetch", {2, 6}, {0, 0.1, 10, 10, 300, 100, 0, 0.1, 5, 5, 50, 50}}};
        std::vector<TinyModel> models;
        const auto add = [&models](const std::string& root, const char* file, std::vector<TinyTensor> inputs,
                                   std::vector<TinyTensor> outputs) {
            models.push_back({s_dir->path() / root / "ONNX" / "table" / file, std::move(inputs), std::move(outputs)});
        };
        const char* structure = "slanet-plus.onnx";
        const char* detector = "cell_detection/RT-DETR-L_wired_table_cell_det.onnx";
        add("good", structure, structureInputs(), structureOutputs());
        add("good", detector, detectorInputs(), trueCells);
        add("structure-only", structure, structureInputs(), structureOutputs());
        add("structure-only", detector, detectorInputs(), noCells);
        add("bad-cells", structure, structureInputs(), structureOutputs());
        // Five values a row where a detection has six: the model loads and runs, and only its
        // output is unusable.
        add("bad-cells", detector, detectorInputs(), {{"fetch", {2, 5}, {}}});
        // Two dimensions instead of three for both outputs. The detector finds nothing, so the
        // table depends on this model.
        add("bad-structure", structure, structureInputs(), {{"flat", {4, 40}, {}}, {"boxes", {4, 8}, {}}});
        add("bad-structure", detector, detectorInputs(), noCells);
        // Inputs of another size: the structure model itself fails to run.
        add("structure-fails", structure, {{"x", {1, 3, 320, 320}, {}}}, structureOutputs());
        add("structure-fails", detector, detectorInputs(), noCells);
        add("no-cell-model", structure, structureInputs(), structureOutputs());
        add("no-structure-model", detector, detectorInputs(), trueCells);
        add("empty-dictionary", structure, structureInputs(), structureOutputs());
        add("empty-dictionary", detector, detectorInputs(), trueCells);
        add("guarded", structure, structureInputs(), structureOutputs());
        add("guarded", detector, detectorInputs(), trueCells);
        // The detector only runs on a raster of the table region's size.
        models.back().guardInput = "im_shape";
        // 1210 * 460 = 556600. This has to follow the "guarded" detector directly, because
        // models.back() is whichever model was added last.
        models.back().guardProduct = static_cast<int64_t>(kTableRegion.width * kTableRegion.height);
        const std::string error = testing::writeTinyModels(models, s_dir->path());
        ASSERT_TRUE(error.empty()) << error;
        for (const char* root :
             {"good", "structure-only", "bad-cells", "bad-structure", "structure-fails", "no-cell-model", "guarded"}) {
            s_dir->write(std::string(root) + "/ONNX/table/table_structure_dict_ch.txt", dictionaryFile());
        }
        // Nothing but line breaks of both kinds: the file exists and can be read but holds no
        // token.
        s_dir->write("empty-dictionary/ONNX/table/table_structure_dict_ch.txt", "\n\r\n\r\n\n");
        s_dir->write("no-structure-model/ONNX/table/table_structure_dict_ch.txt", dictionaryFile());
    }

    // Runs after the last test of the suite; the pointer is cleared so that nothing can use the
    // deleted folder.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // The root need not exist: a test may pass a name that was never written to see how a missing
    // model is reported. The status is returned unchecked, since several tests expect it to fail.
    static Status initialize(CoreOnnxTableRecognizer& recognizer, const char* root)
    {
        InferenceOptions options;
        options.intraOpThreads = 2;
        return recognizer.initialize(ModelLocator((s_dir->path() / root).wstring(), 1), options);
    }

    // Static because GoogleTest builds a new fixture object for each test, while the generated
    // folders serve the whole suite.
    static TempDir* s_dir;
};

TempDir* TableRecognizerTest::s_dir = nullptr;

// The map points into table.cells, so the table must outlive it and keep its cells unchanged. Two
// cells at one position would leave only the later one, which is why the caller checks the number
// of cells first.
std::map<std::pair<int, int>, const TableCell*> cellsByPosition(const RecognizedTable& table)
{
    std::map<std::pair<int, int>, const TableCell*> cells;
    for (const TableCell& cell : table.cells) {
        cells[{cell.row, cell.col}] = &cell;
    }
    return cells;
}

// The drawn table through both paths, with the real OCR models reading the cells.
TEST_F(TableRecognizerTest, DrawnTableThroughBothPathsWithRealOcr)
{
    CoreOnnxOcrEngine ocr;
    const Status ocrStatus = testing::initializeWithInstalledModels(ocr);
    ASSERT_EQ(ocrStatus.code, 0) << ocrStatus.message;
    const PageImage page = drawnTablePage();
    const std::vector<LayoutRegion> regions{tableRegion(kTableRegion)};

    struct Path {
        const char* root;
        const char* logged;
        double confidence;
    };
    // The log line tells which path produced the table, and the confidence confirms it: 0.82 when
    // the cells come from the detector, 0.7 when they come from the structure model. Everything
    // else expected is the same for all three folders.
    for (const Path& path : {Path{"good", "path=cell_detector cells=11", 0.82},
                             Path{"structure-only", "path=structure cells=11", 0.7},
                             // Without the structure model the cell detector carries tables alone.
                             Path{"no-structure-model", "path=cell_detector cells=11", 0.82}}) {
        CoreOnnxTableRecognizer recognizer;
        const Status init = initialize(recognizer, path.root);
        ASSERT_EQ(init.code, 0) << path.root << ": " << init.message;

        std::vector<RecognizedTable> tables;
        std::ostringstream perfLines;
        // The performance lines go to std::clog, so its buffer is swapped for a local one while
        // the recognizer runs.
        std::streambuf* previous = std::clog.rdbuf(perfLines.rdbuf());
        Status status;
        {
            // The block ends the override before the log is read, so logging is forced on for this
            // one call only.
            ScopedPerfLogOverride perf(true, 0.0);
            status = recognizer.recognize(page, regions, &ocr, &tables);
        }
        // Restored before the first assertion on the result: a failing ASSERT returns at once and
        // would leave std::clog writing to a destroyed stream.
        std::clog.rdbuf(previous);
        ASSERT_EQ(status.code, 0) << path.root << ": " << status.message;
        EXPECT_NE(perfLines.str().find(path.logged), std::string::npos) << perfLines.str();
        EXPECT_NE(perfLines.str().find("tableRegions=1 tables=1"), std::string::npos) << perfLines.str();

        ASSERT_EQ(tables.size(), 1u) << path.root;
        const RecognizedTable& table = tables[0];
        EXPECT_EQ(table.rows, 3) << path.root;
        EXPECT_EQ(table.cols, 4) << path.root;
        EXPECT_DOUBLE_EQ(table.confidence, path.confidence) << path.root;
        EXPECT_EQ(table.rowHeights.size(), 3u) << path.root;
        EXPECT_EQ(table.columnWidths.size(), 4u) << path.root;
        ASSERT_EQ(table.cells.size(), drawnCells().size()) << path.root;
        // Only "Apples" spans two columns; a second such cell would mean a merge that was not
        // drawn.
        EXPECT_EQ(std::count_if(table.cells.begin(), table.cells.end(), [](const TableCell& c) { return c.colSpan == 2; }),
                  1)
            << path.root;

        const auto cells = cellsByPosition(table);
        for (const DrawnCell& drawn : drawnCells()) {
            const auto it = cells.find({drawn.row, drawn.col});
            ASSERT_NE(it, cells.end()) << path.root << " " << drawn.word;
            const TableCell& cell = *it->second;
            EXPECT_EQ(cell.colSpan, drawn.colSpan) << path.root << " " << drawn.word;
            EXPECT_EQ(cell.rowSpan, 1) << path.root << " " << drawn.word;
            EXPECT_EQ(cell.text, drawn.word) << path.root;
            const Box box = cellBox(drawn);
            EXPECT_NEAR(cell.bbox.x, box.x, 2.0) << path.root << " " << drawn.word;
            EXPECT_NEAR(cell.bbox.width, box.width, 2.0) << path.root << " " << drawn.word;
            // The cell's frame is the drawn black rule.
            EXPECT_EQ(cell.borderTop.color, "000000") << path.root << " " << drawn.word;
            EXPECT_EQ(cell.style.fontFamily, "SimSun");
            // A cell whose text was read carries the table's confidence unreduced. Without text it
            // is multiplied by 0.7, as the test without an OCR engine shows.
            EXPECT_DOUBLE_EQ(cell.confidence, path.confidence) << path.root << " " << drawn.word;
            ASSERT_EQ(cell.lines.size(), 1u) << path.root << " " << drawn.word;
            // OCR sees a crop of the cell, so its lines have to be moved back to page coordinates.
            // A line left in crop coordinates would fall outside most of these cells.
            EXPECT_GT(cell.lines[0].x, box.x) << drawn.word;
            EXPECT_LT(cell.lines[0].x + cell.lines[0].width, box.x + box.width) << drawn.word;
        }
    }
}

// After a failed first load the recognizer must report itself not ready and refuse to work,
// whichever part was at fault.
TEST_F(TableRecognizerTest, InitialisationFailures)
{
    struct Case {
        const char* root;
        int code;
        const char* message; // null: the engine's own message
    };
    s_dir->write("corrupt/ONNX/table/slanet-plus.onnx", "not a model");
    s_dir->write("corrupt/ONNX/table/table_structure_dict_ch.txt", dictionaryFile());
    // A code of -1 stands for any failure, since the message then comes from the inference engine.
    // The "missing" folder has neither model, and the structure model is the one reported.
    const Case cases[] = {
        {"missing", 1, "table structure model is unavailable"},
        {"empty-dictionary", 1, "table structure dictionary is empty"},
        {"no-cell-model", 1, "table cell detection model is unavailable"},
        {"corrupt", -1, nullptr},
    };
    for (const Case& c : cases) {
        CoreOnnxTableRecognizer recognizer;
        const Status status = initialize(recognizer, c.root);
        if (c.code >= 0) {
            EXPECT_EQ(status.code, c.code) << c.root;
            EXPECT_EQ(status.message, c.message) << c.root;
        } else {
            EXPECT_NE(status.code, 0) << c.root;
            EXPECT_FALSE(status.message.empty()) << c.root;
        }
        EXPECT_FALSE(recognizer.isReady()) << c.root;
        // Starts with one entry, so the check below shows that a refused call also clears the
        // caller's list.
        std::vector<RecognizedTable> tables(1);
        EXPECT_EQ(recognizer.recognize(drawnTablePage(), {tableRegion(kTableRegion)}, nullptr, &tables).code, 3)
            << c.root;
        EXPECT_TRUE(tables.empty()) << c.root;
    }
}

TEST_F(TableRecognizerTest, FailedReinitialisationKeepsWorkingModels)
{
    // The structure path reads the table; a reload whose dictionary is empty
    // fails and must leave the loaded vocabulary in place.
    CoreOnnxTableRecognizer recognizer;
    // This folder's detector finds no cells, so the table below can only come from the structure
    // model and its dictionary.
    ASSERT_EQ(initialize(recognizer, "structure-only").code, 0);
    const Status reload = initialize(recognizer, "empty-dictionary");
    EXPECT_EQ(reload.message, "table structure dictionary is empty");
    ASSERT_TRUE(recognizer.isReady());
    std::vector<RecognizedTable> tables;
    const Status status = recognizer.recognize(drawnTablePage(), {tableRegion(kTableRegion)}, nullptr, &tables);
    ASSERT_EQ(status.code, 0) << status.message;
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].cells.size(), drawnCells().size());
    // 0.7 is the structure path's confidence: the earlier vocabulary is still the one in use.
    EXPECT_DOUBLE_EQ(tables[0].confidence, 0.7);
}

TEST_F(TableRecognizerTest, CellsArePlacedFromTheCroppedRaster)
{
    // The region starts 50 pixels left of the page, so its raster starts at
    // column 0. The detector answers in raster pixels: its first column edge,
    // 5 pixels into the raster, lies at page column 5, not at -45. A note
    // written left of the rules, in the detector's first cells, keeps the
    // table the detector's: its cells reach past the rules over ink.
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(initialize(recognizer, "good").code, 0);
    PageImage page = drawnTablePage();
    // Paints a black bar over rows 160 to 179 and columns 20 to 59. Offsets and lengths are in
    // bytes, three a pixel.
    for (int y = kTableTop + 40; y < kTableTop + 60; ++y) {
        std::memset(page.ownedPixels.data() + static_cast<std::size_t>(y) * page.stride + 3 * 20, 0, 3 * 40);
    }
    std::vector<RecognizedTable> tables;
    // The right edge stays at -50 + 1355 = 1305, as in kTableRegion; only the left side runs off
    // the page.
    const Status status = recognizer.recognize(page, {tableRegion({-50, 115, 1355, 460})}, nullptr, &tables);
    ASSERT_EQ(status.code, 0) << status.message;
    ASSERT_EQ(tables.size(), 1u);
    // The leftmost cell is searched for, so the check does not depend on the order of the cells.
    double left = tables[0].cells.at(0).bbox.x;
    for (const TableCell& cell : tables[0].cells) {
        left = std::min(left, cell.bbox.x);
    }
    EXPECT_DOUBLE_EQ(left, 5.0);
}

// Walks one recognizer through the checks of a call: null output first, then readiness, then the
// page itself, and last the regions.
TEST_F(TableRecognizerTest, CallChecksAndEmptyPages)
{
    CoreOnnxTableRecognizer recognizer;
    EXPECT_STREQ(recognizer.name(), "doc-convert-core-onnx-table");
    const PageImage page = drawnTablePage();
    // The null list is reported before readiness.
    Status status = recognizer.recognize(page, {}, nullptr, nullptr);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "table output is null");
    // Two old entries, to see that the list is emptied even when the call is refused.
    std::vector<RecognizedTable> tables(2);
    status = recognizer.recognize(page, {}, nullptr, &tables);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(status.message, "table recognizer is not initialized");
    EXPECT_TRUE(tables.empty());

    ASSERT_EQ(initialize(recognizer, "good").code, 0);
    ASSERT_TRUE(recognizer.isReady());
    PageImage noDpi = page;
    // One resolution of zero is enough to reject the page; its pixels and size are still good.
    noDpi.dpiX = 0.0;
    status = recognizer.recognize(noDpi, {tableRegion(kTableRegion)}, nullptr, &tables);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "invalid page image");

    // No table region, a zero-sized one and one wholly outside the page: no table, no failure.
    LayoutRegion text = tableRegion(kTableRegion);
    text.type = "text";
    std::ostringstream perfLines;
    std::streambuf* previous = std::clog.rdbuf(perfLines.rdbuf());
    {
        ScopedPerfLogOverride perf(true, 0.0);
        // The first region has the right box but another label, the second the right label but no
        // width. Neither is counted, hence tableRegions=0 in the log.
        status = recognizer.recognize(page, {text, tableRegion({10, 10, 0, 50})}, nullptr, &tables);
    }
    std::clog.rdbuf(previous);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(tables.empty());
    EXPECT_NE(perfLines.str().find("tableRegions=0 tables=0"), std::string::npos) << perfLines.str();

    // This region has a real size but starts at x = 2000 on a page 1400 wide, so nothing is left
    // to crop.
    status = recognizer.recognize(page, {tableRegion({2000, 10, 300, 200})}, nullptr, &tables);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(tables.empty());
}

// All three folders load without complaint; the trouble shows only when a table is read. The list
// must then be empty, with no half-built table in it.
TEST_F(TableRecognizerTest, UnusableModelOutputs)
{
    struct Case {
        const char* root;
        const char* message; // null: the engine's own failure
    };
    // The last two folders use a detector that finds no cells, so the structure model's failure
    // cannot be covered by the detector's table.
    for (const Case& c : {Case{"bad-cells", "table cell detection model produced invalid outputs"},
                          Case{"bad-structure", "table structure model produced invalid outputs"},
                          Case{"structure-fails", nullptr}}) {
        CoreOnnxTableRecognizer recognizer;
        ASSERT_EQ(initialize(recognizer, c.root).code, 0) << c.root;
        std::vector<RecognizedTable> tables;
        const Status status = recognizer.recognize(drawnTablePage(), {tableRegion(kTableRegion)}, nullptr, &tables);
        if (c.message != nullptr) {
            EXPECT_EQ(status.code, 4) << c.root;
            EXPECT_EQ(status.message, c.message) << c.root;
        } else {
            EXPECT_NE(status.code, 0) << c.root;
            EXPECT_FALSE(status.message.empty()) << c.root;
        }
        EXPECT_TRUE(tables.empty()) << c.root;
    }
}

TEST_F(TableRecognizerTest, FailureOnALaterRegionKeepsEarlierTables)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(initialize(recognizer, "guarded").code, 0);
    // The second region's raster has another size, on which the detector fails.
    const std::vector<LayoutRegion> regions{tableRegion(kTableRegion), tableRegion({100, 600, 400, 80})};
    std::vector<RecognizedTable> tables;
    const Status status = recognizer.recognize(drawnTablePage(), regions, nullptr, &tables);
    EXPECT_NE(status.code, 0);
    EXPECT_FALSE(status.message.empty());
    // The status is a failure, yet the table finished before it is kept: a caller has to look at
    // both.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].cells.size(), drawnCells().size());
    // Without an OCR engine the cells keep no text.
    EXPECT_TRUE(tables[0].cells[0].text.empty());
    // 0.7 for a cell without text times the detector path's 0.82, which is 0.574.
    EXPECT_DOUBLE_EQ(tables[0].cells[0].confidence, 0.7 * 0.82);
}

TEST_F(TableRecognizerTest, OcrFailureEndsRecognition)
{
    CoreOnnxTableRecognizer recognizer;
    ASSERT_EQ(initialize(recognizer, "good").code, 0);
    FakeOcrEngine ocr;
    // The fifth call falls inside the only table, which has 11 cells. The cells already read are
    // dropped with it, unlike a whole table finished before a failure.
    ocr.failOnCall = 5;
    std::vector<RecognizedTable> tables;
    const Status status = recognizer.recognize(drawnTablePage(), {tableRegion(kTableRegion)}, &ocr, &tables);
    EXPECT_EQ(status.code, 4);
    EXPECT_EQ(status.message, "fake OCR failure");
    EXPECT_TRUE(tables.empty());
}

// Regions that mark the same table are reduced to one, and the rest come back in reading order.
// The confidences in each case show which regions were kept and in what order.
TEST(TableRegionSelectionTest, DuplicatesAndOrder)
{
    struct Case {
        const char* name;
        std::vector<LayoutRegion> regions;
        std::vector<double> keptConfidences; // in the order kept
    };
    // 90 % of the smaller box overlaps; the second is 10 % larger in area.
    const Box base{100, 100, 400, 200};
    const Box larger{100, 100, 400, 220};
    const Box same{102, 101, 400, 200};
    // The areas are 80000 and 88000. The larger box wins with 0.5 against 0.9 but not with 0.4.
    // The box moved by 2 and 1 pixels counts as the same table, so confidence decides. The one
    // moved by 20 still overlaps by 380 * 200 / 80000 = 95 %, yet its centre is too far off and
    // both stay. For the order, tops 103 and 100 count as level and x decides, while 105 and 100
    // do not.
    const std::vector<Case> cases = {
        {"larger and confident enough wins", {tableRegion(base, 0.9), tableRegion(larger, 0.5)}, {0.5}},
        {"larger but unsure loses", {tableRegion(base, 0.9), tableRegion(larger, 0.4)}, {0.9}},
        {"kept larger one stays", {tableRegion(larger, 0.5), tableRegion(base, 0.9)}, {0.5}},
        {"similar areas: more confident wins", {tableRegion(base, 0.6), tableRegion(same, 0.7)}, {0.7}},
        {"similar areas and equal confidence: first stays", {tableRegion(base, 0.6), tableRegion(same, 0.6)}, {0.6}},
        {"shifted centres are two tables", {tableRegion(base, 0.6), tableRegion({120, 100, 400, 200}, 0.7)}, {0.6, 0.7}},
        {"other labels and empty boxes", {tableRegion({0, 0, 0, 10}), tableRegion({0, 0, 10, -1})}, {}},
        {"tops within 4 pixels by x", {tableRegion({600, 103, 50, 50}, 0.1), tableRegion({10, 100, 50, 50}, 0.2)}, {0.2, 0.1}},
        {"tops 5 apart by y", {tableRegion({10, 105, 50, 50}, 0.1), tableRegion({600, 100, 50, 50}, 0.2)}, {0.2, 0.1}},
    };
    for (const Case& c : cases) {
        std::vector<double> kept;
        for (const LayoutRegion& region : selectTableRegions(c.regions)) {
            kept.push_back(region.confidence);
        }
        EXPECT_EQ(kept, c.keptConfidences) << c.name;
    }
    LayoutRegion figure = tableRegion(base);
    // The label is matched with its case, so "Table" is not a table region.
    figure.type = "Table";
    EXPECT_TRUE(selectTableRegions({figure}).empty());

    // Tops 3 apart rank by x, 6 apart by y: a before b before c before a.
    // Every region of such cycles is kept, in some order.
    std::vector<LayoutRegion> cycles;
    for (int i = 0; i < 60; ++i) {
        const int k = i % 3;
        // For i = 0, 1, 2 the tops are 100, 97 and 94 and x is 0, 1100 and 2200. Neighbours differ
        // by 3 and go by x, but the first and third differ by 6 and go by y, which closes the
        // cycle. The boxes are 50 wide and at least 800 apart, so none is a duplicate of another.
        cycles.push_back(tableRegion({100.0 * k + 1000.0 * i, 100.0 - 3.0 * k, 50, 50}, 0.01 * i));
    }
    const std::vector<LayoutRegion> ordered = selectTableRegions(cycles);
    // Such a rule is no strict weak ordering, and std::sort given one has undefined behaviour. The
    // test therefore asks only that no region is lost or doubled.
    ASSERT_EQ(ordered.size(), cycles.size());
    for (const LayoutRegion& region : cycles) {
        // The confidences 0.01 * i all differ, so each one identifies its region and must appear
        // exactly once.
        EXPECT_EQ(std::count_if(ordered.begin(), ordered.end(),
                                [&](const LayoutRegion& r) { return r.confidence == region.confidence; }),
                  1);
    }
}

} // namespace
} // namespace doc::convert
