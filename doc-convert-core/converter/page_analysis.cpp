#include "doc-convert-core/converter/page_analysis.h"

#include "doc-convert-core/converter/page_evidence.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/layout/layout_detector.h"
#include "doc-convert-core/ocr/ocr_engine.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/paragraph_reconstruction.h"
#include "doc-convert-core/table/table_recognizer.h"

#include <algorithm>
#include <cmath>

namespace doc::convert {

namespace {

constexpr double kA4ShortPt = 595.28;
constexpr double kA4LongPt = 841.89;

// Body text is set in SimSun until the layout planning measures better.
constexpr const char* kDefaultFontFamily = "SimSun";

bool contains(const Box& box, double x, double y)
{
    return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
}

bool isTextRegion(const LayoutRegion& region)
{
    return region.textRole != TextRole::unknown;
}

// The text role region a line's centre lies in, or -1.
int regionOfLine(const OcrLine& line, const std::vector<LayoutRegion>& regions)
{
    const double cx = line.x + line.width / 2.0;
    const double cy = line.y + line.height / 2.0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (contains(regions[i].bbox, cx, cy)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

void resolveA4Page(PageImage& page)
{
    const bool portrait = page.width <= page.height;
    page.widthPt = portrait ? kA4ShortPt : kA4LongPt;
    page.heightPt = portrait ? kA4LongPt : kA4ShortPt;
    page.dpiX = page.width * 72.0 / page.widthPt;
    page.dpiY = page.height * 72.0 / page.heightPt;
}

std::vector<Paragraph> paragraphsFromOcrLines(const std::vector<OcrLine>& lines, double dpiY)
{
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(lines.size());
    const double pointsPerPixel = dpiY > 0.0 ? 72.0 / dpiY : 0.24;
    for (const OcrLine& source : lines) {
        if (source.text.empty() || source.width <= 0.0 || source.height <= 0.0) {
            continue;
        }
        Paragraph paragraph;
        paragraph.role = static_cast<int>(TextRole::body);
        paragraph.roleConfidence = source.confidence;
        paragraph.roleEvidence = "ocr_line";
        paragraph.bbox = {source.x, source.y, source.width, source.height};
        paragraph.confidence = source.confidence;
        paragraph.preserveLineBreaks = true;
        paragraph.lineSpacingPx = source.height;
        // A printed line box is about 1.2 em high.
        const double sizePt = std::clamp(std::round(source.height * pointsPerPixel / 1.2 * 2.0) / 2.0, 5.0, 72.0);
        paragraph.style.fontFamily = kDefaultFontFamily;
        paragraph.style.fontSizePt = sizePt;
        paragraph.style.color = "000000";
        OcrLine line = source;
        if (line.words.empty()) {
            line.words.push_back({line.text, line.x, line.y, line.width, line.height, line.quad, line.confidence});
        }
        for (OcrWord& word : line.words) {
            word.style = paragraph.style;
        }
        paragraph.lines.push_back(std::move(line));
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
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
    PageImage page = input;
    resolveA4Page(page);

    PageAnalysis analysis;
    analysis.pageIndex = page.pageIndex;
    analysis.width = page.width;
    analysis.height = page.height;
    analysis.widthPt = page.widthPt;
    analysis.heightPt = page.heightPt;
    analysis.dpiX = page.dpiX;
    analysis.dpiY = page.dpiY;

    std::vector<LayoutRegion> regions;
    if (options.enableLayout && engines.layout != nullptr && engines.layout->isReady()) {
        PerfStage stage("analysis.layout_detect");
        const Status detected = engines.layout->detect(page, &regions);
        if (!detected.ok()) {
            return detected;
        }
        stage.setDetail("regions=" + std::to_string(regions.size()));
    }

    if (options.enableTables && engines.table != nullptr && engines.table->isReady() &&
        std::any_of(regions.begin(), regions.end(), [](const LayoutRegion& r) { return r.type == "table"; })) {
        PerfStage stage("analysis.table_recognize");
        const Status recognised = engines.table->recognize(page, regions, engines.ocr, &analysis.tables);
        if (!recognised.ok()) {
            return recognised;
        }
    }

    if (options.extractSeals) {
        for (const LayoutRegion& region : regions) {
            if (region.type != "seal") {
                continue;
            }
            SealForeground seal = extractSealForeground(page, region.bbox);
            if (seal.width <= 0.0 || seal.height <= 0.0 || !isCompletePageImage(seal.image)) {
                continue;
            }
            VisualObject object;
            object.kind = VisualSeal;
            object.bbox = {seal.x, seal.y, seal.width, seal.height};
            object.image = std::move(seal.image);
            object.confidence = std::min(seal.confidence, region.confidence);
            analysis.visualObjects.push_back(std::move(object));
        }
    }

    const bool evidence = options.writeDiagnostics && !options.diagnosticsDirectory.empty();
    std::vector<OcrLine> rawLines;
    std::vector<OcrCandidate> candidates;
    std::vector<Paragraph> beforeCleanup;
    if (options.enableOcr && engines.ocr != nullptr && engines.ocr->isReady()) {
        std::vector<OcrLine> lines;
        {
            PerfStage stage("analysis.ocr");
            const Status read = engines.ocr->recognize(page, &lines);
            if (!read.ok()) {
                return read;
            }
            stage.setDetail("lines=" + std::to_string(lines.size()));
        }
        if (evidence) {
            rawLines = lines;
            if (const auto* found = engines.ocr->candidates()) {
                candidates = *found;
            }
        }
        // Text regions in reading order; the rest of the page, lines outside
        // every text region, keeps its text as one more region instead of
        // losing it to a detector that missed it. Lines inside tables and
        // seals belong to those.
        std::vector<LayoutRegion> textRegions;
        std::vector<LayoutRegion> claimed;
        for (const LayoutRegion& region : regions) {
            (isTextRegion(region) ? textRegions : claimed).push_back(region);
        }
        std::stable_sort(textRegions.begin(), textRegions.end(),
                         [](const LayoutRegion& a, const LayoutRegion& b) { return a.readingOrder < b.readingOrder; });
        std::vector<std::vector<OcrLine>> grouped(textRegions.size() + 1);
        for (OcrLine& line : lines) {
            const int index = regionOfLine(line, textRegions);
            if (index >= 0) {
                grouped[static_cast<std::size_t>(index)].push_back(std::move(line));
            } else if (regionOfLine(line, claimed) < 0) {
                grouped.back().push_back(std::move(line));
            }
        }
        PerfStage stage("analysis.paragraphs");
        for (std::size_t i = 0; i < grouped.size(); ++i) {
            if (grouped[i].empty()) {
                continue;
            }
            std::vector<Paragraph> paragraphs = paragraphsFromOcrLines(grouped[i], page.dpiY);
            RegionSize size{page.width, page.height};
            if (i < textRegions.size()) {
                const Box& box = textRegions[i].bbox;
                size = {static_cast<int>(std::lround(box.width)), static_cast<int>(std::lround(box.height))};
                for (Paragraph& paragraph : paragraphs) {
                    paragraph.role = static_cast<int>(textRegions[i].textRole);
                    paragraph.roleEvidence = "layout_region:" + textRegions[i].type;
                }
            }
            if (evidence) {
                beforeCleanup.insert(beforeCleanup.end(), paragraphs.begin(), paragraphs.end());
            }
            for (Paragraph& paragraph : reconstructParagraphs(std::move(paragraphs), size)) {
                analysis.paragraphs.push_back(std::move(paragraph));
            }
        }
        stage.setDetail("paragraphs=" + std::to_string(analysis.paragraphs.size()));
    }

    if (evidence) {
        writePageEvidence(options, {&page, &regions, &rawLines, &candidates, &beforeCleanup, &analysis.paragraphs});
    }
    if (options.keepPageImage) {
        analysis.hasFullPageReferenceImage = true;
        analysis.fullPageReferenceImage = std::move(page);
    }
    *output = std::move(analysis);
    return {};
}

} // namespace doc::convert
