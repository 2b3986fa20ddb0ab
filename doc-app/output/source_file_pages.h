#pragma once

#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/output/output_document_snapshot.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

namespace doc::app {

// Where the pages of a workspace's source file, as the workspace opened it,
// lie in that file now. A save that copies untouched pages from the file it
// replaces puts them in new places; what it published is noted here with
// the identity of the new file, so a later save or export of the same
// workspace copies the right pages, and a file that anyone else has
// replaced since is not taken for it. Shared by every writer of the
// process; safe to use from any thread.
class SourceFilePages {
public:
    static SourceFilePages& instance();

    // For each page of the opened file asked for, the page of the file at
    // `path` that holds it now, or -1. Until the workspace has saved over
    // the file, the file is taken as the one it opened.
    QList<int> locate(const doc::domain::WorkspaceId& workspace, const QString& path,
                      const QList<int>& openedPages) const;

    // Notes a save just published over `path`: page k of the new file is
    // page openedPages[k] of the file the workspace opened, or new content
    // where that is -1.
    void recordSave(const doc::domain::WorkspaceId& workspace, const QString& path, const QList<int>& openedPages);

private:
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Layout {
        FileIdentity file;
        QList<int> openedPages;
    };
    static bool identify(const QString& path, FileIdentity* identity);
    static QString key(const doc::domain::WorkspaceId& workspace, const QString& path);

    mutable QMutex mutex_;
    QHash<QString, Layout> layouts_;
};

// Whether the file's page `filePage` is the one the workspace shows as
// `page`, as far as a cheap look at the file can tell.
using StoredPageCheck = std::function<bool(const doc::domain::OutputPage& page, int filePage)>;

// A stored page of `stored` size can be the one shown with `shown` pixels:
// the same proportions within 2 %.
bool sameProportions(const QSizeF& stored, const QSize& shown);

// Which of the pages an output may copy from the file at `path` (the
// workspace's source) instead of composing them: the untouched pages of
// that file that it still holds (SourceFilePages) and that `stored`
// confirms. Per page, the file's page, or -1.
QList<int> pagesKeptFromSource(const doc::domain::WorkspaceId& workspace, const QList<doc::domain::OutputPage>& pages,
                               const QString& path, const StoredPageCheck& stored);
// The same for a PDF source: the file's page exists and has the proportions
// of the workspace's rendering of it.
QList<int> pdfPagesKeptFromSource(const doc::domain::WorkspaceId& workspace,
                                  const QList<doc::domain::OutputPage>& pages, const QString& path);
// Notes an output just published over the source at `path`: `pages` in
// their order, those with kept[i] >= 0 copied from the file.
void noteSavedPages(const doc::domain::WorkspaceId& workspace, const QList<doc::domain::OutputPage>& pages,
                    const QString& path, const QList<int>& kept);

} // namespace doc::app
