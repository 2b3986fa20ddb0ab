#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/planning/layout_plan.h"
#include "doc-convert-core/planning/table_layout_plan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace doc::convert {

struct PageFeatureOptions {
    // The planners measure with the ink mask; the layout feature report does not.
    bool useInkEvidence = false;
    // General planning reads a two-column page column by column and lays
    // each paragraph out against its column; the Word candidate takes both
    // from its sections instead.
    bool columnOrder = false;
};

// A paragraph or table in reading order with the vertical gaps around it.
struct FlowBlockFeatures {
    int32_t kind = FlowBlockParagraph;
    std::size_t index = 0;
    Box bbox;
    double rawGapBeforePx = 0.0;
    double rawGapAfterPx = 0.0;
    int32_t estimatedBlankLinesBefore = 0;
    int32_t estimatedBlankLinesAfter = 0;
};

// What the source shows of one paragraph.
struct ParagraphFeatures {
    std::size_t paragraphIndex = 0;
    Box textBox;
    double medianLineHeightPx = 0.0;
    double medianInkHeightPx = 0.0;
    double rawFontEvidencePt = 0.0;
    double fontEvidenceConfidence = 0.0;
    double sourceHeightFontPt = 0.0;
    double sourceWidthFontPt = 0.0;
    double sourceMinWidthFontPt = 0.0;
    double sourceMaxWidthFontPt = 0.0;
    double longestSourceLineWidthPx = 0.0;
    int32_t sourceWidthEvidenceCount = 0;
    double sourceLineSpacingPx = 0.0;
    double sourceWordLineBoxPx = 0.0;
    double medianLineTopStepPx = 0.0;
    int32_t lineSpacingEvidenceCount = 0;
    double lineSpacingEvidenceConfidence = 0.0;
    double inferredLineSpacingPx = 0.0;
    double inferredLineSpacingMultiple = 0.0;
    double rawGapBeforePx = 0.0;
    double rawGapAfterPx = 0.0;
    int32_t estimatedBlankLinesBefore = 0;
    int32_t estimatedBlankLinesAfter = 0;
    double inferredFontSizePt = 0.0;
    double firstLineLeftPx = 0.0;
    double continuationLineLeftPx = 0.0;
    double inferredLeftIndentPx = 0.0;
    double inferredFirstLineIndentPx = 0.0;
    double inferredHangingIndentPx = 0.0;
    int32_t alignmentHint = AlignLeft;
    double alignmentConfidence = 0.0;
};

struct TableCellFeatures {
    int32_t row = 0;
    int32_t col = 0;
    Box cellBox;
    Box textBox;
    double medianLineHeightPx = 0.0;
    double medianLineTopStepPx = 0.0;
    int32_t lineSpacingEvidenceCount = 0;
    double lineSpacingEvidenceConfidence = 0.0;
    double textHeightRatio = 0.0;
    double topGapPx = 0.0;
    double bottomGapPx = 0.0;
    int32_t verticalAlignmentHint = AlignTop;
    double verticalAlignmentConfidence = 0.0;
};

struct TableFeatures {
    std::size_t tableIndex = 0;
    Box bbox;
    std::vector<double> columnWidthsPx;
    std::vector<double> rowHeightsPx;
    std::vector<TableCellFeatures> cells;

    // The first cell entry with this row and column, or null.
    const TableCellFeatures* findCell(int32_t row, int32_t col) const;
};

// The measurements of one page that layout planning works from.
struct PageLayoutFeatures {
    Box mainContentBoxPx;
    Box flowContentBoxPx;
    MarginsPx pageMarginsPx;
    double typicalLineHeightPx = 0.0;
    double typicalInkHeightPx = 0.0;
    double rawMainBodyFontPt = 10.5;
    double mainBodyFontPt = 10.5;
    int32_t bodyFontEvidenceCount = 0;
    int32_t bodyInkEvidenceCount = 0;
    bool bodyFontUsesInkEvidence = false;
    double bodyFontConfidence = 0.0;
    double bodyLineSpacingPx = 0.0;
    double bodyLineSpacingMultiple = 0.0;
    double bodyLineSpacingConfidence = 0.0;
    bool hasCenteredTitle = false;
    std::vector<FlowBlockFeatures> flowBlocks;
    std::vector<ParagraphFeatures> paragraphs;
    std::vector<TableFeatures> tables;

    // The first entry for that paragraph or table, or null.
    const ParagraphFeatures* findParagraph(std::size_t paragraphIndex) const;
    const TableFeatures* findTable(std::size_t tableIndex) const;
};

// The pitch of a run of lines: the median step between the tops of
// neighbouring lines, counting only steps between 0.72 and 2.35 line heights
// (two lines on one row or a paragraph break say nothing about the pitch).
struct LineStepStatistics {
    double medianStepPx = 0.0;
    int32_t count = 0;
    // 0.25 to 1 with more and more alike steps; 0 without a kept step.
    double confidence = 0.0;
};

// The lines must be in reading order.
LineStepStatistics measureLineSteps(const std::vector<OcrLine>& lines, double lineHeightPx);

} // namespace doc::convert
