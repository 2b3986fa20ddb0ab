/*
 * Joins recognised text lines with the layout regions of the page and puts them into reading
 * order. process() makes sure the provider is ready, recognises the full image, gives each line to
 * the candidate region with the largest common area, sorts by region and row, and writes the
 * result as JSON. If that leaves no line assigned, the lines are sorted as one group without a
 * region. setProvider() and initialize() both have to run before process() recognises anything, in
 * either order.
 */
#include "doc-ppstructure/stages/stages/ocr/ocr_stage.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-ppstructure/stages/formatting_tags.h"
#include "doc-ppstructure/structure_json.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace doc::ppstructure {

namespace {

// Lines are not assigned to regions of these types. The comparison is exact, so the names have to
// match the layout labels letter for letter.
bool isExcludedRegionType(const QString& type)
{
    static const QStringList kExcluded{QStringLiteral("image"), QStringLiteral("table"), QStringLiteral("seal"),
                                       QStringLiteral("chart"), QStringLiteral("header_image"),
                                       QStringLiteral("footer_image")};
    return kExcluded.contains(type);
}

struct RegionCandidate {
    QRectF rect;
    // Position in the "regions" array, not among the candidates: if region 0 is an image and
    // region 1 is text, candidate 0 holds index 1.
    int regionIndex = -1;
};

struct AssignedLine {
    // Position in the candidate list, which serves as the sort key; it is turned back into a
    // region index when the block is built.
    int candidate = 0;
    OcrTextLine line;
};

TextBlock toTextBlock(const OcrTextLine& line, int readingOrder, int regionIndex)
{
    TextBlock block;
    block.text = stripRichTextTags(line.text);
    block.bbox = line.box;
    block.confidence = line.confidence;
    block.readingOrder = readingOrder;
    block.regionIndex = regionIndex;
    return block;
}

} // namespace

bool readingOrderLess(const OcrTextLine& a, const OcrTextLine& b)
{
    const double ca = a.box.y() + a.box.height() / 2.0;
    const double cb = b.box.y() + b.box.height() / 2.0;
    if (0.3 * std::max(a.box.height(), b.box.height()) >= std::abs(ca - cb)) {
        return a.box.x() < b.box.x();
    }
    return ca < cb;
}

// Works on its own copy of the text; the tags go, and what stands between them stays.
QString stripRichTextTags(QString text)
{
    for (const QString& tag : recogniserFormattingTags()) {
        text.remove(tag, Qt::CaseSensitive);
    }
    return text;
}

QString OcrStage::id() const
{
    return QStringLiteral("ocr");
}

QString OcrStage::displayName() const
{
    return QStringLiteral("OCR det/cls/rec");
}

bool OcrStage::isAnalysisStage() const
{
    return true;
}

QStringList OcrStage::dependencies() const
{
    // process() reads the "regions" entry from the context, so layout has to run first.
    return {QStringLiteral("layout")};
}

QStringList OcrStage::requiredModels() const
{
    return {id()};
}

bool OcrStage::initialize(IInferenceEngine* engine, const QString& modelsRoot)
{
    // The provider brings its own models; nothing is loaded here.
    if (engine == nullptr || modelsRoot.isEmpty()) {
        return false;
    }
    m_engine = engine;
    // Kept for process(), which hands it to the provider when that is not ready yet.
    m_modelsRoot = modelsRoot;
    m_initialized = true;
    return true;
}

// Says nothing about the provider, which process() checks separately.
bool OcrStage::isInitialized() const
{
    return m_initialized;
}

// The pointer is cast back from void without any check, so it has to have been an IOcrProvider
// pointer before. It is not owned and has to outlive its use here; passing null under the right
// name removes the provider, and other names are ignored.
void OcrStage::setProvider(const char* name, void* provider)
{
    if (name != nullptr && std::strcmp(name, kOcrProviderName) == 0) {
        m_provider = static_cast<IOcrProvider*>(provider);
    }
}

