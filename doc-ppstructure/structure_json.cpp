/*
 * Turns the page result and its parts into JSON objects, copying stored values without computing
 * or checking any. Each converter fills a fresh object, and resultToJson and
 * structuredRegionToJson build theirs from the smaller converters, passed as functions to arrayOf.
 * No state is shared, so the converters can be called in any order.
 */
#include "doc-ppstructure/structure_json.h"

#include <QJsonArray>

namespace doc::ppstructure {

namespace {

// Writes the four box keys into the caller's object rather than a nested one, so a caller must not
// use x, y, width or height for anything else: a later insert with the same key replaces the
// value.
void writeBox(QJsonObject& object, const QRectF& box)
{
    object.insert(QStringLiteral("x"), box.x());
    object.insert(QStringLiteral("y"), box.y());
    object.insert(QStringLiteral("width"), box.width());
    object.insert(QStringLiteral("height"), box.height());
}

} // namespace

QJsonObject layoutRegionToJson(const PageLayoutRegion& region)
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), region.type);
    writeBox(object, region.bbox);
    object.insert(QStringLiteral("score"), static_cast<double>(region.score));
    object.insert(QStringLiteral("reading_order"), region.readingOrder);
    object.insert(QStringLiteral("source_index"), region.sourceIndex);
    object.insert(QStringLiteral("layout"), region.layout);
    return object;
}

QJsonObject textBlockToJson(const TextBlock& block)
{
    QJsonObject object;
    object.insert(QStringLiteral("text"), block.text);
    writeBox(object, block.bbox);
    object.insert(QStringLiteral("confidence"), static_cast<double>(block.confidence));
    object.insert(QStringLiteral("reading_order"), block.readingOrder);
    object.insert(QStringLiteral("region_index"), block.regionIndex);
    return object;
}

QJsonObject tableToJson(const TableBlock& table)
{
    QJsonObject object;
    writeBox(object, table.bbox);
    // The counts are copied as stored, not derived from the cells below. With cols 3 and a row of
    // two texts, the inner array has two entries, so a reader must not index it by cols alone.
    object.insert(QStringLiteral("rows"), table.rows);
    object.insert(QStringLiteral("cols"), table.cols);
    QJsonArray rows;
    for (const QStringList& row : table.cells) {
        rows.append(QJsonArray::fromStringList(row));
    }
    object.insert(QStringLiteral("cells"), rows);
    object.insert(QStringLiteral("html"), table.html);
    return object;
}

QJsonObject sealRegionToJson(const SealRegion& seal)
{
    QJsonObject object;
    writeBox(object, seal.bbox);
    object.insert(QStringLiteral("score"), static_cast<double>(seal.score));
    return object;
}

namespace {

// Keeps the list order, so an array position equals the list index. An empty list gives an empty
// array, which means the key is still written.
template <typename T, typename F>
QJsonArray arrayOf(const QList<T>& items, F toJson)
{
    QJsonArray array;
    for (const T& item : items) {
        array.append(toJson(item));
    }
    return array;
}

} // namespace

QJsonObject structuredRegionToJson(const StructuredRegion& region)
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), region.type);
    // These keys carry a bbox_ prefix, unlike the plain ones writeBox produces, so writeBox cannot
    // stand in here without changing what readers of the JSON look up.
    object.insert(QStringLiteral("bbox_x"), region.bbox.x());
    object.insert(QStringLiteral("bbox_y"), region.bbox.y());
    object.insert(QStringLiteral("bbox_width"), region.bbox.width());
    object.insert(QStringLiteral("bbox_height"), region.bbox.height());
    object.insert(QStringLiteral("score"), static_cast<double>(region.score));
    object.insert(QStringLiteral("reading_order"), region.readingOrder);
    object.insert(QStringLiteral("layout"), region.layout);
    object.insert(QStringLiteral("res"), arrayOf(region.textBlocks, textBlockToJson));
    // The flag decides, not the content: a table with no rows is still written when hasTable is
    // set.
    if (region.hasTable) {
        object.insert(QStringLiteral("table"), tableToJson(region.table));
    }
    if (region.hasSeal) {
        object.insert(QStringLiteral("seal"), sealRegionToJson(region.seal));
    }
    return object;
}

QJsonObject resultToJson(const StructuredDocumentResult& result)
{
    QJsonObject object;
    object.insert(QStringLiteral("full_text"), result.fullText);
    object.insert(QStringLiteral("markdown"), result.markdown);
    object.insert(QStringLiteral("html"), result.html);
    object.insert(QStringLiteral("structured_regions"), arrayOf(result.structuredRegions, structuredRegionToJson));
    object.insert(QStringLiteral("regions"), arrayOf(result.layoutRegions, layoutRegionToJson));
    object.insert(QStringLiteral("text_blocks"), arrayOf(result.textBlocks, textBlockToJson));
    object.insert(QStringLiteral("tables"), arrayOf(result.tables, tableToJson));
    object.insert(QStringLiteral("seal_regions"), arrayOf(result.sealRegions, sealRegionToJson));
    object.insert(QStringLiteral("artifacts"), result.artifacts);
    return object;
}

} // namespace doc::ppstructure
