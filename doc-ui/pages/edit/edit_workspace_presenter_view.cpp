/*
 * Turns the facade's workspace state into the view state that the edit page draws. buildViewState
 * copies the document's facts first, then derives from them the busy flags, the page list, the
 * preview, one mode and the enabled commands, so each later step relies on fields set earlier. An
 * active folder listing comes last and overrides much of that. Two caches in the presenter outlive
 * a single build: the scaled thumbnail of the current page image and the sticker images of the
 * current page. Scaling runs on a worker, and its completion emits stateChanged with a new state.
 */
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include "doc-app/images/thumbnail_shape.h"
#include "doc-domain/concurrency/background_work.h"
#include "doc-domain/records/value_rules.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace doc::ui {

namespace {

using doc::app::OperationKind;
using doc::domain::PageRecord;

bool isRunning(const doc::app::WorkspaceViewState& state, OperationKind kind)
{
    for (const doc::app::OperationContext& operation : state.runningOperations) {
        if (operation.kind == kind) {
            return true;
        }
    }
    return false;
}

// The record stores the state as a plain int, hence the cast. Every value other than Materialized
// counts as not ready, which later leads to a source thumbnail and the PageNotReady mode.
bool isMaterialized(const PageRecord& page)
{
    return page.materializationState == static_cast<int>(doc::domain::PageMaterializationState::Materialized);
}

// Two empty fingerprints are equal here, so a document that has neither offers no reset.
bool fingerprintsDiffer(const QByteArray& a, const QByteArray& b)
{
    return a.size() != b.size() || a != b;
}

// All four parts matter to a comparison: when an edit raises the image revision, an identity taken
// earlier stops matching even though the page id is the same.
EditPageIdentity identityOf(const doc::domain::WorkspaceSnapshot& snapshot, const PageRecord& page)
{
    return {snapshot.workspaceId, static_cast<qint64>(snapshot.generation), page.id,
            static_cast<qint64>(page.imageRevision)};
}

// A capture name wins over a path. A page that has neither a capture name nor a path of its own
// worth showing gets an empty label.
QString pageLabel(const doc::app::WorkspaceViewState& state, const PageRecord& page)
{
    const QString captureName = state.capturePagePaths.value(page.id.uuid);
    if (!captureName.isEmpty()) {
        return captureName;
    }
    const doc::domain::WorkspaceSnapshot& snapshot = state.snapshot;
    const bool imageDocument = snapshot.sourceKind == 0 || snapshot.sourceKind == 1;
    const QString& path = page.source.path;
    // A page that merely points at the document's own file is labelled only when it is the sole
    // page. With three pages all from /a/scan.tif the labels stay empty, while a page whose path
    // is /b/x.png in that document still shows its path.
    if (imageDocument && !path.isEmpty() && QFileInfo(path).isAbsolute()
        && (path != snapshot.sourcePath || snapshot.pages.size() == 1)) {
        return path;
    }
    return {};
}

// The comparison is case-sensitive and expects the suffix in lower case without a dot, so "PDF" or
// ".pdf" would be refused.
bool overwriteSaveFits(int sourceType, const QString& suffix)
{
    static const QSet<QString> singleImageSuffixes{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("tif"), QStringLiteral("tiff")};
    // The suffix has to suit the source type, not just be a known one: "png" fits type 0 but not
    // type 1, and "tif" fits both. A type outside 0 to 3 never fits.
    switch (sourceType) {
    case 0:
        return singleImageSuffixes.contains(suffix);
    case 1:
        return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    case 2:
        return suffix == QLatin1String("pdf");
    case 3:
        return suffix == QLatin1String("ofd");
    default:
        return false;
    }
}

} // namespace

