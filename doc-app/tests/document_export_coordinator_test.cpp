/*
 * Exports document snapshots to real files in a temporary folder and reads them back to check
 * names, pixels, text and embedded pictures. exportSnapshot() either refuses at once with an error
 * text or accepts the job, whose outcome then arrives through the snapshotExportFinished signal. A
 * single image page is finished within the call itself, while PDF and TIFF exports run on and need
 * the event loop. One job runs at a time, so a test collects each outcome before it starts the
 * next export.
 */
#include "doc-app/document/document_export_coordinator.h"

#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "testing/generated_pdf.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>

using namespace output_test;
using doc::app::SnapshotExportKind;
using doc::app::SnapshotExportOutcome;
using doc::app::SnapshotExportRequest;
using doc::app::SnapshotExportStatus;

namespace {

class ExportCoordinator : public OutputFixture {
protected:
    // Declared before the spies, whose initialisers connect to it.
    DocumentExportCoordinator coordinator;
    QSignalSpy finished{&coordinator, &DocumentExportCoordinator::snapshotExportFinished};
    QSignalSpy started{&coordinator, &DocumentExportCoordinator::progressStarted};
    QSignalSpy status{&coordinator, &DocumentExportCoordinator::statusMessage};

    // Widths grow by 8 per page, giving 160, 168, 176, so the size of a written image tells which
    // page it came from.
    void addPages(int count)
    {
        for (int i = 0; i < count; ++i) {
            addPage(asset_test::patternImage(160 + 8 * i, 120, i), 150);
        }
    }

    // The target may lack a suffix; the coordinator adds the one that belongs to the format.
    SnapshotExportRequest exportAs(const QString& format, const QString& target) const
    {
        SnapshotExportRequest request;
        request.kind = SnapshotExportKind::Export;
        request.targetPath = target;
        request.plan.formatId = format;
        return request;
    }

    // Takes the outcome out of the spy, so that the count of one holds again for the next export
    // in the same test. If nothing arrives in 30 seconds, the expectations fail and a default
    // outcome is returned.
    SnapshotExportOutcome waitForOutcome()
    {
        // An export finished inside exportSnapshot() has already emitted its signal. Waiting then
        // would look for a second one and run into the timeout.
        if (finished.isEmpty()) {
            EXPECT_TRUE(finished.wait(30000));
        }
        EXPECT_EQ(finished.size(), 1);
        return finished.isEmpty() ? SnapshotExportOutcome{}
                                  : finished.takeFirst().at(0).value<SnapshotExportOutcome>();
    }
};

} // namespace

TEST_F(ExportCoordinator, OneImagePageIsWrittenDirectly)
{
    addPages(1);
    const QString target = dir.filePath(QStringLiteral("page"));
    QString error;
    ASSERT_TRUE(coordinator.exportSnapshot(snapshot(), store, exportAs(QStringLiteral("png"), target), &error))
        << error.toStdString();
    // Checked before any waiting: the signal came during the call, without the event loop.
    ASSERT_EQ(finished.size(), 1);
    const SnapshotExportOutcome outcome = waitForOutcome();
    EXPECT_EQ(outcome.status, SnapshotExportStatus::Succeeded);
    EXPECT_EQ(outcome.filePath, target + QStringLiteral(".png"));
    EXPECT_FALSE(outcome.fromExportBackend);
    // A direct write does not announce progress, unlike an export through the back end.
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(status.takeFirst().at(0).toString(), QStringLiteral("已导出：page.png"));
    EXPECT_TRUE(asset_test::samePixels(QImage(outcome.filePath), asset_test::patternImage(160, 120, 0)));
    // Hidden files are listed too, so a temporary file left beside the target would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.png")});
}

