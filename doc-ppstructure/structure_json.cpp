#include "doc-ppstructure/structure_json.h"

#include <QJsonArray>

namespace doc::ppstructure {

namespace {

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

} // namespace doc::ppstructure
