/*
 * Turns a document analysis into a JSON report of gates, each with its own failure list, and one
 * commercial verdict over them. buildQualityReport counts the content once, runs the flow, table
 * and seal checks, compares rendered pages if it was given some, and merges the failures before it
 * writes any JSON. The text is put together in memory through nested Block objects that share one
 * stream, so an inner block has to end before its parent gets the next member. Only then is the
 * file written, and a failed gate does not change the returned status.
 */
#include "doc-convert-core/report/quality_report.h"

#include "doc-convert-core/report/json_text.h"
#include "doc-convert-core/report/quality_check_helpers.h"
#include "doc-convert-core/report/report_files.h"
#include "doc-convert-core/report/seal_image_check.h"
#include "doc-convert-core/report/table_structure_check.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace doc::convert {

namespace {

// Goes into the commercial failures of a DOCX report made without rendered pages, so such a report
// cannot pass the commercial gate.
constexpr const char* kVisualNotEvaluated =
    "visualGate is not_evaluated; WPS-level visual acceptance cannot be claimed without rendered-page comparison";

// Running count, sum and extremes of confidences. The seeds 1.0 and 0.0 suit values between 0 and
// 1, where the first one added replaces both. With a count of 0 they are no measurements, and
// writeConfidence writes zeros in their place.
struct ConfidenceSummary {
    int count = 0;
    double sum = 0.0;
    double min = 1.0;
    double max = 0.0;

