#pragma once

#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/image_asset_store.h"
#include "doc-integration/resources/image_resource_governor.h"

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

// A page composed for an output, with the output memory it is charged to.
struct ReservedOutputPage {
    QImage image;
    QString error;
    // Null when `stop` gave up the wait for memory; nothing was composed.
    std::shared_ptr<doc::integration::ImageResourceGovernor::Lease> memory;
    // Composed, with the snapshot's pixel size; an image of another size
    // is left in `image` for the caller to tell the two failures apart.
    bool composed = false;
};

// What every writer does for a page it encodes: reserves the memory of its
// image (a wait that ends as soon as `stop` says so), tells `reserved`
// once it has it, composes the page and checks that it has the snapshot's
// pixel size.
ReservedOutputPage composeReservedOutputPage(const OutputPage& page, doc::fileio::ImageAssetStore& store,
                                             const std::function<bool()>& stop,
                                             const std::function<void()>& reserved = {});

OutputPreview renderOutputPreview(const OutputDocumentSnapshot& snapshot, doc::fileio::ImageAssetStore& store,
                                  const OutputPreviewRequest& request, QString* error = nullptr);

// Writes the resolution into the image's metadata (dots per metre).
void setImageDpi(QImage& image, int dpi);

} // namespace doc::app
