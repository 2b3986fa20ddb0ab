#pragma once

#include "doc-app/controllers/workspace_materialization_records.h"
#include "doc-app/controllers/workspace_session_records.h"
#include "doc-app/facade/workspace_event_records.h"

#include <QMetaType>

#include <variant>

namespace doc::ui {

// What the edit page learns about the end (or progress) of anything it asked
// the editor for. The facade builds it and the presenter re-emits it; the
// order of the alternatives is part of that contract.
using EditUiEvent = std::variant<doc::app::WorkspaceSessionMessage,
                                 doc::app::WorkspaceMaterializationOutcome,
                                 doc::app::WorkspaceImageEditOutcome,
                                 doc::app::WorkspaceAnnotationEditOutcome,
                                 doc::app::WorkspaceDocumentBatchOutcome,
                                 doc::app::WorkspaceTextRecognitionReady,
                                 doc::app::WorkspaceBarcodeRecognitionReady,
                                 doc::app::WorkspaceClipboardTextReady,
                                 doc::app::WorkspaceRecognitionMessage,
                                 doc::app::WorkspaceBlankPageDetectionOutcome,
                                 doc::app::WorkspaceInsertPagesOutcome,
                                 doc::app::WorkspacePageRectificationOutcome,
                                 doc::app::WorkspacePageStructureOutcome,
                                 doc::app::WorkspaceOutputOutcome,
                                 doc::app::WorkspaceExportProgress,
                                 doc::app::WorkspaceExportNotice,
                                 doc::app::WorkspaceExportOutcome,
                                 doc::app::SafeLeaveOutcome>;

static_assert(std::variant_size_v<EditUiEvent> == 18);

} // namespace doc::ui

Q_DECLARE_METATYPE(doc::ui::EditUiEvent)

namespace doc::ui {

// Registers the event under its own name, so queued connections and
// QVariant carry it as "doc::ui::EditUiEvent".
int registerEditUiEventType();

} // namespace doc::ui
