#pragma once

#include "doc-domain/records/tool_invocation.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>

namespace doc::imaging {

// Result geometry codes: 0 the tool yields no image, otherwise
// GeometryKind + 1 (1 Identity, 2 Transform, 3 Grid, 4 Structure).
enum ToolGeometryCode : std::int32_t {
    kToolGeometryNone = 0,
    kToolGeometryIdentity = 1,
    kToolGeometryTransform = 2,
    kToolGeometryGrid = 3,
    kToolGeometryStructure = 4,
};

// One row of the tool registry.
struct ToolRegistration {
    doc::domain::ToolType type = doc::domain::ToolType::Rotate;
    QString panelId;
    QString toolId;
    std::uint32_t allowedScopes = 0;
    bool previewSupported = false;
    std::int32_t parameterKind = 0;
    std::int32_t expectedGeometry = kToolGeometryNone;
    doc::domain::ToolExecutorKind executor = doc::domain::ToolExecutorKind::ImageEngine;
    doc::domain::ToolSelectionPolicy selectionPolicy = doc::domain::ToolSelectionPolicy::Forbidden;
    std::int32_t alternativeGeometry = kToolGeometryNone;
};

// The registry row of a type, or null when the type is not registered. The
// pointer stays valid for the life of the process.
const ToolRegistration* findToolRegistration(doc::domain::ToolType type);

// All 22 rows in ToolType order; built once, thread-safely, on first use.
const QList<ToolRegistration>& buildToolRegistry();

// Whether a normalised rectangle is a usable selection: positive size,
// inside the unit square within 1e-9; any NaN makes it false.
bool isNormalizedRectInsidePage(const QRectF& rect);

// The pixel size a tool runs at for a source of the given size: the source
// size, a smaller size for a preview, or QSize() when none can be given.
QSize previewProxySize(const doc::domain::ToolInvocation& invocation, const QSize& sourceSize);

} // namespace doc::imaging
