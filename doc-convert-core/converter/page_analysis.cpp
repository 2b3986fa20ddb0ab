#include "doc-convert-core/converter/page_analysis.h"

#include "doc-convert-core/converter/columned_lines.h"
#include "doc-convert-core/converter/ink_bands.h"
#include "doc-convert-core/converter/ocr_stage.h"
#include "doc-convert-core/converter/page_evidence.h"
#include "doc-convert-core/converter/page_paragraphs.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/rows_under_tables.h"
#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/ocr/seal_edge_reading.h"
#include "doc-convert-core/converter/table_box_fit.h"
#include "doc-convert-core/converter/table_box_edges.h"
#include "doc-convert-core/converter/uncovered_text.h"
#include "doc-convert-core/converter/visual_objects.h"
#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/layout/layout_detector.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/ocr/light_text_fills.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_cell_text.h"
#include "doc-convert-core/table/table_grid_builder.h"
#include "doc-convert-core/table/table_recognizer.h"
#include "doc-convert-core/table/table_region_raster.h"
#include "doc-convert-core/table/turned_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace doc::convert {

namespace {

constexpr double kA4ShortPt = 595.28;
constexpr double kA4LongPt = 841.89;

bool isTableLabel(const std::string& type)
{
    return type == "table" || type == "table_caption" || type == "table_body" || type == "table_cell";
}

// Which kept table, if any, is the same table found twice.
bool isDuplicateTable(const RecognizedTable& kept, const RecognizedTable& table)
{
    const Box& k = kept.bbox;
    const Box& t = table.bbox;
    const double smaller = std::min(areaOf(k), areaOf(t));
    if (smaller <= 0.0) {
        return false;
    }
    const double w = std::min(k.x + k.width, t.x + t.width) - std::max(k.x, t.x);
    const double h = std::min(k.y + k.height, t.y + t.height) - std::max(k.y, t.y);
    const double overlap = w > 0.0 && h > 0.0 ? w * h : 0.0;
    return overlap / smaller >= 0.82 &&
           std::abs((k.x + k.width / 2.0) - (t.x + t.width / 2.0)) <= 0.04 * std::max(k.width, t.width) &&
           std::abs((k.y + k.height / 2.0) - (t.y + t.height / 2.0)) <= 0.12 * std::max(k.height, t.height);
}

// Of two finds of one table: the clearly larger one unless much weaker,
// else the one with more cells, else the more confident one.
bool replacesDuplicate(const RecognizedTable& kept, const RecognizedTable& table)
{
    const double keptArea = areaOf(kept.bbox);
    const double area = areaOf(table.bbox);
    if (area > 1.04 * keptArea && table.confidence >= 0.55 * kept.confidence) {
        return true;
    }
    if (keptArea > 1.04 * area && kept.confidence >= 0.55 * table.confidence) {
        return false;
    }
    if (table.cells.size() != kept.cells.size()) {
        return table.cells.size() > kept.cells.size();
    }
    return table.confidence > kept.confidence;
}

// Moves each side of every table box the layout found out by the caller's
// margins (none by default).
void moveTableBoxSides(const AnalyzeOptions::BoxMargins& m, std::vector<LayoutRegion>& regions)
{
    if (m.left == 0.0 && m.top == 0.0 && m.right == 0.0 && m.bottom == 0.0) {
        return;
    }
    for (LayoutRegion& region : regions) {
        if (region.type == "table") {
            const Box& b = region.bbox;
            region.bbox = {b.x - m.left, b.y - m.top, b.width + m.left + m.right, b.height + m.top + m.bottom};
        }
    }
}

// A seal region holding no ring or frame of a stamp is coloured print the
// layout took for one (an invoice's red title and labels): it goes, so that
// its words are read as the page's text and not cut out as a picture.
void dropSealsWithoutOutline(const PageImage& page, std::vector<LayoutRegion>& regions, PageSealRings& seals)
{
    if (std::none_of(regions.begin(), regions.end(), [](const LayoutRegion& r) { return r.type == "seal"; })) {
        return;
    }
    // Grey rings are looked for only when a red one leaves a region without.
    std::vector<SealRing> rings = seals.red();
    if (!seals.readable()) {
        return;
    }
    bool greyLookedFor = false;
    std::erase_if(regions, [&](const LayoutRegion& r) {
        if (r.type != "seal" || holdsSealOutline(page, r.bbox, rings)) {
            return false;
        }
        if (!greyLookedFor) {
            greyLookedFor = true;
            const std::vector<SealRing>& grey = seals.dark();
            rings.insert(rings.end(), grey.begin(), grey.end());
        }
        return !holdsSealOutline(page, r.bbox, rings);
    });
}

// A weak picture region over nothing but lines of letters is large type the
// detector took for a picture: read as text, or its words would be lost.
void readTextTakenForPictures(const PageImage& page, std::vector<LayoutRegion>& regions)
{
    constexpr double kWeakPicture = 0.5;
    for (LayoutRegion& region : regions) {
        if (isPictureLabel(region.type) && region.confidence < kWeakPicture && holdsOnlyLinesOfText(page, region.bbox)) {
            region.type = "text";
            region.textRole = textRoleForLayoutLabel(region.type);
        }
    }
}

// Text the layout left outside every region (a missed line or block), as
// blocks of their own; a line a text region (marked in isText) cut short is
// taken into that region in place. The OCR reads only regions, and an
// export must not drop words. `sourceDpi` is the resolution the page came
// with, before it was made out to be A4.
std::vector<LayoutRegion> findUncoveredText(const PageImage& page, double sourceDpi, const PageAnalysis& analysis,
                                            std::vector<LayoutRegion>& regions, const std::vector<bool>& isText,
                                            PageSealRings& seals)
{
    PerfStage stage("analysis.uncovered_text");
    std::vector<Box> covered;
    std::vector<Box> text;
    covered.reserve(regions.size() + analysis.tables.size() + analysis.visualObjects.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const LayoutRegion& region = regions[i];
        // A table region stands for the tables read in it (their cells are
        // covered below), which leave out a caption the region took in; one
        // no table was read in (the layout's "table" over an invoice's
        // title) covers nothing, and its words are the page's. What a seal is
        // stamped over is the page's text (the name signed under it, a label
        // its ring comes close to); the seal's own ink is told from it where
        // the lines are read.
        if (isText[i]) {
            text.push_back(region.bbox);
        } else if (region.type != "table" && region.type != "seal") {
            covered.push_back(region.bbox);
        }
    }
    std::vector<Box> cells;
    for (const RecognizedTable& table : analysis.tables) {
        if (table.turn == 0.0) {
            covered.push_back(cellsBox(table));
        }
        for (const TableCell& cell : table.cells) {
            cells.push_back(cell.bbox);
            if (table.turn != 0.0) {
                // Of a turned cell's straight box, the band its ink fills
                // the whole width of: the wedges over and under it hold the
                // next row's ink, or the line beside the table.
                const double drift = std::min(cell.bbox.height / 2.0, cell.bbox.width * std::fabs(std::sin(table.turn)));
                covered.push_back({cell.bbox.x, cell.bbox.y + drift / 2.0, cell.bbox.width, cell.bbox.height - drift});
            }
            // What a cell's lines read is read, where they run past its box:
            // the last figures of a turned table's right column, read whole
            // in their cells, came out a second time as lines of one digit.
            for (const OcrLine& line : cell.lines) {
                covered.push_back({line.x, line.y, line.width, line.height});
            }
        }
    }
    for (const VisualObject& object : analysis.visualObjects) {
        if (object.kind != VisualSeal) {
            covered.push_back(object.bbox);
        }
    }
    std::vector<LayoutRegion> extra = findUncoveredTextRegions(page, text, covered, cells, sourceDpi, &seals);
    // Light letters on a dark fill (a notice printed white on a coloured
    // bar) are a blot to the search for ink: a fill no region holds is a
    // text region of its own.
    for (const cv::Rect& fill : darkFillsWithLightText(pageGreyImage(page), std::min(page.dpiX, page.dpiY))) {
        const Box box{static_cast<double>(fill.x), static_cast<double>(fill.y), static_cast<double>(fill.width),
                      static_cast<double>(fill.height)};
        const auto holds = [&](const Box& other) { return 2.0 * intersectionArea(box, other) > box.width * box.height; };
        if (std::none_of(covered.begin(), covered.end(), holds) && std::none_of(text.begin(), text.end(), holds) &&
            std::none_of(extra.begin(), extra.end(), [&](const LayoutRegion& found) { return holds(found.bbox); })) {
            LayoutRegion region;
            region.type = "text";
            region.textRole = textRoleForLayoutLabel(region.type);
            region.bbox = box;
            extra.push_back(region);
        }
    }
    auto grown = text.begin();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (isText[i]) {
            regions[i].bbox = *grown++;
        }
    }
    stage.setDetail("regions=" + std::to_string(extra.size()));
    return extra;
}

