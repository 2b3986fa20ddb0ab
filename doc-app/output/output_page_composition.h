#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QImage>
#include <QList>
#include <QString>

namespace doc::app {

using doc::domain::OutputDocumentSnapshot;
using doc::domain::OutputPage;
using doc::domain::PageId;
using doc::domain::WorkspaceId;

// What the user interface asks of an output snapshot to preview.
struct OutputPreviewRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    // Empty means every page of the snapshot.
    QList<PageId> pageIds;
    // Empty, or one expected image revision per page id.
    QList<quint64> expectedRevisions;
    // Bound of the longer side; 0 is full size.
    int maxEdge = 0;
};

// Composed preview images; every field is empty on failure.
struct OutputPreview {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    int sourceKind = 0;
    QString sourcePath;
    QList<PageId> pageIds;
    QList<QImage> images;
};

// The page as the user sees it on the canvas: the stored image with its
// annotations burnt in. A page without annotations comes back as decoded.
QImage composeOutputPage(const OutputPage& page, doc::fileio::ImageAssetStore& store, QString* error = nullptr);

OutputPreview renderOutputPreview(const OutputDocumentSnapshot& snapshot, doc::fileio::ImageAssetStore& store,
                                  const OutputPreviewRequest& request, QString* error = nullptr);

// Writes the resolution into the image's metadata (dots per metre).
void setImageDpi(QImage& image, int dpi);

} // namespace doc::app
