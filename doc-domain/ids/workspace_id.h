/*
 * Gives workspaces their own UUID identifier type, usable in a QVariant.
 */
#pragma once

#include "doc-domain/ids/uuid_identifier.h"

#include <QList>
#include <QMetaType>

namespace doc::domain {

struct WorkspaceId : UuidIdentifier<WorkspaceId> {
};

} // namespace doc::domain

Q_DECLARE_METATYPE(doc::domain::WorkspaceId)
