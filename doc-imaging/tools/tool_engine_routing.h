#pragma once

#include "doc-domain/records/tool_invocation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace doc::imaging {

// What the image engines see of a tool call: an engine identifier and its
// parameters under fixed keys.
struct ImageEngineRequest {
    QString engineId;
    QVariantMap params;
};

// The engine identifiers a tool type may be routed to.
struct ToolEngineRoute {
    doc::domain::ToolType type = doc::domain::ToolType::Rotate;
    QStringList engineIds;
};

// The 20 routes in table order; built once, thread-safely, on first use.
const QList<ToolEngineRoute>& buildToolEngineRoutes();

// Validates the invocation and turns it into an engine request; absent on
// failure, with the reason in *error when error is given.
std::optional<ImageEngineRequest> buildImageEngineRequest(const doc::domain::ToolInvocation& invocation,
                                                          QString* error);

// Chooses the engine identifier and writes the keys of the parameter record;
// checks nothing.
void encodeToolParameters(const doc::domain::ToolInvocation& invocation, ImageEngineRequest& request);

} // namespace doc::imaging
