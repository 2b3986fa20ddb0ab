/*
 * Runs runBrowsePdfBatch on a generated five-page PDF and checks the files it leaves on disk, the
 * progress it reports and the bytes of the source. The fixture writes the source into in/ and
 * records its digest; each test then adapts a default request that turns pages gray at 100 dpi.
 * Success is judged by page counts, widths and gray pixels, and a failed or cancelled run by an
 * empty out/ and an unchanged digest. A last test, without the fixture, checks how
 * pdfBatchRenderDpi bounds the resolution.
 */
#include "doc-app/batch/browse_pdf_batch_pipeline.h"
#include "doc-app/tests/batch_folder_fixture.h"
#include "doc-fileio/document/page_materializer.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace doc::app;
using batch_fixture::digest;
using batch_fixture::kGray;
using batch_fixture::leftovers;
using batch_fixture::pagesOf;
using batch_fixture::pdfPageWidths;

// Neighbouring widths differ by more than 8 percent (420 against 460), so a swapped page shows up
// as a wrong width.
const QList<int> kWidths{300, 340, 380, 420, 460};

// The page index is zero-based. Converting to RGB32 makes the check depend on pixel values,
// whatever format the materializer returned.
bool pageIsGray(const QString& path, int page)
{
    const auto info = doc::fileio::classifyDocumentSource(doc::fileio::PageSourceKind::Pdf, path);
    return doc::fileio::materializeDocumentPage(info, page, 72).image.convertToFormat(QImage::Format_RGB32).allGray();
}

// A five-page PDF written by Qt's PDF engine, each page wider than the last.
class PdfPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // out/ is not created here, so a successful run has to make it.
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        source = dir.filePath(QStringLiteral("in/booklet.pdf"));
        ASSERT_TRUE(batch_fixture::writeQtPdf(source, kWidths));
        ASSERT_EQ(pagesOf(source), 5);
        // Taken before any batch runs, as the reference for an unchanged source.
        before = digest(source);
    }
    // Sets a directory as well as a path, so a test can pass an empty path and still have a
    // destination, as the split png export does.
    BrowsePdfBatchRequest request(const QString& output) const
    {
        BrowsePdfBatchRequest r;
        r.sourcePath = source;
        r.outputPath = output;
        r.outputDirectory = dir.filePath(QStringLiteral("out"));
        r.toolId = QStringLiteral("document-enhance");
        r.toolParameters = kGray;
        r.dpi = 100;
        return r;
    }
    // Hidden entries are included so that a dot-named temporary file would be noticed. A missing
    // out/ gives an empty list, and QDir's default name order allows comparison with a fixed list.
    QStringList outFiles() const { return QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString source;
    QByteArray before;
};