StageOutput OcrStage::process(const StageInput& input)
{
    StageOutput output;
    output.image = input.image.copy();
    if (!m_initialized) {
        output.success = true;
        output.message =
            QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage", "ocr 未初始化，跳过");
        return output;
    }
    if (m_provider == nullptr) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage",
                                                     "OCR provider 未设置，跳过");
        return output;
    }
    // Initialised on first use and judged by isReady() afterwards. While it stays unready each
    // page tries again, and the early return then leaves success unset.
    if (!m_provider->isReady()) {
        m_provider->initialize(m_modelsRoot);
        if (!m_provider->isReady()) {
            output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage",
                                                         "OCR provider 初始化失败");
            return output;
        }
    }
    if (input.image.isNull()) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage",
                                                     "输入图像为空，跳过");
        return output;
    }

    // A missing or wrongly typed entry reads as an empty array and leads to the fallback below.
    const QJsonArray regions = input.context.value(QStringLiteral("regions")).toArray();
    const QList<OcrTextLine> lines = m_provider->recognize(input.image);
    qDebug() << "[OCR] recognized" << lines.size() << "lines," << regions.size() << "layout regions";

    QList<TextBlock> blocks;
    QList<AssignedLine> assigned;
    if (!regions.isEmpty()) {
        QList<RegionCandidate> candidates;
        candidates.reserve(regions.size());
        for (qsizetype i = 0; i < regions.size(); ++i) {
            const QJsonObject region = regions.at(i).toObject();
            const QRectF rect(region.value(QStringLiteral("x")).toDouble(), region.value(QStringLiteral("y")).toDouble(),
                              region.value(QStringLiteral("width")).toDouble(),
                              region.value(QStringLiteral("height")).toDouble());
            // Skipped regions still use up their index, so the stored i keeps pointing into the
            // full array.
            if (isExcludedRegionType(region.value(QStringLiteral("type")).toString()) || rect.height() <= 0.0 ||
                rect.width() <= 0.0) {
                continue;
            }
            candidates.append({rect, static_cast<int>(i)});
        }
        qDebug() << "[OCR] candidateRegions:" << candidates.size();

        assigned.reserve(lines.size());
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const OcrTextLine& line = lines[l];
            if (l == 0) {
                // Sizes only: recognised text stays out of the runtime log.
                qDebug() << "[OCR] First OCR line bbox:" << line.box << "textLength:" << line.text.size();
            }
            int best = -1;
            double bestArea = 0.0;
            for (qsizetype k = 0; k < candidates.size(); ++k) {
                const QRectF common = line.box.intersected(candidates[k].rect);
                if (common.width() <= 0.0 || common.height() <= 0.0) {
                    continue;
                }
                const double area = common.width() * common.height();
                if (area > 0.0 && (best < 0 || area > bestArea)) {
                    best = static_cast<int>(k);
                    bestArea = area;
                }
            }
            // A line touching no candidate is left out, unless no line at all finds one and the
            // fallback takes them all.
            if (best >= 0) {
                assigned.append({best, line});
            }
        }
        qDebug() << "[OCR] assignedLines:" << assigned.size();

        // The row test of readingOrderLess is not an ordering; this sort
        // stays inside the list whatever it answers and keeps equal lines
        // in the provider's order.
        doc::convert::tolerantStableSort(assigned.begin(), assigned.end(),
                                         [](const AssignedLine& a, const AssignedLine& b) {
                                             // Regions follow their order in the array, whatever
                                             // their place on the page; rows are compared only
                                             // within the same region.
                                             if (a.candidate != b.candidate) {
                                                 return a.candidate < b.candidate;
                                             }
                                             return readingOrderLess(a.line, b.line);
                                         });
        for (const AssignedLine& entry : assigned) {
            // The current list size becomes the reading order, which therefore runs 0, 1, 2
            // without gaps over the whole page.
            blocks.append(toTextBlock(entry.line, static_cast<int>(blocks.size()),
                                      candidates[entry.candidate].regionIndex));
        }
    }
    // Reached without regions, without usable ones, or when nothing overlapped; the blocks then
    // carry region index -1. With no lines at all it adds nothing, and the stage still succeeds
    // with a count of 0.
    if (assigned.isEmpty()) {
        qDebug() << "[OCR] Fallback: adding all" << lines.size() << "lines";
        QList<OcrTextLine> ordered = lines;
        doc::convert::tolerantStableSort(ordered.begin(), ordered.end(), readingOrderLess);
        for (const OcrTextLine& line : ordered) {
            blocks.append(toTextBlock(line, static_cast<int>(blocks.size()), -1));
        }
    }

    QJsonArray textBlocks;
    for (const TextBlock& block : blocks) {
        textBlocks.append(textBlockToJson(block));
    }
    output.success = true;
    output.message =
        QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage", "OCR 识别 %1 个文本行")
            .arg(blocks.size());
    qDebug() << "[OCR]" << output.message;
    output.data.insert(QStringLiteral("text_blocks"), textBlocks);
    output.data.insert(QStringLiteral("text_count"), static_cast<int>(blocks.size()));
    return output;
}

} // namespace doc::ppstructure