// Gives the scaled image when it is ready, otherwise starts scaling and falls back on the cached
// thumbnail. Reuse depends on the image keeping its cacheKey between calls; an image with a fresh
// key each time would start another worker on every build.
QImage EditWorkspacePresenter::currentPageThumbnail(const PageRecord& page, const QImage& image,
                                                   const QImage& cachedThumbnail)
{
    // Copies of a QImage that share pixels share this key, and changing the pixels changes it.
    // Callers pass a non-null image, because 0 is the value that marks no pending work below.
    const qint64 key = image.cacheKey();
    if (currentThumbnailSource_ == key) {
        // Already small: returned as it is while the page may show one.
        return buildPageThumbnail(page, currentThumbnail_, QImage());
    }
    // Scaling a full 300-dpi page takes long enough to stall the GUI thread,
    // so it is done on a worker and a fresh view state follows.
    if (currentThumbnailPending_ != key) {
        // Recorded before the worker starts, so rebuilds during the scaling do not launch a second
        // one for the same image. A newer image overwrites the key, and the older result is then
        // dropped on arrival.
        currentThumbnailPending_ = key;
        // Parented to the presenter, so the watcher and its connection go away if the presenter is
        // destroyed while the worker still runs.
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key]() {
            const QImage scaled = watcher->result();
            watcher->deleteLater();
            if (currentThumbnailPending_ != key) {
                return; // the page has moved on to another image since
            }
            // Cleared before the null check. After a failed scaling neither key matches this
            // image, so the next build tries it again instead of waiting forever.
            currentThumbnailPending_ = 0;
            if (scaled.isNull()) {
                return;
            }
            // Both cache fields are set before the signal, so a state built from now on for this
            // image takes the early return and starts no new scaling.
            currentThumbnailSource_ = key;
            currentThumbnail_ = scaled;
            if (facade_) {
                emit stateChanged(state());
            }
        });
        // Set after the connection is made, so that a quickly finished future is not missed. The
        // worker captures page and image by value and therefore touches no member of the
        // presenter.
        watcher->setFuture(
            doc::domain::runInBackground([page, image]() { return buildPageThumbnail(page, image, QImage()); }));
    }
    // Until then the facade's thumbnail of the same pixels, where it has one.
    return buildPageThumbnail(page, QImage(), cachedThumbnail);
}

