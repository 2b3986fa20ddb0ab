/*
 * Gives pages their own UUID identifier type, usable in a QVariant.
 */
#pragma once

#include "doc-domain/ids/uuid_identifier.h"

#include <QList>
#include <QMetaType>

namespace doc::domain {

struct PageId : UuidIdentifier<PageId> {
};

} // namespace doc::domain

Q_DECLARE_METATYPE(doc::domain::PageId)