// The table of lines set in columns, its grid from the lines and the paper
// between its columns, its cells read as any table's; none when the ink
// gives under two rows or columns, or when it gives no more columns than
// `fewerColumns` or another number of rows than `sameRows` (when above 0).
Status buildColumnedTable(const PageImage& page, IOcrEngine* ocr, const ColumnedLines& found,
                          std::optional<RecognizedTable>& table, int sameRows = 0, int fewerColumns = 0)
{
    constexpr double kColumnedTableConfidence = 0.7;
    PerfStage stage("analysis.columned_lines_table");
    table.reset();
    std::vector<Box> cells = columnedLinesCells(page, found);
    TableBuildResult built;
    // Paper a photograph's blur left round a figure's point passed for a
    // gutter: the columns either side of it are one, read again as one.
    for (bool joined = false;; joined = true) {
        Box box = found.box;
        SnappedCellGrid grid = snapCellBoxesToGrid(cells, box);
        if (grid.rows < 2 || grid.cols < 2 || grid.candidates.empty() ||
            (sameRows > 0 && grid.rows != sameRows) || grid.cols <= fewerColumns) {
            return {};
        }
        built = buildRecognizedTable(page, box, grid.candidates, grid.rows, grid.cols, kColumnedTableConfidence,
                                     ocr, std::move(grid.rowHeights), std::move(grid.columnWidths));
        if (!built.status.ok()) {
            return built.status;
        }
        const std::vector<double> splits = joined ? std::vector<double>{} : edgesSplittingFigures(built.table);
        if (splits.empty()) {
            break;
        }
        cells = joinedAtEdges(std::move(cells), splits);
    }
    stage.setDetail("rows=" + std::to_string(built.table.rows) + " cols=" + std::to_string(built.table.cols));
    if (!built.table.cells.empty()) {
        table = std::move(built.table);
    }
    return {};
}

