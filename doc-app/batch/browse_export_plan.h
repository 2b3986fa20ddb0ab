#pragma once

#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/document/source_classifier.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace doc::app {

struct BrowseExportSource {
    QString path;
    doc::fileio::DocumentSourceInfo info;
    int sourceIndex = 0;
    int firstPage = 0;
};

// A ticked file left out because it cannot be read, and why.
struct BrowseSkippedSource {
    QString path;
    QString reason;
};

struct BrowseExportPageRef {
    int ordinal = 0;
    int sourceIndex = 0;
    int pageIndex = 0;
};

// The pages of the ticked files laid out in one running sequence, with the
// export page range cut out. Read-only once built, so rendering may run on
// any thread.
struct BrowseExportPlan {
    // The readable files only; `sourceIndex` keeps each one's position in
    // the request.
    QList<BrowseExportSource> sources;
    QList<BrowseSkippedSource> skipped;
    QList<BrowseExportPageRef> pages;
    int totalPageCount = 0;

    QString pageLabel(const BrowseExportPageRef& ref) const;
    doc::fileio::MaterializedPage materializePage(const BrowseExportPageRef& ref, int dpi) const;
    QImage renderPage(const BrowseExportPageRef& ref, int maxLongEdge) const;
};

// True when the plan holds at least one page; otherwise *error says why.
// A file that cannot be read is left out and listed in `skipped`, so one
// broken file does not stop the others.
bool buildBrowseExportPlan(const QStringList& sourceFiles, const QVariantMap& options, BrowseExportPlan* plan,
                           QString* error);

// "已跳过无法读取的 N 项：a.pdf（reason）、…", or empty when none was.
QString describeSkippedSources(const QList<BrowseSkippedSource>& skipped);

} // namespace doc::app
