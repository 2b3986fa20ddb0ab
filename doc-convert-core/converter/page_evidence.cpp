/*
 * Turns the findings of one page's analysis into a single JSON object on disk. writePageEvidence
 * checks that there is something to write and somewhere to put it, opens the file, sets the number
 * format and then streams the members straight out, with no document built in memory. Lists go
 * through writeArray, and the four paragraph lists through writeParagraphsJson, which builds on
 * it. All of them share one output stream, so the order of the calls is the order of the members
 * in the file.
 */
#include "doc-convert-core/converter/page_evidence.h"

#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/report/layout_feature_report.h"
#include "doc-convert-core/report/json_text.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>
#include <system_error>

namespace doc::convert {

namespace {

// A null list gives "[]", just as an empty one does, so a reader cannot tell the two apart. The
// callback is handed no stream: it must write to the same one as `out`, or the elements would land
// away from their brackets and commas. Three elements come out as [a,b,c], the comma going before
// each but the first.
template <typename List, typename Write>
void writeArray(std::ostream& out, const List* list, Write&& write)
{
    out << '[';
    if (list != nullptr) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i > 0) {
                out << ',';
            }
            write(i, (*list)[i]);
        }
    }
    out << ']';
}

} // namespace

// Writes the bare array, so a caller inside an object has to write the key first. It sets no
// number format of its own.
std::ostream& writeParagraphsJson(std::ostream& out, const std::vector<Paragraph>& paragraphs)
{
    writeArray(out, &paragraphs, [&](std::size_t index, const Paragraph& paragraph) {
        JsonMembers object(out);
        object.integer("index", static_cast<long long>(index));
        object.text("role", textRoleName(paragraph.role));
        object.number("roleConfidence", paragraph.roleConfidence);
        object.text("roleEvidence", paragraph.roleEvidence);
        object.text("text", paragraphText(paragraph));
        // The box is worked out by paragraphTextBox here; the paragraph's stored bbox is not what
        // gets written.
        const Box box = paragraphTextBox(paragraph);
        writeJsonBox(object.key("bbox"), box);
        writeArray(object.key("lines"), &paragraph.lines, [&](std::size_t lineIndex, const OcrLine& line) {
            JsonMembers lineObject(out);
            lineObject.integer("index", static_cast<long long>(lineIndex));
            lineObject.text("text", line.text);
            lineObject.number("confidence", line.confidence);
            writeJsonBox(lineObject.key("bbox"), {line.x, line.y, line.width, line.height});
        });
    });
    return out;
}

void writePageEvidence(const AnalyzeOptions& options, const PageEvidence& evidence)
{
    // The page is the one pointer that must be set, as its index names the file; any other may be
    // null. Returning here also leaves no empty folder behind.
    if (!options.writeDiagnostics || options.diagnosticsDirectory.empty() || evidence.page == nullptr) {
        return;
    }
    std::error_code ec;
    // With an error code the call reports a failed folder instead of throwing, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(options.diagnosticsDirectory, ec);
    if (ec) {
        return;
    }
    const PageImage& page = *evidence.page;
    // File names count from 1 while the pageIndex member keeps the index from 0: index 0 goes to
    // analysis_page_1.evidence.json.
    const auto path =
        options.diagnosticsDirectory / ("analysis_page_" + std::to_string(page.pageIndex + 1) + ".evidence.json");
    // Binary keeps line ends alike on every platform; an earlier file of the same name is
    // replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return;
    }
    // Set once for the whole file: a confidence of 0.98765 reads 0.988.
    out << std::fixed << std::setprecision(3);
    {
        JsonMembers top(out, 0);
        top.integer("pageIndex", page.pageIndex);
        top.text("sourceId", page.sourceId);
        {
            // The block ends this object before `top` writes its next key.
            JsonMembers size(top.key("pixelSize"));
            size.integer("width", page.width);
            size.integer("height", page.height);
        }
        writeArray(top.key("layoutRegions"), evidence.regions, [&](std::size_t i, const LayoutRegion& region) {
            JsonMembers object(out);
            object.integer("index", static_cast<long long>(i));
            object.text("type", region.type);
            object.text("textRole", textRoleName(static_cast<int>(region.textRole)));
            object.integer("readingOrder", region.readingOrder);
            object.number("confidence", region.confidence);
            writeJsonBox(object.key("bbox"), region.bbox);
        });
        writeArray(top.key("rawOcrLines"), evidence.ocrLines, [&](std::size_t i, const OcrLine& line) {
            JsonMembers object(out);
            object.integer("index", static_cast<long long>(i));
            object.text("text", line.text);
            object.number("confidence", line.confidence);
            writeJsonBox(object.key("bbox"), {line.x, line.y, line.width, line.height});
            // Words are only counted here, their texts and boxes left out.
            object.integer("wordCount", static_cast<long long>(line.words.size()));
        });
        writeArray(top.key("ocrCandidates"), evidence.candidates, [&](std::size_t i, const OcrCandidate& candidate) {
            JsonMembers object(out);
            object.integer("index", static_cast<long long>(i));
            object.flag("recognized", candidate.recognized);
            object.number("detectionScore", candidate.detectionScore);
            object.number("recognitionConfidence", candidate.recognitionConfidence);
            {
                JsonMembers size(object.key("recognitionInputSize"));
                size.integer("width", candidate.recognitionInputWidth);
                size.integer("height", candidate.recognitionInputHeight);
            }
            object.text("recognitionSource", candidate.recognitionSource);
            object.text("rejectReason", candidate.rejectReason);
            object.text("text", candidate.text);
            writeJsonBox(object.key("bbox"), {candidate.x, candidate.y, candidate.width, candidate.height});
            writeArray(object.key("quad"), &candidate.quad, [&](std::size_t, const Point2d& point) {
                JsonMembers p(out);
                p.number("x", point.x);
                p.number("y", point.y);
            });
        });
        writeArray(top.key("inkBandCoverage"), evidence.inkBands, [&](std::size_t i, const InkBandEvidence& band) {
            JsonMembers object(out);
            object.integer("index", static_cast<long long>(i));
            object.integer("regionIndex", static_cast<long long>(band.regionIndex));
            object.text("regionType", band.regionType);
            object.number("inkDensity", band.inkDensity);
            object.flag("hadOcrLine", band.hadOcrLine);
            object.text("reason", band.reason);
            writeJsonBox(object.key("regionBox"), band.regionBox);
            writeJsonBox(object.key("bandBox"), band.bandBox);
        });
        // Stands in for a null list, since writeParagraphsJson takes a reference; the choice
        // between the two copies neither.
        const std::vector<Paragraph> none;
        writeParagraphsJson(top.key("lineParagraphsBeforeCleanup"),
                            evidence.paragraphsBeforeCleanup ? *evidence.paragraphsBeforeCleanup : none);
        writeParagraphsJson(top.key("suppressedNestedOcrNoise"),
                            evidence.suppressedNestedOcrNoise ? *evidence.suppressedNestedOcrNoise : none);
        writeParagraphsJson(top.key("promotedPeripheralArtifacts"),
                            evidence.promotedPeripheralArtifacts ? *evidence.promotedPeripheralArtifacts : none);
        writeParagraphsJson(top.key("finalParagraphs"), evidence.finalParagraphs ? *evidence.finalParagraphs : none);
    }
    out << '\n';
}

} // namespace doc::convert
