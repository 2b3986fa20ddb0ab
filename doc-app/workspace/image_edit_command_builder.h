#pragma once

#include "doc-app/workspace/edit_command.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/page_record.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-imaging/geometry_mapping.h"

#include <QSizeF>
#include <QString>

namespace doc::app {

using doc::domain::ToolInvocation;
using doc::imaging::MappedImageAsset;

// Sizes in doubles agree within 1e-9 of the larger side (at least 1).
bool fuzzyEqualSize(const QSizeF& a, const QSizeF& b);

// A successful executor result must hand over exactly one lease, on exactly
// its output asset.
bool checkOutputLease(const doc::fileio::ImageAssetLease* outputLease, const ImageAssetRef& output, QString* error);

// Whether a tool result is a plausible image whose geometry is what the
// tool promises and whose mapping fits the image that went in and the
// image that came out.
bool validateImageExecutionResult(const ToolInvocation& invocation, const ImageAssetRef& input,
                                  const MappedImageAsset& output, QString* error = nullptr);

// The command that puts an applied tool's output on the page; when the tool
// moved pixels the page's annotations follow through the same mapping in
// the same step. historyName is used as given.
EditCommandBuildResult buildImageEditCommand(const PageRecord& page, const ToolInvocation& invocation,
                                             const ImageAssetRef& input, quint64 expectedRevision,
                                             const MappedImageAsset& output, const QString& historyName);

} // namespace doc::app