// Not a pure conversion: it reads images through the facade and updates the thumbnail and sticker
// caches as it goes.
EditViewState EditWorkspacePresenter::buildViewState(const doc::app::WorkspaceViewState& facadeState)
{
    EditViewState view;
    const doc::domain::WorkspaceSnapshot& snapshot = facadeState.snapshot;

    view.documentOpen = facadeState.documentOpen;
    view.opening = facadeState.opening;
    view.workspaceId = snapshot.workspaceId;
    view.generation = static_cast<qint64>(snapshot.generation);
    view.sourceType = snapshot.sourceKind;
    view.sourcePath = snapshot.sourcePath;
    view.locationPath = facadeState.displayPath;
    view.captureSessionAttached = facadeState.fromCaptureSession;
    view.captureOutputPath = facadeState.captureDocumentPath;
    view.captureAutoSaving = facadeState.captureSaving;
    view.captureSaveTracked = facadeState.captureSaveChecked;
    view.captureSaveAllowed = facadeState.captureSaveAllowed;
    view.captureSaveBlockedReason = facadeState.captureSaveBlockedReason;
    view.capabilityA = snapshot.capabilityA;
    view.capabilityB = snapshot.capabilityB;
    view.capabilityC = snapshot.capabilityC;
    view.editable = snapshot.editable;
    view.capabilityExtraA = snapshot.needsMaterialization ? 1 : 0;
    view.capabilityExtraB = snapshot.textLayer ? 1 : 0;
    view.capturePagesPending = facadeState.capturePending;
    view.undoText = facadeState.undoDescription;
    view.redoText = facadeState.redoDescription;
    view.currentPageId = snapshot.currentPageId;
    view.currentPageIndex = snapshot.indexOfPage(snapshot.currentPageId);
    view.dirty = facadeState.hasUnsavedChanges;

    // Preview and apply are found in the list of running operations, while the flags after them
    // are kept by the facade itself.
    view.previewRunning = isRunning(facadeState, OperationKind::ImagePreview);
    view.applyRunning = isRunning(facadeState, OperationKind::ImageApply);
    view.annotationSaving = facadeState.annotationEditRunning;
    view.batchRunning = facadeState.batchRunning;
    view.recognitionRunning = facadeState.recognitionRunning;
    view.pageStructureRunning = facadeState.pageStructureRunning;
    view.saving = facadeState.saving;
    view.exporting = facadeState.exporting;

    // A running preview, save or export is left out on purpose of this flag, so none of them
    // blocks undo, redo or reset.
    const bool busy = view.applyRunning || view.annotationSaving || view.batchRunning || view.recognitionRunning
                      || view.opening || view.pageStructureRunning;
    view.canUndo = !busy && facadeState.canUndo;
    view.canRedo = !busy && facadeState.canRedo;
    // Reset depends on the content differing from the original, not on the undo history, so it can
    // be on offer while canUndo is false.
    view.canReset = !busy && view.documentOpen
                    && fingerprintsDiffer(snapshot.workspaceFingerprint, snapshot.originalFingerprint);

    const PageRecord* current = snapshot.findPage(snapshot.currentPageId);
    // The image stays null for a page that is not materialized, and the mode selection below
    // relies on that.
    if (current && isMaterialized(*current) && facade_) {
        view.currentPageImage = facade_->previewPageImage(current->id);
    }

    view.pages.reserve(snapshot.pages.size());
    for (qsizetype i = 0; i < snapshot.pages.size(); ++i) {
        const PageRecord& page = snapshot.pages.at(i);
        EditViewPageEntry entry;
        entry.pageId = page.id;
        entry.revision = static_cast<qint64>(page.imageRevision);
        // Numbers shown to the user start at 1, so the page at index 0 becomes page 1.
        entry.number = static_cast<int>(i) + 1;
        entry.pixelSize = page.pixelSize;
        entry.dpi = page.dpi;
        entry.colorMode = page.colorMode;
        entry.materialization = page.materializationState;
        // Only the current page has its full image loaded, so only it can be scaled afresh. If
        // that image could not be read, the page is treated like the others.
        if (current && current->id == page.id && !view.currentPageImage.isNull()) {
            entry.thumbnail = currentPageThumbnail(page, view.currentPageImage,
                                                   facadeState.thumbnails.value(page.imageAsset.hash));
        } else if (!isMaterialized(page)) {
            // Not rendered in full yet: the page as its source draws it.
            entry.thumbnail = facadeState.thumbnails.value(doc::app::sourceThumbnailKey(page.source));
        } else {
            // No full image is passed here, so a page whose asset hash has no thumbnail yet hands
            // over a null one.
            entry.thumbnail = buildPageThumbnail(page, QImage(), facadeState.thumbnails.value(page.imageAsset.hash));
        }
        entry.label = pageLabel(facadeState, page);
        view.pages.append(std::move(entry));
    }

    if (current) {
        view.currentTarget = identityOf(snapshot, *current);
        view.annotationTarget = view.currentTarget;
        view.annotationLayer = current->annotations;
        // The paths are blanked in the view's copy, and the snapshot keeps its own. Asset hashes
        // stay, and the pixels travel in stickerImages, keyed by annotation id.
        for (doc::domain::AnnotationObject& object : view.annotationLayer.objects) {
            object.imageAsset.path.clear();
        }
        view.stickerImages = collectStickerPreviews(facadeState, *current);
        // Analysis that no longer belongs to the page as it stands is not copied, so the view
        // keeps its initial values for both fields.
        if (current->hasCurrentRecognition()) {
            view.analysis = current->analysis;
            view.analysisRevision = static_cast<qint64>(current->analysisRevision);
        }
    } else {
        // With no current page the cache key is reset along with the images, so the next page
        // shown starts from an empty cache.
        stickerCache_.clear();
        stickerCacheWorkspace_ = {};
        stickerCacheGeneration_ = 0;
        stickerCachePage_ = {};
    }

    const doc::app::ImageEditStatus& preview = facadeState.imageEditStatus;
    const EditPageIdentity previewIdentity{preview.workspaceId, static_cast<qint64>(preview.generation),
                                           preview.pageId, static_cast<qint64>(preview.imageRevision)};
    // A preview is taken over only when workspace, generation, page and image revision all match.
    // One made for revision 3 is ignored once the page is at revision 4.
    if (view.currentTarget.isComplete() && previewIdentity == view.currentTarget && preview.invocation) {
        // Larger states collapse into 4, so a state of 6 is reported as 4.
        view.previewStatus = std::min(static_cast<int>(preview.state), 4);
        view.previewRequestId = preview.previewId;
        view.previewTarget = view.currentTarget;
        view.previewFlag = preview.waiting;
        view.previewMessage = preview.message;
        if (view.previewStatus == 2 && facade_) {
            QString readError;
            view.previewImage = facade_->readImagePreview(preview.previewId, &readError);
            // A null image overrides the status just copied: without an error text it drops back
            // to 1, with one it becomes 4. The message is replaced in both cases, so it is empty
            // in the first.
            if (view.previewImage.isNull()) {
                view.previewStatus = readError.isEmpty() ? 1 : 4;
                view.previewMessage = readError;
            }
        }
    }

    // The first match wins, so the order is the priority. Recognition blocks undo above but does
    // not make the page Busy, and a read-only document reports ReadOnlyView even when its page
    // image is missing.
    if (view.opening) {
        view.mode = EditViewMode::Opening;
    } else if (view.applyRunning || view.annotationSaving || view.batchRunning || view.pageStructureRunning) {
        view.mode = EditViewMode::Busy;
    } else if (!view.documentOpen) {
        view.mode = EditViewMode::NoDocument;
    } else if (!current || !isMaterialized(*current)) {
        view.mode = EditViewMode::PageNotReady;
    } else if (!view.editable) {
        view.mode = EditViewMode::ReadOnlyView;
    } else if (view.currentPageImage.isNull()) {
        view.mode = EditViewMode::PageNotReady;
    } else {
        view.mode = EditViewMode::Editable;
    }

    if (view.mode == EditViewMode::Editable) {
        // A running preview leaves the image tools usable but holds back batches, as do capture
        // pages still pending.
        view.imageToolsEnabled =
            view.currentTarget.isComplete() && !view.currentPageImage.isNull() && !view.batchRunning;
        view.batchEnabled = !view.pages.isEmpty() && !view.applyRunning && !view.previewRunning
                            && !view.pageStructureRunning && !view.capturePagesPending;
    }

    // An export in progress holds back saving only for a tracked capture save; other documents can
    // be saved meanwhile.
    bool saveEnabled = view.mode == EditViewMode::Editable && view.dirty && !view.saving && !view.previewRunning
                       && !view.applyRunning && !(view.captureSaveTracked && view.exporting)
                       && !view.recognitionRunning && !view.batchRunning && !view.pageStructureRunning;
    // Saving over the source needs a format that fits it. Type 2 with suffix "pdf" passes, while
    // type 2 with "png", or an empty path, is left to captureSaveAllowed.
    if (saveEnabled) {
        const QString suffix = lowerCaseSuffix(view.sourcePath);
        if (view.sourcePath.trimmed().isEmpty() || suffix.isEmpty()) {
            saveEnabled = view.captureSaveAllowed;
        } else {
            saveEnabled = overwriteSaveFits(view.sourceType, suffix) || view.captureSaveAllowed;
        }
    }
    view.saveEnabled = saveEnabled;

    // Must stay after everything above, because an active listing overwrites the mode and flags
    // computed there.
    if (folderBrowseController_) {
        const doc::app::FolderBrowseState& browse = folderBrowseController_->state();
        if (!browse.listingId.isNull() && !browse.folderPath.isEmpty()) {
            view.folderBrowseActive = folderBrowseActive_;
            bool listed = false;
            for (const doc::app::FolderBrowseFile& file : browse.files) {
                listed = listed || file.id == activeBrowseFile_;
            }
            // Requires that the document is on show instead of the listing, and that its file is
            // still in the listing; a file that has dropped out of it gives false.
            view.activeBrowseFileListed =
                view.documentOpen && !folderBrowseActive_ && !activeBrowseFile_.isNull() && listed;
            // Evaluated while the running flags still hold their real values; the block below
            // clears them.
            view.canReturnToFolderBrowse = view.activeBrowseFileListed && !view.previewRunning && !view.applyRunning
                                           && !view.annotationSaving && !view.batchRunning && !view.saving
                                           && !view.opening && !view.exporting && !view.recognitionRunning
                                           && !view.pageStructureRunning;
            if (view.folderBrowseActive) {
                view.folderBrowse = browse;
                view.mode = EditViewMode::FolderBrowse;
                // From here the flags speak for the listing and not for the document behind it.
                // The pages and the current image already collected stay in the view.
                view.previewRunning = view.applyRunning = view.annotationSaving = false;
                view.batchRunning = view.recognitionRunning = view.pageStructureRunning = false;
                view.imageToolsEnabled = view.batchEnabled = false;
                view.saving = view.exporting = view.saveEnabled = false;
                view.dirty = view.canUndo = view.canRedo = view.canReset = false;
            }
        }
    }
    return view;
}

