#include "doc-app/batch/browse_batch_processor.h"
#include "doc-app/batch/browse_batch_support.h"
#include "doc-app/batch/browse_export_plan.h"
#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-app/tests/batch_folder_fixture.h"
#include "doc-app/tests/printed_page_fixture.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/document/source_classifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace doc::app;
using doc::fileio::PageSourceKind;
using batch_fixture::digest;
using batch_fixture::kGray;
using batch_fixture::leftovers;
using batch_fixture::pagesOf;

QMap<QString, QByteArray> digests(const QStringList& files)
{
    QMap<QString, QByteArray> map;
    for (const QString& f : files) {
        map.insert(f, digest(f));
    }
    return map;
}

QImage firstPage(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const PageSourceKind kind = suffix == QLatin1String("pdf") ? PageSourceKind::Pdf
        : suffix == QLatin1String("ofd")                       ? PageSourceKind::Ofd
                                                               : PageSourceKind::Image;
    return doc::fileio::materializeDocumentPage(doc::fileio::classifyDocumentSource(kind, path), 0, 150).image;
}

BrowseBatchProcessResult runBatch(const QStringList& files, const QString& toolId, const QVariantMap& params,
                                  const QString& formatId, const QVariantMap& options, bool overwrite,
                                  const QString& out, const std::atomic<bool>* cancel = nullptr,
                                  const BrowseBatchProcessor::Progress& progress = [](int, int, const QString&, const QString&) {})
{
    BrowseBatchProcessor processor(files, toolId, params, formatId, options, overwrite, out, 150, cancel);
    return processor.run(progress);
}

class MixedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        files = batch_fixture::makeMixedFolder(dir.filePath(QStringLiteral("in")));
        ASSERT_EQ(files.size(), 20);
        before = digests(files);
    }
    QString out(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList files;
    QMap<QString, QByteArray> before;
};

TEST_F(MixedFolderTest, DeskewThenGrayscaleWritesEveryPageAndLeavesSourcesUntouched)
{
    const BrowseBatchProcessResult deskewed = runBatch(files, QStringLiteral("deskew"), {}, {}, {}, false, out("a"));
    ASSERT_EQ(deskewed.successCount, 20) << deskewed.summary.toStdString();
    EXPECT_FALSE(deskewed.hasFailure);
    const BrowseBatchProcessResult gray =
        runBatch(deskewed.outputPaths, QStringLiteral("document-enhance"), kGray, {}, {}, false, out("b"));
    ASSERT_EQ(gray.successCount, 20) << gray.summary.toStdString();
    EXPECT_EQ(gray.summary, QStringLiteral("批量导出完成：成功 20，失败 0 → %1（共 20 个源文件）").arg(out("b")));
    for (int i = 0; i < files.size(); ++i) {
        const QString result = gray.outputPaths.at(i);
        EXPECT_EQ(QFileInfo(result).fileName(), QFileInfo(files.at(i)).fileName());
        EXPECT_EQ(pagesOf(result), pagesOf(files.at(i))) << result.toStdString();
        EXPECT_TRUE(firstPage(result).convertToFormat(QImage::Format_RGB32).allGray()) << result.toStdString();
    }
    EXPECT_EQ(digests(files), before);
    EXPECT_TRUE(leftovers(out("b")).isEmpty()) << leftovers(out("b")).join(',').toStdString();
}

// Replacing a multi-page source in place must keep every page, not the
// first one only.
TEST_F(MixedFolderTest, InPlaceToolKeepsEveryPageOfMultiPageSources)
{
    const QStringList multi{files.at(17), files.at(18), files.at(19)};
    const BrowseBatchProcessResult result = runBatch(multi, QStringLiteral("document-enhance"), kGray, {}, {}, true, {});
    ASSERT_EQ(result.successCount, 3) << result.summary.toStdString();
    EXPECT_EQ(result.summary, QStringLiteral("批量保存完成：成功 3，失败 0（共 3 个源文件）"));
    EXPECT_EQ(pagesOf(files.at(17)), 3);
    EXPECT_EQ(pagesOf(files.at(18)), 3);
    EXPECT_EQ(pagesOf(files.at(19)), 2);
    for (const QString& f : multi) {
        EXPECT_NE(digest(f), before.value(f));
        EXPECT_TRUE(firstPage(f).convertToFormat(QImage::Format_RGB32).allGray());
    }
    EXPECT_TRUE(leftovers(QFileInfo(files.first()).absolutePath()).isEmpty());
}

