#pragma once

#include "doc-ppstructure/structure_result.h"

#include <QJsonObject>

namespace doc::ppstructure {

// The JSON forms the stages hand each other their lists in; floats are
// widened to double, counts and indexes are integers.
QJsonObject layoutRegionToJson(const PageLayoutRegion& region);
QJsonObject textBlockToJson(const TextBlock& block);
QJsonObject tableToJson(const TableBlock& table);

} // namespace doc::ppstructure
