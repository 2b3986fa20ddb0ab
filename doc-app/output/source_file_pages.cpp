/*
 * Remembers, per workspace and path, which opened page each page of the last saved file came from,
 * so that an output can copy pages instead of composing them. pagesKeptFromSource picks the
 * untouched pages of the file, asks the process-wide SourceFilePages where they lie now and lets
 * the caller's check turn pages down. Once an output is published over the source, noteSavedPages
 * has to follow with the same pages and kept list, or later lookups work from the layout before
 * that save. A mutex guards the shared layouts.
 */
#include "doc-app/output/source_file_pages.h"

#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cmath>

#include <sys/stat.h>

namespace doc::app {

namespace {

QString normalized(const QString& path)
{
    const QFileInfo info(path);
    // Empty when the file does not exist; the absolute path then stands in, with links left
    // unresolved.
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

bool sameProportions(const QSizeF& stored, const QSize& shown)
{
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(stored.width() > 0 && stored.height() > 0) || shown.isEmpty()) {
        return false;
    }
    const double a = stored.width() / stored.height();
    const double b = double(shown.width()) / shown.height();
    // The tolerance is relative to the shown ratio: 595 x 842 stored gives 0.7067, 1240 x 1754
    // shown gives 0.7070, and the gap of 0.0003 is well below 0.0141.
    return std::abs(a - b) <= 0.02 * b;
}

SourceFilePages& SourceFilePages::instance()
{
    static SourceFilePages pages;
    return pages;
}

bool SourceFilePages::identify(const QString& path, FileIdentity* identity)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    identity->device = quint64(info.st_dev);
    identity->inode = quint64(info.st_ino);
    identity->size = qint64(info.st_size);
    identity->modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

QString SourceFilePages::key(const doc::domain::WorkspaceId& workspace, const QString& path)
{
    return workspace.toString() + QLatin1Char('\n') + normalized(path);
}

QList<int> SourceFilePages::locate(const doc::domain::WorkspaceId& workspace, const QString& path,
                                   const QList<int>& openedPages) const
{
    QList<int> found(openedPages.size(), -1);
    FileIdentity now;
    if (workspace.isNull() || !identify(path, &now)) {
        return found;
    }
    const QMutexLocker lock(&mutex_);
    const auto layout = layouts_.constFind(key(workspace, path));
    if (layout == layouts_.cend()) {
        return openedPages;
    }
    // Another size, time or inode means the file is no longer the one this workspace published, so
    // no page is copied.
    if (!(layout->file == now)) {
        return found;
    }
    for (qsizetype i = 0; i < openedPages.size(); ++i) {
        // Without this test a -1 would be looked up as well and would match a page noted as new
        // content. With {2, 0, -1} noted, asking for {0, 1, 2} gives {1, -1, 0}.
        if (openedPages.at(i) >= 0) {
            found[i] = int(layout->openedPages.indexOf(openedPages.at(i)));
        }
    }
    return found;
}

void SourceFilePages::recordSave(const doc::domain::WorkspaceId& workspace, const QString& path,
                                 const QList<int>& openedPages)
{
    Layout layout;
    layout.openedPages = openedPages;
    const bool known = identify(path, &layout.file);
    const QMutexLocker lock(&mutex_);
    // A file that cannot be identified matches nothing later: its pages are
    // composed again rather than copied from a file that may be another.
    if (!known) {
        // A successful stat gives no negative size, so this value never compares equal.
        layout.file.size = -2;
    }
    layouts_.insert(key(workspace, path), layout);
}


QList<int> pagesKeptFromSource(const doc::domain::WorkspaceId& workspace, const QList<doc::domain::OutputPage>& pages,
                               const QString& path, const StoredPageCheck& stored)
{
    const QString file = normalized(path);
    QList<int> opened;
    for (const doc::domain::OutputPage& page : pages) {
        const bool own = page.untouchedSource && !page.source.path.isEmpty() && normalized(page.source.path) == file;
        opened.append(own ? page.source.pageIndex : -1);
    }
    QList<int> kept = SourceFilePages::instance().locate(workspace, path, opened);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept.at(i) >= 0 && !stored(pages.at(i), kept.at(i))) {
            kept[i] = -1;
        }
    }
    return kept;
}

QList<int> pdfPagesKeptFromSource(const doc::domain::WorkspaceId& workspace,
                                  const QList<doc::domain::OutputPage>& pages, const QString& path)
{
    PdfiumWrapper source;
    const bool readable = source.open(path);
    return pagesKeptFromSource(workspace, pages, path, [&](const doc::domain::OutputPage& page, int filePage) {
        return readable && filePage < source.pageCount() && sameProportions(source.pageSize(filePage), page.pixelSize);
    });
}

void noteSavedPages(const doc::domain::WorkspaceId& workspace, const QList<doc::domain::OutputPage>& pages,
                    const QString& path, const QList<int>& kept)
{
    QList<int> opened;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The number in the opened file is noted, not kept[i], so the layout stays in the opened
        // file's numbering however many saves follow.
        opened.append(kept.value(i, -1) >= 0 ? pages.at(i).source.pageIndex : -1);
    }
    SourceFilePages::instance().recordSave(workspace, path, opened);
}

} // namespace doc::app