// A page that fails fails its file: nothing of it is published, in place
// or in the output folder, and the source stays as it was.
TEST_F(MixedFolderTest, AFailingPageFailsItsFileAndPublishesNothing)
{
    const QString ofd = files.at(19);
    for (const bool inPlace : {true, false}) {
        const BrowseBatchProcessResult tool =
            runBatch({ofd}, QStringLiteral("no-such-tool"), {}, {}, {}, inPlace, out("tool"));
        EXPECT_EQ(tool.successCount, 0);
        EXPECT_EQ(tool.failCount, 1);
        EXPECT_TRUE(tool.hasFailure);
    }
    const BrowseBatchProcessResult perFile =
        runBatch({ofd}, QStringLiteral("no-such-tool"), {}, QStringLiteral("ofd"), {}, true, out("perfile"));
    EXPECT_EQ(perFile.failCount, 1) << perFile.summary.toStdString();
    EXPECT_TRUE(perFile.outputPaths.isEmpty());
    EXPECT_EQ(digest(ofd), before.value(ofd));
    EXPECT_TRUE(QDir(out("tool")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(out("perfile")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MixedFolderTest, CancelledHalfwayPublishesNoPartialOutput)
{
    std::atomic<bool> cancel{false};
    const auto cancelAtHalf = [&](int current, int total, const QString&, const QString&) {
        if (total == 100 ? current >= 45 : current >= 10) {
            cancel.store(true);
        }
    };
    // Page-by-page export: one unit, so nothing at all.
    const BrowseBatchProcessResult pages = runBatch(files, QStringLiteral("deskew"), {}, QStringLiteral("png"), {},
                                                    false, out("pages"), &cancel, cancelAtHalf);
    EXPECT_TRUE(pages.hasFailure);
    EXPECT_TRUE(pages.summary.startsWith(QStringLiteral("批量导出失败：导出已取消"))) << pages.summary.toStdString();
    EXPECT_TRUE(QDir(out("pages")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Tool batch: the files finished before the cancel are complete, the
    // one interrupted leaves nothing.
    cancel.store(false);
    const BrowseBatchProcessResult tool =
        runBatch(files, QStringLiteral("deskew"), {}, {}, {}, false, out("tool"), &cancel, cancelAtHalf);
    EXPECT_TRUE(tool.hasFailure);
    EXPECT_TRUE(tool.summary.startsWith(QStringLiteral("批量处理已取消"))) << tool.summary.toStdString();
    EXPECT_LT(tool.successCount, 20);
    EXPECT_EQ(QDir(out("tool")).entryList(QDir::Files | QDir::Hidden).size(), tool.successCount);
    for (const QString& written : tool.outputPaths) {
        EXPECT_GT(pagesOf(written), 0);
    }
    EXPECT_EQ(digests(files), before);
}

TEST_F(MixedFolderTest, MergesEveryPageIntoOnePdfInOrder)
{
    const QString target = out("merged/all.pdf");
    const BrowseBatchProcessResult merged = runBatch(files, QStringLiteral("document-enhance"), kGray,
                                                     QStringLiteral("pdf"),
                                                     {{QStringLiteral("mergeOutputPath"), target}}, false, {});
    ASSERT_FALSE(merged.hasFailure) << merged.summary.toStdString();
    EXPECT_EQ(merged.summary, QStringLiteral("批量导出完成：源文件 20，实际页数 25，输出文件 1"));
    // Every fixture page is wider than the one before it.
    const QList<double> widths = batch_fixture::pdfPageWidths(target);
    ASSERT_EQ(widths.size(), 25);
    for (int i = 1; i < widths.size(); ++i) {
        EXPECT_GT(widths.at(i), widths.at(i - 1)) << "page " << i + 1;
    }
}

TEST_F(MixedFolderTest, RefusesWritesThatWouldLandSomewhereUnchosen)
{
    struct Case {
        const char* name;
        QString formatId;
        QVariantMap options;
        bool overwrite;
        QString outputDirectory;
    };
    const Case cases[] = {
        {"tool batch without folder", {}, {}, false, {}},
        {"page-by-page export without folder", QStringLiteral("jpg"), {}, false, QStringLiteral("  ")},
        {"per-file export without folder", QStringLiteral("pdf"), {}, true, {}},
        {"merged target is a source", QStringLiteral("pdf"), {{QStringLiteral("mergeOutputPath"), files.at(17)}},
         false, {}},
        {"merged default target is the first source", QStringLiteral("pdf"), {},
         false, QFileInfo(files.at(17)).absolutePath()},
    };
    for (const Case& c : cases) {
        const QStringList sources{files.at(17), files.at(0)};
        const BrowseBatchProcessResult result =
            runBatch(sources, QStringLiteral("deskew"), {}, c.formatId, c.options, c.overwrite, c.outputDirectory);
        EXPECT_EQ(result.successCount, 0) << c.name;
        EXPECT_EQ(result.failCount, 2) << c.name;
        EXPECT_TRUE(result.summary.startsWith(QStringLiteral("批量处理未开始："))) << c.name << ' '
                                                                                  << result.summary.toStdString();
    }
    EXPECT_EQ(digests(files), before);
}

TEST_F(MixedFolderTest, ExportPlanNumbersPagesAcrossSourcesAndCutsTheRange)
{
    const QStringList three{files.at(17), files.at(0), files.at(19)}; // 3, 1 and 2 pages
    BrowseExportPlan plan;
    QString error;
    ASSERT_TRUE(buildBrowseExportPlan(three, {}, &plan, &error)) << error.toStdString();
    EXPECT_EQ(plan.totalPageCount, 6);
    EXPECT_EQ(plan.sources.at(1).firstPage, 3);
    EXPECT_EQ(plan.pageLabel(plan.pages.at(4)), QStringLiteral("letter.ofd · 第 1 页"));

    struct Range {
        QVariant from;
        QVariant to;
        QList<int> ordinals;
    };
    const Range ranges[] = {{3, 5, {2, 3, 4}}, {5, {}, {4}}, {0, 1, {0}}, {4, 99, {3, 4, 5}}, {7, 9, {}}, {4, 2, {}}};
    for (const Range& r : ranges) {
        QVariantMap options{{QStringLiteral("allPages"), false}, {QStringLiteral("pageFrom"), r.from}};
        if (r.to.isValid()) {
            options.insert(QStringLiteral("pageTo"), r.to);
        }
        const bool ok = buildBrowseExportPlan(three, options, &plan, &error);
        QList<int> ordinals;
        for (const BrowseExportPageRef& ref : plan.pages) {
            ordinals.append(ref.ordinal);
        }
        EXPECT_EQ(ordinals, r.ordinals) << r.from.toInt() << '-' << r.to.toInt();
        EXPECT_EQ(ok, !r.ordinals.isEmpty());
        if (!ok) {
            EXPECT_EQ(error, QStringLiteral("指定页码范围没有可导出的页面"));
        }
    }
    EXPECT_FALSE(buildBrowseExportPlan({files.at(0), dir.filePath(QStringLiteral("a.docx"))}, {}, &plan, &error));
    EXPECT_EQ(error, QStringLiteral("不支持的源文件：a.docx"));
}

// Recognised formats go through recognition: a merged text file holds what
// every page says, in order; page-by-page dual-layer PDFs are searchable;
// a per-file Word export writes one document per source.
TEST(BrowseBatchStructuredTest, FolderFilesExportThroughRecognition)
{
    QTemporaryDir dir;
    const QString scan = dir.filePath(QStringLiteral("in/memo.png"));
    QDir().mkpath(dir.filePath(QStringLiteral("in")));
    ASSERT_TRUE(printed_fixture::printedPage(1).save(scan));
    const QString booklet = dir.filePath(QStringLiteral("in/booklet.pdf"));
    ASSERT_TRUE(batch_fixture::writeQtPdf(booklet, {420, 460}));

    const QString text = dir.filePath(QStringLiteral("all.txt"));
    const BrowseBatchProcessResult merged =
        runBatch({scan, booklet}, {}, {}, QStringLiteral("txt"), {{QStringLiteral("mergeOutputPath"), text}}, false, {});
    ASSERT_FALSE(merged.hasFailure) << merged.summary.toStdString();
    EXPECT_EQ(merged.summary, QStringLiteral("批量导出完成：源文件 2，实际页数 3，输出文件 1"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(file.readAll());
    const qsizetype budget = said.indexOf(QStringLiteral("预算执行"));
    const qsizetype first = said.indexOf(QStringLiteral("Seite 1"));
    const qsizetype second = said.indexOf(QStringLiteral("Seite 2"));
    EXPECT_GE(budget, 0) << said.toStdString();
    EXPECT_GT(first, budget) << said.toStdString();
    EXPECT_GT(second, first) << said.toStdString();

    const BrowseBatchProcessResult pages = runBatch({booklet}, {}, {}, QStringLiteral("dual_pdf"),
                                                    {{QStringLiteral("exportMode"), QStringLiteral("split")}}, false,
                                                    dir.filePath(QStringLiteral("pages")));
    ASSERT_FALSE(pages.hasFailure) << pages.summary.toStdString();
    ASSERT_EQ(pages.outputPaths.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(QFileInfo(pages.outputPaths.at(i)).fileName(), QStringLiteral("booklet_00%1.pdf").arg(i + 1));
        PdfiumWrapper pdf;
        ASSERT_TRUE(pdf.open(pages.outputPaths.at(i)));
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_TRUE(pdf.extractText(0).contains(QStringLiteral("Seite %1").arg(i + 1))) << pdf.extractText(0).toStdString();
    }
    EXPECT_TRUE(leftovers(dir.filePath(QStringLiteral("pages"))).isEmpty());

    const BrowseBatchProcessResult perFile = runBatch({scan, booklet}, QStringLiteral("rotate"), {},
                                                      QStringLiteral("docx"), {}, true,
                                                      dir.filePath(QStringLiteral("word")));
    ASSERT_EQ(perFile.successCount, 2) << perFile.summary.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("word"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("booklet.docx"), QStringLiteral("memo.docx")}));
}

// Files that cannot be read (a truncated PDF, a text file named .jpg, an
// empty TIFF) are left out of every kind of batch: the good files' pages
// are all exported and the summary names each file left out with its
// reason.
TEST(BrowseBatchBrokenFilesTest, UnreadableFilesAreSkippedAndNamed)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    QStringList files;
    for (const char* name : {"a.png", "b.jpg"}) {
        files.append(QDir(in).filePath(QLatin1String(name)));
        ASSERT_TRUE(batch_fixture::textPage(400 + 40 * int(files.size()), int(files.size())).save(files.last()));
    }
    const QString booklet = QDir(in).filePath(QStringLiteral("c.pdf"));
    ASSERT_TRUE(batch_fixture::writeQtPdf(booklet, {300, 340}));
    files.append(booklet);
    QFile whole(booklet);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray start = whole.read(300);
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(QDir(in).filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        files.append(file.fileName());
    };
    write("truncated.pdf", start);
    write("notes.jpg", "These are my notes, not a picture.\n");
    write("empty.tiff", QByteArray());
    const QMap<QString, QByteArray> before = digests(files);

    struct Case {
        const char* name;
        QString toolId;
        QString formatId;
        QVariantMap options;
        bool perFile;
        int outputs;
    };
    const QString merged = dir.filePath(QStringLiteral("merged/all.pdf"));
    const Case cases[] = {
        {"merged", {}, QStringLiteral("pdf"), {{QStringLiteral("mergeOutputPath"), merged}}, false, 1},
        {"merged dual-layer", {}, QStringLiteral("dual_pdf"),
         {{QStringLiteral("mergeOutputPath"), dir.filePath(QStringLiteral("dual/all.pdf"))}}, false, 1},
        {"per file", {}, QStringLiteral("pdf"), {}, true, 3},
        {"page by page", {}, QStringLiteral("pdf"), {{QStringLiteral("exportMode"), QStringLiteral("split")}}, false,
         4},
        {"tool batch", QStringLiteral("document-enhance"), {}, {}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString::fromLatin1(c.name));
        const BrowseBatchProcessResult result = runBatch(files, c.toolId, c.toolId.isEmpty() ? QVariantMap() : kGray,
                                                         c.formatId, c.options, c.perFile, out);
        ASSERT_EQ(result.outputPaths.size(), c.outputs) << result.summary.toStdString();
        int pages = 0;
        for (const QString& output : result.outputPaths) {
            pages += pagesOf(output);
        }
        EXPECT_EQ(pages, 4) << result.summary.toStdString();
        EXPECT_TRUE(result.hasFailure);
        for (const char* name : {"truncated.pdf", "notes.jpg", "empty.tiff"}) {
            EXPECT_TRUE(result.summary.contains(QRegularExpression(QLatin1String(name) + QStringLiteral("（[^）]+）"))))
                << name << " in " << result.summary.toStdString();
        }
        EXPECT_FALSE(result.summary.contains(QStringLiteral("c.pdf（"))) << result.summary.toStdString();
    }
    EXPECT_EQ(digests(files), before);
}

// A folder export to dual-layer PDF copies born-digital pages as they are:
// their own text, no page picture added.
TEST(BrowseBatchStructuredTest, BornDigitalPagesAreCopiedIntoADualLayerPdf)
{
    QTemporaryDir dir;
    const QString booklet = dir.filePath(QStringLiteral("booklet.pdf"));
    ASSERT_TRUE(batch_fixture::writeQtPdf(booklet, {420, 460}));
    const QString merged = dir.filePath(QStringLiteral("out/all.pdf"));
    const BrowseBatchProcessResult result = runBatch({booklet}, {}, {}, QStringLiteral("dual_pdf"),
                                                     {{QStringLiteral("mergeOutputPath"), merged}}, false, {});
    ASSERT_FALSE(result.hasFailure) << result.summary.toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), merged});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 2)
        << "no picture below the two header lines";
    PdfiumWrapper pdf;
    ASSERT_TRUE(pdf.open(merged));
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_TRUE(pdf.extractText(1).contains(QStringLiteral("Seite 2 von 2"))) << pdf.extractText(1).toStdString();
    EXPECT_EQ(batch_fixture::pdfPageWidths(merged), (QList<double>{420, 460}));
}

