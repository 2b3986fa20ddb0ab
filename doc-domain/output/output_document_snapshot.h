#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/page_source.h"
#include "doc-domain/records/workspace_page_analysis.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

namespace doc::domain {

// What an output writer needs of one workspace page.
struct OutputPage {
    PageId id;
    PageSource source;
    ImageAssetRef imageAsset;
    quint64 imageRevision = 0;
    QSize pixelSize;
    int dpi = 300;
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
    QString colorMode = QStringLiteral("RGB");
    AnnotationLayer annotations;
    WorkspacePageAnalysis analysis;
    quint64 analysisRevision = 0;
    // The page is its source page as the workspace opened it: the same
    // image, no annotations. A writer may copy such a page from its source
    // file instead of encoding its pixels again.
    bool untouchedSource = false;
};

// An immutable copy of the workspace taken for one save, export, print or
// preview. Shared as a pointer to const; nothing changes it after the build,
// so writers on other threads read it without locks.
struct OutputDocumentSnapshot {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    // 0 a single image, 1 a multi-image source, 2 PDF, 3 OFD.
    int sourceKind = 0;
    QString sourcePath;
    QList<OutputPage> pages;
    QByteArray workspaceFingerprint;
    QByteArray contentFingerprint;

    // Maps requested page ids (empty = all, in order) and their expected
    // image revisions (empty = unchecked) to positions in `pages`.
    bool resolvePages(const QList<PageId>& pageIds, const QList<quint64>& expectedRevisions,
                      QList<qsizetype>* positions, QString* error = nullptr) const;
};

// A build is ready, needs pages materialised first, or failed.
struct OutputSnapshotBuildResult {
    std::shared_ptr<const OutputDocumentSnapshot> snapshot;
    QList<PageId> pagesToMaterialize;
    QString error;

    bool isReady() const { return snapshot && pagesToMaterialize.isEmpty() && error.isEmpty(); }
    bool needsMaterialization() const { return !pagesToMaterialize.isEmpty() && !snapshot && error.isEmpty(); }
};

OutputSnapshotBuildResult buildOutputDocumentSnapshot(const WorkspaceSnapshot& workspace);
// The same, with the pages still as `opened` (the workspace as it was
// opened) holds them marked untouchedSource.
OutputSnapshotBuildResult buildOutputDocumentSnapshot(const WorkspaceSnapshot& workspace,
                                                      const WorkspaceSnapshot& opened);

// Empty when the snapshot holds every invariant an output relies on.
QString validateOutputDocumentSnapshot(const OutputDocumentSnapshot& snapshot);

bool isSha256Digest(const QByteArray& digest);

} // namespace doc::domain
