/*
 * Freezes a selection of output pages for printing and turns each into an image on demand.
 * Creation matches the request against the document snapshot, resolves page positions, leases the
 * images and decides once whether the source file may be rendered. Afterwards the shared state is
 * only read, and page lookups check validity and range first. Rendering tries the source when that
 * was allowed and otherwise composes the page from stored images.
 */
#include "doc-app/output/workspace_print_snapshot.h"

#include "doc-app/output/output_page_composition.h"
#include "doc-domain/records/error_text.h"
#include "doc-domain/records/value_rules.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QCoreApplication>

#include <algorithm>

namespace doc::app {

using doc::domain::OutputDocumentSnapshot;
using doc::domain::OutputPage;

struct WorkspacePrintSnapshot::State {
    std::shared_ptr<const OutputDocumentSnapshot> snapshot;
    std::shared_ptr<doc::fileio::ImageAssetStore> store;
    // Kept for as long as any copy of the snapshot lives; isValid() turns false if the lease stops
    // being valid.
    std::shared_ptr<doc::fileio::ImageAssetLease> lease;
    // Maps a print index to an index in snapshot->pages: with positions {4, 2}, print index 1 is
    // pages.at(2).
    QList<qsizetype> positions;
    // Selects the renderer in renderPage(): 2 goes to PdfiumWrapper, 3 to OfdService.
    int sourceKind = 0;
    bool printFromSource = false;
};

namespace {

using doc::domain::setError;

// Checks only that a path and an index are recorded. The file is not opened here, so rendering it
// can still fail later.
bool sourcePageUsable(const OutputPage& page)
{
    return !page.source.path.isEmpty() && page.source.pageIndex >= 0;
}

} // namespace

// Returns an invalid snapshot on failure, with the reason in error when one is given. State is
// built only after each check and the lease have succeeded, so no half-filled snapshot gets out.
WorkspacePrintSnapshot WorkspacePrintSnapshot::create(std::shared_ptr<const OutputDocumentSnapshot> snapshot,
                                                      std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                      const PrintSnapshotRequest& request, bool preferSource,
                                                      QString* error)
{
    if (error) {
        error->clear();
    }
    if (!snapshot || !store) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot",
                                                    "打印快照缺少输出文档或资产仓库"));
        return {};
    }
    // Page ids are meaningful only for the workspace and generation they were taken from, so a
    // mismatch is refused before they are resolved.
    if (request.workspaceId != snapshot->workspaceId || request.generation != snapshot->generation) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot",
                                                    "打印快照与请求身份不一致"));
        return {};
    }
    QList<qsizetype> positions;
    if (!snapshot->resolvePages(request.pageIds, request.expectedRevisions, &positions, error)) {
        return {};
    }
    QList<doc::domain::ImageAssetRef> assets;
    // Narrowed page by page below. The source path draws no annotations, so one annotated page, or
    // one without a source location, makes the whole selection print from composed images.
    bool sourceRenderable = snapshot->sourceKind == 2 || snapshot->sourceKind == 3;
    for (const qsizetype position : positions) {
        const OutputPage& page = snapshot->pages.at(position);
        assets.append(page.imageAsset);
        for (const doc::domain::AnnotationObject& annotation : page.annotations.objects) {
            // An annotation with a blank hash has no image of its own, so there is nothing to
            // lease.
            if (doc::domain::isNonBlank(annotation.imageAsset.hash)) {
                assets.append(annotation.imageAsset);
            }
        }
        sourceRenderable = sourceRenderable && sourcePageUsable(page) && page.annotations.isEmpty();
    }
    QString leaseError;
    // One lease covers page and annotation images together, because composition may need both at
    // any later time.
    std::shared_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::acquire(store, assets, &leaseError);
    if (!lease) {
        setError(error, leaseError.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot",
                                                          "无法保护打印快照图像资产")
                            : leaseError);
        return {};
    }
    auto state = std::make_shared<State>();
    // Must be read before the next line moves snapshot away; after that the pointer is null.
    state->sourceKind = snapshot->sourceKind;
    state->snapshot = std::move(snapshot);
    state->store = std::move(store);
    state->lease = std::move(lease);
    state->positions = std::move(positions);
    state->printFromSource = preferSource && sourceRenderable;
    WorkspacePrintSnapshot result;
    result.state_ = std::move(state);
    return result;
}