TEST(BrowseBatchNamesTest, UniqueNamesDeriveFromTheWantedNameAndNeverRepeat)
{
    QTemporaryDir dir;
    for (const char* name : {"a.png", "a_1.png", "README"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QSet<QString> used;
    EXPECT_EQ(uniqueOutputPath(dir.path(), QStringLiteral("a.png"), &used), dir.filePath(QStringLiteral("a_2.png")));
    EXPECT_EQ(uniqueOutputPath(dir.path(), QStringLiteral("a.png"), &used), dir.filePath(QStringLiteral("a_3.png")));
    EXPECT_EQ(uniqueOutputPath(dir.path(), QStringLiteral("README"), nullptr), dir.filePath(QStringLiteral("README_1")));
    EXPECT_EQ(QFileInfo(pageOutputPath(dir.path(), QFileInfo(QStringLiteral("/x/scan.pdf")), QStringLiteral(".jpg"), 11, 12))
                  .fileName(),
              QStringLiteral("scan_012.jpg"));
    EXPECT_EQ(QFileInfo(pageOutputPath(dir.path(), QFileInfo(QStringLiteral("/x/scan.pdf")), QStringLiteral(".jpg"), 0, 1500))
                  .fileName(),
              QStringLiteral("scan_0001.jpg"));

    struct Name {
        const char* name;
        bool plain;
    };
    for (const Name n : {Name{"page_001.png", true}, Name{"..", false}, Name{".", false}, Name{"", false},
                         Name{"../x.png", false}, Name{"a/b.png", false}, Name{"a\\b.png", false},
                         Name{"..x.png", true}}) {
        EXPECT_EQ(isPlainFileName(QString::fromUtf8(n.name)), n.plain) << n.name;
    }
}

// A rename template fills in the number, the date and the original name,
// and never makes a name that leaves its folder.
TEST(BrowseBatchRenameTest, TemplatesNameOutputsAndNeverLeaveTheFolder)
{
    const QDate day(2026, 12, 14);
    const QFileInfo scan(QStringLiteral("/in/scan.tiff"));
    struct Case {
        const char* templ;
        int index;
        const char* expected;
    };
    for (const Case& c : {Case{"{date}_{seq}", 0, "20261214_007.tiff"}, Case{"{orig}-{seq}", 2, "scan-009.tiff"},
                          Case{"../{seq}", 0, ""}, Case{"a/{orig}", 0, ""}, Case{"  ", 0, ""},
                          Case{"..", 0, "...tiff"}}) {
        const QVariantMap params{{QStringLiteral("template"), QString::fromUtf8(c.templ)},
                                 {QStringLiteral("startSeq"), 7},
                                 {QStringLiteral("zeroPad"), 3}};
        EXPECT_EQ(expandRenameTemplate(params, scan, c.index, day), QString::fromUtf8(c.expected)) << c.templ;
    }

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in/deeper"));
    QDir().mkpath(in);
    QStringList files;
    for (const char* name : {"a.png", "b.png"}) {
        files.append(QDir(in).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(batch_fixture::textPage(200, files.size()).save(files.last()));
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const BrowseBatchProcessResult named = runBatch(
        files, QStringLiteral("rename"),
        {{QStringLiteral("template"), QStringLiteral("{orig}_{seq}")}, {QStringLiteral("startSeq"), 1},
         {QStringLiteral("zeroPad"), 2}},
        {}, {}, false, out);
    EXPECT_EQ(named.successCount, 2);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{QStringLiteral("a_01.png"), QStringLiteral("b_02.png")}));

    // Written over the sources, the new names land beside them and keep them.
    const QVariantMap escaping{{QStringLiteral("template"), QStringLiteral("../escaped_{seq}")}};
    const BrowseBatchProcessResult refused = runBatch(files, QStringLiteral("rename"), escaping, {}, {}, true, out);
    EXPECT_EQ(refused.successCount, 0);
    EXPECT_EQ(refused.failCount, 2);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("in"))).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(in).entryList(QDir::Files), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
}