TEST_F(ExportCoordinator, DocumentFormatsGoThroughTheBackEnd)
{
    addPages(3);
    const auto output = snapshot();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(coordinator.exportSnapshot(output, store, exportAs(QStringLiteral("pdf"), pdf)));
    QString error;
    // The first export is still running, as its outcome is delivered through the event loop, which
    // has not run yet. The refusal must leave that job alone, and the outcome awaited next is the
    // first one's.
    EXPECT_FALSE(coordinator.exportSnapshot(output, store, exportAs(QStringLiteral("pdf"), pdf), &error));
    EXPECT_EQ(error, QStringLiteral("当前已有导出任务正在执行"));
    SnapshotExportOutcome outcome = waitForOutcome();
    EXPECT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.fromExportBackend);
    // The refused call did not emit a start of its own.
    EXPECT_EQ(started.size(), 1);
    expectValidPdf(pdf, 3);

    const QString tiff = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(coordinator.exportSnapshot(output, store, exportAs(QStringLiteral("tiff"), tiff)));
    outcome = waitForOutcome();
    EXPECT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    // The suffix is ".tif", although the format id is "tiff".
    EXPECT_EQ(outcome.filePath, tiff + QStringLiteral(".tif"));
    // Counts the directories that use LZW; all three pages must, not just the first.
    int lzw = 0;
    EXPECT_EQ(tiffDirectories(outcome.filePath, &lzw), 3);
    EXPECT_EQ(lzw, 3);

    SnapshotExportRequest split = exportAs(QStringLiteral("pdf"), dir.filePath(QStringLiteral("each.pdf")));
    // Output mode 1 writes one file per page. The number goes between base name and suffix,
    // counted from 1 and padded to three digits, so "each.pdf" becomes "each_001.pdf" and so on.
    split.plan.outputMode = 1;
    ASSERT_TRUE(coordinator.exportSnapshot(output, store, split));
    outcome = waitForOutcome();
    EXPECT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    for (const char* name : {"each_001.pdf", "each_002.pdf", "each_003.pdf"}) {
        expectValidPdf(dir.filePath(QString::fromLatin1(name)), 1);
    }
}

// An unedited PDF exported as PDF is copied, its text with it; so is each
// page of an export split into one file per page.
TEST_F(ExportCoordinator, UntouchedPdfPagesAreCopiedIntoAPdfExport)
{
    // Each page carries its own number as real text. A page redrawn as a picture would have no
    // text to read back, and pages in the wrong order would show the wrong number.
    const QString source = generated_pdf::write(dir.filePath(QStringLiteral("source.pdf")), QPageSize::A5, 3, 16,
                                                [](QPainter& painter, int page) {
                                                    painter.drawText(40, 60, QStringLiteral("Blatt %1").arg(page + 1));
                                                });
    workspace_driver::WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, source, 72));
    const QString pdf = dir.filePath(QStringLiteral("copy.pdf"));
    ASSERT_TRUE(coordinator.exportSnapshot(driver.snapshot(), store, exportAs(QStringLiteral("pdf"), pdf)));
    SnapshotExportOutcome outcome = waitForOutcome();
    ASSERT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    expectValidPdf(pdf, 3);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(pdfPageText(pdf, page), QStringLiteral("Blatt %1").arg(page));
    }

    SnapshotExportRequest split = exportAs(QStringLiteral("pdf"), dir.filePath(QStringLiteral("blatt.pdf")));
    split.plan.outputMode = 1;
    ASSERT_TRUE(coordinator.exportSnapshot(driver.snapshot(), store, split));
    outcome = waitForOutcome();
    ASSERT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    for (int page = 1; page <= 3; ++page) {
        // Page numbers passed to pdfPageText() start at 1, and every split file has just that one
        // page, while the text must still be that of the source page.
        EXPECT_EQ(pdfPageText(dir.filePath(QStringLiteral("blatt_00%1.pdf").arg(page)), 1),
                  QStringLiteral("Blatt %1").arg(page));
    }
}

