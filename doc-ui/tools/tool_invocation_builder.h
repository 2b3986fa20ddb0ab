#pragma once

#include "doc-domain/records/tool_invocation.h"
#include "doc-ui/pages/edit/edit_view_state.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace doc::ui {

// The page revision a preview, an apply or a canvas action is bound to:
// workspace id, workspace generation, page id, page image revision. The
// workspace refuses a request whose binding is no longer current.
using ImageToolBinding = EditPageIdentity;

// A typed image tool request for one page, ready to be sent as an image
// preview or an image apply.
struct ImageToolRequest {
    ImageToolBinding binding;
    doc::domain::ToolType toolType = doc::domain::ToolType::Rotate;
    doc::domain::ToolParameters parameters;
    // Normalised to 0..1 on both axes; only the crop panel sets it.
    std::optional<QRectF> selection;
    QString label;
    double previewScale = 1.0;
};

// Turns what a tool panel reports (the panel id of the tool sidebar, the
// engine tool id chosen inside the panel and its loose options) into a
// typed, range-checked request for the bound page. Nothing on failure, with
// the reason in `error` when given.
std::optional<ImageToolRequest> buildToolInvocation(const QString& panelId, const QString& engineToolId,
                                                    const QVariantMap& options, const ImageToolBinding& binding,
                                                    QString* error = nullptr);

// The same panel report as a registered, validated invocation for a batch
// scope (one ToolScope bit). A hole-fill document batch without options
// runs with the panel's default edges and diameters.
std::optional<doc::domain::ToolInvocation> buildBatchToolInvocation(const QString& panelId,
                                                                    const QString& engineToolId, QVariantMap options,
                                                                    int scope, QString* error = nullptr);

} // namespace doc::ui