TEST(FileBatchCoordinatorRunTest, UnknownFormatEndsAtOnceAndARealBatchRunsOnTheWorker)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(batch_fixture::textPage(300, 1).save(image));
    FileBatchCoordinator coordinator;
    QSignalSpy started(&coordinator, &FileBatchCoordinator::progressStarted);
    QSignalSpy finished(&coordinator, &FileBatchCoordinator::finished);

    FileBatchRequest request;
    request.sourceFiles = {image, image};
    request.formatId = QStringLiteral(" pdf");
    EXPECT_FALSE(coordinator.start(request));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().at(2).toString(), QStringLiteral("未识别的导出格式： pdf"));
    EXPECT_EQ(finished.first().at(1).toInt(), 2);
    EXPECT_TRUE(started.isEmpty());

    request.sourceFiles = {image};
    request.formatId.clear();
    request.toolId = QStringLiteral("document-enhance");
    request.toolParameters = kGray;
    request.outputDirectory = dir.filePath(QStringLiteral("out"));
    request.dpi = 0;
    ASSERT_TRUE(coordinator.start(request));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.at(1).at(0).toInt(), 1) << finished.at(1).at(2).toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out/page.png"))));
}

// A coordinator that goes mid-batch stops the batch first: by the time it is
// gone the batch has returned, and no file appears in the output folder
// afterwards.
TEST(FileBatchCoordinatorRunTest, DestroyedMidBatchLeavesNothingRunning)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        files.append(dir.filePath(QStringLiteral("page%1.png").arg(i)));
        ASSERT_TRUE(batch_fixture::textPage(300 + i * 8, i).save(files.last()));
    }
    std::atomic<bool> begun{false};
    std::atomic<bool> returned{false};
    // The real batch, slowed at each report so the owner can go mid-file.
    const FileBatchProcessor slow = [&](const FileBatchRequest& request, const auto& progress,
                                        const std::atomic<bool>* cancel) {
        BrowseBatchProcessor processor(request.sourceFiles, request.toolId, request.toolParameters, {}, {}, false,
                                       request.outputDirectory, request.dpi, cancel);
        const FileBatchResult result = processor.run([&](int current, int total, const QString& stage,
                                                         const QString& detail) {
            progress(current, total, stage, detail);
            begun = true;
            QThread::msleep(40);
        });
        returned = true;
        return result;
    };
    auto coordinator = std::make_unique<FileBatchCoordinator>(nullptr, slow);
    FileBatchRequest request;
    request.sourceFiles = files;
    request.toolId = QStringLiteral("document-enhance");
    request.toolParameters = kGray;
    request.outputDirectory = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(coordinator->start(request));
    while (!begun) {
        QThread::msleep(1);
    }
    QThread::msleep(60);
    coordinator.reset();
    EXPECT_TRUE(returned);
    const QStringList left = QDir(request.outputDirectory).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LT(left.size(), files.size());
    QThread::msleep(400);
    EXPECT_EQ(QDir(request.outputDirectory).entryList(QDir::Files | QDir::Hidden), left);
}

} // namespace
