/*
 * Checks how a workspace becomes pages for printing, either rendered from its source PDF or
 * composed from the stored page images. The fixture writes a real PDF and registers the same
 * pictures as workspace pages, so the two routes can be told apart by the pixel size they return.
 * Each fixture test takes an output snapshot, builds a request that carries its identity, and
 * creates the print snapshot from both. The last test needs no files and compares bare
 * fingerprints.
 */
#include "doc-app/output/workspace_print_snapshot.h"

#include "doc-app/tests/output_test_support.h"
#include "doc-domain/fingerprint/persistent_fingerprint.h"
#include "doc-fileio/export/export_raster_writer_backend.h"

using namespace output_test;
using doc::app::PrintSnapshotRequest;
using doc::app::WorkspacePrintSnapshot;

namespace {

// A two-page PDF source of 100 x 50 points and its workspace pages, stored
// at 150 dpi (208 x 104 pixels).
class PrintSnapshot : public OutputFixture {
protected:
    QString pdf = dir.filePath(QStringLiteral("source.pdf"));

    void SetUp() override
    {
        const QList<QImage> pages = {filled(208, 104, Qt::white), filled(208, 104, Qt::yellow)};
        QString error;
        ASSERT_TRUE(doc::fileio::ExportRasterWriter::writePdf(pages, {150, 150}, pdf, &error, {}))
            << error.toStdString();
        workspace.sourceKind = 2;
        workspace.sourcePath = pdf;
        addPage(pages[0], 150, pdf, 0);
        addPage(pages[1], 150, pdf, 1);
    }

    // Leaves pageIds empty, which selects all pages: the first test gets a pageCount of 2 from it.
    PrintSnapshotRequest requestFor(const OutputDocumentSnapshot& output) const
    {
        PrintSnapshotRequest request;
        request.workspaceId = output.workspaceId;
        request.generation = output.generation;
        return request;
    }
};

} // namespace

TEST_F(PrintSnapshot, UnchangedSourcePrintsFromThePdfAtThePrinterResolution)
{
    const auto output = snapshot();
    QString error;
    const WorkspacePrintSnapshot print = WorkspacePrintSnapshot::create(output, store, requestFor(*output), true, &error);
    ASSERT_TRUE(print.isValid()) << error.toStdString();
    EXPECT_TRUE(print.printsFromSource());
    EXPECT_EQ(print.pageCount(), 2);
    const QImage rendered = print.renderPage(1, 300, &error);
    // 100 points at 300 dpi are 100 / 72 * 300 = 416.7 pixels; the tolerance takes up rounding. A
    // composed page would come back 208 wide.
    EXPECT_NEAR(rendered.width(), 417, 2);
    EXPECT_EQ(print.composePage(1, 0).size(), QSize(208, 104));
    // 0 keeps the stored size, while 52 bounds the longer side, so 208 x 104 shrinks by four to 52
    // x 26.
    EXPECT_EQ(print.composePage(1, 52).size(), QSize(52, 26));
    EXPECT_EQ(print.pageSize(-1), QSizeF(-1, -1));
    EXPECT_TRUE(print.renderPage(0, 0, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("打印分辨率无效"));
}

TEST_F(PrintSnapshot, AnAnnotatedSelectionPrintsComposedPages)
{
    workspace.pages[1].annotations.canvasSize = QSizeF(208, 104);
    workspace.pages[1].annotations.objects = {rectangleAnnotation(QPointF(5, 5), QPointF(50, 50))};
    const auto output = snapshot();
    const WorkspacePrintSnapshot print = WorkspacePrintSnapshot::create(output, store, requestFor(*output), true);
    ASSERT_TRUE(print.isValid());
    EXPECT_FALSE(print.printsFromSource());
    // The untouched page too: the decision is taken once for the selection.
    EXPECT_EQ(print.renderPage(0, 300).size(), QSize(208, 104));

    PrintSnapshotRequest onlyFirst = requestFor(*output);
    onlyFirst.pageIds = {output->pages[0].id};
    EXPECT_TRUE(WorkspacePrintSnapshot::create(output, store, onlyFirst, true).printsFromSource());

    // The revisions go with pageIds, and 99 is not the page's own, so the request is refused.
    onlyFirst.expectedRevisions = {99};
    QString error;
    EXPECT_FALSE(WorkspacePrintSnapshot::create(output, store, onlyFirst, true, &error).isValid());
    EXPECT_EQ(error, QStringLiteral("输出目标页面像素版本已更新"));
}

TEST_F(PrintSnapshot, KeepsItsImagesAliveAfterTheWorkspaceLetsGo)
{
    const auto output = snapshot();
    const doc::domain::ImageAssetRef image = output->pages[1].imageAsset;
    WorkspacePrintSnapshot print = WorkspacePrintSnapshot::create(output, store, requestFor(*output), false);
    ASSERT_TRUE(print.isValid());
    // The workspace drops the reference its put gave it.
    ASSERT_TRUE(store->release(image));
    EXPECT_EQ(store->referenceCount(image), 1);
    EXPECT_FALSE(print.composePage(1, 0).isNull());
    // A copy keeps the image held by itself: the count stays 1 when the first snapshot is emptied.
    const WorkspacePrintSnapshot copy = print;
    print = WorkspacePrintSnapshot();
    EXPECT_EQ(store->referenceCount(image), 1);
    EXPECT_EQ(copy.renderPage(1, 600).size(), QSize(208, 104));
}

// After an overwrite save the file holds the edit; undoing in the editor
// brings the workspace back to the state it was loaded in, but printing the
// source would then print the saved edit.
TEST(PrintFromSource, RequiresTheFileToHoldTheLoadedState)
{
    WorkspaceSnapshot workspace;
    const QByteArray loaded(32, 'a');
    const QByteArray edited(32, 'b');
    workspace.originalFingerprint = loaded;
    workspace.savedFingerprint = loaded;
    workspace.workspaceFingerprint = loaded;
    EXPECT_TRUE(doc::app::canPrintFromSource(workspace));

    workspace.workspaceFingerprint = edited;
    EXPECT_FALSE(doc::app::canPrintFromSource(workspace));

    workspace.savedFingerprint = edited; // saved over the source
    workspace.workspaceFingerprint = loaded; // then undone
    EXPECT_FALSE(doc::app::canPrintFromSource(workspace));

    workspace.savedFingerprint = loaded;
    // Original and workspace agree here, yet neither equals the 32 bytes in savedFingerprint, so
    // the answer stays no.
    workspace.originalFingerprint = QByteArray(31, 'a');
    workspace.workspaceFingerprint = workspace.originalFingerprint;
    EXPECT_FALSE(doc::app::canPrintFromSource(workspace));
}