    void add(double value)
    {
        // Zero, negative and non-finite values are left out of the count as well as the sum, so
        // they cannot pull the average down. Adding 0, 0.8 and 0.6 gives a count of 2 and an
        // average of 0.7.
        if (!std::isfinite(value) || !(value > 0.0)) {
            return;
        }
        ++count;
        sum += value;
        min = std::min(min, value);
        max = std::max(max, value);
    }
};

// Totals over the document's pages. The summary block prints them, and the structure gate takes
// its page, table and editable object counts from here.
struct DocumentCounts {
    int pageCount = 0;
    int paragraphCount = 0;
    int textLineCount = 0;
    int textRunCount = 0;
    int tableCount = 0;
    int tableCellCount = 0;
    int visualObjectCount = 0;
    int editableTextObjectCount = 0;
    bool hasFullPageReferenceImage = false;
    ConfidenceSummary text;
    ConfidenceSummary table;
};

DocumentCounts countDocument(const DocumentAnalysis& analysis)
{
    DocumentCounts counts;
    counts.pageCount = static_cast<int>(analysis.pages.size());
    for (const PageAnalysis& page : analysis.pages) {
        // Stays true once one page has the flag, whatever later pages say.
        counts.hasFullPageReferenceImage = counts.hasFullPageReferenceImage || page.hasFullPageReferenceImage;
        counts.visualObjectCount += static_cast<int>(page.visualObjects.size());
        for (const Paragraph& paragraph : page.paragraphs) {
            ++counts.paragraphCount;
            counts.textLineCount += static_cast<int>(paragraph.lines.size());
            // A paragraph counts once however many lines it has, and not at all without lines.
            counts.editableTextObjectCount += paragraph.lines.empty() ? 0 : 1;
            // Paragraph, line and word confidences go into the same summary with equal weight. A
            // paragraph with one line of three words adds up to five samples, so the average leans
            // towards the words.
            counts.text.add(paragraph.confidence);
            for (const OcrLine& line : paragraph.lines) {
                counts.textRunCount += static_cast<int>(line.words.size());
                counts.text.add(line.confidence);
                for (const OcrWord& word : line.words) {
                    counts.text.add(word.confidence);
                }
            }
        }
        for (const RecognizedTable& table : page.tables) {
            ++counts.tableCount;
            counts.tableCellCount += static_cast<int>(table.cells.size());
            counts.table.add(table.confidence);
            for (const TableCell& cell : table.cells) {
                // A cell counts as editable if it has either text or lines. A table of blank cells
                // therefore raises tableCount but adds nothing here, and alone it does not meet
                // the editable content rule for DOCX.
                counts.editableTextObjectCount += (!cell.text.empty() || !cell.lines.empty()) ? 1 : 0;
                counts.table.add(cell.confidence);
            }
        }
    }
    return counts;
}

// Result of the page image comparison. Two names are easy to mix up: minimumVisualSimilarity is
// the threshold that came with the rendered pages, while minVisualSimilarity is the lowest value
// measured. A default object has evaluated false, which stands for a report without rendered
// pages.
struct VisualGate {
    bool evaluated = false;
    std::string renderer;
    double minimumVisualSimilarity = 0.0;
    int referencePageCount = 0;
    int renderedPageCount = 0;
    int comparedPageCount = 0;
    double minVisualSimilarity = 0.0;
    double averageVisualSimilarity = 0.0;
    std::vector<PageVisualComparison> pages;
    std::vector<std::string> failures;
};

// Pairs source and rendered pages by position, compares each pair that has a complete reference
// image, and gathers the failures per page and for the whole gate.
VisualGate evaluateVisual(const DocumentAnalysis& analysis, const RenderedPageSet& rendered)
{
    VisualGate gate;
    gate.evaluated = true;
    gate.referencePageCount = static_cast<int>(analysis.pages.size());
    gate.renderedPageCount = static_cast<int>(rendered.pages.size());
    gate.renderer = rendered.renderer;
    gate.minimumVisualSimilarity = rendered.minimumVisualSimilarity;
    // Pages beyond the shorter of the two lists get no entry below, so this message is what makes
    // them fail the gate. With 3 source pages and 2 rendered ones, two pairs are looked at and the
    // mismatch is noted.
    if (gate.referencePageCount != gate.renderedPageCount) {
        gate.failures.push_back("rendered page count does not match source page count");
    }
    const std::size_t compared = std::min(analysis.pages.size(), rendered.pages.size());
    // Starts at the top of the scale so that std::min can lower it. Pairs that are not compared
    // leave it as it is.
    gate.minVisualSimilarity = compared > 0 ? 1.0 : 0.0;
    double similaritySum = 0.0;
    VisualComparisonOptions options;
    options.minimumVisualSimilarity = rendered.minimumVisualSimilarity;
    for (std::size_t i = 0; i < compared; ++i) {
        const PageAnalysis& page = analysis.pages[i];
        PageVisualComparison entry;
        // The entry carries the page's own index, which need not equal its position in the list.
        entry.pageIndex = page.pageIndex;
        if (page.hasFullPageReferenceImage && isCompletePageImage(page.fullPageReferenceImage)) {
            entry.comparison = comparePageImages(page.fullPageReferenceImage, rendered.pages[i]);
            // The failures are taken before the status is looked at, and only a comparison with
            // code 0 enters the count, the minimum and the sum.
            entry.failures = evaluateVisualGate(entry.comparison, options).failures;
            if (entry.comparison.status.code == 0) {
                ++gate.comparedPageCount;
                gate.minVisualSimilarity = std::min(gate.minVisualSimilarity, entry.comparison.visualSimilarity);
                similaritySum += entry.comparison.visualSimilarity;
            }
        } else {
            // A page without a complete reference image fails the gate instead of being skipped,
            // so a document cannot pass on its remaining pages alone.
            entry.failures.push_back("page visual reference image is missing");
        }
        for (const std::string& message : entry.failures) {
            // The gate lists a text once even if several pages share it, while the page entries
            // keep their own copies.
            appendUniqueMessage(gate.failures, message);
        }
        gate.pages.push_back(std::move(entry));
    }
    // Covers an empty document and a set of pages without usable references, so the gate cannot
    // pass with nothing measured.
    if (gate.comparedPageCount < 1) {
        appendUniqueMessage(gate.failures, "no rendered pages could be compared");
    }
    // Divides by the pages compared, not by the pairs. With three pairs of which two were compared
    // at 0.9 and 0.7, the average is 0.8.
    gate.averageVisualSimilarity = gate.comparedPageCount > 0 ? similaritySum / gate.comparedPageCount : 0.0;
    return gate;
}

// A multi-line JSON object opened on a line of the given indentation.
using Block = JsonMembers;

// Compact entries on their own lines, two spaces deeper than the list's line.
template <typename Items, typename WriteEntry>
void writeRecordList(std::ostream& out, int lineIndent, const Items& items, WriteEntry writeEntry)
{
    out << '[';
    // The comma is written in front of each entry but the first, so none trails the last. For a
    // line indented by 4 the entries start at column 6 and the closing bracket returns to 4.
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << (i > 0 ? ",\n" : "\n") << std::string(std::size_t(lineIndent + 2), ' ');
        writeEntry(items[i]);
    }
    out << '\n' << std::string(std::size_t(lineIndent), ' ') << ']';
}