TEST_F(PdfPipelineTest, ProcessesEveryPageInOrderAndLeavesTheSourceUntouched)
{
    const QString target = dir.filePath(QStringLiteral("out/booklet.pdf"));
    QStringList details;
    BrowsePdfBatchRequest r = request(target);
    // The index counts from zero and reaches the callback unchanged as 2, while the stage text
    // shows it as 3 / 7.
    r.fileIndex = 2;
    r.fileCount = 7;
    r.progress = [&](int current, int total, const QString& stage, const QString& detail) {
        EXPECT_EQ(current, 2);
        EXPECT_EQ(total, 7);
        EXPECT_EQ(stage, QStringLiteral("正在处理 (3 / 7)"));
        details.append(detail);
    };
    QStringList outputs;
    ASSERT_TRUE(runBrowsePdfBatch(r, &outputs));
    EXPECT_EQ(outputs, QStringList{QFileInfo(target).absoluteFilePath()});
    EXPECT_EQ(details, (QStringList{QStringLiteral("booklet.pdf · 第 1 / 5 页"), QStringLiteral("booklet.pdf · 第 2 / 5 页"),
                                    QStringLiteral("booklet.pdf · 第 3 / 5 页"), QStringLiteral("booklet.pdf · 第 4 / 5 页"),
                                    QStringLiteral("booklet.pdf · 第 5 / 5 页")}));
    const QList<double> widths = pdfPageWidths(target);
    const QList<double> sourceWidths = pdfPageWidths(source);
    ASSERT_EQ(widths.size(), 5);
    ASSERT_EQ(sourceWidths.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // The enhancement may trim a sliver of edge; order is what counts.
        EXPECT_NEAR(widths.at(i), sourceWidths.at(i), sourceWidths.at(i) * 0.02) << "page " << i + 1;
        EXPECT_TRUE(pageIsGray(target, i)) << "page " << i + 1;
    }
    EXPECT_EQ(digest(source), before);
    // Shows that the gray check can fail: the source still has colour, so the gray output comes
    // from the tool.
    EXPECT_FALSE(pageIsGray(source, 0));
    EXPECT_TRUE(leftovers(dir.filePath(QStringLiteral("out"))).isEmpty());

    // In place: the source itself becomes the processed PDF, nothing else
    // stays beside it.
    ASSERT_TRUE(runBrowsePdfBatch(request(source)));
    EXPECT_EQ(pdfPageWidths(source).size(), 5);
    EXPECT_TRUE(pageIsGray(source, 4));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("booklet.pdf")});
}