// Returns images only for annotations that have one, reusing those whose asset hash is unchanged,
// so a rebuild does not ask the facade for each sticker again.
QHash<doc::domain::AnnotationId, QImage>
EditWorkspacePresenter::collectStickerPreviews(const doc::app::WorkspaceViewState& facadeState,
                                               const doc::domain::PageRecord& page)
{
    QHash<doc::domain::AnnotationId, QImage> result;
    if (!facade_) {
        return result;
    }
    const qint64 generation = static_cast<qint64>(facadeState.snapshot.generation);
    // The image revision is not part of this key: an edit on the same page keeps the cache, and
    // the hash check below catches changed images one by one.
    if (stickerCacheWorkspace_ != facadeState.snapshot.workspaceId || stickerCacheGeneration_ != generation
        || stickerCachePage_ != page.id) {
        stickerCache_.clear();
        stickerCacheWorkspace_ = facadeState.snapshot.workspaceId;
        stickerCacheGeneration_ = generation;
        stickerCachePage_ = page.id;
    }
    QSet<doc::domain::AnnotationId> seen;
    for (const doc::domain::AnnotationObject& object : page.annotations.objects) {
        const bool imageBearing = object.kind == doc::domain::AnnotationObject::Sticker
                                  || object.kind == doc::domain::AnnotationObject::RasterEffect;
        // Skipped before being marked as seen, so an annotation whose hash has become blank also
        // loses its cached image at the end.
        if (!imageBearing || !doc::domain::isNonBlank(object.imageAsset.hash)) {
            continue;
        }
        seen.insert(object.id);
        const auto cached = stickerCache_.constFind(object.id);
        // The id alone is not enough: if an annotation goes from hash "a1" to "b2", the cached
        // image is passed over and fetched again.
        if (cached != stickerCache_.constEnd() && cached->assetHash == object.imageAsset.hash
            && !cached->image.isNull()) {
            result.insert(object.id, cached->image);
            continue;
        }
        const QImage image = facade_->previewAnnotationImage(page.id, object.id);
        // A failed read leaves no entry, neither the outdated image nor a null one, so the next
        // build asks again.
        if (image.isNull()) {
            stickerCache_.remove(object.id);
        } else {
            stickerCache_.insert(object.id, {object.imageAsset.hash, image});
            result.insert(object.id, image);
        }
    }
    // Drops images of annotations that have left the page, which keeps the cache no larger than
    // the page's own set.
    stickerCache_.removeIf([&seen](const auto& entry) { return !seen.contains(entry.key()); });
    return result;
}

} // namespace doc::ui
