/*
 * Lays the pages of several files end to end, cuts the requested range out of that sequence and
 * renders single pages of it on demand. buildBrowseExportPlan classifies each file once and keeps
 * the result in the plan, and the page methods read that stored result. A page reference points
 * into the plan's own source list, so it is only meaningful together with the plan that made it.
 * Messages go out through the error string or the skipped list.
 */
#include "doc-app/batch/browse_export_plan.h"

#include "doc-app/batch/browse_batch_support.h"
#include "doc-domain/records/error_text.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace doc::app {

namespace {

using doc::domain::setError;

// Only the source index is checked here; the page index is handed on to the reader as it stands.
bool validRef(const BrowseExportPlan& plan, const BrowseExportPageRef& ref)
{
    return ref.sourceIndex >= 0 && ref.sourceIndex < plan.sources.size();
}

} // namespace

QString BrowseExportPlan::pageLabel(const BrowseExportPageRef& ref) const
{
    if (!validRef(*this, ref)) {
        return {};
    }
    // The number shown is the page's place in its own file, counted from 1, not its place in the
    // running sequence.
    return QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "%1 · 第 %2 页").arg(QFileInfo(sources.at(ref.sourceIndex).path).fileName()).arg(ref.pageIndex + 1);
}

doc::fileio::MaterializedPage BrowseExportPlan::materializePage(const BrowseExportPageRef& ref, int dpi) const
{
    if (!validRef(*this, ref)) {
        doc::fileio::MaterializedPage failed;
        failed.error = QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "页面引用无效");
        return failed;
    }
    return doc::fileio::materializeDocumentPage(sources.at(ref.sourceIndex).info, ref.pageIndex, dpi);
}

QImage BrowseExportPlan::renderPage(const BrowseExportPageRef& ref, int maxLongEdge) const
{
    if (!validRef(*this, ref)) {
        return {};
    }
    return doc::fileio::renderSourcePreview(sources.at(ref.sourceIndex).info, ref.pageIndex, maxLongEdge, nullptr,
                                            nullptr, nullptr, nullptr);
}

bool buildBrowseExportPlan(const QStringList& sourceFiles, const QVariantMap& options, BrowseExportPlan* plan,
                           QString* error)
{
    using doc::fileio::PageSourceKind;
    if (!plan) {
        return false;
    }
    *plan = BrowseExportPlan();
    if (sourceFiles.isEmpty()) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "没有选择源文件"));
        return false;
    }
    // Holds the pages of all readable files before the range is cut, so a range can begin in one
    // file and end in another.
    QList<BrowseExportPageRef> running;
    for (int j = 0; j < sourceFiles.size(); ++j) {
        const QFileInfo file(sourceFiles.at(j));
        const QString suffix = file.suffix().toLower();
        PageSourceKind kind = PageSourceKind::Unknown;
        if (isPdfExtension(suffix)) {
            kind = PageSourceKind::Pdf;
        } else if (isOfdExtension(suffix)) {
            kind = PageSourceKind::Ofd;
        } else if (isBrowseImageExtension(suffix)) {
            kind = PageSourceKind::Image;
        } else {
            // A suffix of no known kind ends the whole build, unlike a file of a known kind that
            // cannot be read, which is only skipped.
            setError(error, QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "不支持的源文件：%1").arg(file.fileName()));
            return false;
        }
        const doc::fileio::DocumentSourceInfo info = doc::fileio::classifyDocumentSource(kind, file.absoluteFilePath());
        if (info.kind == PageSourceKind::Unknown || info.pageCount <= 0) {
            plan->skipped.append({file.absoluteFilePath(),
                                  info.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "无法读取文件") : info.message});
            continue;
        }
        // The index into plan->sources, which falls behind j once a file has been skipped. With
        // the first of three files unreadable, the second has j = 1 but sourceIndex 0.
        const int sourceIndex = static_cast<int>(plan->sources.size());
        // The size of the sequence before this file's pages are added is the position of its first
        // page.
        plan->sources.append({file.absoluteFilePath(), info, j, static_cast<int>(running.size())});
        for (int k = 0; k < info.pageCount; ++k) {
            running.append({static_cast<int>(running.size()), sourceIndex, k});
        }
    }
    if (plan->sources.isEmpty()) {
        // There is a first entry: the request was not empty, and each file that got through the
        // loop is in one of the two lists.
        const BrowseSkippedSource& first = plan->skipped.first();
        setError(error, QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "%1：%2").arg(QFileInfo(first.path).fileName(), first.reason));
        return false;
    }
    const int total = static_cast<int>(running.size());
    plan->totalPageCount = total;
    int start = 0;
    int end = total;
    if (!options.value(QStringLiteral("allPages"), true).toBool()) {
        // pageFrom and pageTo count from 1 and include both ends. With 5 pages, 2 to 4 gives start
        // 1 and end 4, so three pages are taken. A missing pageTo means one page, and a pageTo
        // before pageFrom leaves an empty range, which is reported below.
        start = std::clamp(options.value(QStringLiteral("pageFrom"), 1).toInt() - 1, 0, total);
        end = std::max(std::min(options.value(QStringLiteral("pageTo"), start + 1).toInt(), total), start);
    }
    // The ordinals are not renumbered: the first page of a cut range keeps its position in the
    // full sequence, and totalPageCount still counts all pages.
    plan->pages = running.mid(start, end - start);
    if (plan->pages.isEmpty()) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "指定页码范围没有可导出的页面"));
        return false;
    }
    return true;
}

QString describeSkippedSources(const QList<BrowseSkippedSource>& skipped)
{
    if (skipped.isEmpty()) {
        return {};
    }
    QStringList named;
    for (const BrowseSkippedSource& source : skipped) {
        named.append(QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "%1（%2）").arg(QFileInfo(source.path).fileName(), source.reason));
    }
    // The joined names are filled in last, so a percent sign in a file name is not taken for a
    // placeholder.
    return QCoreApplication::translate("Quillo::doc-app/batch/browse_export_plan", "已跳过无法读取的 %1 项：%2").arg(skipped.size()).arg(named.join(QStringLiteral("、")));
}

} // namespace doc::app
