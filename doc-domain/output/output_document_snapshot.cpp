/*
 * Turns a workspace into a checked snapshot for output and maps page requests onto it. A build
 * checks the workspace and its pages first; if some pages are not materialised it returns only
 * their ids, and the caller has to build again once they are. Otherwise it copies the pages,
 * computes both fingerprints and validates the copy before handing it out. The build that also
 * takes the opened workspace runs the plain build and then marks untouched pages. Checks stop at
 * the first failure, whose message is the result.
 */
#include "doc-domain/output/output_document_snapshot.h"

#include "doc-domain/output/output_document_fingerprint.h"
#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSet>

#include <cmath>

namespace doc::domain {

namespace {

// Names a page in error messages. A null id cannot tell pages apart, so the position counted from
// one stands in: position 0 gives "#1".
QString pageLabel(const PageId& id, qsizetype position)
{
    if (id.isNull()) {
        return QStringLiteral("#%1").arg(position + 1);
    }
    return id.toString();
}

// Infinity is greater than zero, so the comparison alone would let it through.
bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Returns an empty string when the layer passes. A layer without objects passes whatever its
// canvas size, because no coordinates depend on it.
QString annotationError(const AnnotationLayer& layer, const QSize& pixelSize, const QString& label)
{
    if (layer.isEmpty()) {
        return QString();
    }
    const QSizeF canvas = layer.canvasSize;
    // Annotation coordinates refer to the canvas, so it has to match the page pixels: objects
    // placed on a 1000 x 1400 canvas would land at half scale on a 2000 x 2800 page.
    if (!positiveFinite(canvas.width()) || !positiveFinite(canvas.height())
        || !fuzzyEqual(canvas.width(), pixelSize.width()) || !fuzzyEqual(canvas.height(), pixelSize.height())) {
        return QStringLiteral("Output page %1 annotation canvas does not match its pixels").arg(label);
    }
    QSet<AnnotationId> seen;
    for (const AnnotationObject& annotation : layer.objects) {
        if (!annotation.isValid()) {
            return QStringLiteral("Output page %1 contains an invalid annotation").arg(label);
        }
        if (seen.contains(annotation.id)) {
            return QStringLiteral("Output page %1 contains duplicate annotation IDs").arg(label);
        }
        seen.insert(annotation.id);
    }
    return QString();
}

// The checks a materialised page must pass, shared by the build (over
// workspace pages) and the validation (over output pages).
template <typename PageLike>
QString materializedPageError(const PageLike& page, const QString& label)
{
    if (!isNonBlank(page.imageAsset.hash)) {
        return QStringLiteral("Output page %1 has no valid image asset").arg(label);
    }
    // Zero is kept for "no revision". An absent analysis carries revision 0 too, so a real image
    // revision can never equal it by accident.
    if (page.imageRevision == 0) {
        return QStringLiteral("Output page %1 has no image revision").arg(label);
    }
    // QSize counts 0 x 0 as valid, so isEmpty is what rejects a zero side. Page and asset must
    // then agree exactly: 2480 x 3508 against 2480 x 3507 fails.
    if (!page.pixelSize.isValid() || page.pixelSize.isEmpty() || !page.imageAsset.size.isValid()
        || page.imageAsset.size.isEmpty() || page.pixelSize != page.imageAsset.size) {
        return QStringLiteral("Output page %1 image pixel metadata is inconsistent").arg(label);
    }
    if (page.dpi <= 0 || page.dpi != page.imageAsset.dpi) {
        return QStringLiteral("Output page %1 image DPI metadata is inconsistent").arg(label);
    }
    // The default physical size of -1 x -1 fails here, so a page must have been given a real one.
    if (!positiveFinite(page.physicalSize.width()) || !positiveFinite(page.physicalSize.height())) {
        return QStringLiteral("Output page %1 has an invalid physical page size").arg(label);
    }
    if (!isNonBlank(page.colorMode)) {
        return QStringLiteral("Output page %1 has no color mode").arg(label);
    }
    return annotationError(page.annotations, page.pixelSize, label);
}

// A page without current recognition keeps the default analysis and revision 0, the pair that
// validation accepts as "no analysis". untouchedSource stays false until the build with the opened
// workspace sets it.
OutputPage toOutputPage(const PageRecord& record)
{
    OutputPage page;
    page.id = record.id;
    page.source = record.source;
    page.imageAsset = record.imageAsset;
    page.imageRevision = record.imageRevision;
    page.pixelSize = record.pixelSize;
    page.dpi = record.dpi;
    page.physicalSize = record.physicalSize;
    page.colorMode = record.colorMode;
    page.annotations = record.annotations;
    // Only results made from the pixels the page shows now travel into an
    // output; anything else would put stale text into a searchable file.
    if (record.hasCurrentRecognition()) {
        page.analysis = record.analysis;
        page.analysisRevision = record.analysisRevision;
    }
    return page;
}

// Materialised from its source and never changed since: the record the
// workspace opened holds the same source and the same image, and nothing is
// drawn over it.
bool untouchedSince(const PageRecord& page, const WorkspaceSnapshot& opened)
{
    if (!page.annotations.isEmpty() || page.source.path.isEmpty() || page.source.pageIndex < 0) {
        return false;
    }
    // Looked up by id, not position, so a page that was only moved can still count as untouched,
    // while one added after opening has no original and does not.
    const PageRecord* original = opened.findPage(page.id);
    return original != nullptr && original->source == page.source
        && original->materializationState == static_cast<int>(PageMaterializationState::Materialized)
        && original->imageAsset.hash == page.imageAsset.hash && original->imageAsset.size == page.imageAsset.size
        && original->imageAsset.dpi == page.imageAsset.dpi;
}

} // namespace

// Checks the length only: 32 raw bytes pass, the 64-character hex form does not.
bool isSha256Digest(const QByteArray& digest)
{
    return digest.size() == QCryptographicHash::hashLength(QCryptographicHash::Sha256);
}

// Ends in one of three ways: a snapshot, a list of pages to materialise, or an error. Callers tell
// them apart with isReady and needsMaterialization.
OutputSnapshotBuildResult buildOutputDocumentSnapshot(const WorkspaceSnapshot& workspace)
{
    OutputSnapshotBuildResult result;
    if (workspace.workspaceId.isNull()) {
        result.error = QStringLiteral("Output workspace has no stable ID");
        return result;
    }
    if (workspace.generation == 0) {
        result.error = QStringLiteral("Output workspace generation is invalid");
        return result;
    }
    // The cast turns a negative value into a very large one, so a single comparison rejects both
    // -1 and 4.
    if (static_cast<unsigned>(workspace.sourceKind) > 3U) {
        result.error = QStringLiteral("Output workspace source kind is invalid");
        return result;
    }
    if (workspace.pages.isEmpty()) {
        result.error = QStringLiteral("Output workspace has no pages");
        return result;
    }

    QSet<PageId> seen;
    seen.reserve(workspace.pages.size());
    for (qsizetype i = 0; i < workspace.pages.size(); ++i) {
        const PageRecord& page = workspace.pages.at(i);
        const QString label = pageLabel(page.id, i);
        if (page.id.isNull()) {
            result.error = QStringLiteral("Output page %1 has no stable ID").arg(label);
            return result;
        }
        if (seen.contains(page.id)) {
            result.error = QStringLiteral("Output workspace contains duplicate page ID %1").arg(label);
            return result;
        }
        seen.insert(page.id);
        const int state = page.materializationState;
        if (static_cast<unsigned>(state) > 3U) {
            result.error = QStringLiteral("Output page %1 has invalid materialization state").arg(label);
            return result;
        }
        // Pages in state 0 or 1 are collected instead of failing the build, and their image fields
        // are not checked yet. The loop goes on so that the caller gets the full list at once:
        // states 2, 0, 1 yield the ids of the second and third page.
        if (state == 0 || state == 1) {
            result.pagesToMaterialize.append(page.id);
            continue;
        }
        // Ids may already have been collected when this is reached; the error makes
        // needsMaterialization false all the same.
        if (state == 3) {
            result.error = QStringLiteral("Output page %1 failed to materialize").arg(label);
            return result;
        }
        const QString pageError = materializedPageError(page, label);
        if (!pageError.isEmpty()) {
            result.error = pageError;
            return result;
        }
    }
    if (!result.pagesToMaterialize.isEmpty()) {
        return result;
    }

    auto snapshot = std::make_shared<OutputDocumentSnapshot>();
    snapshot->workspaceId = workspace.workspaceId;
    snapshot->generation = workspace.generation;
    snapshot->sourceKind = workspace.sourceKind;
    snapshot->sourcePath = workspace.sourcePath;
    snapshot->pages.reserve(workspace.pages.size());
    for (const PageRecord& page : workspace.pages) {
        snapshot->pages.append(toOutputPage(page));
    }
    // Both fingerprints read the page list, so they come after the copy is complete. The content
    // fingerprint computes the workspace digest itself and does not depend on the field set here.
    snapshot->workspaceFingerprint = outputWorkspaceFingerprint(*snapshot);
    snapshot->contentFingerprint = outputContentFingerprint(*snapshot);

    // Repeats the page checks on the copy and adds those on the analysis, which the loop above
    // does not make.
    const QString invalid = validateOutputDocumentSnapshot(*snapshot);
    if (!invalid.isEmpty()) {
        result.error = invalid;
        return result;
    }
    result.snapshot = std::move(snapshot);
    return result;
}

OutputSnapshotBuildResult buildOutputDocumentSnapshot(const WorkspaceSnapshot& workspace,
                                                      const WorkspaceSnapshot& opened)
{
    OutputSnapshotBuildResult result = buildOutputDocumentSnapshot(workspace);
    // Pages are compared only with the opened state of the same workspace and source path.
    // Otherwise the plain result goes back with no page marked, so a writer encodes the pixels.
    if (!result.snapshot || opened.workspaceId != workspace.workspaceId || opened.sourcePath != workspace.sourcePath) {
        return result;
    }
    // The built snapshot is const, so the marks go into a copy that replaces it. The fingerprints
    // are carried over unchanged.
    auto marked = std::make_shared<OutputDocumentSnapshot>(*result.snapshot);
    for (qsizetype i = 0; i < marked->pages.size(); ++i) {
        // The same index fits both lists because the build appends one output page per workspace
        // page, in order.
        marked->pages[i].untouchedSource = untouchedSince(workspace.pages.at(i), opened);
    }
    result.snapshot = std::move(marked);
    return result;
}

// Returns the first broken rule as a message. The stored fingerprints are not compared with the
// pages here.
QString validateOutputDocumentSnapshot(const OutputDocumentSnapshot& snapshot)
{
    if (snapshot.workspaceId.isNull()) {
        return QStringLiteral("Output snapshot has no stable workspace ID");
    }
    if (snapshot.generation == 0) {
        return QStringLiteral("Output snapshot generation is invalid");
    }
    if (static_cast<unsigned>(snapshot.sourceKind) > 3U) {
        return QStringLiteral("Output snapshot source kind is invalid");
    }
    if (snapshot.pages.isEmpty()) {
        return QStringLiteral("Output snapshot has no pages");
    }
    QSet<PageId> seen;
    seen.reserve(snapshot.pages.size());
    for (qsizetype i = 0; i < snapshot.pages.size(); ++i) {
        const OutputPage& page = snapshot.pages.at(i);
        const QString label = pageLabel(page.id, i);
        if (page.id.isNull()) {
            return QStringLiteral("Output page %1 has no stable ID").arg(label);
        }
        if (seen.contains(page.id)) {
            return QStringLiteral("Output snapshot contains duplicate page ID %1").arg(label);
        }
        seen.insert(page.id);
        const QString pageError = materializedPageError(page, label);
        if (!pageError.isEmpty()) {
            return pageError;
        }
        // Origin, engine and the stale flag count here: a cleared analysis
        // is the only one that may come without a revision.
        const bool present = !(page.analysis == WorkspacePageAnalysis{});
        if (page.analysis.stale) {
            return QStringLiteral("Output page %1 contains stale analysis").arg(label);
        }
        // An analysis made at image revision 3 is rejected once the page is at revision 4, since
        // its text positions may no longer fit the pixels.
        if (present && page.analysisRevision != page.imageRevision) {
            return QStringLiteral("Output page %1 analysis does not match its image revision").arg(label);
        }
        if (!present && page.analysisRevision != 0) {
            return QStringLiteral("Output page %1 has an orphan analysis revision").arg(label);
        }
    }
    return QString();
}

// Positions come back in the order requested. With pages A and B, a request for B, A gives 1, 0.
// The error text is written only on failure.
bool OutputDocumentSnapshot::resolvePages(const QList<PageId>& pageIds, const QList<quint64>& expectedRevisions,
                                          QList<qsizetype>* positions, QString* error) const
{
    const auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    // Cleared before any check, so a failed call leaves no positions from an earlier one; the new
    // list is stored only after every id has resolved.
    if (positions) {
        positions->clear();
    }
    // Revisions pair with ids by index, so the counts must match. Revisions given with an empty id
    // list, which stands for all pages, are therefore refused.
    if (!expectedRevisions.isEmpty() && expectedRevisions.size() != pageIds.size()) {
        return fail(QCoreApplication::translate("Quillo::doc-domain/output/output_document_snapshot",
                                                "输出页面版本与 PageId 数量不一致"));
    }
    QList<qsizetype> found;
    if (pageIds.isEmpty()) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            found.append(i);
        }
    } else {
        // Built once, so that each requested id is a hash lookup instead of a walk over all pages.
        QHash<PageId, qsizetype> index;
        index.reserve(pages.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            index.insert(pages.at(i).id, i);
        }
        QSet<PageId> requested;
        for (qsizetype k = 0; k < pageIds.size(); ++k) {
            const PageId& id = pageIds.at(k);
            if (id.isNull() || requested.contains(id)) {
                return fail(QCoreApplication::translate("Quillo::doc-domain/output/output_document_snapshot",
                                                        "输出页面请求包含空或重复 PageId"));
            }
            requested.insert(id);
            const auto it = index.constFind(id);
            if (it == index.constEnd()) {
                return fail(QCoreApplication::translate("Quillo::doc-domain/output/output_document_snapshot",
                                                        "输出目标页面已不存在"));
            }
            // The caller's revision is what it last saw; a difference means that the page's pixels
            // have changed since and the request is out of date.
            if (!expectedRevisions.isEmpty() && pages.at(it.value()).imageRevision != expectedRevisions.at(k)) {
                return fail(QCoreApplication::translate("Quillo::doc-domain/output/output_document_snapshot",
                                                        "输出目标页面像素版本已更新"));
            }
            found.append(it.value());
        }
    }
    if (positions) {
        *positions = found;
    }
    return !found.isEmpty();
}

} // namespace doc::domain