// Unruled tables set in columns (a receipt's items, names left and amounts
// right): a table read with fewer columns than the paper between its
// figures parts (the cell detector runs a narrow slip's close figures
// together) is read again by that paper, and where the layout found no
// table (or its box stopped short of the items) the read lines outside the
// tables are looked at for one.
Status readTablesOfColumnedLines(const PageImage& page, IOcrEngine* ocr, const std::vector<OcrLine>& lines,
                                 PageAnalysis& analysis)
{
    std::optional<RecognizedTable> columned;
    for (RecognizedTable& table : analysis.tables) {
        std::vector<OcrLine> cellLines;
        for (const TableCell& cell : table.cells) {
            cellLines.insert(cellLines.end(), cell.lines.begin(), cell.lines.end());
        }
        const std::vector<ColumnedLines> found = table.turn == 0.0 ? tablesOfColumnedLines(cellLines)
                                                                   : std::vector<ColumnedLines>{};
        if (found.size() != 1) {
            continue;
        }
        if (const Status status = buildColumnedTable(page, ocr, found.front(), columned, table.rows, table.cols);
            !status.ok()) {
            return status;
        }
        if (columned && columned->rows == table.rows && columned->cols > table.cols && !splitsAFigure(*columned)) {
            table = std::move(*columned);
        }
    }
    std::vector<OcrLine> outside;
    for (const OcrLine& line : lines) {
        if (!tablesHold(analysis.tables, line.x + line.width / 2.0, line.y + line.height / 2.0)) {
            outside.push_back(line);
        }
    }
    // The tables of columned lines among `from`, read on `read` and each put
    // back onto the page by `putBack`.
    const auto readIn = [&](const PageImage& read, const std::vector<OcrLine>& from, const auto& putBack,
                            std::vector<RecognizedTable>& tables) -> Status {
        for (const ColumnedLines& found : tablesOfColumnedLines(from)) {
            if (const Status status = buildColumnedTable(read, ocr, found, columned); !status.ok()) {
                return status;
            }
            if (columned) {
                putBack(*columned);
                tables.push_back(std::move(*columned));
            }
        }
        return {};
    };
    std::vector<RecognizedTable> tables;
    if (const Status status = readIn(page, outside, [](RecognizedTable&) {}, tables); !status.ok()) {
        return status;
    }
    // A page scanned turned a degree or two: its printed rows rise across
    // the page by more than a line, and the lines of one row fall into two
    // or mix with the next row's. Where amounts end three lines or more and
    // the ink stands so turned, the lines are read again on the page
    // straightened, as a turned table's region is; that reading stands where
    // its tables hold more rows.
    const auto endsInAmount = [](const OcrLine& line) {
        const std::size_t space = line.text.find_last_of(' ');
        return isFigure(space == std::string::npos ? line.text : line.text.substr(space + 1));
    };
    if (!outside.empty() && std::count_if(outside.begin(), outside.end(), endsInAmount) >= 3) {
        Box span = lineBox(outside.front());
        for (const OcrLine& line : outside) {
            uniteBox(span, lineBox(line));
        }
        const std::optional<TurnedRows> rows = turnOfRows(cropTableRegion(page, span).rgb);
        if (rows && readStraightened(*rows, span.width, false)) {
            const cv::Point2d centre(span.x + span.width / 2.0, span.y + span.height / 2.0);
            std::vector<OcrLine> straightLines = outside;
            for (OcrLine& line : straightLines) {
                turnLineAbout(line, centre, -rows->turn);
            }
            std::vector<RecognizedTable> straightened;
            const auto turnBack = [&](RecognizedTable& table) { turnTableBack(table, centre, rows->turn); };
            if (const Status status =
                    readIn(straightenedPage(page, centre, rows->turn), straightLines, turnBack, straightened);
                !status.ok()) {
                return status;
            }
            const auto rowsOf = [](const std::vector<RecognizedTable>& read) {
                int held = 0;
                for (const RecognizedTable& table : read) {
                    held += table.rows;
                }
                return held;
            };
            if (rowsOf(straightened) > rowsOf(tables)) {
                tables = std::move(straightened);
            }
        }
    }
    for (RecognizedTable& table : tables) {
        // The tables stay in reading order, top to bottom.
        const auto after = std::find_if(analysis.tables.begin(), analysis.tables.end(),
                                        [&](const RecognizedTable& t) { return t.bbox.y > table.bbox.y; });
        analysis.tables.insert(after, std::move(table));
    }
    return {};
}