// Writes zeros for an empty summary, which also avoids a division by zero. A count of 0 is how a
// reader tells "no confidence known" from a low one.
void writeConfidence(std::ostream& out, const ConfidenceSummary& summary)
{
    JsonMembers m(out);
    m.integer("count", summary.count);
    m.number("min", summary.count > 0 ? summary.min : 0.0);
    m.number("max", summary.count > 0 ? summary.max : 0.0);
    m.number("average", summary.count > 0 ? summary.sum / summary.count : 0.0);
}

// Writes the table check into an open gate object. The verdict is derived from the failure list
// and not stored, so the two cannot disagree; the other gate writers do the same.
void writeTableGate(Block& gate, const TableStructureReport& report)
{
    gate.flag("passed", report.failures.empty());
    gate.messages("failures", report.failures);
    {
        // The extra scope ends the summary object before the gate receives its next key on the
        // same stream.
        Block summary(gate.key("summary"), gate.memberIndent());
        summary.integer("tableCount", report.tableCount);
        summary.integer("failedTableCount", report.failedTableCount);
        summary.number("minCellCoverageRatio", report.minCellCoverageRatio);
        summary.number("averageCellCoverageRatio", report.averageCellCoverageRatio);
    }
    // The key has to be written before the list, since writeRecordList emits only the array
    // itself. The entries then go to the stream returned here.
    std::ostream& out = gate.key("tables");
    writeRecordList(out, gate.memberIndent(), report.tables, [&](const TableStructureCheck& t) {
        JsonMembers m(out);
        m.integer("pageIndex", t.pageIndex);
        m.integer("tableIndex", t.tableIndex);
        m.integer("rows", t.rows);
        m.integer("cols", t.cols);
        m.integer("declaredCellSlots", t.declaredCellSlots);
        m.integer("occupiedCellSlots", t.occupiedCellSlots);
        m.number("cellCoverageRatio", t.cellCoverageRatio);
        m.integer("duplicateSlotCount", t.duplicateSlotCount);
        m.integer("duplicateAnchorCount", t.duplicateAnchorCount);
        m.integer("outOfBoundsCellCount", t.outOfBoundsCellCount);
        m.integer("invalidSpanCellCount", t.invalidSpanCellCount);
        m.integer("missingRowHeightCount", t.missingRowHeightCount);
        m.integer("missingColumnWidthCount", t.missingColumnWidthCount);
        // Verdict of this table alone, so a failed gate can be traced to the records that have
        // failures.
        m.flag("passed", t.failures.empty());
        writeJsonStringArray(m.key("failures"), t.failures);
    });
}

// Writes the validator's figures unchanged. The gate's verdict comes from the validator's failure
// list, not from the risk flags or risk page counts, which are there to explain it.
void writeFlowGate(Block& gate, const WordFlowValidation& flow)
{
    gate.flag("passed", flow.failures.empty());
    gate.messages("failures", flow.failures);
    {
        Block summary(gate.key("summary"), gate.memberIndent());
        summary.integer("pageCount", flow.pageCount);
        summary.integer("overflowRiskPageCount", flow.overflowRiskPageCount);
        summary.integer("smallBodyFontPageCount", flow.smallBodyFontPageCount);
        summary.integer("fontConvergenceRiskPageCount", flow.fontConvergenceRiskPageCount);
        summary.integer("lineSpacingRiskPageCount", flow.lineSpacingRiskPageCount);
        summary.integer("sourceLineWrapRiskPageCount", flow.sourceLineWrapRiskPageCount);
        summary.number("maxCapacityRatio", flow.maxCapacityRatio);
        summary.number("minBodyFontPt", flow.minBodyFontPt);
        summary.number("maxBodyFontSpreadPt", flow.maxBodyFontSpreadPt);
        summary.number("maxParagraphSpaceAfterMultiple", flow.maxParagraphSpaceAfterMultiple);
        summary.number("maxSourceLineWrapRatio", flow.maxSourceLineWrapRatio);
    }
    std::ostream& out = gate.key("pages");
    writeRecordList(out, gate.memberIndent(), flow.pages, [&](const WordFlowPageMetrics& p) {
        JsonMembers m(out);
        m.integer("pageIndex", p.pageIndex);
        m.number("writableHeightPx", p.writableHeightPx);
        m.number("estimatedFlowHeightPx", p.estimatedFlowHeightPx);
        m.number("capacityRatio", p.capacityRatio);
        m.number("minBodyFontPt", p.minBodyFontPt);
        m.number("maxBodyFontPt", p.maxBodyFontPt);
        m.number("bodyFontSpreadPt", p.bodyFontSpreadPt);
        m.number("minBodyLineSpacingMultiple", p.minBodyLineSpacingMultiple);
        m.number("maxBodyLineSpacingMultiple", p.maxBodyLineSpacingMultiple);
        m.number("maxParagraphSpaceAfterMultiple", p.maxParagraphSpaceAfterMultiple);
        m.integer("sourceLineWrapRiskCount", p.sourceLineWrapRiskCount);
        m.number("maxSourceLineWrapRatio", p.maxSourceLineWrapRatio);
        m.integer("bodyParagraphCount", p.bodyParagraphCount);
        m.flag("overflowRisk", p.overflowRisk);
        m.flag("smallBodyFontRisk", p.smallBodyFontRisk);
        m.flag("fontConvergenceRisk", p.fontConvergenceRisk);
        m.flag("lineSpacingRisk", p.lineSpacingRisk);
        m.flag("sourceLineWrapRisk", p.sourceLineWrapRisk);
    });
}

