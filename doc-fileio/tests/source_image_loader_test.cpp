/*
 * Runs real files through loadInsertablePages and loadSourcePreview and compares pages, messages
 * and captions with exact expectations. The fixture first writes PDFs, a TIFF, a PNG, OFD files
 * and a text file into a temporary folder. The insertion test passes one mixed list in a single
 * call, so page positions and message order follow the order of that list. The preview test loads
 * its files one at a time.
 */
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/images/source_image_loader.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-fileio/tests/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

class SourceImageLoaderTest : public TempDirTest
{
protected:
    // A failed ASSERT here keeps the test body from running. The 12 by 8 red page goes into the
    // TIFF, PNG and good OFD, so tests can recognise it by size.
    void SetUp() override
    {
        TempDirTest::SetUp();
        textPdf = path(QStringLiteral("text.pdf"));
        ASSERT_TRUE(writeQtPdf(textPdf, {QStringLiteral("first"), QStringLiteral("second")}));
        scanPdf = path(QStringLiteral("scan.pdf"));
        FixturePage scan;
        scan.images = {FixtureImage{{80, 100}, QRectF(0, 0, 612, 792)}};
        ASSERT_TRUE(writeEditedPdf(scanPdf, {scan, scan, scan, scan, scan}));
        tiff = path(QStringLiteral("three.tif"));
        QImage page(12, 8, QImage::Format_RGB888);
        page.fill(Qt::red);
        ASSERT_TRUE(writeMultipageTiff({page, page, page}, {150}, tiff, nullptr, {}));
        brokenPdf = path(QStringLiteral("broken.pdf"));
        ASSERT_TRUE(writeBrokenMiddlePagePdf(brokenPdf));
        onlyBrokenPdf = path(QStringLiteral("only-broken.pdf"));
        // The page tree promises one page, but object 3 is the number 42 instead of a page
        // dictionary, so that page cannot be rendered.
        ASSERT_TRUE(writeBytes(onlyBrokenPdf, rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "42"})));
        png = path(QStringLiteral("one.png"));
        ASSERT_TRUE(page.save(png));
        txt = path(QStringLiteral("notes.txt"));
        ASSERT_TRUE(writeBytes(txt, "plain words"));
        ofd = path(QStringLiteral("broken.ofd"));
        ASSERT_TRUE(writeBytes(ofd, "not a package"));
        goodOfd = path(QStringLiteral("good.ofd"));
        ASSERT_TRUE(OfdWriter::exportImages({OfdWriter::RasterPage{page, 96}, OfdWriter::RasterPage{page, 96}}, goodOfd, 90));
    }
    QString textPdf, scanPdf, tiff, brokenPdf, onlyBrokenPdf, png, txt, ofd, goodOfd;
};

TEST_F(SourceImageLoaderTest, LoadsEveryPageThatCanBeInserted)
{
    const InsertablePagesResult result = loadInsertablePages(
        {textPdf, scanPdf, tiff, txt, path(QStringLiteral("missing.png")), brokenPdf, onlyBrokenPdf, goodOfd, ofd}, 72);

    // In list order: text.pdf gives pages 0-1, scan.pdf 2-6, the TIFF 7-9, broken.pdf 10-11 and
    // good.ofd 12-13. The other four inputs add messages but no pages.
    ASSERT_EQ(result.pages.size(), 2 + 5 + 3 + 2 + 2);
    for (int i = 12; i < 14; ++i) {
        EXPECT_FALSE(result.pages[i].hasSourcePath);
        EXPECT_EQ(result.pages[i].image.size(), QSize(12, 8));
        EXPECT_EQ(result.pages[i].sourcePageIndex, i - 12);
    }
    // PDF pages arrive as plain images at the requested 72 dpi. Even those of text.pdf carry no
    // text, which is why its flattening message is expected below.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(result.pages[i].hasSourcePath);
        EXPECT_TRUE(result.pages[i].sourcePath.isEmpty());
        EXPECT_FALSE(result.pages[i].hasText);
        EXPECT_EQ(result.pages[i].dpi, 72);
    }
    EXPECT_EQ(result.pages[0].sourcePageIndex, 0);
    EXPECT_EQ(result.pages[1].sourcePageIndex, 1);
    for (int i = 0; i < 3; ++i) {
        const InsertablePage& page = result.pages[7 + i];
        EXPECT_TRUE(page.hasSourcePath);
        EXPECT_EQ(page.sourcePath, tiff);
        EXPECT_EQ(page.sourcePageIndex, i);
        EXPECT_EQ(page.image.size(), QSize(12, 8));
        // The fixture gave one resolution for three TIFF pages: the first reports that 150, the
        // others 300, and none takes the requested 72.
        EXPECT_EQ(page.dpi, i == 0 ? 150 : 300);
        EXPECT_TRUE(page.traitFlag);
    }
    // The middle page of broken.pdf is left out, and the survivors keep their original indices 0
    // and 2 instead of being renumbered.
    EXPECT_EQ(result.pages[10].sourcePageIndex, 0);
    EXPECT_EQ(result.pages[11].sourcePageIndex, 2);

    // Messages count pages from 1, so index 1 is reported as page 2. A file whose pages all fail
    // gets a second message saying it yielded nothing.
    EXPECT_EQ(result.messages, (QStringList{
                                   QStringLiteral("已将文本层扁平化为图片页面：text.pdf"),
                                   QStringLiteral("无法读取图片文件"),
                                   QStringLiteral("未找到文件，请重新选择。"),
                                   QStringLiteral("无法插入 broken.pdf 的第 2 页：PDF 页面渲染失败"),
                                   QStringLiteral("无法插入 only-broken.pdf 的第 1 页：PDF 页面渲染失败"),
                                   QStringLiteral("文件未生成可插入页面：only-broken.pdf"),
                                   QStringLiteral("无法打开 OFD 文件"),
                               }));
}

TEST_F(SourceImageLoaderTest, CaptionsPreviews)
{
    struct Case {
        QString file;
        bool hasImage;
        int pageCount;
        QString caption;
    };
    // good.ofd holds two pages, yet its preview counts one and uses the single-page caption.
    // Captions with a total are expected for the scan and the TIFF.
    const Case cases[] = {
        {png, true, 1, QStringLiteral("预览: one.png（双击打开）")},
        {scanPdf, true, 5, QStringLiteral("预览第 1 页，共 5 页：scan.pdf（双击打开全部页面）")},
        {tiff, true, 3, QStringLiteral("预览第 1 页，共 3 页：three.tif（双击打开全部页面）")},
        {ofd, false, 0, QStringLiteral("无法加载预览: broken.ofd")},
        {goodOfd, true, 1, QStringLiteral("预览: good.ofd（双击打开）")},
        {txt, false, 0, QStringLiteral("无法读取图片文件")},
        {path(QStringLiteral("gone.pdf")), false, 0, QStringLiteral("未找到文件，请重新选择。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const SourcePreviewResult preview = loadSourcePreview(c.file, 64);
        EXPECT_EQ(!preview.image.isNull(), c.hasImage);
        EXPECT_EQ(preview.pageCount, c.pageCount);
        EXPECT_EQ(preview.caption, c.caption);
        if (c.hasImage) {
            // The limit applies to the longer side, so tall and wide pages both fit a 64-pixel
            // square.
            EXPECT_LE(std::max(preview.image.width(), preview.image.height()), 64);
        }
    }
    DocumentSourceInfo unnamed;
    unnamed.path = QStringLiteral("/x/letter.docx");
    EXPECT_EQ(describeUnloadableSource(unnamed), QStringLiteral("不支持的文件类型：letter.docx"));
}

} // namespace
