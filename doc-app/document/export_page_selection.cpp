/*
 * Turns requested page ids into pointers to the snapshot's own pages, gathers the image assets
 * those pages refer to, and leases a list of such assets from the store. The selection stops at
 * the first id or revision that does not match, so an accepted one describes a single consistent
 * snapshot. It holds pointers, not copies: the snapshot must stay alive and unmodified while the
 * selection is in use.
 */
#include "doc-app/document/export_page_selection.h"

#include "doc-domain/records/error_text.h"
#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace doc::app {

using doc::domain::OutputPage;
using doc::domain::PageId;

namespace {

using doc::domain::fail;

} // namespace

// On failure `selection` may already hold the pages before the bad one, so callers must drop it
// instead of using what is there.
bool selectExportPages(const doc::domain::OutputDocumentSnapshot& snapshot, const doc::fileio::ImageAssetStore* store,
                       const QList<PageId>& pageIds, const QList<quint64>& pageRevisions,
                       const QString& invalidIdText, const QString& missingText, ExportPageSelection* selection,
                       QString* error)
{
    // The unsigned cast folds two range checks into one: source kinds 0 to 3 pass, while -1 wraps
    // to a huge value and fails like 4 does.
    if (static_cast<unsigned>(snapshot.sourceKind) > 3U || snapshot.pages.isEmpty() || !store) {
        return fail(error, QCoreApplication::translate("Quillo::doc-app/document/export_page_selection",
                                                       "输出快照的来源、页面或资产仓库为空"));
    }
    QList<PageId> ids = pageIds;
    if (ids.isEmpty()) {
        for (const OutputPage& page : snapshot.pages) {
            ids.append(page.id);
        }
    }
    // Compared after empty ids were expanded, so revisions passed without ids must cover the whole
    // snapshot: 3 revisions for 5 pages fail.
    if (!pageRevisions.isEmpty() && pageRevisions.size() != ids.size()) {
        return fail(error, QCoreApplication::translate("Quillo::doc-app/document/export_page_selection",
                                                       "导出选页的版本与 PageId 数量不一致"));
    }
    QHash<PageId, qsizetype> index;
    index.reserve(snapshot.pages.size());
    for (qsizetype i = 0; i < snapshot.pages.size(); ++i) {
        index.insert(snapshot.pages.at(i).id, i);
    }
    QSet<PageId> seen;
    selection->pages.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const PageId& id = ids.at(i);
        if (id.isNull() || seen.contains(id)) {
            return fail(error, invalidIdText);
        }
        const auto it = index.constFind(id);
        if (it == index.constEnd()) {
            return fail(error, missingText);
        }
        const OutputPage& page = snapshot.pages.at(it.value());
        if (!pageRevisions.isEmpty() && pageRevisions.at(i) != page.imageRevision) {
            return fail(error, QCoreApplication::translate("Quillo::doc-app/document/export_page_selection",
                                                           "导出选页中的页面像素版本已更新"));
        }
        seen.insert(id);
        selection->pages.append(&page);
        selection->assets.append(page.imageAsset);
        // Objects with a blank hash refer to no stored image and would give the lease nothing to
        // hold. Assets are not deduplicated: an image used twice is listed twice.
        for (const doc::domain::AnnotationObject& annotation : page.annotations.objects) {
            if (doc::domain::isNonBlank(annotation.imageAsset.hash)) {
                selection->assets.append(annotation.imageAsset);
            }
        }
    }
    return true;
}

std::unique_ptr<doc::fileio::ImageAssetLease> leaseExportAssets(std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                                const QList<doc::domain::ImageAssetRef>& assets,
                                                                QString* error)
{
    QString leaseError;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::acquire(std::move(store), assets, &leaseError);
    // The lease's own message wins; the general text only fills in when it gave none. The caller
    // sees the failure as a null lease.
    if (!lease) {
        fail(error, leaseError.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/document/export_page_selection",
                                                                       "无法保护导出任务使用的图像资产")
                                         : leaseError);
    }
    return lease;
}

} // namespace doc::app