void writeSealGate(Block& gate, const SealQualityReport& seals)
{
    gate.flag("passed", seals.failures.empty());
    gate.messages("failures", seals.failures);
    // This block stays open to the end of the function because the seal list belongs inside it. A
    // member added to the gate after this point would land in the middle of sealQuality, so gate
    // members have to come before it.
    Block quality(gate.key("sealQuality"), gate.memberIndent());
    quality.integer("sealCount", seals.sealCount);
    quality.integer("sealImageCount", seals.sealImageCount);
    quality.integer("failedSealCount", seals.failedSealCount);
    quality.integer("chromaticSealCount", seals.chromaticSealCount);
    quality.integer("neutralSealCount", seals.neutralSealCount);
    quality.number("maxOpaquePixelRatio", seals.maxOpaquePixelRatio);
    quality.number("minTransparentPixelRatio", seals.minTransparentPixelRatio);
    quality.number("maxDarkResidualRatio", seals.maxDarkResidualRatio);
    quality.number("maxLightBackgroundResidualRatio", seals.maxLightBackgroundResidualRatio);
    std::ostream& out = quality.key("seals");
    // Indented from the inner block, not from the gate, since the list sits one level deeper than
    // the lists of the other gates.
    writeRecordList(out, quality.memberIndent(), seals.seals, [&](const SealImageCheck& s) {
        JsonMembers m(out);
        m.integer("pageIndex", s.pageIndex);
        m.integer("objectIndex", s.objectIndex);
        m.integer("widthPx", s.widthPx);
        m.integer("heightPx", s.heightPx);
        m.flag("hasAlpha", s.hasAlpha);
        m.text("inkMode", s.inkMode == SealInkChromatic ? "chromatic" : s.inkMode == SealInkNeutral ? "neutral" : "unknown");
        m.number("opaquePixelRatio", s.opaquePixelRatio);
        m.number("transparentPixelRatio", s.transparentPixelRatio);
        m.number("meanAlpha", s.meanAlpha);
        m.number("chromaticInkRatio", s.chromaticInkRatio);
        m.number("darkResidualRatio", s.darkResidualRatio);
        m.number("lightBackgroundResidualRatio", s.lightBackgroundResidualRatio);
        m.flag("passed", s.failures.empty());
        writeJsonStringArray(m.key("failures"), s.failures);
    });
}