// A table whose every cell with text is far lower than the lines read in it
// (rows of 9 and 16 pixels under lines of 20 to 29) is no table: the layout
// took a title and the labels beside it for one, and its cells cut the
// labels that the page's own reading has whole.
constexpr double kOverflowingLine = 1.5; // of its cell's height

bool holdsNoRowOfText(const RecognizedTable& table)
{
    bool anyText = false;
    for (const TableCell& cell : table.cells) {
        if (cell.lines.empty()) {
            continue;
        }
        anyText = true;
        const auto fits = [&](const OcrLine& line) { return line.height <= kOverflowingLine * cell.bbox.height; };
        if (std::any_of(cell.lines.begin(), cell.lines.end(), fits)) {
            return false;
        }
    }
    return anyText;
}

} // namespace

void removeDuplicateTables(std::vector<RecognizedTable>& tables)
{
    if (tables.size() < 2) {
        return;
    }
    std::vector<RecognizedTable> kept;
    for (RecognizedTable& table : tables) {
        auto duplicate = std::find_if(kept.begin(), kept.end(),
                                      [&](const RecognizedTable& k) { return isDuplicateTable(k, table); });
        if (duplicate == kept.end()) {
            kept.push_back(std::move(table));
        } else if (replacesDuplicate(*duplicate, table)) {
            *duplicate = std::move(table);
        }
    }
    tables = std::move(kept);
}

void resolveA4Page(PageImage& page)
{
    const bool portrait = page.width <= page.height;
    page.widthPt = portrait ? kA4ShortPt : kA4LongPt;
    page.heightPt = portrait ? kA4LongPt : kA4ShortPt;
    page.dpiX = page.width * 72.0 / page.widthPt;
    page.dpiY = page.height * 72.0 / page.heightPt;
}

