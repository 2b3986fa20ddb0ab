/*
 * Finds the tables to read on a page, crops each one and passes it to recognizeTable, collecting
 * the results as JSON. initialize() reads the token dictionary and tries the model once; process()
 * loads the model again and then walks the layout regions found in the context. The shared
 * TableStageState carries engine, dictionary and OCR provider to the decoding code. The provider
 * is optional: without a ready one the structure is still decoded, but the cells hold no text.
 */
#include "doc-ppstructure/stages/stages/table/table_stage.h"

#include "doc-ppstructure/structure_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace doc::ppstructure {

namespace {

const QString kTableModelDirectory = QStringLiteral("table");
const QString kDictionaryFile = QStringLiteral("table_structure_dict_ch.txt");

// The position in the list is the class number of the model: the two markers take 0 and 1, and the
// first non-blank line of the file becomes 2. Blank lines use up no number. Trimming also removes
// a leading blank of an attribute token, which recognizeTable puts back when it builds the HTML.
QStringList readDictionary(const QString& path)
{
    QStringList tokens{QStringLiteral("<bos>"), QStringLiteral("<eos>")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // An unreadable file yields just the two markers, which initialize() refuses.
        return tokens;
    }
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (!line.isEmpty()) {
            tokens.append(line);
        }
    }
    return tokens;
}

} // namespace

QString TableStage::id() const
{
    return QStringLiteral("table");
}

QString TableStage::displayName() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/table/table_stage", "表格结构恢复");
}

bool TableStage::isAnalysisStage() const
{
    return true;
}

// Regions are optional for this stage: without any, process() treats the whole page as one table.
QStringList TableStage::dependencies() const
{
    return {};
}

QStringList TableStage::requiredModels() const
{
    return {id()};
}

bool TableStage::initialize(IInferenceEngine* engine, const QString& modelsRoot)
{
    if (engine == nullptr || modelsRoot.isEmpty()) {
        return false;
    }
    const QString modelDir = QDir(modelsRoot).filePath(kTableModelDirectory);
    const QString dictPath = QDir(modelDir).filePath(kDictionaryFile);
    if (!QFile::exists(dictPath)) {
        return false;
    }
    m_state.dictionary = readDictionary(dictPath);
    // The two markers count as well, so three means at least one token came from the file.
    if (m_state.dictionary.size() < 3) {
        return false;
    }
    if (!engine->loadModel(modelDir)) {
        return false;
    }
    // Engine, root and flag are set only after all checks have passed, so a failed first call
    // leaves the stage uninitialised.
    m_state.engine = engine;
    m_state.modelsRoot = modelsRoot;
    m_state.initialized = true;
    return true;
}

bool TableStage::isInitialized() const
{
    return m_state.initialized;
}

// Stores a borrowed pointer. This stage does not initialise the provider; recognizeTable uses it
// only while it reports itself ready.
void TableStage::setProvider(const char* name, void* provider)
{
    if (name != nullptr && std::strcmp(name, kOcrProviderName) == 0) {
        m_state.provider = static_cast<IOcrProvider*>(provider);
    }
}

StageOutput TableStage::process(const StageInput& input)
{
    StageOutput output;
    output.image = input.image.copy();
    if (!m_state.initialized || m_state.engine == nullptr || input.image.isNull()) {
        output.success = true;
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/table/table_stage",
                                                     "table 未初始化或输入无效，跳过");
        return output;
    }
    const QString directory = QDir(m_state.modelsRoot).filePath(kTableModelDirectory);
    // Repeated for each page, as run() does not name the model it needs. A failure here returns
    // without setting success, unlike the skip above.
    if (!m_state.engine->loadModel(directory)) {
        output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/table/table_stage",
                                                     "table 模型加载失败：%1")
                             .arg(directory);
        return output;
    }

    const QJsonArray regions = input.context.value(QStringLiteral("regions")).toArray();
    const QImage& page = input.image;
    QList<TableBlock> tables;
    // A result in which no row was decoded counts as no table and is dropped without an error.
    const auto keep = [&tables](TableBlock table) {
        if (table.rows > 0) {
            tables.append(std::move(table));
        }
    };
    // Applies only when there are no regions at all; a page whose regions include no table yields
    // an empty list.
    if (regions.isEmpty()) {
        keep(recognizeTable(m_state, page, QRectF(0, 0, page.width(), page.height())));
    }
    for (const QJsonValue& value : regions) {
        const QJsonObject region = value.toObject();
        if (region.value(QStringLiteral("type")).toString() != QLatin1String("table")) {
            continue;
        }
        const double height = region.value(QStringLiteral("height")).toDouble();
        const double width = region.value(QStringLiteral("width")).toDouble();
        const double y = region.value(QStringLiteral("y")).toDouble();
        const double x = region.value(QStringLiteral("x")).toDouble();
        if (!(height > 0.0) || !(width > 0.0)) {
            continue;
        }
        // Integer crop inside the page; the table keeps the region's own box.
        // Values beyond what an int holds cannot lie on a page.
        const double limit = 1e9;
        if (!(std::abs(x) < limit && std::abs(y) < limit && width < limit && height < limit)) {
            continue;
        }
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        // The size is cut at the right and bottom edges: on a page 1000 wide, x = 950 with width
        // 100 leaves 50. A region starting at x = 1200 gives -200 and is skipped by the next test.
        const QRect crop(std::max(0, ix), std::max(0, iy), std::min(page.width() - ix, static_cast<int>(width)),
                         std::min(page.height() - iy, static_cast<int>(height)));
        if (crop.width() <= 0 || crop.height() <= 0) {
            continue;
        }
        const QImage tableImage = page.copy(crop);
        if (tableImage.isNull()) {
            continue;
        }
        // The box passed on is in page pixels and is only stored with the table; matching lines to
        // cells happens in pixels of the crop.
        keep(recognizeTable(m_state, tableImage, QRectF(x, y, width, height)));
    }

    QJsonArray tableArray;
    for (const TableBlock& table : tables) {
        tableArray.append(tableToJson(table));
    }
    output.success = true;
    output.message = QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/table/table_stage",
                                                 "表格识别 %1 个表格")
                         .arg(tables.size());
    output.data.insert(QStringLiteral("tables"), tableArray);
    output.data.insert(QStringLiteral("table_count"), static_cast<int>(tables.size()));
    return output;
}

} // namespace doc::ppstructure