// A failed page or a cancel publishes nothing: no output, no stage file, and
// an in-place source keeps every byte.
TEST_F(PdfPipelineTest, FailureOrCancelPublishesNothing)
{
    // The second round writes over the source, so its digest check proves that the original is not
    // replaced before the whole batch has succeeded.
    for (const bool inPlace : {false, true}) {
        const QString target = inPlace ? source : dir.filePath(QStringLiteral("out/booklet.pdf"));
        BrowsePdfBatchRequest failing = request(target);
        failing.toolId = QStringLiteral("no-such-tool");
        EXPECT_FALSE(runBrowsePdfBatch(failing));

        std::atomic<bool> cancel{false};
        BrowsePdfBatchRequest cancelled = request(target);
        cancelled.cancelFlag = &cancel;
        // Cancels from inside the callback at the third of five pages, when pages 1 and 2 have
        // already been announced and there may be partial work to discard.
        cancelled.progress = [&](int, int, const QString&, const QString& detail) {
            if (detail.contains(QStringLiteral("第 3 /"))) {
                cancel.store(true);
            }
        };
        EXPECT_FALSE(runBrowsePdfBatch(cancelled));
        // Confirms that page 3 was reached; otherwise an earlier failure would pass for a cancel.
        EXPECT_TRUE(cancel.load());
        EXPECT_TRUE(outFiles().isEmpty()) << outFiles().join(',').toStdString();
        EXPECT_EQ(digest(source), before);
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    // Page files of a split export are one unit too.
    std::atomic<bool> cancel{false};
    BrowsePdfBatchRequest split = request({});
    split.format = doc::structure::ExportFormatRegistry::find(QStringLiteral("png"));
    split.cancelFlag = &cancel;
    split.progress = [&](int, int, const QString&, const QString& detail) {
        if (detail.contains(QStringLiteral("第 4 /"))) {
            cancel.store(true);
        }
    };
    EXPECT_FALSE(runBrowsePdfBatch(split));
    EXPECT_TRUE(outFiles().isEmpty()) << outFiles().join(',').toStdString();
}

// The page window and the export forms: which pages, into which files.
TEST_F(PdfPipelineTest, WritesTheWindowInTheChosenForm)
{
    // first is a zero-based index, and a count of -1 runs to the end. A negative first moves to 0
    // without shortening the window: -4 with 2 gives pages 1 and 2. A count past the end is cut,
    // so 2 with 10 gives three pages. Suffixes are one-based source page numbers, so first 3
    // starts at _004, and png carries one even with split 0.
    struct Case {
        const char* format;
        int split;
        int first;
        int count;
        QStringList files;
        QList<int> pages; // pages in each file
    };
    const QList<Case> cases{
        {"pdf", 0, 2, 10, {"booklet.pdf"}, {3}},
        {"pdf", 1, -4, 2, {"booklet_001.pdf", "booklet_002.pdf"}, {1, 1}},
        {"tiff", 0, 1, 3, {"booklet.tif"}, {3}},
        {"tiff", 1, 3, -1, {"booklet_004.tif", "booklet_005.tif"}, {1, 1}},
        {"png", 0, 4, -1, {"booklet_005.png"}, {1}},
        {"ofd", 0, 0, -1, {"booklet.ofd"}, {5}},
        {"ofd", 1, 1, 1, {"booklet_002.ofd"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " split " + std::to_string(c.split));
        const QString out = dir.filePath(QStringLiteral("out"));
        // Files of the previous case would otherwise appear in the exact listing below.
        QDir(out).removeRecursively();
        const auto* format = doc::structure::ExportFormatRegistry::find(QString::fromLatin1(c.format));
        ASSERT_NE(format, nullptr);
        BrowsePdfBatchRequest r = request(QDir(out).filePath(QStringLiteral("booklet") + format->extension));
        r.format = format;
        r.split = c.split;
        r.firstPage = c.first;
        r.pageCount = c.count;
        r.options = {{QStringLiteral("compression"), QStringLiteral("zip")}};
        QStringList outputs;
        ASSERT_TRUE(runBrowsePdfBatch(r, &outputs));
        EXPECT_EQ(outFiles(), c.files);
        ASSERT_EQ(outputs.size(), c.files.size());
        for (int i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(QFileInfo(outputs.at(i)).fileName(), c.files.at(i));
            EXPECT_EQ(pagesOf(outputs.at(i)), c.pages.at(i)) << outputs.at(i).toStdString();
        }
    }
    // A window that starts past the last page, or holds no page, writes
    // nothing; so does an unreadable source.
    for (const auto& [first, count] : {std::pair{5, -1}, std::pair{9, 2}, std::pair{0, 0}}) {
        // The last index is 4, so 5 is the first start past the end. A count of 0 is an empty
        // window and, unlike -1, does not mean the rest.
        BrowsePdfBatchRequest r = request(dir.filePath(QStringLiteral("out/none.pdf")));
        r.firstPage = first;
        r.pageCount = count;
        // Must stay false: an empty window is refused before any page is announced.
        bool reported = false;
        r.progress = [&](int, int, const QString&, const QString&) { reported = true; };
        EXPECT_FALSE(runBrowsePdfBatch(r));
        EXPECT_FALSE(reported);
    }
    BrowsePdfBatchRequest broken = request(dir.filePath(QStringLiteral("out/none.pdf")));
    broken.sourcePath = dir.filePath(QStringLiteral("missing.pdf"));
    EXPECT_FALSE(runBrowsePdfBatch(broken));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out/none.pdf"))));
}

TEST(PdfPipelineDpiTest, RendersAtLeast72DpiAndNoLongSideAbout4800Pixels)
{
    struct Case {
        double width, height;
        int requested, expected;
    };
    // Sizes are in points, 72 to the inch. At 600 dpi, 842 points would give about 7017 pixels;
    // 4800 * 72 / 842 is 410.4, cut to 410. The longer side decides, so landscape gives the same.
    // For 14400 points the limit would ask for 24 dpi, but the floor of 72 wins even though the
    // side then exceeds 4800 pixels.
    for (const Case& c : {Case{595, 842, 50, 72}, Case{595, 842, 300, 300}, Case{595, 842, 600, 410},
                          Case{842, 595, 600, 410}, Case{14400, 14400, 300, 72}}) {
        EXPECT_EQ(pdfBatchRenderDpi(c.width, c.height, c.requested), c.expected)
            << c.width << "x" << c.height << " at " << c.requested;
    }
}

} // namespace
