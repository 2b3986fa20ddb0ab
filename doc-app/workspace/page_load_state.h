#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/workspace_page_analysis.h"

#include <QSizeF>
#include <QString>

namespace doc::app {

class EditWorkspace;

// A page image produced from its source, ready to replace the cold page.
struct MaterializationCommit {
    doc::domain::WorkspaceId workspaceId;
    quint64 generation = 0;
    doc::domain::PageId page;
    quint64 inputRevision = 0;
    doc::domain::ImageAssetRef image;
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
    QString colorMode;
    doc::domain::WorkspacePageAnalysis analysis;
};

// Sets the runtime load state (cold, materialising, failed) of a cold page
// of the current snapshot in place; no history step, no new fingerprint.
bool validatePageLoadTarget(EditWorkspace& workspace, const doc::domain::WorkspaceId& workspaceId, quint64 generation,
                            const doc::domain::PageId& pageId, quint64 expectedRevision, unsigned int newState,
                            QString* error = nullptr);

// Commits a materialised page image into every kept snapshot that still
// shows the same cold page and migrates the stored fingerprints, so the
// document does not become dirty and undo lands on materialised pages.
bool validateMaterializationResult(EditWorkspace& workspace, const MaterializationCommit& commit,
                                   QString* error = nullptr);

} // namespace doc::app
