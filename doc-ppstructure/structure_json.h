#pragma once

#include "doc-ppstructure/structure_result.h"

#include <QJsonObject>

namespace doc::ppstructure {

// The JSON forms the stages hand each other their lists in, and the page
// result the structured service answers with; floats are widened to double,
// counts and indexes are integers.
QJsonObject layoutRegionToJson(const PageLayoutRegion& region);
QJsonObject textBlockToJson(const TextBlock& block);
QJsonObject tableToJson(const TableBlock& table);
QJsonObject sealRegionToJson(const SealRegion& seal);
// "table" and "seal" appear only when the region has them.
QJsonObject structuredRegionToJson(const StructuredRegion& region);
// Every list of the page, in stored order.
QJsonObject resultToJson(const StructuredDocumentResult& result);

} // namespace doc::ppstructure
