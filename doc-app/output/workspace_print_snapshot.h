#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-domain/records/workspace_snapshot.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

namespace doc::app {

// The pages the printing side asks of the open workspace.
struct PrintSnapshotRequest {
    doc::domain::WorkspaceId workspaceId;
    quint64 generation = 0;
    // Empty means every page.
    QList<doc::domain::PageId> pageIds;
    // Empty, or one expected image revision per page id.
    QList<quint64> expectedRevisions;
    // 0 all pages, 1 the listed pages; read only by the facade.
    int scope = 0;
};

// What a print dialog, preview or job holds: a fixed selection of output
// pages with every image they need leased, renderable on any thread long
// after the workspace has moved on. Copies share one immutable state.
class WorkspacePrintSnapshot {
public:
    WorkspacePrintSnapshot() = default;

    static WorkspacePrintSnapshot create(std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                                         std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                         const PrintSnapshotRequest& request, bool preferSource,
                                         QString* error = nullptr);

    bool isValid() const;
    qsizetype pageCount() const;
    // Physical size in points; (-1, -1) when invalid or out of range.
    QSizeF pageSize(qsizetype index) const;
    QByteArray workspaceFingerprint() const;
    // Whether the pages are rendered from the PDF or OFD source.
    bool printsFromSource() const;

    QImage composePage(qsizetype index, int maxEdge, QString* error = nullptr) const;
    // From the source at `dpi` when allowed, else the composed raster at the
    // page's own resolution.
    QImage renderPage(qsizetype index, int dpi, QString* error = nullptr) const;

private:
    struct State;
    // The page at a print index, after the checks every access shares.
    const doc::domain::OutputPage* checkedPage(qsizetype index, QString* error) const;

    std::shared_ptr<const State> state_;
};

// Whether the source file still shows exactly what the workspace shows, so
// printing may render the source: nothing changed since loading, and no
// save has replaced the file since (an undo after an overwrite save brings
// the workspace back to the original while the file holds the saved edit).
bool canPrintFromSource(const doc::domain::WorkspaceSnapshot& workspace);

} // namespace doc::app