// A selection without pages counts as invalid too. Other methods rely on this check before they
// dereference state_.
bool WorkspacePrintSnapshot::isValid() const
{
    return state_ && state_->snapshot && state_->store && state_->lease && state_->lease->isValid()
        && !state_->positions.isEmpty();
}

qsizetype WorkspacePrintSnapshot::pageCount() const
{
    return isValid() ? state_->positions.size() : 0;
}

QSizeF WorkspacePrintSnapshot::pageSize(qsizetype index) const
{
    if (!isValid() || index < 0 || index >= state_->positions.size()) {
        return QSizeF(-1.0, -1.0);
    }
    const OutputPage& page = state_->snapshot->pages.at(state_->positions.at(index));
    return doc::fileio::outputPagePoints(page.pixelSize, page.dpi, page.physicalSize);
}

QByteArray WorkspacePrintSnapshot::workspaceFingerprint() const
{
    return isValid() ? state_->snapshot->workspaceFingerprint : QByteArray();
}

bool WorkspacePrintSnapshot::printsFromSource() const
{
    return isValid() && state_->printFromSource;
}

// The returned pointer refers into the shared document snapshot, so it must not outlive the state
// that holds it.
const OutputPage* WorkspacePrintSnapshot::checkedPage(qsizetype index, QString* error) const
{
    if (error) {
        error->clear();
    }
    if (!isValid()) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot", "打印快照已经失效"));
        return nullptr;
    }
    if (index < 0 || index >= state_->positions.size()) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot",
                                                    "打印页面序号超出快照范围"));
        return nullptr;
    }
    return &state_->snapshot->pages.at(state_->positions.at(index));
}

// A maxEdge of 0 means full size, and smaller images are not enlarged. With maxEdge 1000, a 2000 x
// 4000 page becomes 500 x 1000, while a 600 x 800 page is returned unchanged.
QImage WorkspacePrintSnapshot::composePage(qsizetype index, int maxEdge, QString* error) const
{
    const OutputPage* page = checkedPage(index, error);
    if (!page) {
        return QImage();
    }
    if (maxEdge < 0) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot", "打印预览尺寸无效"));
        return QImage();
    }
    const QImage composed = composeOutputPage(*page, *state_->store, error);
    if (composed.isNull() || maxEdge == 0 || std::max(composed.width(), composed.height()) <= maxEdge) {
        return composed;
    }
    return composed.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The dpi applies to the source path only. The fallback returns the composed image at full size,
// so a caller must take the pixel size from the image rather than work it out from dpi.
QImage WorkspacePrintSnapshot::renderPage(qsizetype index, int dpi, QString* error) const
{
    const OutputPage* checked = checkedPage(index, error);
    if (!checked) {
        return QImage();
    }
    if (dpi <= 0) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-app/output/workspace_print_snapshot", "打印分辨率无效"));
        return QImage();
    }
    const OutputPage& page = *checked;
    if (state_->printFromSource && sourcePageUsable(page)) {
        QImage rendered;
        if (state_->sourceKind == 3) {
            rendered = OfdService::renderPage(page.source.path, page.source.pageIndex, dpi);
        } else if (state_->sourceKind == 2) {
            // Opened afresh for each page and local to the call, so concurrent renders do not
            // share an open document.
            PdfiumWrapper pdf;
            if (pdf.open(page.source.path)) {
                rendered = pdf.renderPage(page.source.pageIndex, dpi, false, false);
            }
        }
        if (!rendered.isNull()) {
            return rendered;
        }
    }
    // A source that cannot be rendered any more falls back silently.
    return composePage(index, 0, error);
}

// The digest check keeps fingerprints that are equal but malformed from counting as a match. With
// original A, workspace A and saved A the result is true; if workspace or saved is B, it is false.
bool canPrintFromSource(const doc::domain::WorkspaceSnapshot& workspace)
{
    return doc::domain::isSha256Digest(workspace.originalFingerprint)
        && workspace.originalFingerprint == workspace.workspaceFingerprint
        && workspace.savedFingerprint == workspace.originalFingerprint;
}

} // namespace doc::app