// Writes one of two shapes. Without a comparison there is only a status and a reason and no
// "passed" member, so a reader has to look at the status first.
void writeVisualGate(Block& gate, const VisualGate& visual)
{
    if (!visual.evaluated) {
        gate.text("status", "not_evaluated");
        gate.text("reason", "DOCX render-to-image comparison has not been attached to this report yet");
        return;
    }
    gate.text("status", "evaluated");
    gate.flag("passed", visual.failures.empty());
    gate.text("renderer", visual.renderer);
    gate.number("minimumVisualSimilarity", visual.minimumVisualSimilarity);
    gate.messages("failures", visual.failures);
    {
        Block summary(gate.key("summary"), gate.memberIndent());
        summary.integer("referencePageCount", visual.referencePageCount);
        summary.integer("renderedPageCount", visual.renderedPageCount);
        summary.integer("comparedPageCount", visual.comparedPageCount);
        summary.number("minVisualSimilarity", visual.minVisualSimilarity);
        summary.number("averageVisualSimilarity", visual.averageVisualSimilarity);
    }
    std::ostream& out = gate.key("pages");
    writeRecordList(out, gate.memberIndent(), visual.pages, [&](const PageVisualComparison& p) {
        const PageImageComparison& c = p.comparison;
        JsonMembers m(out);
        m.integer("pageIndex", p.pageIndex);
        m.integer("referenceWidth", c.referenceWidth);
        m.integer("referenceHeight", c.referenceHeight);
        m.integer("candidateWidth", c.candidateWidth);
        m.integer("candidateHeight", c.candidateHeight);
        m.flag("normalizedCandidateSize", c.normalizedCandidateSize);
        m.number("channelSimilarity", c.channelSimilarity);
        m.number("luminanceSimilarity", c.luminanceSimilarity);
        m.number("visualSimilarity", c.visualSimilarity);
        m.number("meanAbsoluteChannelError", c.meanAbsoluteChannelError);
        m.number("differingPixelRatio", c.differingPixelRatio);
        m.number("maxDiffComponentRatio", c.maxDiffComponentRatio);
        m.integer("maxDiffComponentPixels", c.maxDiffComponentPixels);
        m.integer("referenceForegroundPixels", c.referenceForegroundPixels);
        m.integer("candidateForegroundPixels", c.candidateForegroundPixels);
        m.number("foregroundCoverage", c.foregroundCoverage);
        m.number("foregroundMissRatio", c.foregroundMissRatio);
        m.number("foregroundExtraRatio", c.foregroundExtraRatio);
        m.number("foregroundDiffRatio", c.foregroundDiffRatio);
        m.number("foregroundMaxDiffComponentRatio", c.foregroundMaxDiffComponentRatio);
        m.integer("foregroundMaxDiffComponentPixels", c.foregroundMaxDiffComponentPixels);
        m.integer("comparedPixels", c.comparedPixels);
        // A comparison that did not complete counts as not passed even if its failure list were
        // empty, and a completed one still needs an empty list.
        m.flag("passed", c.status.code == 0 && p.failures.empty());
        writeJsonStringArray(m.key("failures"), p.failures);
    });
}

} // namespace

Status buildQualityReport(const DocumentAnalysis& analysis, QualityReportTarget target,
                          const AnalyzeOptions& options, const std::filesystem::path& outputPath,
                          const WordFlowValidator& validateFlow)
{
    // Without rendered pages the visual gate is not evaluated, so a DOCX report made through this
    // overload has a failed commercial gate.
    return buildQualityReport(analysis, target, options, outputPath, validateFlow, nullptr);
}