// Dual-layer PDF and the other recognised formats run through the
// structured runner: the page keeps its picture and gains its text.
TEST_F(ExportCoordinator, StructuredFormatsCarryTheRecognisedText)
{
    QImage page(900, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(60, 200, QStringLiteral("Invoice 2024 paid"));
    // The painter has to finish before the image is handed on as a page.
    painter.end();
    addPage(page, 200);
    QString error;
    ASSERT_TRUE(coordinator.exportSnapshot(snapshot(), store,
                                           exportAs(QStringLiteral("dual_pdf"), dir.filePath(QStringLiteral("a"))),
                                           &error))
        << error.toStdString();
    const SnapshotExportOutcome outcome = waitForOutcome();
    ASSERT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    EXPECT_EQ(outcome.filePath, dir.filePath(QStringLiteral("a.pdf")));
    expectValidPdf(outcome.filePath, 1);
    // The text comes from recognition, so only the number is looked for; a misread letter
    // elsewhere does not fail the test.
    EXPECT_TRUE(pdfPageText(outcome.filePath, 1).contains(QStringLiteral("2024")))
        << pdfPageText(outcome.filePath, 1).toStdString();
}

TEST_F(ExportCoordinator, RefusalsLeaveNoJob)
{
    addPages(2);
    const auto output = snapshot();
    QString error;
    SnapshotExportRequest single;
    single.kind = SnapshotExportKind::SingleImageSaveAs;
    single.targetPath = dir.filePath(QStringLiteral("one.png"));
    // No page is selected and the document has two, so the request does not name exactly one page.
    EXPECT_FALSE(coordinator.exportSnapshot(output, store, single, &error));
    EXPECT_EQ(error, QStringLiteral("单图另存为必须且只能选择一页"));
    EXPECT_FALSE(coordinator.exportSnapshot(output, store, exportAs(QStringLiteral("gif"), single.targetPath), &error));
    EXPECT_EQ(error, QStringLiteral("未识别的导出格式：gif"));
    // An empty format id is treated as a missing field, not as an unknown format.
    EXPECT_FALSE(coordinator.exportSnapshot(output, store, exportAs(QString(), single.targetPath), &error));
    EXPECT_EQ(error, QStringLiteral("快照导出请求缺少快照、资产、路径或格式"));
    // With nothing to cancel, this shows that none of the three refused calls left a job behind.
    EXPECT_FALSE(coordinator.cancel());

    // The same request passes once it names one page. It selects the second, which the width of
    // 168 confirms below, and it needs no format id.
    single.pageIds = {output->pages[1].id};
    ASSERT_TRUE(coordinator.exportSnapshot(output, store, single, &error)) << error.toStdString();
    EXPECT_EQ(waitForOutcome().status, SnapshotExportStatus::Succeeded);
    EXPECT_EQ(status.takeLast().at(0).toString(), QStringLiteral("已另存为：one.png"));
    EXPECT_EQ(QImage(single.targetPath).size(), QSize(168, 120));
}

TEST_F(ExportCoordinator, BatchSaveAsCopiesIntoAFolder)
{
    addPage(filled(40, 30, Qt::red), 300, dir.filePath(QStringLiteral("src/a.png")), 0);
    addPage(filled(40, 30, Qt::blue), 300, dir.filePath(QStringLiteral("src/b.jpg")), 0);
    // For this kind of request the target is a folder, and the outcome returns it as its path. The
    // copies take their names from the pages' source files.
    const QString folder = dir.filePath(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SnapshotExportRequest request;
    request.kind = static_cast<SnapshotExportKind>(7); // unknown kinds copy too
    request.targetPath = folder;
    ASSERT_TRUE(coordinator.exportSnapshot(snapshot(), store, request));
    const SnapshotExportOutcome outcome = waitForOutcome();
    EXPECT_EQ(outcome.status, SnapshotExportStatus::Succeeded);
    EXPECT_EQ(outcome.filePath, folder);
    EXPECT_EQ(status.takeLast().at(0).toString(), QStringLiteral("批量另存为完成：已生成 2/2 份副本 → %1").arg(folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.jpg")}));
}

// Writing each page over its own source file destroyed the other frames of
// a multi-page file, and two pages cut from one file overwrote each other.
TEST_F(ExportCoordinator, BatchSaveRefusesPagesThatShareAFile)
{
    const QString tiff = dir.filePath(QStringLiteral("scan.tif"));
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(filled(40, 30, Qt::white).save(png));
    // The ".tif" holds the bytes of a single PNG picture. The refusal below therefore rests on
    // what the page records say about their source, not on frames found in the file.
    QFile::copy(png, tiff);
    // Kept to prove later that the refused saves did not write a byte to the file.
    const QByteArray before = [&] {
        QFile f(png);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    addPage(filled(40, 30, Qt::red), 300, tiff, 0);
    // Same file, but index 1 within it: this is the page the first refusal names.
    addPage(filled(40, 30, Qt::red), 300, tiff, 1);
    SnapshotExportRequest request;
    request.kind = SnapshotExportKind::BatchSave;
    request.targetPath = dir.path();
    QString error;
    EXPECT_FALSE(coordinator.exportSnapshot(snapshot(), store, request, &error));
    EXPECT_EQ(error, QStringLiteral("第 2 页是多页文件中的一页，不能单独覆盖保存：%1").arg(tiff));

    workspace.pages.clear();
    addPage(filled(20, 30, Qt::red), 300, png, 0);
    // The same file spelled another way. Both pages have index 0, so the multi-page check lets
    // them through, and comparing the paths as plain text would miss the clash. The message quotes
    // the path as the second page spells it.
    addPage(filled(20, 30, Qt::blue), 300, dir.path() + QStringLiteral("/./photo.png"), 0);
    EXPECT_FALSE(coordinator.exportSnapshot(snapshot(), store, request, &error));
    EXPECT_EQ(error, QStringLiteral("第 1 页与第 2 页来自同一文件，不能分别覆盖保存：%1")
                         .arg(dir.path() + QStringLiteral("/./photo.png")));
    // Both refusals come before anything is written, and neither emits an outcome.
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(finished.isEmpty());

    // Pages that each own their file are written over them.
    workspace.pages.removeLast();
    ASSERT_TRUE(coordinator.exportSnapshot(snapshot(), store, request, &error)) << error.toStdString();
    const SnapshotExportOutcome outcome = waitForOutcome();
    EXPECT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    EXPECT_EQ(status.takeLast().at(0).toString(), QStringLiteral("批量保存完成：已覆盖 1/1 个文件"));
    EXPECT_EQ(QImage(png).size(), QSize(20, 30));
}

// A dual-layer PDF of a scanned PDF keeps, byte for byte, the scans of the
// pages nobody changed, read at their own resolution; a page turned in the
// editor gets a picture of its own.
TEST_F(ExportCoordinator, DualPdfKeepsTheScansOfUntouchedPages)
{
    // Two upright scans with different numbers in their text, 2024 and 2025, so that the pages can
    // be told apart.
    QList<QImage> scans;
    for (int i = 0; i < 2; ++i) {
        QImage scan(1000, 1414, QImage::Format_Grayscale8);
        scan.fill(255);
        QPainter painter(&scan);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(80, 300, QStringLiteral("Invoice %1 paid").arg(2024 + i));
        painter.end();
        scans.append(scan);
    }
    const QString source = dir.filePath(QStringLiteral("scan.pdf"));
    ASSERT_TRUE(generated_pdf::writeScans(source, scans));
    workspace_driver::WorkspaceDriver driver(store);
    // Shown at less than the scan's resolution, as the editor may.
    ASSERT_TRUE(driver.open(3, source, 100));
    // Turns the second page only (index 1); the first stays as it was opened.
    ASSERT_EQ(driver.apply(1, workspace_driver::rotateRight()).status, doc::app::ImageEditExecutionStatus::Succeeded);
    const QString target = dir.filePath(QStringLiteral("dual.pdf"));
    ASSERT_TRUE(coordinator.exportSnapshot(driver.snapshot(), store, exportAs(QStringLiteral("dual_pdf"), target)));
    const SnapshotExportOutcome outcome = waitForOutcome();
    ASSERT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
    expectValidPdf(target, 2);
    // Keeping the scan does not cost the page its recognised text.
    EXPECT_TRUE(pdfPageText(target, 1).contains(QStringLiteral("2024"))) << pdfPageText(target, 1).toStdString();

    PdfiumWrapper in;
    PdfiumWrapper out;
    ASSERT_TRUE(in.open(source));
    ASSERT_TRUE(out.open(target));
    // Picture indexes start at 0, while pdfPageText() above counts from 1.
    const std::optional<PdfPagePicture> untouched = out.pagePicture(0);
    const std::optional<PdfPagePicture> turned = out.pagePicture(1);
    ASSERT_TRUE(untouched && turned);
    // Compares the encoded streams, not the pixels: decoding and encoding the scan again would
    // change the bytes even if it looked the same.
    EXPECT_EQ(untouched->jpeg, in.pagePicture(0)->jpeg);
    EXPECT_NE(turned->jpeg, in.pagePicture(1)->jpeg);
    // The scan is 1000 wide and 1414 high, so after a quarter turn its picture must be wider than
    // high. This rules out a new picture that was made without the turn.
    EXPECT_GT(turned->pixels.width(), turned->pixels.height());
}

// So does a page opened from a JPEG file, as long as it shows that file's
// own pixels; a page the file itself turns (EXIF) or the editor turned
// gets a picture of its own.
TEST_F(ExportCoordinator, DualPdfKeepsTheJpegOfAnUntouchedImagePage)
{
    QImage photo(600, 850, QImage::Format_RGB32);
    photo.fill(QColor(250, 248, 240));
    QPainter painter(&photo);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(60, 200, QStringLiteral("Receipt 2031"));
    painter.fillRect(60, 400, 200, 120, QColor(30, 90, 200));
    painter.end();
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, "JPEG", 90));
    }
    // An EXIF block asking viewers to turn the picture a quarter clockwise.
    const QByteArray tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray turnedJpeg = jpeg;
    // The block goes in right after the two-byte marker that opens a JPEG. Its length field is
    // big-endian and counts its own two bytes but not the marker: 6 + 26 bytes of content give 34,
    // stored as 0 and 34.
    turnedJpeg.insert(2, QByteArray("\xFF\xE1", 2) + char((exif.size() + 2) >> 8) + char((exif.size() + 2) & 0xFF)
                             + exif);
    struct Case {
        const char* name;
        QByteArray file;
        bool rotateInEditor;
        bool kept; // the file's bytes are the page's picture
    };
    // The first and last cases use the same bytes, so the turn in the editor alone decides between
    // them. The EXIF case is never edited, but PDF viewers do not apply EXIF orientation, so its
    // bytes placed in the PDF as they are would show the page unturned.
    const Case cases[] = {
        {"untouched", jpeg, false, true},
        {"turned by EXIF", turnedJpeg, false, false},
        {"turned in the editor", jpeg, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("%1.jpg").arg(QString::fromLatin1(c.name)));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        // Closed before the driver opens the path, so that all the bytes are on disk.
        file.close();
        // A new driver per case keeps one case's page and edit out of the next; the coordinator
        // and store are shared.
        workspace_driver::WorkspaceDriver driver(store);
        ASSERT_TRUE(driver.open(0, source, 150));
        if (c.rotateInEditor) {
            ASSERT_EQ(driver.apply(0, workspace_driver::rotateRight()).status,
                      doc::app::ImageEditExecutionStatus::Succeeded);
        }
        const QString target = dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.name)));
        ASSERT_TRUE(
            coordinator.exportSnapshot(driver.snapshot(), store, exportAs(QStringLiteral("dual_pdf"), target)));
        const SnapshotExportOutcome outcome = waitForOutcome();
        ASSERT_EQ(outcome.status, SnapshotExportStatus::Succeeded) << outcome.message.toStdString();
        PdfiumWrapper out;
        ASSERT_TRUE(out.open(target));
        const std::optional<PdfPagePicture> picture = out.pagePicture(0);
        ASSERT_TRUE(picture);
        // Checks both directions: the untouched page must hold the file's exact bytes, and the two
        // turned ones must not.
        EXPECT_EQ(picture->jpeg == c.file, c.kept);
    }
}