Status analyzeOnePage(const PageImage& input, const PageEngines& engines, const AnalyzeOptions& options,
                      PageAnalysis* output)
{
    if (output == nullptr) {
        return {1, "page output is null"};
    }
    if (!isUsableForConversion(input) || !hasPixelData(input)) {
        return {1, "invalid page image"};
    }
    if (options.cancelled()) {
        return Status::cancelled();
    }
    Status status;
    PageAnalysis analysis = runPagePipeline(input, engines, options, &status);
    if (!status.ok()) {
        return status;
    }
    if (options.cancelled()) {
        return Status::cancelled();
    }
    *output = std::move(analysis);
    return {};
}

PageAnalysis runPagePipeline(const PageImage& input, const PageEngines& engines, const AnalyzeOptions& options,
                             Status* status)
{
    PerfStage pipeline("analysis.page_pipeline", "page=" + std::to_string(input.pageIndex));
    Status ignored;
    Status& result = status != nullptr ? *status : ignored;
    auto stopIfCancelled = [&]() {
        if (options.cancelled()) {
            result = Status::cancelled();
            return true;
        }
        return false;
    };

    PageImage page = input;
    {
        PerfStage stage("analysis.resolve_a4_page");
        resolveA4Page(page);
    }
    // What the page came at: the A4 sheet it is made out to be can
    // understate it (a till slip), and lengths on paper are measured at it.
    const double sourceDpi = std::max(input.dpiX, input.dpiY);

    PageAnalysis analysis;
    analysis.pageIndex = page.pageIndex;
    analysis.width = page.width;
    analysis.height = page.height;
    analysis.widthPt = page.widthPt;
    analysis.heightPt = page.heightPt;
    analysis.dpiX = page.dpiX;
    analysis.dpiY = page.dpiY;
    std::vector<LayoutRegion> regions;
    PageSealRings seals(page);
    const bool layoutRuns = options.enableLayout && engines.layout != nullptr && engines.layout->isReady();
    if (layoutRuns) {
        if (stopIfCancelled()) {
            return analysis;
        }
        Status detected;
        {
            PerfStage stage("analysis.layout_detect");
            detected = engines.layout->detect(page, &regions);
            stage.setDetail("regions=" + std::to_string(regions.size()));
        }
        if (stopIfCancelled()) {
            return analysis;
        }
        if (!detected.ok()) {
            result = detected;
            return analysis;
        }
        std::sort(regions.begin(), regions.end(), regionReadingOrderLess);
        moveTableBoxSides(options.tableBoxMargins, regions);
        readTextTakenForPictures(page, regions);
        dropSealsWithoutOutline(page, regions, seals);
        if (options.enableTables) {
            PerfStage stage("analysis.ruled_tables");
            const std::vector<Box> frames = takeInRuledTables(page, regions, sourceDpi);
            partTablesBesideEachOther(regions, frames);
            takeInColumnsBesideTables(page, regions, frames, sourceDpi);
            widenTablesOverCutInk(page, regions, frames, sourceDpi);
            keepTablesOffCutLines(page, regions, sourceDpi);
            fitUnruledTablesToTheirRows(page, regions, frames);
            joinTablesSharingRows(page, regions, sourceDpi);
        }
    }

    const bool tableRegions = !options.enableLayout || regions.empty() ||
                              std::any_of(regions.begin(), regions.end(),
                                          [](const LayoutRegion& r) { return isTableLabel(r.type); });
    if (options.enableTables && engines.table != nullptr && engines.table->isReady() && tableRegions) {
        if (stopIfCancelled()) {
            return analysis;
        }
        Status recognised;
        {
            PerfStage stage("analysis.table_recognize", "regions=" + std::to_string(regions.size()));
            recognised = engines.table->recognize(page, regions, options.enableOcr ? engines.ocr : nullptr,
                                                  &analysis.tables);
            stage.setDetail("tables=" + std::to_string(analysis.tables.size()));
        }
        if (stopIfCancelled()) {
            return analysis;
        }
        if (!recognised.ok()) {
            result = recognised;
            return analysis;
        }
        removeDuplicateTables(analysis.tables);
        std::erase_if(analysis.tables, holdsNoRowOfText);
    }

    if (options.enableOcr && engines.ocr != nullptr && engines.ocr->isReady()) {
        readFormulasOfChineseAsText(page, *engines.ocr, regions);
    }
    extractVisualObjects(page, regions, options, analysis);
    cleanTableCellsUnderVisuals(page, analysis);

    // The text regions the OCR stage reads, in reading order; margin strips
    // are pictures, not text.
    std::vector<bool> isText(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        isText[i] = isTextLabel(regions[i].type) && !isPeripheralAsideText(regions[i], page, regions);
    }
    trimRegionsAtGutters(page, regions, isText);
    const bool reads = options.enableOcr && engines.ocr != nullptr && engines.ocr->isReady();
    const std::vector<LayoutRegion> uncovered =
        layoutRuns && reads ? findUncoveredText(page, sourceDpi, analysis, regions, isText, seals)
                            : std::vector<LayoutRegion>{};
    std::vector<LayoutRegion> textRegions;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (isText[i]) {
            textRegions.push_back(regions[i]);
        }
    }
    for (const LayoutRegion& region : uncovered) {
        insertInReadingOrder(textRegions, region);
        regions.push_back(region);
    }

    const bool evidence = options.writeDiagnostics && !options.diagnosticsDirectory.empty();
    std::vector<OcrLine> lines;
    std::vector<OcrCandidate> candidates;
    std::vector<InkBandEvidence> inkBands;
    if (reads) {
        if (stopIfCancelled()) {
            return analysis;
        }
        Status read;
        {
            PerfStage stage("analysis.ocr_recognize", "regions=" + std::to_string(regions.size()));
            // Without a layout that ran, the whole page is read: a missing
            // layout model must not leave a page without text.
            const std::optional<PageImage> unsealed = layoutRuns ? withoutSealInk(page, seals) : std::nullopt;
            read = unsealed ? recognizeTextRegions(*unsealed, textRegions, false, *engines.ocr, lines,
                                                   evidence ? &candidates : nullptr, &page, seals.red())
                            : recognizeTextRegions(page, textRegions, !layoutRuns, *engines.ocr, lines,
                                                   evidence ? &candidates : nullptr);
            if (read.ok()) {
                dropDarkSealText(page, lines, &seals);
                // The crops were read without their seals' rings, which
                // the page's own search found.
                mendSealLabels(lines, [&]() -> const std::vector<SealRing>& { return seals.any(); });
            }
            if (read.ok() && evidence) {
                inkBands = measureInkBandCoverage(page, textRegions, lines);
            }
            stage.setDetail("lines=" + std::to_string(lines.size()));
        }
        if (stopIfCancelled()) {
            return analysis;
        }
        if (!read.ok()) {
            result = read;
            return analysis;
        }
        if (options.enableTables && engines.table != nullptr && engines.table->isReady()) {
            const Status columned = readTablesOfColumnedLines(page, engines.ocr, lines, analysis);
            if (!columned.ok()) {
                result = columned;
                return analysis;
            }
            takeInRowsUnderTables(analysis.tables, lines);
        }
    }

    std::vector<Paragraph> lineParagraphs = convertOcrLinesToParagraphs(page, regions, lines, analysis.tables, options.measureInkColors);
    markDetachedBottomFooters(lineParagraphs, page);
    ParagraphSideLists lists;
    reconstructPageParagraphs(std::move(lineParagraphs), page, textRegions, options.extractVisuals, analysis, lists,
                              seals.red());
    // A table stands where its cells do: the lines its region took in over
    // or under them (a slip's date over its items) are the page's text, and
    // come before or after it in reading order.
    for (RecognizedTable& table : analysis.tables) {
        if (table.turn == 0.0) {
            table.bbox = cellsBox(table);
        }
    }

    if (evidence) {
        writePageEvidence(options, {&page, &regions, &lines, &candidates, &lists.lineParagraphsBeforeCleanup,
                                    &analysis.paragraphs, &inkBands, &lists.suppressedNestedOcrNoise,
                                    &lists.promotedPeripheralArtifacts});
    }
    // The page is no longer needed here: the kept image takes it over. It
    // keeps the size the source gave it: a dual-layer page is that page,
    // not an A4 sheet its picture is stretched over. Only the points and
    // resolution change in the A4 copy, never the pixels or line boxes.
    if (options.keepPageImage) {
        analysis.hasFullPageReferenceImage = true;
        page.widthPt = input.widthPt;
        page.heightPt = input.heightPt;
        page.dpiX = input.dpiX;
        page.dpiY = input.dpiY;
        analysis.fullPageReferenceImage = std::move(page);
    }
    return analysis;
}

} // namespace doc::convert