// Does the work for the other overloads. An error status means a missing path or validator, or a
// folder or file that could not be written; poor document quality is found in the report only.
Status buildQualityReport(const DocumentAnalysis& analysis, QualityReportTarget target,
                          const AnalyzeOptions& options, const std::filesystem::path& outputPath,
                          const WordFlowValidator& validateFlow, const RenderedPageSet* renderedPages)
{
    if (outputPath.empty()) {
        return {1, "quality report output path is empty"};
    }
    if (!validateFlow) {
        // Without it the flow layout gate would pass unmeasured.
        return {1, "quality report has no word flow validation"};
    }
    // Done ahead of the checks, so an unusable folder is reported before the page comparison and
    // the other measurements are spent on it.
    if (Status status = createReportDirectory(outputPath, "failed to create quality report directory: ");
        !status.ok()) {
        return status;
    }

    const DocumentCounts counts = countDocument(analysis);
    std::vector<std::string> structureFailures;
    if (counts.pageCount < 1) {
        structureFailures.push_back("document has no pages");
    }
    // Only tables count for XLSX; a document of paragraphs alone fails here.
    if (target == QualityReportTarget::Xlsx && counts.tableCount < 1) {
        structureFailures.push_back("XLSX has no recognized tables");
    }
    // Applies only when the options ask for editable content. A DOCX whose pages hold nothing but
    // images then fails the structure gate.
    if (target == QualityReportTarget::Docx && options.requireEditableDocxContent &&
        counts.editableTextObjectCount < 1) {
        structureFailures.push_back("DOCX has no editable text/table objects");
    }
    // Runs once, and the result feeds both the flow gate and the commercial gate. Measuring
    // happens before any JSON is written, so the gates are printed from finished results.
    const WordFlowValidation flow = validateFlow(analysis);
    const TableStructureReport tables = checkTableStructure(analysis, 0.9);
    const SealQualityReport seals = checkSealImages(analysis);
    const VisualGate visual = renderedPages != nullptr ? evaluateVisual(analysis, *renderedPages) : VisualGate{};

    // The order of the merged list is structure, flow, tables, seals and, for DOCX, the visual
    // messages. A text reported by two gates appears once, at its first place.
    std::vector<std::string> commercialFailures = structureFailures;
    for (const std::vector<std::string>* list : {&flow.failures, &tables.failures, &seals.failures}) {
        for (const std::string& message : *list) {
            appendUniqueMessage(commercialFailures, message);
        }
    }
    // Reads the gates' own lists and not the merged one, because the visual result is added
    // separately and only for DOCX.
    bool commercialPassed =
        structureFailures.empty() && flow.failures.empty() && tables.failures.empty() && seals.failures.empty();
    // For other targets the visual gate has no say in the verdict. If rendered pages were given,
    // their comparison is still written in the visualGate block.
    if (target == QualityReportTarget::Docx) {
        if (visual.evaluated) {
            for (const std::string& message : visual.failures) {
                appendUniqueMessage(commercialFailures, message);
            }
        } else {
            appendUniqueMessage(commercialFailures, kVisualNotEvaluated);
        }
        // A gate that was not evaluated has an empty failure list, so evaluated must be tested
        // too; otherwise a missing comparison would count as a pass.
        commercialPassed = commercialPassed && visual.evaluated && visual.failures.empty();
    }

    std::ostringstream text;
    // Keeps a global locale from turning the decimal point into a comma or grouping digits, either
    // of which would break JSON numbers.
    text.imbue(std::locale::classic());
    // These settings stay with the stream and apply to floating-point values inserted after them,
    // so they come before the first member. At four decimals 0.98766 reads 0.9877.
    text << std::fixed << std::setprecision(4);
    {
        // The outer scope ends the whole object before the final newline is added and the text is
        // taken.
        Block report(text, 0);
        report.text("schema", "doc-convert-core.quality-report.v1");
        report.text("target", target == QualityReportTarget::Docx   ? "docx"
                              : target == QualityReportTarget::Xlsx ? "xlsx"
                                                                    : "unknown");
        {
            Block summary(report.key("summary"), 2);
            summary.integer("pageCount", counts.pageCount);
            summary.integer("paragraphCount", counts.paragraphCount);
            summary.integer("textLineCount", counts.textLineCount);
            summary.integer("textRunCount", counts.textRunCount);
            summary.integer("tableCount", counts.tableCount);
            summary.integer("tableCellCount", counts.tableCellCount);
            summary.integer("visualObjectCount", counts.visualObjectCount);
            summary.integer("editableTextObjectCount", counts.editableTextObjectCount);
            // A constant; countDocument gathers no such number.
            summary.integer("absoluteBodyTextObjectCount", 0);
            summary.flag("hasFullPageReferenceImageInIr", counts.hasFullPageReferenceImage);
        }
        {
            Block confidence(report.key("confidence"), 2);
            writeConfidence(confidence.key("text"), counts.text);
            writeConfidence(confidence.key("table"), counts.table);
        }
        {
            Block gate(report.key("structureGate"), 2);
            gate.flag("passed", structureFailures.empty());
            gate.messages("failures", structureFailures);
        }
        {
            Block gate(report.key("tableStructureGate"), 2);
            writeTableGate(gate, tables);
        }
        {
            Block gate(report.key("flowLayoutGate"), 2);
            writeFlowGate(gate, flow);
        }
        {
            Block gate(report.key("visualObjectGate"), 2);
            writeSealGate(gate, seals);
        }
        {
            Block gate(report.key("visualGate"), 2);
            writeVisualGate(gate, visual);
        }
        {
            Block gate(report.key("commercialGate"), 2);
            gate.flag("passed", commercialPassed);
            gate.text("reason", commercialPassed ? "all commercial gates passed" : "one or more commercial gates failed");
            // The merged list, so a reader sees in one place what the single gates report above.
            gate.messages("failures", commercialFailures);
        }
    }
    text << '\n';
    // The file is opened only now, with the text complete, so an error return further up leaves an
    // existing report untouched.
    return writeReportText(outputPath, text.str(), "failed to open quality report: ", "failed to write quality report: ");
}

Status buildQualityReport(const DocumentAnalysis& analysis, QualityReportTarget target,
                          const AnalyzeOptions& options, const std::filesystem::path& outputPath,
                          const RenderedPageSet* renderedPages)
{
    // Passes validateWordFlow as the validator, so the check for a missing one cannot fail here.
    return buildQualityReport(analysis, target, options, outputPath, validateWordFlow, renderedPages);
}

} // namespace doc::convert
